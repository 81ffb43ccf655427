// The input-filter fuzz target's seeds as a regression test: every seed
// runs through every entry and converter without a failed invariant.
#include "../../fuzz/InputFilterFuzzOne.h"

#include "settings/Settings.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TEST(InputFilterFuzzSeeds, EverySeedRunsCleanly)
{
    CScopedSettings settings;
    const std::filesystem::path folder = std::filesystem::path(QUORXPS_SOURCE_DIR) / "fuzz/seeds/InputFilter";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(fuzzone::RunInputFilter(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}
