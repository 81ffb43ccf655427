// Linked into every test, benchmark and fuzz program: the headless backend
// answers as the desktop unless a test installs another, and the converters'
// services are registered as the program registers them.
#include "support/TestEnvironment.h"

#include "formats/FormatServices.h"
#include "platform/DesktopServices.h"
#include "platform/headless/HeadlessDesktop.h"

namespace test {

qx::IDesktopServices& EnvironmentDesktop()
{
    static qx::CHeadlessDesktop desktop;
    return desktop;
}

void RestoreEnvironmentDesktop()
{
    qx::SetDesktop(&EnvironmentDesktop());
}

}  // namespace test

namespace {

const bool g_installed = [] {
    test::RestoreEnvironmentDesktop();
    qx::RegisterFormatServices();
    return true;
}();

}  // namespace
