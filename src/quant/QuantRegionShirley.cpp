// Shirley backgrounds: the iterated step between the end levels that follows
// the running area of the net signal, and its ClaesPak, reduced, flexible
// and irregular-scan forms.
#include "quant/QuantRegion.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

// Gives the total absolute change below which the Shirley passes count as settled: 0.01 per
// channel for data reaching 10000, and proportionally less for smaller data. For 200 channels with
// a largest value of 5000 the limit is 2 * 0.5 = 1. Data that are all zero give 0, which no change
// can undercut, so all passes are then run.
double CQuantRegion::ShirleyStopChange(const double* data, int first, int last)
{
    constexpr double kFullScale = 1e4;
    // Four running maxima merged: a maximum does not depend on the order
    // (a value that is not a number is passed over either way).
    double lanes[4] = {0.0, 0.0, 0.0, 0.0};
    int i = first;
    for (; i + 3 <= last; i += 4)
        for (int k = 0; k < 4; ++k)
            lanes[k] = std::max(lanes[k], std::fabs(data[i + k]));
    for (; i <= last; ++i)
        lanes[0] = std::max(lanes[0], std::fabs(data[i]));
    const double largest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    const double limit = 0.01 * (last - first + 1);
    return largest >= kFullScale ? limit : limit * (largest / kFullScale);
}

// The engine behind the plain, iterated and reduced forms. The caller must fill the background
// beforehand, since the first pass measures the net signal against it. Returns the zero-based pass
// that met the change test, or -1 when the passes ran out, the test was off or there was nothing
// to do.
int CQuantRegion::RunShirleyPasses(double* background, const double* data, double y1, double y2, int first,
                                   int last, int max_passes, bool test_change)
{
    const double stop = test_change ? ShirleyStopChange(data, first, last) : 0.0;
    if (max_passes <= 0 || last < first)
        return -1;
    // The net magnitudes |data - background| of the pass, and their sum in
    // channel order: each pass forms those of the next as it sets the
    // background, so the sums are the ones a separate loop would give.
    thread_local std::vector<double> net;
    const int count = last - first + 1;
    // The buffer belongs to the thread and only grows, so repeated calls do not allocate again.
    if (net.size() < static_cast<std::size_t>(count))
        net.resize(static_cast<std::size_t>(count));
    // Shifted so that a[i] takes the same channel number as data[i].
    double* a = net.data() - first;
    double area = 0.0;
    for (int i = first; i <= last; ++i) {
        a[i] = std::fabs(data[i] - background[i]);
        area += a[i];
    }
    for (int pass = 0; pass < max_passes; ++pass) {
        double running = 0.0, change = 0.0, next_area = 0.0;
        // Without net area there is no fraction to form: the background is set to zero, and the
        // next pass starts from the magnitudes of the data themselves.
        if (std::fabs(area) > 1e-200) {
            for (int i = first; i <= last; ++i) {
                // The old net value has to be added before a[i] is replaced below. The sum
                // includes channel i, so the last channel lands on y2.
                running += a[i];
                // The share of the area passed so far sets the mix of the end levels: y1 = 100, y2
                // = 20, area 1000 and running 250 give 80.
                const double value = (y1 * (area - running) + y2 * running) / area;
                change += std::fabs(value - background[i]);
                background[i] = value;
                a[i] = std::fabs(data[i] - value);
                next_area += a[i];
            }
        } else {
            for (int i = first; i <= last; ++i) {
                change += std::fabs(background[i]);
                background[i] = 0.0;
                a[i] = std::fabs(data[i]);
                next_area += a[i];
            }
        }
        // The test comes after the update, so the background of the pass that met it is kept.
        if (test_change && change < stop)
            return pass;
        area = next_area;
    }
    return -1;
}

bool CQuantRegion::ShirleyBackground(double* background, const double* data, double y1, double y2, int first,
                                     int last)
{
    if (background == nullptr || data == nullptr || last < first)
        return false;
    // Every run starts from a flat background at the lower end level.
    std::fill(background + first, background + last + 1, std::min(y1, y2));
    // The result is ignored: a background that has not settled after 20 passes is still accepted.
    RunShirleyPasses(background, data, y1, y2, first, last, 20, true);
    return true;
}

bool CQuantRegion::IteratedShirleyBackground(double* background, const double* data, double y1, double y2,
                                             int first, int last)
{
    if (background == nullptr || data == nullptr || last < first)
        return false;
    std::fill(background + first, background + last + 1, std::min(y1, y2));
    int limit = 50;
    // A negative T0 sets the number of passes, cut to a whole number and capped at 10000: -12.7
    // runs 12 passes, and -0.5 runs none and leaves the flat start. Zero runs the full 50 passes.
    if (m_t0 < 0.0)
        limit = static_cast<int>(std::min(-m_t0, 10000.0));
    m_b = limit;
    // Only a positive T0 stops on the change test; B then holds the
    // zero-based number of the pass that met it.
    const int stopped = RunShirleyPasses(background, data, y1, y2, first, last, limit, m_t0 > 0.0);
    if (stopped >= 0)
        m_b = stopped;
    return true;
}

// Computes an iterated Shirley background, looks for the channel where it lies furthest above the
// data, and splits the region there. The right part is computed anew between local levels, and the
// loop repeats on the left part. Each inner run sets B again, so B ends with the number from the
// last one.
bool CQuantRegion::FlexShirleyBackground(double* background, const double* data, int n, double y1, double y2,
                                         int first, int last)
{
    if (background == nullptr || data == nullptr)
        return true;
    const int stored = StoredWidth();
    const int half = stored - 1;  // windows of 2W - 1 channels
    const auto window_mean = [&](int centre) {
        double sum = 0.0;
        for (int i = centre - half; i <= centre + half; ++i)
            sum += data[i];
        return sum / (2 * half + 1);
    };
    const auto inside = [&](int centre) { return centre - half >= 0 && centre + half < n; };
    // The left part of every split is computed again by the same steps, so
    // the recursion runs as a loop over ever shorter ranges.
    for (;;) {
        // Ranges of fewer than W + 2 channels are not computed again. Together with a split
        // strictly inside the range, which shortens it each time round, this ends the loop.
        if (last < first + stored + 1)
            return true;
        if (!IteratedShirleyBackground(background, data, y1, y2, first, last))
            return true;
        const double factor = std::max(std::fabs(m_c), 3.0);
        const double noise = std::sqrt(std::fabs(y2) + 9.0);
        double largest = 0.0;
        int split = -1;
        // Scans from the right for the largest excess.
        for (int i = last; i >= first + 1; --i) {
            const double excess = background[i] - data[i];
            if (excess > largest) {
                largest = excess;
                split = i;
            }
            // Stops at the first clear bump once the excess has dropped back into the noise: y2 =
            // 91 gives a noise of 10, so with |C| up to 3 the excess must pass 30 and then fall
            // below 10. The threshold only ends the scan early; a smaller positive excess still
            // causes a split.
            if (largest > factor * noise && excess < noise)
                break;
        }
        if (split < 0 || split <= first || split >= last)
            return true;
        const bool split_inside = inside(split);
        double level_split = data[split];
        double level_last = data[last];
        // Averages are used only if both windows fit in the scan, so that the two levels of a part
        // are of the same kind.
        if (split_inside && inside(last)) {
            level_split = window_mean(split);
            level_last = window_mean(last);
        }
        // The offsets lower only the outer levels, not the one at the split: 1000 with an offset
        // of 5 becomes 950.
        level_last *= 1.0 - m_end_offset / 100.0;
        IteratedShirleyBackground(background, data, level_split, level_last, split, last);
        double level_first = data[first];
        // Taken again because the left part pairs the split with `first`, whose window may fit
        // where that of `last` did not.
        level_split = data[split];
        if (inside(first) && split_inside) {
            level_first = window_mean(first);
            level_split = window_mean(split);
        }
        level_first *= 1.0 - m_start_offset / 100.0;
        last = split;
        y1 = level_first;
        y2 = level_split;
    }
}

// Starts from a straight line between the end levels and refines it only when the left level is
// the higher one; otherwise the line is the result. Each pass accumulates net signal from the
// right and scales it so that the whole area accounts for the height between the levels.
bool CQuantRegion::ClaesPakBackground(double* background, const double* data, double y1, double y2, int first,
                                      int last)
{
    if (background == nullptr || data == nullptr || first >= last)
        return false;
    for (int i = first; i <= last; ++i)
        background[i] = (y1 * (last - i) + y2 * (i - first)) / (last - first);
    if (!(y1 > y2))
        return true;
    const double height = y1 - y2;
    const auto area = [&] {
        double a = 0.0;
        for (int i = first; i <= last; ++i)
            a += std::fabs(data[i] - background[i]);
        return a;
    };
    double a = area();
    // Without a net area the scale is undefined: the line stays.
    if (a <= 1e-200)
        return true;
    double scale = height / a;
    // A start value far from usual scales, so that the first comparison does not end the loop
    // before any pass. It then stops once the scale moves by 1e-4 or less, or after 25 passes.
    double previous = 200.0;
    for (int pass = 0; std::fabs(previous - scale) > 1e-4 && pass < 25; ++pass) {
        double running = 0.0;
        for (int i = last; i >= first; --i) {
            // The old value is saved because the net signal must refer to the previous pass. It is
            // added after the assignment, so the last channel gets exactly y2.
            const double old = background[i];
            background[i] = y2 + scale * running;
            running += data[i] - old;
        }
        a = area();
        previous = scale;
        // Leaves before dividing by a vanished area and keeps the background just computed.
        if (a <= 1e-200)
            break;
        scale = height / a;
    }
    return true;
}

// Multiplies the data by abscissa^T0, runs the Shirley passes on the product and divides the
// weight out again. With T0 = 1 a value of 50 at 100 enters as 5000. T0 = 0 makes every weight 1
// and gives the plain Shirley background. The work is done in separate buffers, so a refusal
// leaves the caller's array untouched.
bool CQuantRegion::ReducedShirleyBackground(double* background, const double* data, double y1, double y2, int first,
                                            int last, double x0, double step) const
{
    if (background == nullptr || data == nullptr || last < first)
        return false;
    const int count = last - first + 1;
    std::vector<double> weight, weighted, work;
    try {
        weight.resize(static_cast<std::size_t>(count));
        weighted.resize(static_cast<std::size_t>(count));
        work.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int j = 0; j < count; ++j) {
        const double p = std::pow(x0 + (first + j) * step, m_t0);
        // A power without a real, non-zero value (abscissa 0 or below with
        // a fractional exponent) leaves the region as it was.
        if (!std::isfinite(p) || std::fabs(p) < 1e-300)
            return false;
        weight[static_cast<std::size_t>(j)] = p;
        weighted[static_cast<std::size_t>(j)] = data[first + j] * p;
    }
    // The end levels need the same weights as the data at the ends, or dividing them out would not
    // return y1 and y2.
    const double left = y1 * weight.front();
    const double right = y2 * weight.back();
    std::fill(work.begin(), work.end(), std::min(left, right));
    RunShirleyPasses(work.data(), weighted.data(), left, right, 0, count - 1, 20, true);
    for (int j = 0; j < count; ++j) {
        const double value = work[static_cast<std::size_t>(j)] / weight[static_cast<std::size_t>(j)];
        background[first + j] = std::isfinite(value) ? value : 0.0;
    }
    return true;
}

// Works on a point list whose entries refer to channels in `data` and `background`. Areas are
// trapezoids over the abscissa, so uneven spacing counts: net values of 40 and 60 at a spacing of
// 0.5 add 25. Points with a channel outside the array are skipped, along with the intervals next
// to them.
bool CQuantRegion::ShirleyBackgroundIrregular(double* background, const double* data, int n, double y1, double y2,
                                              const std::vector<double>& x, const std::vector<int>& c)
{
    const int m = static_cast<int>(x.size());
    if (background == nullptr || data == nullptr || m < 2 || c.size() != x.size())
        return false;
    const double span = x[static_cast<std::size_t>(m - 1)] - x[0];
    if (std::fabs(span) <= 1e-200)
        return false;
    const auto valid = [&](int k) { return c[static_cast<std::size_t>(k)] >= 0 && c[static_cast<std::size_t>(k)] < n; };
    const auto net = [&](int k) {
        const int ch = c[static_cast<std::size_t>(k)];
        return std::fabs(data[ch] - background[ch]);
    };
    const auto width = [&](int k) { return std::fabs(x[static_cast<std::size_t>(k + 1)] - x[static_cast<std::size_t>(k)]); };
    for (int k = 0; k < m; ++k) {
        if (valid(k))
            background[c[static_cast<std::size_t>(k)]] = y1 + (x[static_cast<std::size_t>(k)] - x[0]) * (y2 - y1) / span;
    }
    const auto area = [&] {
        double a = 0.0;
        for (int k = 0; k + 1 < m; ++k) {
            if (valid(k) && valid(k + 1))
                a += 0.5 * (net(k) + net(k + 1)) * width(k);
        }
        return a;
    };
    // Accumulation starts from the end with the lower level, which keeps the height and the scale
    // positive for either direction of the step.
    const bool falling = y1 > y2;
    const double height = falling ? y1 - y2 : y2 - y1;
    double a = area();
    // Without a net area the scale is undefined: the straight line stays.
    if (a <= 1e-200)
        return true;
    double scale = height / a;
    double previous = 200.0;
    for (int pass = 0; std::fabs(previous - scale) > 1e-4 && pass < 25; ++pass) {
        double running = 0.0;
        if (falling) {
            // Point 0 is left out and keeps y1 from the starting line; the rising branch likewise
            // leaves the last point at y2.
            for (int k = m - 1; k >= 1; --k) {
                if (!valid(k))
                    continue;
                // Taken before the background changes at this point. The neighbour has not been
                // updated yet either, so the trapezoid rests wholly on the previous pass.
                const double old_net = net(k);
                background[c[static_cast<std::size_t>(k)]] = y2 + scale * running;
                if (valid(k - 1))
                    running += 0.5 * (net(k - 1) + old_net) * width(k - 1);
            }
        } else {
            for (int k = 0; k <= m - 2; ++k) {
                if (!valid(k))
                    continue;
                const double old_net = net(k);
                background[c[static_cast<std::size_t>(k)]] = y1 + scale * running;
                if (valid(k + 1))
                    running += 0.5 * (old_net + net(k + 1)) * width(k);
            }
        }
        a = area();
        previous = scale;
        if (a <= 1e-200)
            break;
        scale = height / a;
    }
    return true;
}
