// The SIMS fuzz target's seeds run without a fault.
#include "../../fuzz/SimsFuzzOne.h"

#include "platform/headless/HeadlessDesktop.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Runs the fuzz target's own entry function on each stored seed, so a seed that fails is named by
// the trace.
TEST(SimsFuzz, Seeds)
{
    qx::CHeadlessDesktopScope desktop;
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QUORXPS_SOURCE_DIR) / "fuzz" / "seeds" / "Sims")) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(fuzzone::RunSims(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        ++files;
    }
    // An empty folder would otherwise pass without running anything.
    EXPECT_GT(files, 0);
}

}  // namespace
