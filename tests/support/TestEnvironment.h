// The desktop every test, benchmark and fuzz program starts with (the
// headless backend, installed by TestEnvironment.cpp), and the user cache
// folder it writes to: a folder of its own, removed as it ends, unless
// XDG_CACHE_HOME names one.
#pragma once

namespace qx {
class IDesktopServices;
}

namespace test {

qx::IDesktopServices& EnvironmentDesktop();
// Installs the environment's desktop again, after a test installed its own.
void RestoreEnvironmentDesktop();

}  // namespace test
