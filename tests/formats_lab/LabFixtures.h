// Shared helpers of the laboratory format tests.
#pragma once

#include "convert/ConvertFixtures.h"
#include "formats_standard/BlockValues.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace labtest {

inline std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using standardtest::Values;

// Checks that xyconv reads the same abscissae and first-variable values.
inline void ExpectXyconvAgrees(const std::string& path, CVamasFile& file)
{
    if (!convtest::HaveProgram("xyconv"))
        return;
    const auto oracle = convtest::ReadWithXyconv(path, "vamas");
    ASSERT_EQ(static_cast<int>(oracle.size()), file.GetNumberOfBlocks());
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        std::vector<double> x, y;
        convtest::BlockXY(*file.GetBlock(b), x, y);
        ASSERT_GE(oracle[static_cast<std::size_t>(b)].columns.size(), 2u) << b;
        const auto& ox = oracle[static_cast<std::size_t>(b)].columns[0];
        const auto& oy = oracle[static_cast<std::size_t>(b)].columns[1];
        ASSERT_EQ(ox.size(), x.size()) << b;
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_NEAR(ox[i], x[i], 1e-6 * (1 + std::abs(x[i]))) << b;
            EXPECT_NEAR(oy[i], y[i], 1e-6 * (1 + std::abs(y[i]))) << b;
        }
    }
}

}  // namespace labtest
