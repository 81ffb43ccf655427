// Backgrounds of a block: the background array built from the data, the
// automatic clipping filter, every region's passes, the loss-series pass
// and the look-ups of the array.
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "platform/Index.h"
#include "numerics/SGConv.h"
#include "quant/PeakBackgroundEstimate.h"
#include "quant/QuantRegion.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <new>
#include <vector>

namespace {

using qx::At;

// The automatic background: a sliding clip of channels that stand above the
// mean of the thirds on either side by more than a counting-noise allowance.
void ClipPeaks(std::vector<double>& b, double step)
{
    const int n = static_cast<int>(b.size());
    int w = 21;
    if (std::fabs(step) > 1e-200)
        w = static_cast<int>(std::clamp(std::trunc(21.0 / std::fabs(step)), 21.0, 256.0));
    int span = 3 * w;
    if (span >= n) {
        span = (n - 1) / 5;
        w = span / 3;
    }
    int passes = 0;
    while (w >= 5) {
        const int h = span / 2 + 1;
        if (span < n) {
            double sum = 0.0;
            for (int i = 0; i < w; ++i)
                sum += b[At(i)];
            for (int i = span - w; i < span; ++i)
                sum += b[At(i)];
            const double f = 0.5 / w;
            for (int m = span; m < n; ++m) {
                const double a = std::fabs(sum * f);
                double& centre = b[At(m - h)];
                if (std::fabs(centre) - std::sqrt(a / 3.0) > a)
                    centre = sum * f;
                sum += b[At(m)] - b[At(m - w)] + b[At(m - span + w)] - b[At(m - span)];
            }
        }
        ++passes;
        if (passes >= 8) {
            w = w / 2 + 1;
            span = 3 * w;
        }
    }
}

// Linear interpolation of v at the fractional channel u from the pair
// floor(u), floor(u) + 1 limited to 0 .. n - 2; extrapolates outside.
double InterpolateChannels(const double* v, int n, double u)
{
    const int i = static_cast<int>(std::clamp(std::floor(u), 0.0, static_cast<double>(n - 2)));
    return v[i] * (1.0 - (u - i)) + v[i + 1] * (u - i);
}

}  // namespace

int CVamasBlock::ActiveData(const double*& values) const
{
    values = nullptr;
    const OrdinateArray* array = ActiveArray();
    if (array == nullptr || array->empty() || m_points_per_ordinate <= 0)
        return 0;
    values = array->data();
    return std::min(m_points_per_ordinate, static_cast<int>(array->size()));
}

int CVamasBlock::PrepareBackgroundArray(int n, const double* data)
{
    if (n <= 0 || m_points_per_ordinate != n || data == nullptr)
        return 0;
    try {
        if (!m_background)
            m_background = std::make_unique<std::vector<double>>();
        m_background->assign(data, data + n);
    } catch (const std::bad_alloc&) {
        m_background.reset();
        return 0;
    }
    return 1;
}

int CVamasBlock::CalculateBackground(int keep_spline)
{
    // A "Lock" region keeps the background the block holds. A block that
    // holds none (one just read: files keep no background) computes it, the
    // Lock regions adding nothing, so that a reopened file shows what was saved.
    const bool any_lock = std::any_of(m_regions.begin(), m_regions.end(), [](const CQuantRegion& region) {
        return region.GetBackgroundType() == CQuantRegion::BG_LOCK;
    });
    if (any_lock && m_background)
        return 1;
    return m_abscissa_from_variable == 1 ? CalculateBackgroundIrregular(keep_spline)
                                         : CalculateBackgroundRegular(keep_spline);
}

int CVamasBlock::CalculateBackgroundRegular(int keep_spline)
{
    const double* data = nullptr;
    const int n = ActiveData(data);
    if (n <= 0 || !PrepareBackgroundArray(n, data))
        return 0;
    std::vector<double>& b = *m_background;
    double x0 = 0.0, s = 0.0;
    int count = 0;
    GetAbscissa(x0, s, count, 0);

    bool smooth = false, automatic = false;
    for (const CQuantRegion& region : m_regions) {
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
        if (n > 5) {
            const CSGConv filter(5, 1);
            filter.Smooth(b.data(), n);
        }
    }

    int result = 1;
    for (CQuantRegion& region : m_regions) {
        if (!region.CalculateBackground(data, n, x0, s, b.data(), keep_spline != 0, false))
            result = 0;
    }
    for (CQuantRegion& region : m_regions) {
        if (!region.CalculateBackgroundSecondPass(data, n, x0, s, b.data()))
            result = 0;
    }
    AddKappaBackgrounds(n, x0, s);
    if (automatic) {
        std::vector<char> inside(At(n), 0);
        for (const CQuantRegion& region : m_regions) {
            int first = 0, last = 0;
            if (region.GetChannelRange(n, x0, s, first, last))
                std::fill(inside.begin() + first, inside.begin() + last + 1, 1);
        }
        for (int i = 0; i < n; ++i) {
            if (!inside[At(i)])
                b[At(i)] = data[i];
        }
    }
    FitParameterBackgrounds();
    return result;
}

void CVamasBlock::AddKappaBackgrounds(int n, double x0, double s)
{
    // Components whose line shape carries a kappa term add their step to
    // the regions tagged "kappa".
    double dwell = 1.0;
    GetTotalDwellTime(dwell);
    double* b = m_background->data();
    for (const CComponent& component : m_components) {
        if (!component.HasStepBackground())
            continue;
        for (const CQuantRegion& region : m_regions) {
            int first = 0, last = 0;
            if (region.GetTag() == "kappa" && region.GetChannelRange(n, x0, s, first, last))
                component.AddStepBackground(b, first, last, n, x0, s, dwell);
        }
    }
}

int CVamasBlock::SumTaggedComponents(const std::string& tag, double x0, double s, double dwell, int from,
                                     std::vector<double>& sum) const
{
    // Dwell time times the values of the components with the tag (every
    // component not tagged "NoTag" for an empty tag) from channel `from` on.
    std::fill(sum.begin(), sum.end(), 0.0);
    const int n = static_cast<int>(sum.size());
    int matched = 0;
    for (const CComponent& component : m_components) {
        if (tag.empty() ? component.GetTag() == "NoTag" : component.GetTag() != tag)
            continue;
        ++matched;
        for (int m = std::max(from, 0); m < n; ++m)
            sum[At(m)] += component.GetPeakValue(x0 + m * s) * dwell;
    }
    return matched;
}

int CVamasBlock::FitParameterBackgrounds()
{
    const double* data = nullptr;
    const int n = ActiveData(data);
    double x0 = 0.0, s = 0.0, dwell = 1.0;
    int count = 0;
    GetAbscissa(x0, s, count, 0);
    if (n < 2 || !(s >= 1e-300) || !GetTotalDwellTime(dwell))
        return 0;
    if (!m_background || static_cast<int>(m_background->size()) != n) {
        if (m_background || !PrepareBackgroundArray(n, data))
            return 0;
    }
    const bool any = std::any_of(m_regions.begin(), m_regions.end(), [](const CQuantRegion& region) {
        const int type = region.GetBackgroundType();
        return type >= CQuantRegion::BG_B_VALUE && type <= CQuantRegion::BG_D_VALUE;
    });
    if (!any)
        return 1;
    double* b = m_background->data();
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
    for (CQuantRegion& region : m_regions) {
        const int type = region.GetBackgroundType();
        if (type < CQuantRegion::BG_B_VALUE || type > CQuantRegion::BG_D_VALUE)
            continue;
        if (type == CQuantRegion::BG_B_VALUE && region.GetTag() == "NoTag")
            continue;
        int first = 0, last = 0;
        double y1 = 0.0, y2 = 0.0;
        if (type == CQuantRegion::BG_B_VALUE)
            SumTaggedComponents(region.GetTag(), x0, s, dwell, 1, peak);
        if (!region.GetChannelRange(n, x0, s, first, last) || !region.GetEndValues(data, n, first, last, y1, y2))
            continue;
        if (type == CQuantRegion::BG_B_VALUE) {
            int kb = 0;
            double ib = 0.0;
            if (region.GetBValuePoint(data, n, x0, s, kb, ib) && first < kb && kb < last)
                region.BValueBackground(peak.data(), b, data, x0, s, first, last, kb, y1, y2, ib, dwell);
            else
                region.LossSeriesBackground(peak.data(), b, data, x0, s, first, last, y1, y2, dwell, false);
        } else if (type == CQuantRegion::BG_D_VALUE) {
            fill_peak(b, 0.0, first, last);
            std::vector<double> copy(b, b + n);
            region.DValueBackground(peak.data(), copy.data(), data, x0, s, first, last, y1, y2, dwell, true);
            fill_peak(copy.data(), 0.0, first, last);
            region.DValueBackground(peak.data(), b, data, x0, s, first, last, y1, y2, dwell, false);
        } else {
            fill_peak(nullptr, y2, first, last);
            region.LossSeriesBackground(peak.data(), b, data, x0, s, first, last, y1, y2, dwell, true);
            fill_peak(b, 0.0, first, last);
            region.LossSeriesBackground(peak.data(), b, data, x0, s, first, last, y1, y2, dwell, false);
        }
    }
    return 1;
}

int CVamasBlock::CalculateBackgroundIrregular(int keep_spline)
{
    const double* data = nullptr;
    const int n = ActiveData(data);
    int count = 0;
    const double* abscissa = nullptr;
    if (n <= 0 || !GetAbscissaVariable(count, abscissa) || abscissa == nullptr || count != n)
        return 0;
    if (const OrdinateArray* a = m_ordinates[At(m_abscissa_variable)].get(); a == nullptr || static_cast<int>(a->size()) < n)
        return 0;
    if (!PrepareBackgroundArray(n, data))
        return 0;
    double* b = m_background->data();
    for (CQuantRegion& region : m_regions) {
        if (!region.CalculateBackgroundIrregular(data, abscissa, m_calibration_shift, n, b, keep_spline != 0))
            return 0;
    }
    return 1;
}

int CVamasBlock::GetBackgroundArray(int& count, const double*& values) const
{
    if (!m_background) {
        count = 0;
        values = nullptr;
        return 0;
    }
    // Never more than the array holds, should the point count have changed since.
    count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(m_points_per_ordinate, 0)),
                                                   m_background->size()));
    values = m_background->data();
    return 1;
}

int CVamasBlock::GetBackgroundArray(int& count, double*& values)
{
    const double* stored = nullptr;
    const int found = std::as_const(*this).GetBackgroundArray(count, stored);
    values = const_cast<double*>(stored);
    return found;
}

double CVamasBlock::GetBackgroundAt(double x) const
{
    double x0 = 0.0, s = 0.0;
    int n = 0;
    GetAbscissa(x0, s, n, 0);
    if (!(s >= 1e-300) || n <= 0 || !m_background)
        return 0.0;
    n = std::min(n, static_cast<int>(m_background->size()));
    const std::vector<double>& b = *m_background;
    if (n == 1)
        return b[0];
    if (n < 1)
        return 0.0;
    const double u = (x - x0) / s;
    if (std::isnan(u))
        return 0.0;
    return InterpolateChannels(b.data(), n, u);
}

double CVamasBlock::GetBackgroundAtIrregular(double x) const
{
    int n = 0;
    const double* a = nullptr;
    if (!m_background || !GetAbscissaVariable(n, a) || a == nullptr || n <= 0)
        return 0.0;
    n = std::min(n, static_cast<int>(m_background->size()));
    if (const OrdinateArray* v = m_ordinates[At(m_abscissa_variable)].get(); v != nullptr)
        n = std::min(n, static_cast<int>(v->size()));
    if (n <= 0)
        return 0.0;
    const double d = m_calibration_shift;
    const std::vector<double>& b = *m_background;
    int i = 0;
    for (int k = 1; k < n; ++k) {
        if (std::fabs(a[k] + d - x) < std::fabs(a[i] + d - x))
            i = k;
    }
    if (i == 0 || i == n - 1)
        return 0.0;
    const auto between = [&](int lo, int hi, double& value) {
        const double xa = a[lo] + d, xb = a[hi] + d;
        if (!((xa < x && x < xb) || (xb < x && x < xa)))
            return false;
        if (std::fabs(xb - xa) < 1e-40) {
            value = 0.0;
            return true;
        }
        value = b[At(lo)] + (x - xa) * (b[At(hi)] - b[At(lo)]) / (xb - xa);
        return true;
    };
    double value = 0.0;
    if (between(i - 1, i, value) || between(i, i + 1, value))
        return value;
    return std::fabs(a[i] + d - x) < 1e-200 ? b[At(i)] : 0.0;
}

double CVamasBlock::GetBackgroundAtNearestChannel(double x) const
{
    const int i = AbscissaToIndex(x);
    if (i < 0 || !m_background || i >= m_points_per_ordinate || i >= static_cast<int>(m_background->size()))
        return 0.0;
    return (*m_background)[At(i)];
}
