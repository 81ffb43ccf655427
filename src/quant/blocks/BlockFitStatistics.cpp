// The fit points of a block and the statistics of its components over
// them, shared by every component fit of a block.
#include "quant/blocks/BlockFitStatistics.h"

#include "fit/Component.h"
#include "fit/LMautofit.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Channel range of a region on the block's abscissa.
bool RegionChannels(const CVamasBlock& block, const CQuantRegion& region, int& first, int& last)
{
    if (block.HasAbscissaVariable() == 1) {
        int count = 0;
        const double* values = nullptr;
        if (!block.GetAbscissaVariable(count, values) || values == nullptr || count <= 1)
            return false;
        return region.GetChannelRangeFromAbscissa(values, block.GetCalibrationShift(), count, first, last);
    }
    double start = 0.0, step = 0.0;
    int count = 0;
    if (!block.GetAbscissa(start, step, count, 0))
        return false;
    return region.GetChannelRange(count, start, step, first, last);
}

}  // namespace

bool FindPeaksInBlock(const CVamasBlock& block, std::vector<double>& xs, std::vector<double>& ys,
                      std::vector<double>& bs)
{
    xs.clear();
    ys.clear();
    bs.clear();
    int nb = 0;
    const double* background = nullptr;
    if (!block.GetBackgroundArray(nb, background) || background == nullptr || nb <= 1)
        return false;
    // Kept by the thread from one call to the next: a refit allocates nothing.
    thread_local std::vector<char> marks;
    thread_local std::vector<std::pair<int, int>> ranges;
    thread_local std::vector<double> abscissa;
    marks.assign(static_cast<std::size_t>(nb), 0);
    ranges.clear();

    // Regions that hold a component (or a step background) and their ranges.
    int m = 0;
    for (int r = 0; r < block.GetNumberOfRegions(); ++r) {
        const CQuantRegion* region = block.GetRegion(r);
        if (region == nullptr || IsRegionFreeOfComponents(block, region, 0, 0))
            continue;
        int first = 0, last = -1;
        if (!RegionChannels(block, *region, first, last) || first < 0 || last >= nb || first > last)
            return false;
        ranges.emplace_back(first, last);
        for (int k = first; k <= last; ++k)
            if (!marks[static_cast<std::size_t>(k)]) {
                marks[static_cast<std::size_t>(k)] = 1;
                ++m;
            }
    }
    if (m == 0)
        return false;
    std::fill(marks.begin(), marks.end(), 0);

    int ny = 0;
    const double* values = nullptr;
    if (!block.GetOrdinateArray(block.GetActiveVariableIndex(), ny, values) || values == nullptr || ny < m)
        return false;
    if (!block.GetAbscissaValues(abscissa))
        return false;
    if (block.HasAbscissaVariable() != 1 && static_cast<int>(abscissa.size()) != ny)
        return false;
    const int limit = std::min({nb, ny, static_cast<int>(abscissa.size())});
    xs.reserve(static_cast<std::size_t>(m));
    ys.reserve(static_cast<std::size_t>(m));
    bs.reserve(static_cast<std::size_t>(m));
    for (const auto& [first, last] : ranges) {
        if (last >= limit) {
            xs.clear();
            ys.clear();
            bs.clear();
            return false;
        }
        for (int k = first; k <= last && static_cast<int>(xs.size()) < m; ++k) {
            const auto u = static_cast<std::size_t>(k);
            if (marks[u])
                continue;
            marks[u] = 1;
            xs.push_back(abscissa[u]);
            ys.push_back(values[k]);
            bs.push_back(background[k]);
        }
    }
    return true;
}

bool GetBlockFitData(const CVamasBlock& block, int uniform, std::vector<double>& xs, std::vector<double>& data,
                     std::vector<double>& deviations, double& dwell)
{
    // Kept by the thread from one call to the next: a refit allocates nothing.
    thread_local std::vector<double> ys, bs;
    if (!FindPeaksInBlock(block, xs, ys, bs) || xs.size() != ys.size() || xs.size() != bs.size() || xs.size() < 2)
        return false;
    dwell = 0.0;
    if (!block.GetTotalDwellTime(dwell) || !(dwell > 0.0))
        return false;
    data.resize(ys.size());
    deviations.resize(ys.size());
    for (std::size_t k = 0; k < ys.size(); ++k) {
        deviations[k] = uniform == 1 ? 1.0 : std::max(1.0, std::sqrt(std::fabs(ys[k])));
        data[k] = ys[k] - bs[k];
    }
    return true;
}

bool EvaluateComponentFit(CLMautofit& fit, std::vector<CComponent>& components, double divisor,
                          const std::vector<double>& data, const std::vector<double>& abscissa,
                          const std::vector<double>& deviations, int uniform, double& objective,
                          double& degrees_of_freedom, double* covariance, int size)
{
    const int m = static_cast<int>(data.size());
    if (covariance == nullptr || size <= 0) {
        // Chi-square alone: the model without derivatives.
        if (!fit.EvaluateChiSquare(components, divisor, m, data.data(), abscissa.data(), deviations.data(), uniform,
                                   objective, degrees_of_freedom))
            return !CLMautofit::HasLinkCycle(components);
        return true;
    }
    if (!fit.Initialise(components, divisor, m, data.data(), abscissa.data(), deviations.data(), 1, uniform, 1.0))
        // Links that run in a circle have no solution: refused, not evaluated.
        return !CLMautofit::HasLinkCycle(components);
    fit.GetCovariance(objective, degrees_of_freedom, covariance, size);
    return true;
}

int CalculateFitStatistics(CVamasBlock& block, double* covariance, int dimension)
{
    // Kept by the thread from one call to the next: recomputing the
    // statistics of a block of the same size allocates nothing.
    thread_local std::vector<double> xs, data, deviations;
    thread_local CLMautofit fit;
    double dwell = 0.0;
    if (!GetBlockFitData(block, block.m_weighting_mode, xs, data, deviations, dwell))
        return 0;
    fit.Reset();
    return EvaluateComponentFit(fit, block.m_components, dwell, data, xs, deviations, block.m_weighting_mode,
                                block.m_chi_square, block.m_degrees_of_freedom, covariance, dimension)
               ? 1
               : 0;
}
