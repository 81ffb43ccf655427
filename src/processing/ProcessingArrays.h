// Checked access to a block's arrays for the processing operations: each
// gives a pointer and a count that never runs past the array it names.
#pragma once

#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace processing_arrays {

// Values of entry `index` of one of the block's variable arrays (current or
// original); FALSE when the entry or its array is missing or empty.
inline bool VariableArray(CVamasBlock* block, std::vector<std::unique_ptr<std::vector<double>>>& arrays, int index,
                          double*& values, int& count)
{
    values = nullptr;
    count = 0;
    if (index < 0 || index >= static_cast<int>(arrays.size()))
        return false;
    std::vector<double>* array = arrays[static_cast<std::size_t>(index)].get();
    if (array == nullptr)
        return false;
    const int n = std::min(block->GetPointsPerOrdinate(), static_cast<int>(array->size()));
    if (n <= 0)
        return false;
    values = array->data();
    count = n;
    return true;
}

// Current values of variable `index`.
inline bool Values(CVamasBlock* block, int index, double*& values, int& count)
{
    values = nullptr;
    count = 0;
    return block != nullptr && VariableArray(block, block->m_ordinates, index, values, count);
}

inline bool ActiveValues(CVamasBlock* block, double*& values, int& count)
{
    return block != nullptr && Values(block, block->GetActiveVariableIndex(), values, count);
}

// Saved original values of variable `index`; FALSE when there is no copy.
inline bool OriginalValues(CVamasBlock* block, int index, double*& values, int& count)
{
    values = nullptr;
    count = 0;
    return block != nullptr && VariableArray(block, block->m_original_ordinates, index, values, count);
}

// The start of most operations: a block, its originals saved, its active values.
inline bool SavedActiveValues(CVamasBlock* block, double*& values, int& count)
{
    values = nullptr;
    count = 0;
    if (block == nullptr)
        return false;
    block->SaveOriginalData();
    return ActiveValues(block, values, count);
}

// The block's computed background; FALSE when it has none.
inline bool Background(CVamasBlock* block, double*& values, int& count)
{
    values = nullptr;
    count = 0;
    if (block == nullptr || !block->m_background)
        return false;
    const int n = std::min(block->GetPointsPerOrdinate(), static_cast<int>(block->m_background->size()));
    if (n <= 0)
        return false;
    values = block->m_background->data();
    count = n;
    return true;
}

// The block's background computed afresh, as many points as `n`.
inline bool FreshBackground(CVamasBlock* block, int n, double*& values)
{
    int count = 0;
    block->CalculateBackground(0);
    return Background(block, values, count) && count == n;
}

// The saved active values, a background covering them and the block's total
// dwell time; FALSE when any is missing or the dwell time is not positive.
inline bool SavedValuesOverBackground(CVamasBlock* block, double*& values, double*& background, int& count,
                                      double& dwell)
{
    background = nullptr;
    int background_count = 0;
    return SavedActiveValues(block, values, count) && Background(block, background, background_count) &&
           background_count >= count && block->GetTotalDwellTime(dwell) && dwell >= 1e-200;
}

// The step of the block's regular (display) abscissa.
inline double AbscissaStep(const CVamasBlock* block)
{
    double start = 0.0, step = 0.0;
    int count = 0;
    block->GetAbscissa(start, step, count, 0);
    return step;
}

// Values of the abscissa variable of a block whose abscissa is held in one.
inline bool AbscissaVariable(CVamasBlock* block, double*& values, int& count)
{
    return block != nullptr && Values(block, block->GetAbscissaVariableIndex(), values, count);
}

// The abscissa at which components are evaluated for n points: the abscissa
// variable plus the calibration shift, or start + j step; at least two points.
inline bool ComponentAbscissa(CVamasBlock* block, bool irregular, int n, std::vector<double>& x)
{
    if (n < 2)
        return false;
    if (irregular) {
        double* a = nullptr;
        int count = 0;
        if (!AbscissaVariable(block, a, count) || count < n)
            return false;
        x.assign(a, a + n);
        for (double& value : x)
            value += block->GetCalibrationShift();
        return true;
    }
    double start = 0.0, step = 0.0;
    int count = 0;
    block->GetAbscissa(start, step, count, 0);
    if (count < n)
        return false;
    x.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        x[static_cast<std::size_t>(j)] = start + j * step;
    return true;
}

}  // namespace processing_arrays
