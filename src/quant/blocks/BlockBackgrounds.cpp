// Backgrounds of a block built from its tagged components, and the
// dynamic-SIMS background per cycle time. The background array itself, and
// the passes of the regions that every recomputation runs, are the record's.
#include "quant/blocks/BlockBackgrounds.h"

#include "fit/Component.h"
#include "platform/Index.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using qx::At;

// Linear interpolation of v at the fractional channel u from the pair
// floor(u), floor(u) + 1 limited to 0 .. n - 2; extrapolates outside (as the
// record's background look-up).
double InterpolateChannels(const double* v, int n, double u)
{
    const int i = static_cast<int>(std::clamp(std::floor(u), 0.0, static_cast<double>(n - 2)));
    return v[i] * (1.0 - (u - i)) + v[i + 1] * (u - i);
}

}  // namespace

int CalculateTaggedBackgrounds(CVamasBlock& block, int make_spectrum)
{
    const double* data = nullptr;
    const int n = block.ActiveData(data);
    double x0 = 0.0, s = 0.0, dwell = 1.0;
    int count = 0;
    block.GetAbscissa(x0, s, count, 0);
    if (s < 1e-300 || n <= 0 || !block.GetTotalDwellTime(dwell) || block.m_points_per_ordinate != n)
        return 0;
    double minimum = 1e200;
    for (int i = 0; i < n; ++i)
        minimum = std::min(minimum, data[i]);
    std::vector<double> sum, current, next;
    try {
        sum.assign(At(n), 0.0);
        current.assign(At(n), 0.0);
        next.assign(At(n), 0.0);
        if (!block.m_background)
            block.m_background = std::make_unique<std::vector<double>>();
        block.m_background->assign(At(n), minimum);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::vector<double>& background = *block.m_background;
    bool failed = false;
    for (CQuantRegion& region : block.m_regions) {
        if (region.GetTag() == "NoTag")
            continue;
        if (!block.SumTaggedComponents(region.GetTag(), x0, s, dwell, 1, sum))
            continue;
        current = sum;
        bool region_failed = false;
        for (int iteration = 0; iteration < 50; ++iteration) {
            next = current;
            if (!region.CalculateBackground(current.data(), n, x0, s, next.data(), false, false)) {
                region_failed = true;
                break;
            }
            double change = 0.0;
            for (int i = 0; i < n; ++i) {
                if (next[At(i)] != current[At(i)]) {
                    const double value = sum[At(i)] + next[At(i)];
                    change = std::max(change, std::fabs(current[At(i)] - value));
                    current[At(i)] = value;
                }
            }
            if (!(change > 0.001))
                break;
        }
        if (region_failed) {
            failed = true;
            continue;
        }
        for (int i = 0; i < n; ++i)
            background[At(i)] += next[At(i)];
    }
    if (make_spectrum) {
        // Every tagged component, from channel 0 on.
        block.SumTaggedComponents(std::string(), x0, s, dwell, 0, sum);
        double* values = nullptr;
        int points = 0;
        if (block.GetOrdinateArray(block.m_active_variable, points, values) && values != nullptr) {
            for (int i = 0; i < n; ++i)
                values[i] = background[At(i)] + sum[At(i)];
        }
    }
    return failed ? 0 : 1;
}

double GetBackgroundPerCycleTime(const CVamasBlock& block)
{
    double x0 = 0.0, s = 0.0;
    int n = 0;
    block.GetAbscissa(x0, s, n, 0);
    if (!(s >= 1e-300) || n <= 0 || !block.m_background)
        return 0.0;
    if (block.m_regions.size() != 2 || static_cast<int>(block.m_background->size()) < n)
        return -1.0;
    int count = 0;
    const double* cycle = nullptr;
    if (!block.GetCycleTimeArray(count, cycle) || cycle == nullptr || count != n)
        return -1.0;
    if (n == 1)
        return cycle[0] >= 1e-200 ? (*block.m_background)[0] / cycle[0] : -1.0;
    const double u = (block.m_regions[1].GetEndIndex() - x0) / s;
    if (std::isnan(u))
        return -1.0;
    const double c = InterpolateChannels(cycle, n, u);
    if (!(c >= 1e-200))
        return -1.0;
    return InterpolateChannels(block.m_background->data(), n, u) / c;
}
