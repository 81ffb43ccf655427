// Shirley backgrounds with a displaced, reshaped or extrapolated step:
// compress and offset Shirley, extrapolated and L Shirley on point lists,
// and the analytic and kappa second stages.
#include "quant/QuantRegion.h"

#include "numerics/Interpolate.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Channels first..last of a regular abscissa as a point list: abscissa,
// data value and channel of each.
void ChannelPoints(const double* data, int first, int last, double x0, double step, std::vector<double>& x,
                   std::vector<double>& v, std::vector<int>& c)
{
    // Points are appended, so both callers pass empty vectors. The channel kept in c is how the
    // list forms write their results back to the background.
    for (int i = first; i <= last; ++i) {
        x.push_back(x0 + i * step);
        v.push_back(data[i]);
        c.push_back(i);
    }
}

}  // namespace

// Iterates a Shirley step from y1 to y2 over first..last, but writes each value to a displaced
// channel so that the step ends at k. Mode 1 squeezes the step into first..k; other modes slide it
// down by last - k channels. The result is then reshaped relative to the straight line from y1 to
// y2 by m_b, m_c and m_d.
bool CQuantRegion::CompressOffsetShirleyBackground(double* background, const double* data, double y1, double y2,
                                                   int first, int last, int k, int mode)
{
    // A range of at least two channels keeps the divisions by last - first defined, and k inside
    // the range keeps the fill past k within the buffer.
    if (background == nullptr || data == nullptr || !(first < last) || !(first < k && k <= last))
        return false;
    const int count = last - first + 1;
    const double stop = ShirleyStopChange(data, first, last);
    std::vector<double> line, old;
    try {
        line.resize(static_cast<std::size_t>(count));
        old.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto at = [&](std::vector<double>& v, int i) -> double& { return v[static_cast<std::size_t>(i - first)]; };
    for (int i = first; i <= last; ++i) {
        at(line, i) = (y1 * (last - i) + y2 * (i - first)) / (last - first);
        background[i] = at(line, i);
    }
    for (int pass = 0; pass < 20; ++pass) {
        // Both sums of the pass read this snapshot, so running ends equal to area and the value
        // computed for last, which lands on k, is y2.
        std::copy(background + first, background + last + 1, old.begin());
        double area = 0.0;
        for (int i = first; i <= last; ++i)
            area += std::fabs(data[i] - at(old, i));
        double running = 0.0;
        double change = 0.0;
        for (int i = first; i <= last; ++i) {
            running += std::fabs(data[i] - at(old, i));
            const double value = std::fabs(area) > 1e-200 ? (y1 * (area - running) + y2 * running) / area : 0.0;
            change += std::fabs(value - at(old, i));
            int target = 0;
            // Linear map taking first to first and last to k. With first 0, last 10 and k 5,
            // channels 4 and 5 give 2.0 and 2.5, both floored to 2, and the later one stays.
            if (mode == 1) {
                const double j = static_cast<double>(i - last) * first / (first - last) +
                                 static_cast<double>(first - i) * k / (first - last);
                target = static_cast<int>(std::floor(j));
            } else {
                // With first 0, last 10 and k 7, channel 5 is written to 2, while channels 0 to 2
                // map below first and are dropped by the range test.
                target = k + i - last;
            }
            if (target >= first && target <= last)
                background[target] = value;
        }
        if (change < stop)
            break;
    }
    // The passes write nothing above k, so these channels still hold the starting line and take
    // the end level of the step here.
    for (int j = k + 1; j <= last; ++j)
        background[j] = background[k];
    // Mirrors the curve about the line: with the line at 10, a value of 12 becomes 8. Doing this
    // before the scaling decides which of m_b and m_c applies to each channel.
    if (y2 > y1) {
        for (int j = first; j <= last; ++j)
            background[j] = 2.0 * at(line, j) - background[j];
    }
    // Scales the distance from the line by 1 + m_b above it and 1 + m_c below it. With the line at
    // 10, a value of 14 and m_b 0.5, the result is 16; a factor of zero changes nothing.
    for (int j = first; j <= last; ++j) {
        const double excess = background[j] - at(line, j);
        background[j] += (excess > 0.0 ? m_b : m_c) * excess;
    }
    // Blends towards the line, m_d being the share of the line: 1 gives the pure line. The limit
    // of 1 is stored back in the region.
    if (m_d > 0.0) {
        m_d = std::min(m_d, 1.0);
        for (int j = first; j <= last; ++j)
            background[j] = (1.0 - m_d) * background[j] + m_d * at(line, j);
    }
    return true;
}

// Displaces the step by reading it at x + m_t0: with m_t0 2, the point at 100 takes the value
// found at 102. The vector s is left as it was when the sizes differ, there are fewer than two
// points or the table refuses them.
void CQuantRegion::MoveStep(const std::vector<double>& x, std::vector<double>& s) const
{
    const std::size_t m = x.size();
    if (m < 2 || s.size() != m)
        return;
    std::vector<double> u(m);
    for (std::size_t k = 0; k < m; ++k)
        u[k] = x[k] - x[0];
    CInterpolate table;
    if (!table.LoadIrregular(u.data(), static_cast<int>(m), s.data(), 0.0))
        return;
    const auto [low, high] = std::minmax_element(u.begin(), u.end());
    std::vector<double> moved(m);
    for (std::size_t k = 0; k < m; ++k) {
        // Reads beyond either end take the end value. The limits come from a minimum and maximum
        // search, so a descending abscissa works too.
        const double at = std::clamp(u[k] + m_t0, *low, *high);
        const double value = table.Interpolate(at);
        // Where the table has no value, the point keeps its undisplaced one.
        moved[k] = value == CInterpolate::kEmpty ? s[k] : value;
    }
    s.swap(moved);
}

bool CQuantRegion::ExtrapShirleyBackground(double* background, const double* data, int n, double y1r, double y2r,
                                           int first, int last, double x0, double step)
{
    // D and the limit on C are set before any input is refused, as the
    // list form does.
    m_d = 0.0;
    m_c = std::clamp(m_c, 0.0, 25.0);
    if (background == nullptr || data == nullptr || last - first + 1 < 2)
        return false;
    std::vector<double> x, v;
    std::vector<int> c;
    // The list form overwrites v, so it works on this copy and the caller's data stays unchanged.
    ChannelPoints(data, first, last, x0, step, x, v, c);
    return ExtrapShirleyBackgroundIrregular(background, n, y1r, y2r, x, v, c);
}

// Fits a line to the points at the high end, extends it under the whole region and iterates a
// Shirley step on top of it. m_b sets the width of the fitted window and m_c limits the passes;
// m_d is an output, the abscissa where the fitted part starts. The contents of v are replaced by
// the signal above the line.
bool CQuantRegion::ExtrapShirleyBackgroundIrregular(double* background, int n, double y1r, double y2r,
                                                    const std::vector<double>& x, std::vector<double>& v,
                                                    const std::vector<int>& c)
{
    m_d = 0.0;
    m_c = std::clamp(m_c, 0.0, 25.0);
    const int m = static_cast<int>(x.size());
    if (background == nullptr || m < 2 || v.size() != x.size() || c.size() != x.size())
        return false;
    const auto idx = [](int k) { return static_cast<std::size_t>(k); };
    const auto valid = [&](int k) { return c[idx(k)] >= 0 && c[idx(k)] < n; };
    const double x_max = *std::max_element(x.begin(), x.end());
    int k0 = -1;
    // Finds the highest abscissa below x_max - m_b. With x running 0 to 10 and m_b 3, that is 6,
    // so the five points 6 to 10 are fitted. If no point qualifies, the fit uses the whole list.
    for (int k = 0; k < m; ++k) {
        if (x[idx(k)] < x_max - m_b && x[idx(k)] >= x[0] && (k0 < 0 || x[idx(k)] >= x[idx(k0)]))
            k0 = k;
    }
    if (k0 < 0)
        k0 = 0;
    const int q = m - k0;
    const double g = y2r * m_end_offset / 100.0;
    const double level = y2r * (1.0 - m_end_offset / 100.0);
    bool fitted = false;
    double c0 = 0.0, c1 = 0.0;
    // Fewer than three points give no fit; the constant level, y2r lowered by the end offset, is
    // used instead.
    if (q >= 3) {
        std::vector<double> u(idx(q));
        for (int k = 0; k < q; ++k)
            u[idx(k)] = x[idx(k0 + k)] - x[0];
        FitLine(u.data(), v.data() + k0, q, c0, c1);
        fitted = true;
        m_d = x[idx(k0)];
    } else {
        m_d = x[idx(m - 1)];
    }
    const auto tail = [&](int k) { return fitted ? c0 + c1 * (x[idx(k)] - x[0]) - g : level; };
    // The step height is measured from the tail at the first point with a valid channel.
    double low_level = level;
    if (fitted) {
        for (int k = 0; k < m; ++k) {
            if (valid(k)) {
                low_level = tail(k);
                break;
            }
        }
    }
    // Points at or beyond m_d are zeroed and the tail is removed from the others, so m_d and the
    // fit must be settled before this loop.
    for (int k = 0; k < m; ++k) {
        v[idx(k)] = x[idx(k)] >= m_d ? 0.0 : v[idx(k)] - (fitted ? tail(k) : low_level);
        if (valid(k))
            background[c[idx(k)]] = 0.0;
    }
    std::vector<double> step_values(idx(m), 0.0);
    const double height = y1r * (1.0 - m_start_offset / 100.0) - low_level;
    // With no positive height the step stays zero and the background is the tail alone.
    if (height > 0.0) {
        // Trapezoid area between the signal and the current step; absolute spacings make the
        // direction of the abscissa irrelevant.
        const auto area = [&] {
            double a = 0.0;
            for (int k = 0; k + 1 < m; ++k)
                a += 0.5 * (std::fabs(v[idx(k)] - step_values[idx(k)]) + std::fabs(v[idx(k + 1)] - step_values[idx(k + 1)])) *
                     std::fabs(x[idx(k + 1)] - x[idx(k)]);
            return a;
        };
        double a = area();
        if (a > 1e-200) {
            double scale = height / a;
            double previous = 200.0;
            // Stops once the scale settles to within 1e-4, or at the pass limit. An m_c of 0
            // allows no pass, and 2.5 allows three.
            for (int pass = 0; std::fabs(previous - scale) > 1e-4 && pass < 25 && pass < m_c; ++pass) {
                double running = 0.0;
                for (int k = m - 1; k >= 1; --k) {
                    // The entry is overwritten before the trapezoid is added, so its previous
                    // value is saved. Entry k - 1 is not yet updated, and both ends therefore
                    // belong to the same pass.
                    const double old = step_values[idx(k)];
                    step_values[idx(k)] = scale * running;
                    running += 0.5 * (std::fabs(v[idx(k - 1)] - step_values[idx(k - 1)]) + std::fabs(v[idx(k)] - old)) *
                               std::fabs(x[idx(k)] - x[idx(k - 1)]);
                }
                // The loop stops at 1, so the first point copies its neighbour.
                step_values[0] = step_values[1];
                a = area();
                previous = scale;
                if (a <= 1e-200)
                    break;
                scale = height / a;
            }
        }
    }
    // The displacement comes after the passes, so it does not feed back into the areas.
    MoveStep(x, step_values);
    for (int k = 0; k < m; ++k) {
        if (valid(k))
            background[c[idx(k)]] = step_values[idx(k)] + tail(k);
    }
    return true;
}

bool CQuantRegion::LShirleyBackground(double* background, const double* data, int n, double y1r, double y2r,
                                      int first, int last, double x0, double step)
{
    if (background == nullptr || data == nullptr || last - first + 1 < 2)
        return false;
    std::vector<double> x, v;
    std::vector<int> c;
    ChannelPoints(data, first, last, x0, step, x, v, c);
    return LShirleyBackgroundIrregular(background, n, x, v, c, y1r, y2r);
}

// Runs the Shirley passes above a base that is a line from a to y2r, or the constant y2r when m_d
// is nonzero. The base is subtracted from v for the passes and added back at the end. The levels
// of the line's ends, lowered by g, are left in m_b and m_c.
bool CQuantRegion::LShirleyBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                               std::vector<double>& v, const std::vector<int>& c, double y1r,
                                               double y2r)
{
    const int m = static_cast<int>(x.size());
    if (background == nullptr || m < 1 || v.size() != x.size() || c.size() != x.size())
        return false;
    const auto idx = [](int k) { return static_cast<std::size_t>(k); };
    // With y1r 1000, y2r 400, a start offset of 10 and an end offset of 5, a is 900, g is 20, m_b
    // is 880 and m_c is 380.
    const double a = y1r * (1.0 - m_start_offset / 100.0);
    const double g = y2r * m_end_offset / 100.0;
    m_b = a - g;
    m_c = y2r - g;
    const double span = x[idx(m - 1)] - x[0];
    // Without an extent there is no slope; the call succeeds with m_b and m_c set and the
    // background untouched.
    if (std::fabs(span) <= 1e-200)
        return true;
    std::vector<double> base(idx(m)), step_values(idx(m), 0.0);
    for (int k = 0; k < m; ++k) {
        base[idx(k)] = m_d != 0.0 ? y2r : a + (x[idx(k)] - x[0]) * (y2r - a) / span;
        v[idx(k)] -= base[idx(k)];
    }
    // For the sloping base this is only the part removed by the start offset, 100 in the example
    // above; for the constant base it is y1r - y2r, or 600.
    const double height = y1r - base[0];
    RunShirleyPasses(step_values.data(), v.data(), height, 0.0, 0, m - 1, 20, true);
    MoveStep(x, step_values);
    for (int k = 0; k < m; ++k) {
        if (c[idx(k)] >= 0 && c[idx(k)] < n)
            background[c[idx(k)]] = step_values[idx(k)] + base[idx(k)] - g;
        v[idx(k)] += base[idx(k)];
    }
    return true;
}

// Refines a background that must already be filled, since the first pass reads it. Each pass sums
// the residual from the high end down and multiplies the step by a cubic in the distance from
// last.
bool CQuantRegion::AnalyticShirleyStage(double* background, const double* data, double step, double y1, double y2,
                                        int first, int last) const
{
    if (background == nullptr || data == nullptr || last < first)
        return false;
    const double stop = ShirleyStopChange(data, first, last);
    // Converts m_t0 from abscissa units to channels: 2 at a step of 0.1 is 20 channels.
    const double tau = step > 1e-200 ? m_t0 / step : m_t0;
    for (int pass = 0; pass < 20; ++pass) {
        double area = 0.0;
        for (int i = first; i < last; ++i)
            area += std::fabs(data[i] - background[i]) * step;
        // Prevents a division by zero. After an earlier pass, false can be returned with the
        // background already changed.
        if (area < 1e-200)
            return false;
        double running = 0.0;
        double change = 0.0;
        for (int i = last - 1; i >= first; --i) {
            const int j = i + 1;
            const double u = i - last - tau;
            // With zero coefficients the shape is 1 and the step is a plain Shirley one. At u =
            // -100, m_b 1 alone gives 0.9.
            const double shape = 1.0 + u * (m_b / 1000.0 + u * (m_c / 1e5 + u * m_d / 1e8));
            const double value = running * (y1 - y2) * shape / area + y2;
            change += std::fabs(background[j] - value);
            background[j] = value;
            // Added after the value is stored, so last receives exactly y2. Channel i still holds
            // its value from the previous pass here.
            running += std::fabs(data[i] - background[i]) * step;
        }
        if (change < stop)
            break;
    }
    return true;
}

// Like the analytic stage, but the step is shaped by a quadratic in the distance from the largest
// residual, measured in units of width. Peak and width are found anew in each pass.
bool CQuantRegion::KappaShirleyStage(double* background, const double* data, double step, double y1, double y2,
                                     int first, int last)
{
    if (background == nullptr || data == nullptr || last < first)
        return false;
    const double stop = ShirleyStopChange(data, first, last);
    for (int pass = 0; pass < 20; ++pass) {
        double area = 0.0;
        double largest = 0.0;
        int peak = last;
        for (int i = first; i < last; ++i) {
            const double e = std::fabs(data[i] - background[i]) * step;
            area += e;
            if (e > largest) {
                largest = e;
                peak = i;
            }
        }
        int half = last;
        for (int i = peak; i < last; ++i) {
            if (std::fabs(data[i] - background[i]) < 0.5 * largest) {
                half = i;
                break;
            }
        }
        double width = 2.0 * std::abs(half - peak);
        // Keeps the division by width defined when peak and half coincide.
        if (width == 0.0)
            width = 1.0;
        if (area < 1e-200)
            return false;
        // An output: after the call it holds the factor from the last pass that had a usable area.
        m_t0 = m_b * (y1 - y2) / area;
        double running = 0.0;
        double change = 0.0;
        for (int i = last - 1; i >= first; --i) {
            const int j = i + 1;
            const double v = (i - peak) / width;
            const double value = running * (y1 - y2) * (m_b + v * (m_c + v * m_d)) / area + y2;
            change += std::fabs(background[j] - value);
            background[j] = value;
            running += std::fabs(data[i] - background[i]) * step;
        }
        // The loop writes first + 1..last only, so the first channel takes its neighbour's value.
        if (first < last)
            background[first] = background[first + 1];
        if (change < stop)
            break;
    }
    return true;
}
