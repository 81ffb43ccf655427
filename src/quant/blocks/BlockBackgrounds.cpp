// Backgrounds of a block: the background array built from the data (the
// automatic clipping filter, every region's passes, the kappa steps and the
// loss-series pass), the backgrounds built from tagged components, and the
// dynamic-SIMS background per cycle time. The array itself and its look-ups
// are the record's.
#include "quant/blocks/BlockBackgrounds.h"

#include "fit/Component.h"
#include "numerics/SGConv.h"
#include "platform/Index.h"
#include "quant/PeakBackgroundEstimate.h"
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

// The automatic background: a sliding clip of channels that stand above the
// mean of the thirds on either side by more than a counting-noise allowance.
void ClipPeaks(std::vector<double>& b, double step)
{
    // Overwrites b in place. Channels within about half a window of either end are never the
    // centre and keep their values.
    const int n = static_cast<int>(b.size());
    int w = 21;
    // A third covers 21 abscissa units, held between 21 and 256 channels: a step of 0.5 gives 42,
    // a step of 0.05 would give 420 and is cut to 256, and a step of 2 is raised to 21.
    if (std::fabs(step) > 1e-200)
        w = static_cast<int>(std::clamp(std::trunc(21.0 / std::fabs(step)), 21.0, 256.0));
    int span = 3 * w;
    if (span >= n) {
        // A window wider than the scan shrinks to about a fifth of it. With n = 100 the span is 19
        // and w is 6; below 76 channels w drops under 5 and no clipping takes place.
        span = (n - 1) / 5;
        w = span / 3;
    }
    int passes = 0;
    while (w >= 5) {
        // Distance from the channel just past the window back to its middle. For a span of 63 the
        // window is m - 63 to m - 1 and the centre m - 32.
        const int h = span / 2 + 1;
        if (span < n) {
            double sum = 0.0;
            for (int i = 0; i < w; ++i)
                sum += b[At(i)];
            for (int i = span - w; i < span; ++i)
                sum += b[At(i)];
            const double f = 0.5 / w;
            for (int m = span; m < n; ++m) {
                // The allowance is sqrt(a / 3). With a mean of 300 it is 10, so a centre above 310
                // is replaced by 300 and one of 308 stays.
                const double a = std::fabs(sum * f);
                double& centre = b[At(m - h)];
                if (std::fabs(centre) - std::sqrt(a / 3.0) > a)
                    centre = sum * f;
                // Moves both outer thirds on by one channel: the right one gains m and loses m -
                // w, the left one gains m - span + w and loses m - span. The centre lies between
                // them, so a channel is clipped after it has left the right third and before it
                // enters the left one, which keeps the running sum exact up to rounding.
                sum += b[At(m)] - b[At(m - w)] + b[At(m - span + w)] - b[At(m - span)];
            }
        }
        ++passes;
        // From the eighth pass on the window shrinks after every pass until w is below 5, which
        // ends the loop. Starting from 21 there are eight passes at 21, then one at 11 and one at
        // 6; the next w is 4.
        if (passes >= 8) {
            w = w / 2 + 1;
            span = 3 * w;
        }
    }
}

// Makes the background array a copy of the n data values.
int PrepareBackgroundArray(CVamasBlock& block, int n, const double* data)
{
    // A mismatch of lengths or missing data returns 0 and leaves an existing array untouched.
    if (n <= 0 || block.m_points_per_ordinate != n || data == nullptr)
        return 0;
    try {
        if (!block.m_background)
            block.m_background = std::make_unique<std::vector<double>>();
        block.m_background->assign(data, data + n);
    } catch (const std::bad_alloc&) {
        // On failure the array is dropped, so callers find none rather than one that does not
        // match the data.
        block.m_background.reset();
        return 0;
    }
    return 1;
}

void AddKappaBackgrounds(CVamasBlock& block, int n, double x0, double s)
{
    // Components whose line shape carries a kappa term add their step to
    // the regions tagged "kappa".
    double dwell = 1.0;
    block.GetTotalDwellTime(dwell);
    // The array must exist by now, as it is dereferenced without a check. Steps add up: a
    // component contributes once for every matching region.
    double* b = block.m_background->data();
    for (const CComponent& component : block.m_components) {
        if (!component.HasStepBackground())
            continue;
        for (const CQuantRegion& region : block.m_regions) {
            int first = 0, last = 0;
            if (region.GetTag() == "kappa" && region.GetChannelRange(n, x0, s, first, last))
                component.AddStepBackground(b, first, last, n, x0, s, dwell);
        }
    }
}

// Overwrites sum, whose size sets the number of channels, and returns how many components matched.
// With no match it returns 0 and sum is all zeros. Channels below `from` stay at 0.
int SumTaggedComponents(const CVamasBlock& block, const std::string& tag, double x0, double s, double dwell,
                        int from, std::vector<double>& sum)
{
    // Dwell time times the values of the components with the tag (every
    // component not tagged "NoTag" for an empty tag) from channel `from` on.
    std::fill(sum.begin(), sum.end(), 0.0);
    const int n = static_cast<int>(sum.size());
    int matched = 0;
    for (const CComponent& component : block.m_components) {
        if (tag.empty() ? component.GetTag() == "NoTag" : component.GetTag() != tag)
            continue;
        ++matched;
        for (int m = std::max(from, 0); m < n; ++m)
            sum[At(m)] += component.GetPeakValue(x0 + m * s) * dwell;
    }
    return matched;
}

}  // namespace

int CalculateBackground(CVamasBlock& block, int keep_spline)
{
    // A "Lock" region keeps the background the block holds. A block that
    // holds none (one just read: files keep no background) computes it, the
    // Lock regions adding nothing, so that a reopened file shows what was saved.
    const bool any_lock =
        std::any_of(block.m_regions.begin(), block.m_regions.end(), [](const CQuantRegion& region) {
            return region.GetBackgroundType() == CQuantRegion::BG_LOCK;
        });
    // One Lock region is enough to keep the whole array, including the parts under regions of
    // other types.
    if (any_lock && block.m_background)
        return 1;
    return block.m_abscissa_from_variable == 1 ? CalculateBackgroundIrregular(block, keep_spline)
                                               : CalculateBackgroundRegular(block, keep_spline);
}

// The steps build on one another in the same array: data copy, smooth or clipped estimate, two
// passes over the regions, kappa steps, reset outside the regions, and last the types handled by
// FitParameterBackgrounds.
int CalculateBackgroundRegular(CVamasBlock& block, int keep_spline)
{
    const double* data = nullptr;
    const int n = block.ActiveData(data);
    if (n <= 0 || !PrepareBackgroundArray(block, n, data))
        return 0;
    std::vector<double>& b = *block.m_background;
    double x0 = 0.0, s = 0.0;
    int count = 0;
    block.GetAbscissa(x0, s, count, 0);

    // The loop stops at the first automatic region, so region order decides between the two. A
    // smooth region listed earlier sets both flags and its estimate is used; one listed later is
    // not reached and the clip is used.
    bool smooth = false, automatic = false;
    for (const CQuantRegion& region : block.m_regions) {
        const int type = region.GetBackgroundType();
        if (type == CQuantRegion::BG_DEFAULT || type == CQuantRegion::BG_ADJUSTABLE) {
            automatic = true;
            break;
        }
        if (type == CQuantRegion::BG_SMOOTH)
            smooth = true;
    }
    if (smooth) {
        // The peak-region finder's background estimate, written into the array.
        EstimatePeakBackground(data, b.data(), n, s);
    } else if (automatic) {
        ClipPeaks(b, s);
        // The five-point filter runs on the clipped array, and scans of five channels or fewer
        // keep the clipped values as they are.
        if (n > 5) {
            const CSGConv filter(5, 1);
            filter.Smooth(b.data(), n);
        }
    }

    // A region that fails turns the result to 0, but the remaining regions still run.
    int result = 1;
    for (CQuantRegion& region : block.m_regions) {
        if (!region.CalculateBackground(data, n, x0, s, b.data(), keep_spline != 0, false))
            result = 0;
    }
    // Needs its own loop: the second pass starts once the first pass has run for all regions, so
    // it works on an array that holds their results.
    for (CQuantRegion& region : block.m_regions) {
        if (!region.CalculateBackgroundSecondPass(data, n, x0, s, b.data()))
            result = 0;
    }
    AddKappaBackgrounds(block, n, x0, s);
    // The automatic estimate covered the full scan. Channels that lie in no region go back to the
    // data, so that no background shows between regions. The ranges include their last channel,
    // hence the + 1.
    if (automatic) {
        std::vector<char> inside(At(n), 0);
        for (const CQuantRegion& region : block.m_regions) {
            int first = 0, last = 0;
            if (region.GetChannelRange(n, x0, s, first, last))
                std::fill(inside.begin() + first, inside.begin() + last + 1, 1);
        }
        for (int i = 0; i < n; ++i) {
            if (!inside[At(i)])
                b[At(i)] = data[i];
        }
    }
    // The return value is not used; the result reports on the region passes above.
    FitParameterBackgrounds(block);
    return result;
}

int FitParameterBackgrounds(CVamasBlock& block)
{
    const double* data = nullptr;
    const int n = block.ActiveData(data);
    double x0 = 0.0, s = 0.0, dwell = 1.0;
    int count = 0;
    block.GetAbscissa(x0, s, count, 0);
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (n < 2 || !(s >= 1e-300) || !block.GetTotalDwellTime(dwell))
        return 0;
    // A missing array starts as a copy of the data; one of another length is left alone.
    if (!block.m_background) {
        if (!PrepareBackgroundArray(block, n, data))
            return 0;
    } else if (static_cast<int>(block.m_background->size()) != n) {
        return 0;
    }
    // The types from BG_B_VALUE to BG_D_VALUE are treated as one run of constants, here and in the
    // loop below. Without such a region the work ends early and counts as success.
    const bool any = std::any_of(block.m_regions.begin(), block.m_regions.end(), [](const CQuantRegion& region) {
        const int type = region.GetBackgroundType();
        return type >= CQuantRegion::BG_B_VALUE && type <= CQuantRegion::BG_D_VALUE;
    });
    if (!any)
        return 1;
    double* b = block.m_background->data();
    // Kept by the thread: a recomputation allocates nothing.
    thread_local std::vector<double> peak;
    try {
        peak.assign(At(n), 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // P = max(source - reference, 0) over first..last-1, 0 elsewhere.
    const auto fill_peak = [&](const double* reference, double level, int first, int last) {
        std::fill(peak.begin(), peak.end(), 0.0);
        for (int k = first; k < last; ++k)
            peak[At(k)] = std::max(data[k] - (reference != nullptr ? reference[k] : level), 0.0);
    };
    for (CQuantRegion& region : block.m_regions) {
        const int type = region.GetBackgroundType();
        if (type < CQuantRegion::BG_B_VALUE || type > CQuantRegion::BG_D_VALUE)
            continue;
        if (type == CQuantRegion::BG_B_VALUE && region.GetTag() == "NoTag")
            continue;
        int first = 0, last = 0;
        double y1 = 0.0, y2 = 0.0;
        // For this type the peak is the sum of the components that share the region's tag, not the
        // excess of the data over a background.
        if (type == CQuantRegion::BG_B_VALUE)
            SumTaggedComponents(block, region.GetTag(), x0, s, dwell, 1, peak);
        if (!region.GetChannelRange(n, x0, s, first, last) || !region.GetEndValues(data, n, first, last, y1, y2))
            continue;
        if (type == CQuantRegion::BG_B_VALUE) {
            int kb = 0;
            double ib = 0.0;
            // The B-value form needs its point strictly inside the region. Otherwise the same
            // component sum goes through the loss-series form.
            if (region.GetBValuePoint(data, n, x0, s, kb, ib) && first < kb && kb < last)
                region.BValueBackground(peak.data(), b, data, x0, s, first, last, kb, y1, y2, ib, dwell);
            else
                region.LossSeriesBackground(peak.data(), b, data, x0, s, first, last, y1, y2, dwell, false);
        } else if (type == CQuantRegion::BG_D_VALUE) {
            fill_peak(b, 0.0, first, last);
            // The first estimate goes into a copy, and the peak is then taken again over that
            // estimate. b is thus still as it was when the second call starts from it.
            std::vector<double> copy(b, b + n);
            region.DValueBackground(peak.data(), copy.data(), data, x0, s, first, last, y1, y2, dwell, true);
            fill_peak(copy.data(), 0.0, first, last);
            region.DValueBackground(peak.data(), b, data, x0, s, first, last, y1, y2, dwell, false);
        } else {
            // Two rounds as well, but both are given b itself: the first works on the excess over
            // the flat level y2, the second on the excess over what b holds after the first.
            fill_peak(nullptr, y2, first, last);
            region.LossSeriesBackground(peak.data(), b, data, x0, s, first, last, y1, y2, dwell, true);
            fill_peak(b, 0.0, first, last);
            region.LossSeriesBackground(peak.data(), b, data, x0, s, first, last, y1, y2, dwell, false);
        }
    }
    return 1;
}

// For blocks whose abscissa is a stored variable. The regions do all the work here, without the
// automatic estimate, the second pass or the kappa steps of the regular path.
int CalculateBackgroundIrregular(CVamasBlock& block, int keep_spline)
{
    const double* data = nullptr;
    const int n = block.ActiveData(data);
    int count = 0;
    const double* abscissa = nullptr;
    if (n <= 0 || !block.GetAbscissaVariable(count, abscissa) || abscissa == nullptr || count != n)
        return 0;
    // The abscissa array is indexed up to n, so a missing or shorter one is refused before the
    // background is touched.
    if (const OrdinateArray* a = block.m_ordinates[At(block.m_abscissa_variable)].get();
        a == nullptr || static_cast<int>(a->size()) < n)
        return 0;
    if (!PrepareBackgroundArray(block, n, data))
        return 0;
    double* b = block.m_background->data();
    for (CQuantRegion& region : block.m_regions) {
        // Returns at the first failure, unlike the regular path. The array then holds what the
        // earlier regions left in it.
        if (!region.CalculateBackgroundIrregular(data, abscissa, block.m_calibration_shift, n, b, keep_spline != 0))
            return 0;
    }
    return 1;
}

// Builds the background from the fitted components instead of the measured peaks. It starts at the
// lowest data value and adds the contribution of each tagged region that has matching components.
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
        if (!SumTaggedComponents(block, region.GetTag(), x0, s, dwell, 1, sum))
            continue;
        current = sum;
        bool region_failed = false;
        // The background depends on a spectrum that itself includes the background, so the two are
        // iterated. With a component sum of 100 and a first background of 20 the next input is
        // 120; if that yields 22, the input becomes 122 and the change is 2. It stops once the
        // largest change is at most 0.001, or after 50 rounds.
        for (int iteration = 0; iteration < 50; ++iteration) {
            // The copy makes channels the region does not alter compare equal below, so they keep
            // the plain component sum as input.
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
        // A failed region adds nothing, the others are still computed, and the function reports 0
        // at the end.
        if (region_failed) {
            failed = true;
            continue;
        }
        for (int i = 0; i < n; ++i)
            background[At(i)] += next[At(i)];
    }
    // Replaces the values of the active variable with background plus components. This has to come
    // last, because the minimum above is taken from the active data.
    if (make_spectrum) {
        // Every tagged component, from channel 0 on.
        SumTaggedComponents(block, std::string(), x0, s, dwell, 0, sum);
        double* values = nullptr;
        int points = 0;
        if (block.GetOrdinateArray(block.m_active_variable, points, values) && values != nullptr) {
            for (int i = 0; i < n; ++i)
                values[i] = background[At(i)] + sum[At(i)];
        }
    }
    return failed ? 0 : 1;
}

// Divides the background by the cycle time at the end of the second region. It returns 0 when
// there is no background or usable abscissa, and -1 when the regions, cycle times or position do
// not allow a ratio.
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
    // Position of the region's end in channels, with a fraction: x0 = 100, a step of 0.5 and an
    // end at 110 give u = 20. Cycle time and background are both interpolated at this u, so the
    // ratio refers to one point.
    const double u = (block.m_regions[1].GetEndIndex() - x0) / s;
    if (std::isnan(u))
        return -1.0;
    const double c = CVamasBlock::InterpolateChannels(cycle, n, u);
    // The negated form also catches NaN, so the division below has a divisor of at least 1e-200.
    if (!(c >= 1e-200))
        return -1.0;
    return CVamasBlock::InterpolateChannels(block.m_background->data(), n, u) / c;
}
