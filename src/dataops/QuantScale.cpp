/*
 * Rescales the spectra of browser rows in two passes per row. The first adds up area over
 * sensitivity factor for the regions of the row's blocks; the second multiplies the
 * background-subtracted data of each region by a factor that turns them into a share of that sum.
 * The sum must be complete before a block of the row is touched, because each share divides by it.
 * Blocks are changed in place once their original data are saved.
 */
#include "dataops/QuantScale.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace dataops {
namespace {

// A zero, negative or vanishing factor counts as 1, so dividing by the result leaves the area as
// it is.
double Rsf(const CQuantRegion& region)
{
    return region.GetRSF() > 1e-200 ? region.GetRSF() : 1.0;
}

// The row's total of sensitivity-corrected areas; false when a block is missing.
bool RowTotal(const CVamasFile& file, const std::vector<int>& row, double& total)
{
    total = 0.0;
    for (const int index : row) {
        const CVamasBlock* block = file.GetBlock(index);
        if (!block)
            return false;
        for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
            const CQuantRegion* region = block->GetRegion(r);
            if (!region)
                return false;
            // A region without area adds nothing here, and ScaleBlock passes over it too.
            if (region->GetArea() > 1e-200)
                total += region->GetArea() / Rsf(*region);
        }
    }
    return true;
}

bool ScaleBlock(CVamasBlock& block, double total)
{
    block.SaveOriginalData();
    block.InsertHistoryEntry(-1, "calc quant scale spectra");
    double start = 0.0, step = 0.0, dwell = 0.0;
    int n = 0, data_count = 0, background_count = 0;
    double* y = nullptr;
    double* background = nullptr;
    if (!block.GetAbscissa(start, step, n, 0) || !block.GetTotalDwellTime(dwell) ||
        !block.GetBackgroundArray(background_count, background) ||
        !block.GetOrdinateArray(block.GetActiveVariableIndex(), data_count, y) || background_count != data_count ||
        data_count < n)
        return false;
    std::vector<char> marked(static_cast<size_t>(data_count), 0);
    for (int r = 0; r < block.GetNumberOfRegions(); ++r) {
        const CQuantRegion* region = block.GetRegion(r);
        if (!region)
            return false;
        const double area = region->GetArea();
        const double raw = region->GetRawArea();
        if (area <= 1e-200 || raw <= 1e-200)
            continue;
        int first = 0, last = 0;
        if (!region->GetChannelRange(n, start, step, first, last))
            return false;
        first = std::max(first, 0);
        last = std::min(last, data_count - 1);
        // With area 50, factor 2 and total 100 the share is 25. With dwell 0.5 and raw area 1000
        // the scale is 0.0125, so a net value of 200 becomes 2.5.
        const double share = (area / Rsf(*region)) * 100.0 / total;
        const double scale = dwell * share / raw;
        for (int k = first; k <= last; ++k) {
            y[k] = (y[k] - background[k]) * scale;
            marked[k] = 1;
        }
        // A negative step puts the first channel at the higher end, hence the ordering before the
        // position test.
        const double low = std::min(start + first * step, start + last * step);
        const double high = std::max(start + first * step, start + last * step);
        for (int c = 0; c < block.GetNumberOfComponents(); ++c) {
            CComponent* component = block.GetComponent(c);
            const double position = component->GetPosition();
            if (position >= low && position <= high)
                component->SetParameter(CComponent::PARAM_AREA, component->GetArea() * scale, 0.0);
        }
    }
    // The background is cleared after the region loop because that loop still subtracts it.
    for (int k = 0; k < data_count; ++k) {
        if (marked[k])
            background[k] = 0.0;
        else
            y[k] = 0.0;
    }
    return true;
}

}  // namespace

bool QuantScaleRows(CVamasFile& file, const std::vector<int>& rows)
{
    std::vector<int> row;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] != -1) {
            row.push_back(rows[i]);
            // The last index falls through, so a final row without its -1 is scaled too: {3, 4,
            // -1, 7} gives the rows {3, 4} and {7}.
            if (i + 1 < rows.size())
                continue;
        }
        if (row.empty())
            continue;
        double total = 0.0;
        if (!RowTotal(file, row, total) || total < 1e-200)
            return false;
        for (const int index : row)
            if (!ScaleBlock(*file.GetBlock(index), total))
                return false;
        row.clear();
    }
    return true;
}

}  // namespace dataops
