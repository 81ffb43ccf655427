// Linked into every test, benchmark and fuzz program: the headless backend
// answers as the desktop unless a test installs another, and the converters'
// services are registered as the program registers them.
#include "formats/FormatServices.h"
#include "platform/DesktopServices.h"
#include "platform/headless/HeadlessDesktop.h"

namespace {

const bool g_installed = [] {
    static qx::CHeadlessDesktop desktop;
    qx::SetDefaultDesktop(&desktop);
    qx::RegisterFormatServices();
    return true;
}();

}  // namespace
