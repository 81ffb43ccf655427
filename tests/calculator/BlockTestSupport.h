// Helpers of the tests of the calculator operations over blocks.
#pragma once

#include "../dataops/DataOpsTestSupport.h"

#include <string>
#include <vector>

namespace calc_test {

inline std::vector<std::string> Comments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

}  // namespace calc_test
