// Linked into every test, benchmark and fuzz program: the headless backend
// answers as the desktop unless a test installs another, and the converters'
// services are registered as the program registers them.
#include "support/TestEnvironment.h"

#include "formats/FormatServices.h"
#include "platform/DesktopServices.h"
#include "platform/headless/HeadlessDesktop.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

// The program's caches (libraries, icons) go to a folder of this run.
void UseOwnCacheFolder()
{
    if (std::getenv("XDG_CACHE_HOME") != nullptr)
        return;
    std::error_code error;
    const std::string pattern = (std::filesystem::temp_directory_path(error) / "quorxps-test-cache-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (error || mkdtemp(name.data()) == nullptr)
        return;
    static const std::string folder = name.data();
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

const bool g_installed = [] {
    UseOwnCacheFolder();
    test::RestoreEnvironmentDesktop();
    qx::RegisterFormatServices();
    return true;
}();

}  // namespace
