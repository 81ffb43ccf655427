// Level and straight-line backgrounds: constants, lines between the end
// values, statistics of the data, the rescaled default background and the
// lines extended beyond the region.
#include "quant/QuantRegion.h"

#include <algorithm>
#include <cmath>

// Fills a background array with constants, straight lines or levels taken from the data's
// statistics. Regular variants work on channels first to last inclusive, which callers must keep
// inside the array. Irregular variants take points as parallel vectors, where c names the target
// channel of each point and targets outside 0 to n - 1 are skipped. The level methods compute
// their statistics first and then pass them to the constant or linear writers or fill channel by
// channel. The extrapolating methods carry the line through the end values beyond the region.
bool CQuantRegion::ConstantBackground(double* background, double value, int first, int last)
{
    if (background == nullptr || last < first)
        return false;
    std::fill(background + first, background + last + 1, value);
    return true;
}

bool CQuantRegion::LinearBackground(double* background, double y1, double y2, int first, int last)
{
    if (background == nullptr || first >= last)
        return false;
    // The guard above keeps the divisor positive. With y1 = 10, y2 = 30 and channels 5 to 9 the
    // slope is 5, and channel 7 gets 20.
    const double slope = (y2 - y1) / (last - first);
    for (int i = first; i <= last; ++i)
        background[i] = y1 + (i - first) * slope;
    return true;
}

bool CQuantRegion::LinearBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                             const std::vector<int>& c, double y1, double y2)
{
    if (background == nullptr || x.size() != c.size() || x.size() < 2)
        return false;
    const double span = x.back() - x.front();
    // Points without any spread in x leave the background as it was and still count as success.
    if (std::fabs(span) <= 1e-200)
        return true;
    for (std::size_t j = 0; j < x.size(); ++j) {
        if (c[j] >= 0 && c[j] < n)
            background[c[j]] = y1 + (x[j] - x.front()) * (y2 - y1) / span;
    }
    return true;
}

bool CQuantRegion::LevelBackgroundIrregular(int type, double* background, int n, const std::vector<double>& x,
                                            const std::vector<double>& v, const std::vector<int>& c, double y1,
                                            double y2) const
{
    const std::size_t k = x.size();
    if (background == nullptr || k < 1 || v.size() != k || c.size() != k)
        return false;
    double maximum = v[0], minimum = v[0], sum = 0.0, x_max = x[0];
    for (std::size_t j = 0; j < k; ++j) {
        // The strict comparison keeps the first of several equal maxima as the peak position.
        if (v[j] > maximum) {
            maximum = v[j];
            x_max = x[j];
        }
        minimum = std::min(minimum, v[j]);
        sum += v[j];
    }
    if (type == BG_MAX) {
        const double a = maximum * (1.0 - m_start_offset / 100.0);
        const double b = maximum * (1.0 - m_end_offset / 100.0);
        // The line is to pass through a at the peak and b at m_end, so s is its value carried back
        // to m_start. With a = 90, b = 80, a region from 0 to 10 and the peak at 5, s is 100. A
        // peak on m_end would divide by zero; the line then simply starts at a.
        double s = a;
        if (std::fabs(m_end - x_max) > 1e-200)
            s = a + (b - a) * (m_start - x_max) / (m_end - x_max);
        return LinearBackgroundIrregular(background, n, x, c, s, b);
    }
    for (std::size_t j = 0; j < k; ++j) {
        double value = 0.0;
        switch (type) {
        case BG_MIN: value = minimum; break;
        case BG_MEAN: value = sum / static_cast<double>(k); break;
        case BG_FWHM: value = v[j] < 0.5 * maximum ? v[j] : 0.5 * maximum; break;
        case BG_FWHM_ZERO: value = v[j] < 0.5 * maximum ? v[j] : 0.0; break;
        // The limit of smaller magnitude wins with its sign kept: -3 and 5 give -3.
        case BG_MIN_LIMITS: value = std::fabs(y2) > std::fabs(y1) ? y1 : y2; break;
        // The step from y1 to y2 lies at the middle of the whole array, not of the region.
        case BG_D_PARAMETER: value = c[j] < n / 2 ? y1 : y2; break;
        default: value = 0.0; break;
        }
        if (c[j] >= 0 && c[j] < n)
            background[c[j]] = value;
    }
    return true;
}

bool CQuantRegion::LevelBackground(int type, double* background, const double* data, int first, int last, double y1,
                                   double y2) const
{
    if (background == nullptr || data == nullptr || last < first)
        return false;
    double maximum = data[first], minimum = data[first], sum = 0.0;
    int peak = first;
    for (int i = first; i <= last; ++i) {
        if (data[i] > maximum) {
            maximum = data[i];
            peak = i;
        }
        minimum = std::min(minimum, data[i]);
        sum += data[i];
    }
    const double mean = sum / (last - first + 1);
    switch (type) {
    case BG_MAX: {
        // Converts the peak channel to a position, taking first as m_start and last as m_end. For
        // 280 to 290 over channels 0 to 20, a peak in channel 5 lies at 282.5. A single channel
        // has no spacing, so the midpoint serves.
        const double m = first == last ? 0.5 * (m_start + m_end)
                                       : m_start + (m_end - m_start) * (peak - first) / (last - first);
        const double r = maximum * (1.0 - m_start_offset / 100.0);
        const double c = maximum * (1.0 - m_end_offset / 100.0);
        double start_value = r;
        if (std::fabs(m_end - m) > 1e-200)
            start_value = r + (c - r) * (m_start - m) / (m_end - m);
        LinearBackground(background, start_value, c, first, last);
        return true;
    }
    case BG_MIN: return ConstantBackground(background, minimum, first, last);
    case BG_MEAN: return ConstantBackground(background, mean, first, last);
    case BG_FWHM:
        for (int i = first; i <= last; ++i)
            background[i] = std::min(data[i], 0.5 * maximum);
        return true;
    case BG_FWHM_ZERO:
        for (int i = first; i <= last; ++i)
            background[i] = data[i] < 0.5 * maximum ? data[i] : 0.0;
        return true;
    case BG_MIN_LIMITS:
        return ConstantBackground(background, std::fabs(y1) < std::fabs(y2) ? y1 : y2, first, last);
    case BG_D_PARAMETER:
        // This takes the signed minimum, unlike BG_MIN_LIMITS, which compares magnitudes. The end
        // values go in afterwards because the fill covers the end channels too.
        ConstantBackground(background, std::min(y1, y2), first, last);
        background[first] = y1;
        background[last] = y2;
        return true;
    default: return ConstantBackground(background, 0.0, first, last);
    }
}

bool CQuantRegion::AdjustableBackground(const double* data, double* background, double y1, double y2, int first,
                                        int last) const
{
    if (data == nullptr || background == nullptr || first >= last)
        return false;
    // The array must already hold the curve to be rescaled. Its end values are read before the
    // loop overwrites them, and they may not be zero because they are divisors.
    const double bf = background[first];
    const double bl = background[last];
    if (std::fabs(bf) < 1e-200 || std::fabs(bl) < 1e-200)
        return false;
    // The factor runs linearly from y1 / bf to y2 / bl. Ends of 10 and 10 rescaled to 20 and 15
    // give factors 2 and 1.5, with 1.75 halfway.
    const double a = y1 / bf;
    const double slope = (y2 / bl - a) / (last - first);
    for (int i = first; i <= last; ++i) {
        background[i] *= a + (i - first) * slope;
        // The background may not exceed the data in magnitude; where it would, it takes the data
        // value.
        if (std::fabs(background[i]) > std::fabs(data[i]))
            background[i] = data[i];
    }
    return true;
}

bool CQuantRegion::ExtrapolateBackground(double* background, int n, double step, double y1, double y2, int first,
                                         int last) const
{
    if (background == nullptr || first >= last || std::fabs(step) < 1e-200)
        return false;
    // The sign of m_t0 picks the end to extend. With a step of 0.5, m_t0 = 5 and first = 100 reach
    // down to channel 90, while m_t0 = -5 and last = 200 reach up to 210.
    const double anchor = m_t0 >= 0.0 ? first : last;
    const double far = std::ceil(anchor - m_t0 / step);
    // Clamping happens in double, before the cast, because converting a NaN or an out-of-range
    // value to int is undefined. The clamp needs n to be at least 1.
    const int e = static_cast<int>(std::clamp(std::isnan(far) ? anchor : far, 0.0, static_cast<double>(n - 1)));
    const double slope = (y2 - y1) / (last - first);
    const int from = e < last ? e : first;
    const int to = e < last ? last : e;
    // The line stays anchored at y1 on first wherever the loop starts, so extending it does not
    // change its slope.
    for (int i = from; i <= to; ++i)
        background[i] = y1 + (i - first) * slope;
    return true;
}

bool CQuantRegion::FullExtrapolateBackground(double* background, int n, double y1, double y2, int first, int last)
{
    if (background == nullptr || first >= last)
        return false;
    const double slope = (y2 - y1) / (last - first);
    for (int i = 0; i < n; ++i)
        background[i] = y1 + (i - first) * slope;
    return true;
}
