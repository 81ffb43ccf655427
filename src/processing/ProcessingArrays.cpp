/*
 * Gives the processing operations a raw pointer and a point count into a block's data, its saved
 * originals or its background, and builds the abscissa at which components are evaluated. The
 * accessors lead down to one bounds check that cuts the count to what the array holds. The
 * pointers go straight into the block, so writing through them changes the data in place.
 * Operations that alter data ask for the originals to be saved before they fetch the pointer.
 */
#include "processing/ProcessingArrays.h"

#include "quant/blocks/BlockBackgrounds.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace processing_arrays {

namespace {

// Values of entry `index` of one of the block's variable arrays (current or
// original); FALSE when the entry or its array is missing or empty.
bool VariableArray(CVamasBlock* block, std::vector<std::unique_ptr<OrdinateArray>>& arrays, int index,
                   double*& values, int& count)
{
    values = nullptr;
    count = 0;
    if (index < 0 || index >= static_cast<int>(arrays.size()))
        return false;
    OrdinateArray* array = arrays[static_cast<std::size_t>(index)].get();
    if (array == nullptr)
        return false;
    // The smaller of the two sizes wins: a block of 200 points with an array of 180 gives 180, so
    // loops up to the count stay inside the array.
    const int n = std::min(block->GetPointsPerOrdinate(), static_cast<int>(array->size()));
    if (n <= 0)
        return false;
    values = array->data();
    count = n;
    return true;
}

}  // namespace

bool Values(CVamasBlock* block, int index, double*& values, int& count)
{
    values = nullptr;
    count = 0;
    return block != nullptr && VariableArray(block, block->m_ordinates, index, values, count);
}

bool ActiveValues(CVamasBlock* block, double*& values, int& count)
{
    return block != nullptr && Values(block, block->GetActiveVariableIndex(), values, count);
}

bool OriginalValues(CVamasBlock* block, int index, double*& values, int& count)
{
    values = nullptr;
    count = 0;
    return block != nullptr && VariableArray(block, block->m_original_ordinates, index, values, count);
}

bool SavedActiveValues(CVamasBlock* block, double*& values, int& count)
{
    values = nullptr;
    count = 0;
    if (block == nullptr)
        return false;
    // Saved before the pointer is handed out, because callers overwrite the values through it.
    block->SaveOriginalData();
    return ActiveValues(block, values, count);
}

bool Background(CVamasBlock* block, double*& values, int& count)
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

bool FreshBackground(CVamasBlock* block, int n, double*& values)
{
    int count = 0;
    CalculateBackground(*block, 0);
    // On a point count other than n the result is false although the pointer may already be set,
    // so callers must test the result, not the pointer.
    return Background(block, values, count) && count == n;
}

bool SavedValuesOverBackground(CVamasBlock* block, double*& values, double*& background, int& count,
                               double& dwell)
{
    background = nullptr;
    int background_count = 0;
    // The calls run left to right and stop at the first failure; count is therefore filled before
    // the background is compared with it. A longer background is accepted.
    return SavedActiveValues(block, values, count) && Background(block, background, background_count) &&
           background_count >= count && block->GetTotalDwellTime(dwell) && dwell >= 1e-200;
}

double AbscissaStep(const CVamasBlock* block)
{
    double start = 0.0, step = 0.0;
    int count = 0;
    block->GetAbscissa(start, step, count, 0);
    return step;
}

bool AbscissaVariable(CVamasBlock* block, double*& values, int& count)
{
    return block != nullptr && Values(block, block->GetAbscissaVariableIndex(), values, count);
}

bool ComponentAbscissa(CVamasBlock* block, bool irregular, int n, std::vector<double>& x)
{
    if (n < 2)
        return false;
    if (irregular) {
        double* a = nullptr;
        int count = 0;
        if (!AbscissaVariable(block, a, count) || count < n)
            return false;
        x.assign(a, a + n);
        // The shift is added to the copy in x; the block's own abscissa variable keeps its values.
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
    // With start 100 and step 0.5, point 3 lies at 101.5.
    for (int j = 0; j < n; ++j)
        x[static_cast<std::size_t>(j)] = start + j * step;
    return true;
}

}  // namespace processing_arrays
