// The values of one variable of a block, as the standard-formats tests compare them.
#pragma once

#include "vamas/VamasBlock.h"

#include <vector>

namespace standardtest {

inline std::vector<double> Values(const CVamasBlock& block, int variable = 0)
{
    int count = 0;
    const double* values = nullptr;
    if (block.GetOrdinateArray(variable, count, values) == 0)
        return {};
    return {values, values + count};
}

}  // namespace standardtest
