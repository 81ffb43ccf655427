// The desktop every test, benchmark and fuzz program starts with (the
// headless backend, installed by TestEnvironment.cpp).
#pragma once

namespace qx {
class IDesktopServices;
}

namespace test {

qx::IDesktopServices& EnvironmentDesktop();
// Installs the environment's desktop again, after a test installed its own.
void RestoreEnvironmentDesktop();

}  // namespace test
