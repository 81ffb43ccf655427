// Tabulation of the analytic line-shape families and the operations that
// every builder shares: the work grid, centring, width measurement and area.
#include "fit/LineShape.h"
#include "fit/LineShapeInternal.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace lineshape_internal;

namespace {

// Largest work grid any builder needs is 320001 points; far beyond that a
// grid can only come from a degenerate pair of steps.
constexpr long long kMaxWorkPoints = 4000001;

// Turns a failed allocation into false, so a builder reports failure instead of throwing. The
// builders call it after GetWorkGrid, which has bounded n.
bool AllocateWork(std::vector<double>& work, long long n)
{
    try {
        work.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The area of the half of the work grid at and above (or at and below) the
// middle, doubled.
double HalfArea(const std::vector<double>& work, long long w, bool upper, double step)
{
    // The middle sample w belongs to both halves. With 5 points w is 2: the upper half runs over
    // 2..4 and the lower over 0..2.
    const long long n = static_cast<long long>(work.size());
    const long long from = upper ? w : 0;
    const long long to = upper ? n - 1 : w;
    double sum = 0.0;
    for (long long i = from; i <= to; ++i)
        sum += work[static_cast<std::size_t>(i)];
    // Trapezoid rule: the two end samples count half. Doubling makes the result comparable to
    // WorkArea for a symmetric profile.
    return 2.0 * step * (sum - 0.5 * (work[static_cast<std::size_t>(from)] + work[static_cast<std::size_t>(to)]));
}

// What skewing adds to a plain Gaussian. For a = 0 the divisor d is 1 and the result is 0 at every
// u; at u = 0 both terms are 1, so adding this to a profile makes no jump at the middle. A
// negative a * u gives d above 1, which widens the first Gaussian and makes the result positive.
double SkewedGaussianDifference(double a, double u)
{
    double k = 0.0;
    if (std::fabs(1.0 - a * u) > 1e-100) {
        const double d = 1.0 - 2.0 * std::sqrt(std::log(2.0)) * a * u;
        k = std::exp(-kFourLn2 * u * u / (d * d));
    }
    return k - std::exp(-kFourLn2 * u * u);
}

}  // namespace

// ---- Shared operations ---------------------------------------------------

bool CLineShape::GetWorkGrid(WorkGrid& grid) const
{
    // Written as !(x > 0.0) so that a NaN step is refused as well.
    if (!(m_step > 0.0) || !(m_coarse_step > 0.0) || m_count < 1)
        return false;
    // The ratio is bounded while still a double, since converting a value too large for long long
    // is undefined. The negated test also catches NaN.
    const double ratio = m_coarse_step / m_step;
    if (!(ratio < static_cast<double>(kMaxWorkPoints)))
        return false;
    grid.r = static_cast<long long>(ratio);
    // The fine step runs over the whole span of the coarse table. With m_count 5 and r 4 there are
    // 17 points and w is 8, so coarse samples fall on 0, 4, 8, 12 and 16.
    grid.n = static_cast<long long>(m_count - 1) * grid.r + 1;
    // This cap also keeps n within int, which the builders rely on when they cast grid.n for
    // Convolve and CentreOnMaximum.
    if (grid.n <= 0 || grid.n > kMaxWorkPoints)
        return false;
    grid.w = grid.n / 2;
    return true;
}

// Trapezoid area: values 1, 2, 1 at step 0.5 give 0.5 * (4 - 1) = 1.5. Two points or fewer give 0,
// which FinishWork then refuses as an area.
double CLineShape::WorkArea(const std::vector<double>& work, double step)
{
    if (work.size() <= 2)
        return 0.0;
    double sum = 0.0;
    for (double v : work)
        sum += v;
    return step * (sum - 0.5 * (work.front() + work.back()));
}

// Fills both tables from one work grid, lined up on its middle: the fine table takes neighbouring
// samples, the coarse table each r-th one. With m_count 5 and r 4 the fine table reads 6..10 and
// the coarse one 0, 4, 8, 12, 16. Both tables must already hold m_count entries.
void CLineShape::TransferWork(const std::vector<double>& work, const WorkGrid& grid, bool clamp_ends)
{
    const long long n = static_cast<long long>(work.size());
    const long long half = m_count / 2;
    for (int j = 0; j < m_count; ++j) {
        const long long fine = grid.w - half + j;
        if (fine >= 0 && fine < n)
            m_table[static_cast<std::size_t>(j)] = work[static_cast<std::size_t>(fine)];
        long long coarse = grid.w - half * grid.r + static_cast<long long>(j) * grid.r;
        // An even m_count can step off the grid: with m_count 4 and r 4, n is 13, w is 6 and the
        // first coarse index is -2. Clamping takes the end sample there; without it the entry
        // keeps its old value.
        if (clamp_ends)
            coarse = std::clamp(coarse, 0LL, n - 1);
        if (coarse >= 0 && coarse < n)
            m_coarse_table[static_cast<std::size_t>(j)] = work[static_cast<std::size_t>(coarse)];
    }
}

// Smooths the work grid in place. A window of 1 or less, or no passes, counts as success and
// changes nothing.
bool CLineShape::ApplyWindow(std::vector<double>& work, int window, int passes) const
{
    const int n = MakeOdd(window);
    if (n <= 1 || passes <= 0)
        return true;
    // The profile is left as it was. The builders here do not test the result, so with an overlong
    // window they go on with an unsmoothed profile.
    if (static_cast<long long>(n) + 1 > static_cast<long long>(work.size()))
        return false;  // a kernel longer than the grid convolves nothing
    const CSGConv filter(n);
    for (int p = 0; p < passes; ++p)
        filter.Convolve(work.data(), static_cast<int>(work.size()));
    return true;
}

// Both tables take the same factor so that they stay samples of one curve. Width and asymmetry are
// ratios of positions and do not change.
void CLineShape::ScaleTables(double factor)
{
    for (double& v : m_table)
        v *= factor;
    for (double& v : m_coarse_table)
        v *= factor;
}

// Last step of most builders: work grid to tables, width, then unit area. The area must be taken
// from work beforehand, because work is emptied here. On failure the tables hold the unscaled
// profile.
bool CLineShape::FinishWork(std::vector<double>& work, const WorkGrid& grid, double area, bool measure)
{
    // The middle is the default peak; it stands when measure is false, and otherwise MeasureWidth
    // replaces it.
    m_peak_offset = 0.0;
    m_peak_index = m_count / 2;
    TransferWork(work, grid, false);
    // Swapping with an empty vector gives the memory back at once, where clear() would keep the
    // capacity of a possibly very large grid.
    std::vector<double>().swap(work);
    if (measure)
        MeasureWidth();
    // A zero, negative or undefined area leaves nothing to normalise.
    if (!(area >= 1e-200) || !std::isfinite(area))
        return false;
    ScaleTables(1.0 / area);
    return true;
}

// Shifts the samples in place so that the largest one lands on count / 2. With 9 samples and the
// maximum at 6, d is -2 and values[0..6] take values[2..8]. The places left free at the end keep
// their old samples; they are not zeroed.
void CLineShape::CentreOnMaximum(double* values, int count) const
{
    if (!m_centre_on_maximum || count <= 2 || values == nullptr)
        return;
    int a = 0;
    // Starting from 0 means a profile without positive values is not moved. The strict comparison
    // picks the first of equal maxima, so a flat top is centred on its left edge.
    double best = 0.0;
    for (int i = 0; i < count; ++i)
        if (values[i] > best) {
            best = values[i];
            a = i;
        }
    if (a <= 0)
        return;
    const int d = count / 2 - a;
    // The copy direction matters because source and target overlap: a left shift must run upwards
    // and a right shift downwards, or samples would be overwritten before they are read.
    if (d < 0) {
        for (int i = 0; i <= count + d - 1; ++i)
            values[i] = values[i - d];
    } else if (d > 0) {
        for (int i = count - 1; i >= d; --i)
            values[i] = values[i - d];
    }
}

namespace {

// Each side carries its own table and step, because one crossing may come from the fine table and
// the other from the coarse one. An index of -1 means not found.
struct Crossings {
    const std::vector<double>* left_table = nullptr;
    const std::vector<double>* right_table = nullptr;
    double left_step = 0.0;
    double right_step = 0.0;
    int g = -1;  // left crossing index
    int f = -1;  // right crossing index
};

// The half-level crossings around `peak` in the fine table, else the coarse one.
void FindCrossings(const CLineShape& s, int peak, double level, Crossings& x)
{
    const int n = s.m_count;
    // The fine table goes first, as its smaller step places the crossing more exactly. The index
    // found is the first one strictly below the level, walking outwards from the peak.
    x.right_table = &s.m_table;
    x.right_step = s.m_step;
    for (int i = peak; i < n && x.f < 0; ++i)
        if (s.m_table[static_cast<std::size_t>(i)] < level)
            x.f = i;
    // The fine table can end before the profile has dropped to the level, for example on a long
    // tail; the coarse table then covers more ground with the same number of points.
    if (x.f < 0) {
        x.right_table = &s.m_coarse_table;
        x.right_step = s.m_coarse_step;
        for (int i = peak; i < n && x.f < 0; ++i)
            if (s.m_coarse_table[static_cast<std::size_t>(i)] < level)
                x.f = i;
    }
    x.left_table = &s.m_table;
    x.left_step = s.m_step;
    for (int i = peak; i >= 0 && x.g < 0; --i)
        if (s.m_table[static_cast<std::size_t>(i)] < level)
            x.g = i;
    if (x.g < 0) {
        x.left_table = &s.m_coarse_table;
        x.left_step = s.m_coarse_step;
        for (int i = peak; i >= 0 && x.g < 0; --i)
            if (s.m_coarse_table[static_cast<std::size_t>(i)] < level)
                x.g = i;
    }
}

// Fallback when a crossing is missing: walk out of the middle of the fine
// table until the value differs from the middle one by `part` of it.
void FallbackCrossings(const CLineShape& s, double part, Crossings& x)
{
    const int n = s.m_count;
    const int mid = n / 2;
    const std::vector<double>& t = s.m_table;
    x.left_table = x.right_table = &t;
    x.left_step = x.right_step = s.m_step;
    // Used when no sample differs enough: with n 801 the crossings become 300 and 500.
    x.g = mid - n / 8;
    x.f = mid + n / 8;
    const double middle = t[static_cast<std::size_t>(mid)];
    // With a middle value of 100 and part 0.25, the walk stops at the first value below 75 or
    // above 125.
    for (int i = mid; i < n; ++i)
        if (std::fabs(t[static_cast<std::size_t>(i)] - middle) > part * middle) {
            x.f = i;
            break;
        }
    for (int i = mid; i >= 0; --i)
        if (std::fabs(t[static_cast<std::size_t>(i)] - middle) > part * middle) {
            x.g = i;
            break;
        }
}

// Left half width A and right half width B, in table units.
void HalfWidths(const Crossings& x, int n, double c, double level, double& a, double& b)
{
    const std::vector<double>& lt = *x.left_table;
    const std::vector<double>& rt = *x.right_table;
    // The left crossing lies between g, below the level, and g + 1. With level 0.5, g 10 and
    // values 0.4 and 0.6, t is 10 + 0.1 / 0.2 = 10.5. At the table's end g itself is used, and for
    // two equal samples g + 1.
    double t = x.g;
    if (x.g + 1 < n) {
        const double d = lt[static_cast<std::size_t>(x.g + 1)] - lt[static_cast<std::size_t>(x.g)];
        t = std::fabs(d) > 1e-300 ? x.g + (level - lt[static_cast<std::size_t>(x.g)]) / d : x.g + 1.0;
    }
    // Mirror case, between f - 1 and f: with f 20 and values 0.6 and 0.4, w is 19 + (-0.1) /
    // (-0.2) = 19.5.
    double w = x.f;
    if (x.f - 1 >= 0) {
        const double d = rt[static_cast<std::size_t>(x.f)] - rt[static_cast<std::size_t>(x.f - 1)];
        w = std::fabs(d) > 1e-300 ? x.f - 1 + (level - rt[static_cast<std::size_t>(x.f - 1)]) / d : x.f - 1.0;
    }
    // The positions c, t and w count table steps, so each distance is multiplied by the step of
    // the table its crossing came from.
    a = std::fabs(c - t) * x.left_step;
    b = std::fabs(w - c) * x.right_step;
}

// Parabolic vertex (position and height) of the fine table at `peak`.
void Vertex(const std::vector<double>& t, int n, int peak, double& c, double& ymax)
{
    // The sample itself is the answer at the table ends and for three samples without curvature.
    c = peak;
    ymax = t[static_cast<std::size_t>(peak)];
    if (peak > 0 && peak < n - 1) {
        const double ym = t[static_cast<std::size_t>(peak - 1)];
        const double y0 = t[static_cast<std::size_t>(peak)];
        const double yp = t[static_cast<std::size_t>(peak + 1)];
        // Parabola through the three samples around the peak. For 0.8, 1.0, 0.9, a2 is -0.15 and
        // a1 is 0.05, so the vertex lies about 0.167 above the peak index with a height of about
        // 1.0042.
        const double a2 = (ym + yp - 2.0 * y0) / 2.0;
        const double a1 = (yp - ym) / 2.0;
        if (std::fabs(a2) > 1e-200) {
            ymax = y0 - a1 * a1 / (4.0 * a2);
            c = peak - a1 / (2.0 * a2);
        }
    }
}

}  // namespace

// Finds the peak and half-height widths and stores index, offset, width scale and asymmetry. It
// leaves the tables alone, but needs both of them filled. NormaliseArea and GetWidthAtFraction
// depend on the peak index set here.
bool CLineShape::MeasureWidth()
{
    const int n = m_count;
    if (n <= 0 || m_table.size() < static_cast<std::size_t>(n) || m_coarse_table.size() < static_cast<std::size_t>(n))
        return false;
    const int mid = n / 2;
    int peak = mid;
    // Starting at the middle with a strict comparison lets the middle win against equal values
    // elsewhere, so a flat top is not reported as shifted.
    double best = m_table[static_cast<std::size_t>(mid)];
    for (int i = 0; i < n; ++i)
        if (m_table[static_cast<std::size_t>(i)] > best) {
            best = m_table[static_cast<std::size_t>(i)];
            peak = i;
        }
    m_peak_index = peak;
    m_peak_offset = (peak - mid) * m_step;
    double c = 0.0;
    double ymax = 0.0;
    Vertex(m_table, n, peak, c, ymax);
    const double h = ymax / 2.0;
    Crossings x;
    FindCrossings(*this, peak, h, x);
    // One missing side replaces both crossings, since the fallback walks from the middle; the peak
    // is put back to the middle to match.
    if (x.f < 0 || x.g < 0) {
        m_peak_index = mid;
        m_peak_offset = 0.0;
        FallbackCrossings(*this, 0.25, x);
    }
    double a = 0.0;
    double b = 0.0;
    HalfWidths(x, n, c, h, a, b);
    // The scale is twice the narrower half, so a tail does not widen it. With a 0.8 and b 0.5 the
    // scale is 1.0 and the asymmetry 1 - 0.5 / 0.8 = 0.375; a positive asymmetry means the left
    // side is wider.
    m_width_scale = b > a ? 2.0 * a : 2.0 * b;
    m_asymmetry = std::fabs(a) > 1e-200 ? 1.0 - b / a : 0.0;
    return true;
}

// Full width at a fraction of the peak height, in units of m_width_scale. Half widths of 0.5 on
// both sides with a scale of 1.0 give 1. MeasureWidth or a builder must have set the peak index
// and scale first; unusable state returns 0.
double CLineShape::GetWidthAtFraction(double fraction) const
{
    const int n = m_count;
    if (n < 1 || m_peak_index < 0 || m_peak_index > n - 1 || !(std::fabs(m_width_scale) >= 1e-200) ||
        m_table.size() < static_cast<std::size_t>(n) || m_coarse_table.size() < static_cast<std::size_t>(n))
        return 0.0;
    double c = 0.0;
    double ymax = 0.0;
    Vertex(m_table, n, m_peak_index, c, ymax);
    const double level = ymax * fraction;
    Crossings x;
    FindCrossings(*this, m_peak_index, level, x);
    // At fraction 0.5 this part is 0.25, the same as MeasureWidth uses.
    if (x.f < 0 || x.g < 0)
        FallbackCrossings(*this, 0.5 * fraction, x);
    double a = 0.0;
    double b = 0.0;
    HalfWidths(x, n, c, level, a, b);
    return (a + b) / m_width_scale;
}

// Scales both tables to unit area: the fine table is integrated around the peak and the coarse
// table supplies the wings beyond it. It needs m_peak_index, so MeasureWidth has to run before it.
bool CLineShape::NormaliseArea()
{
    const int n = m_count;
    if (n < 1 || m_table.size() < static_cast<std::size_t>(n) || m_coarse_table.size() < static_cast<std::size_t>(n))
        return false;
    const CSGConv& sg = SavitzkyGolay52();
    std::vector<double> fine(m_table.begin(), m_table.begin() + n);
    double af = 0.0;
    if (!sg.IntegrateTotal(fine.data(), n, m_step, af))
        return false;
    std::vector<double> coarse(m_coarse_table.begin(), m_coarse_table.begin() + n);
    double unused = 0.0;
    sg.IntegrateTotal(coarse.data(), n, m_coarse_step, unused);
    // Number of coarse steps covered by half the fine table. With n 801, step 0.01 and coarse step
    // 0.5 this is floor(8.01) = 8, so the wings are summed up to peak - 8 and from peak + 9.
    const int s = static_cast<int>(std::floor(ClampToInt(std::floor(n / 2.0 * m_step / m_coarse_step))));
    double sum = 0.0;
    // Each sample stands for the interval just below it. That is why the left sum starts at 1 and
    // the right one at s + 1 past the peak: the span already integrated is not counted again.
    for (int i = 1; i <= m_peak_index - s && i < n; ++i)
        sum += coarse[static_cast<std::size_t>(i)];
    for (int i = std::max(m_peak_index + s + 1, 0); i <= n - 1; ++i)
        sum += coarse[static_cast<std::size_t>(i)];
    const double area = std::fabs(af + sum * m_coarse_step);
    if (!(area >= 1e-300) || !std::isfinite(area))
        return false;
    ScaleTables(1.0 / area);
    return true;
}

// Samples a profile straight into both tables without a work grid, for shapes that need no
// convolution. The callback gets the abscissa and whether the index is at or above the middle.
template <class Value>
void CLineShape::TabulateCentred(Value value)
{
    m_peak_offset = 0.0;
    m_peak_index = m_count / 2;
    const int c = m_count / 2;
    for (int j = 0; j < m_count; ++j) {
        // Decided by index and not by the sign of u, so both tables switch sides at the same
        // entry. It reads m_peak_index, which therefore has to be set before the loop.
        const bool from_peak = j >= m_peak_index;
        m_table[static_cast<std::size_t>(j)] = value(m_step * (j - c), from_peak);
        m_coarse_table[static_cast<std::size_t>(j)] = value(m_coarse_step * (j - c), from_peak);
    }
    // Width first: NormaliseArea places its wings around the peak index found here.
    MeasureWidth();
    NormaliseArea();
}

// ---- Builders --------------------------------------------------------------

bool CLineShape::TabulateGL(int type, double mixing, double tail, int window, double x1, double, double)
{
    // Without a window the shape is sampled directly; with one it goes through the work grid,
    // because smoothing needs evenly spaced samples over the whole span. The tail is added below
    // the middle in both cases.
    if (!InRange(mixing, 0.0, 1.0))
        return false;
    double p = 1.0;
    double q = 1.0;
    // A negative tail switches to the second form: -0.3 means a tail share p of 0.3 with length q
    // taken from x1.
    if (tail < 0.0) {
        p = -tail;
        q = x1;
    }
    const double m = mixing;
    auto profile = [type, m](double u) {
        if (type == 0)
            return BaseProfile(0, m, u);
        // A parabola cut off at plus and minus the mixing value; other types than 0 and 2 are
        // treated as type 1.
        if (type == 2)
            return (u < -m || u > m) ? 0.0 : 1.0 - u * u;
        return BaseProfile(1, m, u);
    };
    auto with_tail = [tail, p, q](double y, double u) {
        if (tail < 0.0) {
            // Blends the profile towards 1 by a decaying share, so nothing jumps where the profile
            // is 1. At u = -q the exponential is about 1e-6, so q is the distance over which the
            // tail dies out.
            if (p > 0.0 && q > 1e-20)
                return y + (1.0 - y) * p * std::exp(13.8 * u / q);
            return y;
        }
        // With y 0.2 and an exponential of 0.5, the result is 0.2 + 0.8 * 0.5 = 0.6. A larger tail
        // value makes a shorter tail.
        if (tail > 0.0)
            return y + (1.0 - y) * std::exp(tail * u);
        return y;
    };
    if (window <= 0) {
        TabulateCentred([&](double u, bool from_peak) { return from_peak ? profile(u) : with_tail(profile(u), u); });
        return true;
    }
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !AllocateWork(work, grid.n))
        return false;
    for (long long i = 0; i < grid.n; ++i) {
        const double u = WorkAbscissa(grid, i);
        double y = profile(u);
        if (i < grid.w)
            y = with_tail(y, u);
        work[static_cast<std::size_t>(i)] = y;
    }
    // The order counts: smoothing can move the maximum, so centring follows it, and the area is
    // taken after centring because the shift drops samples at one end.
    ApplyWindow(work, window, 1);
    CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    return FinishWork(work, grid, WorkArea(work, m_step), true);
}

bool CLineShape::TabulateIR(int type, double mixing, double tail, double tail_length)
{
    // Mirror image of the TabulateGL tail: the signs of the exponents are reversed and the tail
    // lies at and above the middle. There is no window, so direct sampling is enough.
    if (!InRange(mixing, 0.0, 1.0))
        return false;
    const int t = type == 0 ? 0 : 1;
    const double p = -tail;
    const double q = tail_length;
    auto with_tail = [&](double y, double u) {
        if (tail < 0.0) {
            if (p > 0.0 && q > 1e-20)
                return y + (1.0 - y) * p * std::exp(-13.8 * u / q);
            return y;
        }
        if (tail > 0.0)
            return y + (1.0 - y) * std::exp(-tail * u);
        return y;
    };
    TabulateCentred([&](double u, bool from_peak) {
        const double y = BaseProfile(t, mixing, u);
        return from_peak ? with_tail(y, u) : y;
    });
    return true;
}

bool CLineShape::TabulateLA(double alpha, double beta, int window, int kind)
{
    double k = 1.0;
    int n = window;
    // A window longer than 2 abscissa units is shortened and the profile narrowed by the same
    // factor. With step 0.25 and window 16 the length is 4, so k is 0.5 and n becomes 9; dividing
    // the abscissa by k halves the profile too, which keeps their proportion.
    if (n * m_step > 2.0) {
        k = 2.0 / (n * m_step);
        if (k < 1e-200)
            k = 1.0;
        else
            n = ClampToInt(std::floor(2.0 / m_step) + 1.0);
    }
    if (!InRange(alpha, 0.0, 100.0) || !InRange(beta, 0.0, 100.0))
        return false;
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !AllocateWork(work, grid.n))
        return false;
    for (long long i = 0; i < grid.n; ++i) {
        const double v = WorkAbscissa(grid, i) / k;
        // Separate exponents for the two sides. At v = 0 the base is 1, so any exponent gives 1
        // and the halves meet without a jump.
        const double e = i <= grid.w ? alpha : beta;
        double y = 0.0;
        switch (kind) {
        case 4:
        case 5:
            y = 1.0 / std::pow(1.0 + 16.0 * v * v * v * v, e);
            break;
        case 6:
            y = (kPi / 2.0 - std::atan(v)) / std::pow(1.0 + v * v, e);
            break;
        case 7: {
            // Here beta sets a step-like factor and alpha is the exponent on both sides. A tiny
            // beta would make kPi / beta overflow, so the factor is then 1.
            const double f = beta <= 1e-200 ? 1.0 : kPi / 2.0 - std::atan(2.0 * v) + kPi / beta;
            y = f / std::pow(1.0 + 4.0 * v * v, alpha);
            break;
        }
        case 8:
            // Here beta is a cut-off above which the profile is zero; alpha comes in later through
            // the convolution kernel.
            y = v > beta ? 0.0 : 1.0 / (1.0 + 4.0 * v * v);
            break;
        case 10: {
            // Here alpha and beta are full widths: at v = -alpha / 2, x is -1 and y is 0.5.
            const double wdt = i <= grid.w ? alpha : beta;
            const double x = 2.0 * v / wdt;
            y = 1.0 / (1.0 + x * x);
            break;
        }
        default:
            y = 1.0 / std::pow(1.0 + 4.0 * v * v, e);
            break;
        }
        work[static_cast<std::size_t>(i)] = y;
    }
    // The kernel is selected by text, with alpha written into it: 1.5 asks for "Lorentzian 1.5 ".
    // This comes before the window, which then smooths the result.
    if (kind == 8) {
        const CSGConv tail(qx::Format("Lorentzian %lg ", alpha), 3001);
        tail.Convolve(work.data(), static_cast<int>(grid.n));
    }
    if (n > 0) {
        n = MakeOdd(n);
        // A kernel longer than the grid is skipped and the build continues unsmoothed.
        if (n > 1 && static_cast<long long>(n) + 1 <= grid.n) {
            if (kind == 1 || kind == 5) {
                const CSGConv average("Moving Average", n);
                average.Convolve(work.data(), static_cast<int>(grid.n));
            } else {
                ApplyWindow(work, n, 1);
            }
        }
    }
    CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    return FinishWork(work, grid, WorkArea(work, m_step), true);
}

bool CLineShape::TabulateLF(double alpha, double beta, double w, int window, int passes, int kind)
{
    if (!InRange(alpha, 0.0, 100.0) || !InRange(beta, 0.0, 100.0) || !(w >= 1e-200) || w > 1000.0 || passes < 0 ||
        passes > 20)
        return false;
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !AllocateWork(work, grid.n))
        return false;
    for (long long i = 0; i < grid.n; ++i) {
        const double u = WorkAbscissa(grid, i);
        const double a = i <= grid.w ? alpha : beta;
        // The exponent is a at the middle and rises towards 3 far out, which damps the wings. With
        // a 1 and w 10, u = 5 gives 3 - 2 / 2 = 2: half the change is reached at w / 2.
        const double e = 3.0 - (3.0 - a) / (1.0 + 4.0 * u * u / (w * w));
        double y = 0.0;
        switch (kind) {
        case 2:
            y = (-w < u && u < w) ? 1.0 : 0.0;
            break;
        case 4:
        case 5:
            y = 1.0 / std::pow(1.0 + 16.0 * u * u * u * u, e);
            break;
        case 9:
            // A straight ramp one unit wide, from alpha at the left edge to beta at the right:
            // alpha 1 and beta 3 give 2 at u = 0.
            y = (-0.5 < u && u < 0.5) ? alpha + (beta - alpha) * (u + 0.5) : 0.0;
            break;
        case 11:
            // A box of full width alpha; beta is used below as the width of the Gaussian that
            // rounds it.
            y = (-alpha / 2.0 < u && u < alpha / 2.0) ? 1.0 : 0.0;
            break;
        default:
            y = 1.0 / std::pow(1.0 + 4.0 * u * u, e);
            break;
        }
        work[static_cast<std::size_t>(i)] = y;
    }
    const int n = MakeOdd(window);
    // For kind 11 the window just switches the Gaussian on; its value does not set the kernel
    // length. For the other kinds it is the kernel length, and passes says how often the kernel is
    // applied.
    if (window > 0) {
        const bool fits = static_cast<long long>(n) + 1 <= grid.n;
        if (kind == 11) {
            if (beta > 1e-200) {
                const CSGConv gauss(beta, m_step);
                if (gauss.m_fwhm > 1e-200)
                    gauss.Convolve(work.data(), static_cast<int>(grid.n));
            }
        } else if (n > 1 && fits) {
            if (kind == 1 || kind == 2 || kind == 5 || kind == 9) {
                const CSGConv filter(kind == 9 ? "Cauchy" : "Moving Average", n);
                for (int p = 0; p < passes; ++p)
                    filter.Convolve(work.data(), static_cast<int>(grid.n));
            } else {
                ApplyWindow(work, n, passes);
            }
        }
    }
    // The ramp of kind 9 has its maximum at one edge when alpha and beta differ, so centring would
    // push the ramp off its place.
    if (kind != 9)
        CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    const double area = WorkArea(work, m_step);
    // These shapes take their width from the parameters below, so nothing is measured.
    const bool fixed = (kind == 9 && window == 0) || kind == 11;
    const bool ok = FinishWork(work, grid, area, !fixed);
    if (kind == 9 && window == 0) {
        m_width_scale = 2.0 * w;
        m_asymmetry = 0.0;
    } else if (kind == 11) {
        m_width_scale = alpha;
        m_asymmetry = 0.0;
    }
    return ok;
}

bool CLineShape::TabulateDS(double alpha, int window, int type, double b, int half_area)
{
    // Must come before GetWorkGrid, which sizes the grid from m_count. It also takes effect when
    // the parameters are then refused.
    SetTableSize(1203);
    if (!InRange(alpha, 0.0, 1.0))
        return false;
    // For type 3, b is a distance along the abscissa and has no upper limit; for the other types
    // it is a fraction like the mixing value.
    if (type == 3 ? !(b >= 0.0) : !InRange(b, 0.0, 1.0))
        return false;
    // Near alpha = 1 the tangent goes to 0 and the shift would grow without bound, so it is 0
    // there. For alpha 0.5 the tangent of 120 degrees is -1.732 and the shift about 0.577.
    const double shift = (alpha > 1e-8 && alpha < 0.9999999) ? -1.0 / std::tan(kPi / (2.0 - alpha)) : 0.0;
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !AllocateWork(work, grid.n))
        return false;
    for (long long i = 0; i < grid.n; ++i) {
        const double v = WorkAbscissa(grid, i) - shift;
        double y = 0.0;
        // Types 0 and 1 replace the side above the middle with the base profile. For alpha 0 the
        // other branch reduces to 1 / (1 + 4 v * v), a plain Lorentzian.
        if ((type == 0 || type == 1) && i > grid.w)
            y = BaseProfile(type, b, v);
        else
            y = std::cos(kPi * alpha / 2.0 + (1.0 - alpha) * std::atan(2.0 * v)) /
                std::pow(4.0 * v * v + 1.0, (1.0 - alpha) / 2.0);
        work[static_cast<std::size_t>(i)] = y;
    }
    if (type == 3) {
        // The cut lies b below the middle. It is clamped as a double before the conversion, so a
        // huge b simply cuts at the first sample.
        const double cut = static_cast<double>(grid.w) - std::floor(b / m_step);
        const long long c = static_cast<long long>(std::clamp(cut, 0.0, static_cast<double>(grid.n - 1)));
        std::vector<double> t(work.size(), 0.0);
        for (long long i = c; i < grid.n; ++i)
            t[static_cast<std::size_t>(i)] = work[static_cast<std::size_t>(i)];
        // Area of t above each point: reversed, integrated, reversed back.
        std::vector<double> r(t.rbegin(), t.rend());
        SavitzkyGolay52().Integrate(false, r.data(), static_cast<int>(grid.n), m_step);
        std::reverse(r.begin(), r.end());
        const double rc = r[static_cast<std::size_t>(c)];
        // Chosen so that the curve starts from zero at the cut: with t 2 and an area above it of
        // 40, k is 0.05, and where 20 of that area remains a background of 1 is subtracted.
        const double k = std::fabs(rc) > 1e-300 ? t[static_cast<std::size_t>(c)] / rc : 0.0;
        for (long long i = 0; i < grid.n; ++i)
            work[static_cast<std::size_t>(i)] =
                i < c ? 0.0 : t[static_cast<std::size_t>(i)] - k * r[static_cast<std::size_t>(i)];
    }
    ApplyWindow(work, window, 1);
    CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    // The upper half leaves out the long low side, so that side does not lower the normalised
    // peak.
    const double area = half_area == 1 ? HalfArea(work, grid.w, true, m_step) : WorkArea(work, m_step);
    m_peak_offset = 0.0;
    m_peak_index = m_count / 2;
    // Same sequence as FinishWork, but with the coarse ends clamped so that entries beyond the
    // grid take the end sample.
    TransferWork(work, grid, true);
    std::vector<double>().swap(work);
    MeasureWidth();
    if (!(area >= 1e-200) || !std::isfinite(area))
        return false;
    ScaleTables(1.0 / area);
    return true;
}

bool CLineShape::TabulateFTail(double alpha, double weight, int window, int type, double mixing, int half_area)
{
    // This and the next three differ in the kind they pass; kinds 0 to 2 shape the low side and
    // kind 3 the high side.
    return TabulateTail(0, alpha, weight, window, type, mixing, half_area);
}

bool CLineShape::TabulateETail(double alpha, double weight, int window, int type, double mixing, int half_area)
{
    return TabulateTail(1, alpha, weight, window, type, mixing, half_area);
}

bool CLineShape::TabulateALeft(double skew, double weight, int window, int type, double mixing, int half_area)
{
    return TabulateTail(2, skew, weight, window, type, mixing, half_area);
}

bool CLineShape::TabulateARight(double skew, double weight, int window, int type, double mixing, int half_area)
{
    return TabulateTail(3, skew, weight, window, type, mixing, half_area);
}

// The F, E and A tails (kinds 0 to 3) on a Gaussian-Lorentzian core.
bool CLineShape::TabulateTail(int kind, double a, double weight, int window, int type, double m, int half_area)
{
    // The A tails take weight as a fraction from 0 to 1. The F and E tails use it as a percentage,
    // through d, and set no limit here.
    const bool skewed = kind == 2 || kind == 3;
    if (!InRange(m, 0.0, 1.0) || !InRange(a, 0.0, 1.0) || (skewed && !InRange(weight, 0.0, 1.0)))
        return false;
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !AllocateWork(work, grid.n))
        return false;
    const int t = type == 0 ? 0 : 1;
    const double d = weight / 100.0;
    // Raises the weight as the skew gets small, where the skewed difference shrinks: a 0.99 gives
    // a factor of 1, a 0.29 gives 1.7. The 0.01 keeps a = 0 from dividing by zero.
    const double f = weight * (0.3 / (a + 0.01) + 0.7);
    for (long long i = 0; i < grid.n; ++i) {
        const double u = WorkAbscissa(grid, i);
        const double base = BaseProfile(t, m, u);
        double y = base;
        // F mixes in a power law: weight 20 gives 0.2 of it and 0.8 of the core. E instead raises
        // the core to a power of at most 0.5, so 0.25 becomes 0.5 at a = 0. Kind 3 evaluates kind
        // 2 at -u, which mirrors it.
        if (kind == 0 && i <= grid.w)
            y = d / std::pow(4.0 * u * u + 1.0, (1.0 - a) / 2.0) + (1.0 - d) * base;
        else if (kind == 1 && i <= grid.w)
            y = d * std::pow(base, (1.0 - a) / 2.0) + (1.0 - d) * base;
        else if (kind == 2 && i <= grid.w)
            y = base + f * SkewedGaussianDifference(a, u);
        else if (kind == 3 && i >= grid.w)
            y = BaseProfile(t, m, -u) + f * SkewedGaussianDifference(a, -u);
        else if (kind == 3)
            y = BaseProfile(t, m, -u);
        work[static_cast<std::size_t>(i)] = y;
    }
    if (window >= 1)
        ApplyWindow(work, window, 1);
    CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    // The side without the tail is doubled: the lower half for kind 3, the upper half for the
    // rest.
    const double area =
        half_area == 1 ? HalfArea(work, grid.w, kind != 3, m_step) : WorkArea(work, m_step);
    return FinishWork(work, grid, area, true);
}

bool CLineShape::TabulateVS(double width, double spacing, double h2, double h3, double h4, double h5, double h6,
                            int window, int type, double mixing)
{
    if (!InRange(mixing, 0.0, 1.0) || !(width >= 1e-200))
        return false;
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !AllocateWork(work, grid.n))
        return false;
    const int t = type == 0 ? 0 : 1;
    // The first copy has a fixed height of 1, so the other heights are relative to it.
    const double heights[6] = {1.0, h2, h3, h4, h5, h6};
    for (long long i = 0; i < grid.n; ++i) {
        const double u = WorkAbscissa(grid, i);
        double y = 0.0;
        // Copy k is centred at u = -k * spacing: spacing 2 puts them at 0, -2, -4 and so on.
        // CentreOnMaximum may later shift the whole group to its tallest point.
        for (int k = 0; k < 6; ++k)
            y += heights[k] * BaseProfile(t, mixing, (u + k * spacing) / width);
        work[static_cast<std::size_t>(i)] = y;
    }
    ApplyWindow(work, window, 1);
    CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    return FinishWork(work, grid, WorkArea(work, m_step), true);
}

bool CLineShape::TabulatePGL(double g, double l)
{
    if (!InRange(g, 0.0, 1.0) || !InRange(l, 0.0, 1.0))
        return false;
    // With both at zero the profile would be flat at 1, so this case is taken as both at 1.
    if (g == 0.0 && l == 0.0)
        g = l = 1.0;
    SetTableSize(8001);
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !AllocateWork(work, grid.n))
        return false;
    for (long long i = 0; i < grid.n; ++i) {
        const double u = WorkAbscissa(grid, i);
        // Product of a Gaussian and a Lorentzian. Setting g or l to 0 turns its factor into 1 and
        // leaves the other pure.
        work[static_cast<std::size_t>(i)] = std::exp(-g * g * kFourLn2 * u * u) / (1.0 + 4.0 * l * l * u * u);
    }
    CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    return FinishWork(work, grid, WorkArea(work, m_step), true);
}

bool CLineShape::TabulateVoigt(double a, double b)
{
    if (!(a >= 1e-200))
        return false;
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !AllocateWork(work, grid.n))
        return false;
    for (long long i = 0; i < grid.n; ++i) {
        const double u = WorkAbscissa(grid, i);
        // The Lorentzian has full width a: at u = a / 2 the value is 0.5. This is why a must not
        // be zero.
        work[static_cast<std::size_t>(i)] = 1.0 / (1.0 + 4.0 * u * u / (a * a));
    }
    // Convolving with a Gaussian of width b makes the Voigt profile; a negligible b leaves the
    // Lorentzian as it is.
    if (b > 1e-200) {
        const CSGConv gauss(b, m_step);
        if (gauss.m_fwhm > 1e-200)
            gauss.Convolve(work.data(), static_cast<int>(grid.n));
    }
    CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    const double area = WorkArea(work, m_step);
    m_peak_offset = 0.0;
    m_peak_index = m_count / 2;
    TransferWork(work, grid, false);
    // An area too small, or NaN, leaves the tables unscaled, and the builder still reports
    // success.
    if (area > 1e-200)
        ScaleTables(1.0 / area);
    // The width is fixed and not measured, so GetWidthAtFraction gives its result in plain
    // abscissa units for this shape.
    m_width_scale = 1.0;
    m_asymmetry = 0.0;
    return true;
}
