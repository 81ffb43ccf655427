// The background passes of a region: channel range, end values (averaged,
// Savitzky-Golay fitted, offset) and the computation the type table gives the
// region's type, on regular and irregular scans.
#include "quant/QuantRegion.h"

#include "numerics/SGConv.h"
#include "quant/BackgroundTypes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

// Both CalculateBackground and CalculateBackgroundIrregular call this before their checks, so a
// refused call leaves zeros and not the geometry of an earlier computation.
void CQuantRegion::ResetGeometry()
{
    m_spline_range = {0.0, 0.0};
    m_window_half_width = 0.0;
    m_start_window_edges = {0.0, 0.0};
    m_end_window_edges = {0.0, 0.0};
}

void CQuantRegion::ApplyOffsets(EndValues& ends) const
{
    // These two types keep their end values as measured; for the others an offset is a percentage
    // taken off, so 200 with an offset of 10 becomes 180.
    if (m_background_type == BG_D_PARAMETER || m_background_type == BG_FLEX_SHIRLEY)
        return;
    ends.y1 *= 1.0 - m_start_offset / 100.0;
    ends.y2 *= 1.0 - m_end_offset / 100.0;
}

// Expects first and last to be valid channels, which the callers check. The raw values keep the
// result from before the offsets, as some computations receive both.
void CQuantRegion::FindEndValues(const double* data, int n, int first, int last, EndValues& ends) const
{
    const int w = HalfWidth();
    double y1 = data[first];
    double y2 = data[last];
    // Both windows must fit in the scan. If either one does not, both ends fall back to their
    // single channel, so the two values are always formed the same way.
    const bool room = first - w >= 0 && first + w < n && last - w >= 0 && last + w < n;
    if (room && w > 0) {
        for (int i = 1; i <= w; ++i) {
            y1 += data[first + i] + data[first - i];
            y2 += data[last + i] + data[last - i];
        }
        y1 /= 2 * w + 1;
        y2 /= 2 * w + 1;
    }
    if (m_average_width_mode == 1 && w >= 1 && room) {
        // The degree stays below the number of points: half widths of 1, 2, 3 and 4 fit degrees 1,
        // 2, 4 and 6 to 3, 5, 7 and 9 points. If a fit fails, the mean from above stands.
        const int degree = w == 1 ? 1 : (w == 2 ? 2 : (w == 3 ? 4 : 6));
        const CSGConv filter(2 * w + 1, degree);
        double value = 0.0;
        if (filter.ApplyAtPoint(data + first - w, 2 * w + 1, value))
            y1 = value;
        if (filter.ApplyAtPoint(data + last - w, 2 * w + 1, value))
            y2 = value;
    }
    ends.raw_y1 = ends.y1 = y1;
    ends.raw_y2 = ends.y2 = y2;
    ApplyOffsets(ends);
}

bool CQuantRegion::GetEndValues(const double* data, int n, int first, int last, double& y1, double& y2) const
{
    // On failure y1 and y2 are left as they were. Unlike the background passes, this accepts first
    // and last in either order.
    if (data == nullptr || first < 0 || first >= n || last < 0 || last >= n)
        return false;
    EndValues ends;
    FindEndValues(data, n, first, last, ends);
    y1 = ends.y1;
    y2 = ends.y2;
    return true;
}

bool CQuantRegion::CalculateBackground(const double* data, int n, double x0, double step, double* background,
                                       bool keep_spline, bool skip_curved)
{
    ResetGeometry();
    int first = 0, last = 0;
    if (data == nullptr || background == nullptr || !GetChannelRange(n, x0, step, first, last))
        return false;
    // The type must be in range before the table lookup further down, whose result is used without
    // a null test.
    if (m_background_type < 0 || m_background_type >= kNumberOfBackgroundTypes)
        return false;
    // Stores the positions of the end channels, which can lie slightly inside m_start and m_end.
    m_spline_range = {x0 + first * step, x0 + last * step};
    m_window_half_width = HalfWidth() * step;
    EndValues ends;
    FindEndValues(data, n, first, last, ends);
    const BackgroundTypeInfo::Computation compute = FindBackgroundTypeInfo(m_background_type)->regular;
    // A type without a regular computation still succeeds: the geometry is set and the background
    // array is left untouched.
    if (compute == nullptr)
        return true;
    const BackgroundPass pass{data,    n,       x0,          step,        background,  first,      last,
                              ends.y1, ends.y2, ends.raw_y1, ends.raw_y2, keep_spline, skip_curved};
    KeepingParametersFinite([&] { compute(*this, pass); });
    return true;
}

// Works in two stages: a Tougaard background over the whole scan is subtracted, a Shirley
// background is computed on what remains, and the sum of both is the result. It needs n of at
// least 1 and first..last inside the scan.
bool CQuantRegion::ShTougaardBackground(const double* data, int n, double x0, double step, double* background,
                                        int first, int last, double y1, double y2)
{
    std::vector<double> tougaard;
    std::vector<double> residual;
    try {
        tougaard.assign(data, data + n);
        residual.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    TougaardBackground(tougaard.data(), data, x0, step, 0, n - 1, true, data[0], data[n - 1], 4);
    for (int i = 0; i < n; ++i)
        residual[static_cast<std::size_t>(i)] = data[i] - tougaard[static_cast<std::size_t>(i)];
    // The end values are lowered by the Tougaard part so that they match the residual: y1 = 500
    // over a Tougaard value of 120 leaves 380, and the loop below adds the 120 back.
    ShirleyBackground(background, residual.data(), y1 - tougaard[static_cast<std::size_t>(first)],
                      y2 - tougaard[static_cast<std::size_t>(last)], first, last);
    for (int i = first; i <= last; ++i)
        background[i] += tougaard[static_cast<std::size_t>(i)];
    return true;
}

// Repeats the range and end value steps of CalculateBackground but does not reset or store the
// geometry. A type without a second-pass computation leaves the background as it is and still
// succeeds.
bool CQuantRegion::CalculateBackgroundSecondPass(const double* data, int n, double x0, double step,
                                                 double* background)
{
    int first = 0, last = 0;
    if (data == nullptr || background == nullptr || !GetChannelRange(n, x0, step, first, last))
        return false;
    if (m_background_type < 0 || m_background_type >= kNumberOfBackgroundTypes)
        return false;
    EndValues ends;
    FindEndValues(data, n, first, last, ends);
    if (const BackgroundTypeInfo::Computation add = FindBackgroundTypeInfo(m_background_type)->second) {
        BackgroundPass pass{data, n, x0, step, background, first, last, ends.y1, ends.y2, ends.raw_y1, ends.raw_y2};
        add(*this, pass);
    }
    return true;
}

bool CQuantRegion::CalculateBackgroundIrregular(const double* data, const double* abscissa, double offset, int n,
                                                double* background, bool keep_spline)
{
    ResetGeometry();
    if (data == nullptr || abscissa == nullptr || background == nullptr || n <= 1)
        return false;
    // Only the first two positions set the direction; later steps against it are caught in the
    // loop.
    const bool ascending = abscissa[1] >= abscissa[0];
    const double origin = abscissa[0] + offset;
    std::vector<double> x, v;
    std::vector<int> c;
    int lo = -1, hi = -1;
    bool unsorted = false;
    for (int i = 0; i < n; ++i) {
        const double xi = abscissa[i] + offset;
        // Written as a negated test so that a NaN position is skipped as well. Both limits belong
        // to the region.
        if (!(m_start <= xi && xi <= m_end))
            continue;
        x.push_back(xi);
        v.push_back(data[i]);
        c.push_back(i);
        // lo and hi are scan indices of the smallest and largest position inside the region,
        // whatever the scan order. On equal positions the earlier channel stays.
        if (lo < 0 || xi < abscissa[lo] + offset)
            lo = i;
        if (hi < 0 || xi > abscissa[hi] + offset)
            hi = i;
        // Any step against the scan's direction, not only one past its first
        // value, needs the lists sorted.
        const double previous = x.size() > 1 ? x[x.size() - 2] : origin;
        // For a rising scan at 1, 2, 4, 3 the last step sets the flag. The comparison is with the
        // previous channel kept, not the previous one scanned.
        if ((ascending && (xi < origin || xi < previous)) || (!ascending && (xi > origin || xi > previous)))
            unsorted = true;
    }
    const int k = static_cast<int>(x.size());
    if (k < 3)
        return false;
    if (unsorted) {
        // Sorting an index list lets x, v and c be rearranged together, so c still names the scan
        // channel of each point. Equal positions stay in scan order.
        std::vector<int> order(static_cast<std::size_t>(k));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return x[static_cast<std::size_t>(a)] < x[static_cast<std::size_t>(b)];
        });
        std::vector<double> xs(x.size()), vs(v.size());
        std::vector<int> cs(c.size());
        for (int j = 0; j < k; ++j) {
            const auto o = static_cast<std::size_t>(order[static_cast<std::size_t>(j)]);
            xs[static_cast<std::size_t>(j)] = x[o];
            vs[static_cast<std::size_t>(j)] = v[o];
            cs[static_cast<std::size_t>(j)] = c[o];
        }
        x.swap(xs);
        v.swap(vs);
        c.swap(cs);
    } else if (!ascending) {
        // A cleanly falling scan needs no sort; reversing it gives the same rising order as the
        // other branch, which the next line relies on for its range.
        std::reverse(x.begin(), x.end());
        std::reverse(v.begin(), v.end());
        std::reverse(c.begin(), c.end());
    }
    m_spline_range = {x.front(), x.back()};
    const int w = HalfWidth();
    EndValues ends;
    double y1 = data[lo];
    double y2 = data[hi];
    // The windows are counted in scan channels around lo and hi, so they may take in channels
    // outside the region. If either does not fit, the edges stay zero and both ends use a single
    // channel. No Savitzky-Golay fit is made here.
    if (lo - w >= 0 && lo + w < n && hi - w >= 0 && hi + w < n) {
        m_start_window_edges = {abscissa[lo - w] + offset, abscissa[lo + w] + offset};
        m_end_window_edges = {abscissa[hi - w] + offset, abscissa[hi + w] + offset};
        if (w > 0) {
            for (int i = 1; i <= w; ++i) {
                y1 += data[lo + i] + data[lo - i];
                y2 += data[hi + i] + data[hi - i];
            }
            y1 /= 2 * w + 1;
            y2 /= 2 * w + 1;
        }
    }
    ends.raw_y1 = ends.y1 = y1;
    ends.raw_y2 = ends.y2 = y2;
    ApplyOffsets(ends);
    const BackgroundTypeInfo* type = FindBackgroundTypeInfo(m_background_type);
    if (type == nullptr || type->irregular == nullptr)
        return true;
    // The channel bounds are in scan order but y1 belongs to the lowest position. On a falling
    // scan with lo = 80 and hi = 20 the bounds are 20 and 80, while y1 comes from channel 80.
    const IrregularBackgroundPass pass{data,    abscissa, offset,      n,           background,
                                       x,       v,        c,           std::min(lo, hi), std::max(lo, hi),
                                       ends.y1, ends.y2,  ends.raw_y1, ends.raw_y2, keep_spline};
    KeepingParametersFinite([&] { type->irregular(*this, pass); });
    return true;
}
