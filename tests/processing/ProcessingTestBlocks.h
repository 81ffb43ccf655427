// Small blocks for the processing tests.
#pragma once

#include "vamas/VamasBlock.h"
#include "vamas/VamasTestSupport.h"

#include <vector>

namespace processing_test {

// A regular XPS block on a kinetic-energy abscissa holding `values` as its
// only (active) variable; one scan of one second unless set otherwise.
inline void MakeBlock(CVamasBlock& block, const std::vector<double>& values, double start = 0.0, double step = 1.0)
{
    vamas_test::FillCounts(block, start, step, values);
}

inline std::vector<double> Values(const CVamasBlock& block, int variable = -1)
{
    const double* y = nullptr;
    int n = 0;
    if (!block.GetOrdinateArray(variable < 0 ? block.GetActiveVariableIndex() : variable, n, y) || y == nullptr)
        return {};
    return std::vector<double>(y, y + n);
}

inline std::vector<double> Originals(const CVamasBlock& block, int variable = -1)
{
    const double* y = nullptr;
    int n = 0;
    if (!block.GetOriginalOrdinateArray(variable < 0 ? block.GetActiveVariableIndex() : variable, n, y) ||
        y == nullptr)
        return {};
    return std::vector<double>(y, y + n);
}

inline void SetValues(CVamasBlock& block, int variable, const std::vector<double>& values)
{
    double* y = nullptr;
    int n = 0;
    block.GetOrdinateArray(variable, n, y);
    for (int i = 0; i < n && i < static_cast<int>(values.size()); ++i)
        y[i] = values[static_cast<std::size_t>(i)];
}

}  // namespace processing_test
