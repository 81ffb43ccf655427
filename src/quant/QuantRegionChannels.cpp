// Channel ranges of a region, its hit test and its drag handles.
#include "quant/QuantRegion.h"

#include <algorithm>
#include <cmath>

namespace {

// A channel index from a double, clamped in floating point first.
int ClampToIndex(double value)
{
    // std::clamp passes a NaN through and casting it to int is undefined, so it is caught first.
    // The -1 then fails the range check in GetChannelRange unless the type clamps to the data.
    if (std::isnan(value))
        return -1;
    return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

bool ClampsToData(int type)
{
    // For these types a region reaching past the scan is cut to 0..n-1; for other types
    // GetChannelRange refuses it.
    return type == CQuantRegion::BG_ZERO || type == CQuantRegion::BG_SP2SP3 ||
           type == CQuantRegion::BG_RETARDATION_RATIO;
}

}  // namespace

bool CQuantRegion::GetChannelRange(int n, double a0, double s, int& first, int& last) const
{
    if (s < 1e-20 || n <= 1)
        return false;
    const double span = a0 + s * (n - 1) - a0;
    if (std::fabs(span) < 1e-20)
        return false;
    // Rounding up at the start and down at the end keeps only channels inside the limits. With a0
    // = 0, s = 0.5 and n = 11, a start of 1.2 gives 2.4 and channel 3, an end of 3.9 gives 7.8 and
    // channel 7.
    first = ClampToIndex(std::ceil((m_start - a0) * (n - 1) / span));
    last = ClampToIndex(std::floor((m_end - a0) * (n - 1) / span));
    if (ClampsToData(m_background_type)) {
        first = std::clamp(first, 0, n - 1);
        last = std::clamp(last, 0, n - 1);
    }
    // With a half width of 2 and first = 10, last must be at least 14.
    return first >= 0 && first < n && last >= 0 && last < n && first + (HalfWidth() + 1) < last;
}

bool CQuantRegion::GetChannelRangeFromAbscissa(const double* values, double x, int n, int& first, int& last) const
{
    first = last = 0;
    if (n <= 1 || values == nullptr)
        return false;
    first = 0;
    last = n - 1;
    // The two end values alone decide the scan direction. Both branches compare strictly, so a
    // channel lying exactly on a limit does not match here, while GetChannelRange accepts it.
    if (values[0] <= values[n - 1]) {
        for (int i = 0; i < n; ++i) {
            if (m_start < values[i] + x) {
                first = i;
                break;
            }
        }
        for (int i = n - 1; i >= 0; --i) {
            if (m_end > values[i] + x) {
                last = i;
                break;
            }
        }
    } else {
        for (int i = n - 1; i >= 0; --i) {
            if (m_start < values[i] + x) {
                first = i;
                break;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (m_end > values[i] + x) {
                last = i;
                break;
            }
        }
    }
    // On a falling scan the region's start has the higher index, so the pair is put back in
    // channel order.
    if (last < first)
        std::swap(first, last);
    return first >= 0 && first < n && last >= 0 && last < n && first + (HalfWidth() + 1) < last;
}

// Returns 1 for the interior, 2 for the start edge, 3 for the end edge and 0 for a miss. The edge
// zones scale with the region's width: for 10 to 20, x = 11 and x = 9.7 give 2, x = 19 and x =
// 20.4 give 3.
int CQuantRegion::HitTest(double x) const
{
    const double w = m_end - m_start;
    if (m_start < x && x < m_end) {
        if (x - m_start < 0.15 * w)
            return 2;
        if (m_end - x < 0.15 * w)
            return 3;
        return 1;
    }
    if (x <= m_start)
        return (m_start - x < 0.05 * w) ? 2 : 0;
    return (m_start < x && x - m_end < 0.05 * w) ? 3 : 0;
}

namespace {

// The handle nearest channel k among low + c i (i = 0..5), or -1 when k lies
// outside the range or the range is too short.
int NearestHandle(int low, int high, int k, int& channel)
{
    if (k < low || k > high || (high - low) / 5 <= 0)
        return -1;
    const double c = (high - low) / 5.0;
    int best = 0;
    int best_distance = -1;
    for (int i = 0; i <= 5; ++i) {
        // Truncation makes the spacing uneven: low = 100 and high = 112 give channels 100, 102,
        // 104, 107, 109 and 112. For k = 103 the distances to 102 and 104 tie, and the strict
        // comparison below keeps the lower handle.
        const int ch = low + static_cast<int>(c * i);
        const int distance = std::abs(ch - k);
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
            channel = ch;
        }
    }
    return best;
}

bool IsSplineType(int type)
{
    return type >= CQuantRegion::BG_SPLINE_LINEAR && type <= CQuantRegion::BG_SPLINE_RAMAN;
}

}  // namespace

bool CQuantRegion::GetHandleValue(int first, int last, int k, double& value, const double* data, int n) const
{
    const bool ascending = first <= last;
    const int low = std::min(first, last);
    const int high = std::max(first, last);
    int channel = 0;
    const int handle = NearestHandle(low, high, k, channel);
    if (handle < 0)
        return false;
    if (handle >= 1 && handle <= 4) {
        if (!IsSplineType(m_background_type))
            return false;
        const double params[4] = {m_b, m_c, m_d, m_t0};
        value = params[handle - 1];
        return true;
    }
    if (data == nullptr || channel < 0 || channel >= n)
        return false;
    // Handle 0 sits at the lower channel, which is the region's start only when first <= last;
    // otherwise handle 5 is the start.
    const bool start_handle = (handle == 0) == ascending;
    const double offset = start_handle ? m_start_offset : m_end_offset;
    value = -offset * data[channel] / 100.0;
    return true;
}

bool CQuantRegion::SetHandleValue(int first, int last, int k, double value, const double* data, int n)
{
    const bool ascending = first <= last;
    const int low = std::min(first, last);
    const int high = std::max(first, last);
    int channel = 0;
    const int handle = NearestHandle(low, high, k, channel);
    if (handle < 0 || !std::isfinite(value))
        return false;
    // For this type every handle sets the end offset, measured against m_max_data and not the
    // channel's own value.
    if (m_background_type == BG_MAX) {
        if (m_max_data > 1e-200)
            m_end_offset = std::clamp(-100.0 * value / m_max_data, 0.0, 100.0);
        return true;
    }
    if (handle >= 1 && handle <= 4) {
        if (!IsSplineType(m_background_type))
            return false;
        double* params[4] = {&m_b, &m_c, &m_d, &m_t0};
        *params[handle - 1] = value;
        return true;
    }
    if (data == nullptr || channel < 0 || channel >= n || data[channel] <= 1e-200)
        return false;
    // Inverse of GetHandleValue: an offset of 20 on 500 counts reads as -100, and writing -100
    // gives 20 again. Positive values end at offset 0.
    const double offset = std::clamp(-100.0 * value / data[channel], 0.0, 100.0);
    if ((handle == 0) == ascending)
        m_start_offset = offset;
    else
        m_end_offset = offset;
    return true;
}
