// A block's spectrum: the thinned curve, its fill, symbols, bars, drop
// lines, colour-by-height points and curve label; long spectra decimated to
// one point per pixel column.
#include "display/BlockDisplay.h"

#include "app/AppReferenceBlock.h"
#include "geometry/ClientClamp.h"
#include "platform/DrawContext.h"
#include "platform/VectorLanes.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

using qx::CPoint;

constexpr qx::COLORREF kReferenceColour = qx::RGB(196, 128, 0);

qx::PenStyle TableStyle(int style_index)
{
    static const qx::PenStyle kStyles[5] = {qx::PenStyle::Dash, qx::PenStyle::Solid, qx::PenStyle::Dot,
                                            qx::PenStyle::DashDot, qx::PenStyle::DashDotDot};
    const int i = style_index % 5;
    return kStyles[i < 0 ? 0 : i];
}

// Index of x on the grid start + i step, limited to [lo, hi] in floating point.
int ClampedIndex(double f, int lo, int hi)
{
    if (!(f > lo))
        return lo;
    if (!(f < hi))
        return hi;
    return static_cast<int>(f);
}

// Vector lanes of doubles: two on any x86-64, four where the processor has
// 256-bit vectors (the same code, compiled for both; min and max are exact,
// so both give the same results).
typedef double SpectrumLanes2 __attribute__((vector_size(16)));
typedef double SpectrumLanes4 __attribute__((vector_size(32)));

#if defined(__x86_64__) && defined(__GNUC__)
#define QX_SPECTRUM_WIDE_LANES 1
#endif

// Smallest and largest of `count` values, NaN skipped (it compares false);
// the one pass runs in vector lanes near memory speed. With `kCheck`, the
// values times zero are added to `zero` (a NaN or an infinity makes it NaN).
template <class Lanes, bool kCheck>
[[gnu::always_inline]] inline std::pair<double, double> SpectrumExtremesIn(const double* v, int count, double& zero)
{
    constexpr int kWidth = static_cast<int>(sizeof(Lanes) / sizeof(double));
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Four chains for each extreme hide the latency of the compare; a < n ?
    // a : n is the processor's min, which keeps n when a is NaN.
    Lanes n0 = Lanes{} + kInf, n1 = n0, n2 = n0, n3 = n0, x0 = Lanes{} - kInf, x1 = x0, x2 = x0, x3 = x0;
    Lanes z0 = Lanes{}, z1 = z0;
    int i = 0;
    for (; i + 4 * kWidth <= count; i += 4 * kWidth) {
        Lanes a, b, c, d;
        std::memcpy(&a, v + i, sizeof a);
        std::memcpy(&b, v + i + kWidth, sizeof b);
        std::memcpy(&c, v + i + 2 * kWidth, sizeof c);
        std::memcpy(&d, v + i + 3 * kWidth, sizeof d);
        n0 = a < n0 ? a : n0;
        n1 = b < n1 ? b : n1;
        n2 = c < n2 ? c : n2;
        n3 = d < n3 ? d : n3;
        x0 = a > x0 ? a : x0;
        x1 = b > x1 ? b : x1;
        x2 = c > x2 ? c : x2;
        x3 = d > x3 ? d : x3;
        if constexpr (kCheck) {
            z0 += a * 0.0 + b * 0.0;
            z1 += c * 0.0 + d * 0.0;
        }
    }
    for (; i + kWidth <= count; i += kWidth) {
        Lanes a;
        std::memcpy(&a, v + i, sizeof a);
        n0 = a < n0 ? a : n0;
        x0 = a > x0 ? a : x0;
        if constexpr (kCheck)
            z0 += a * 0.0;
    }
    n0 = n2 < n0 ? n2 : n0;
    n1 = n3 < n1 ? n3 : n1;
    n0 = n1 < n0 ? n1 : n0;
    x0 = x2 > x0 ? x2 : x0;
    x1 = x3 > x1 ? x3 : x1;
    x0 = x1 > x0 ? x1 : x0;
    z0 += z1;
    double mn = n0[0], mx = x0[0], z = z0[0];
    for (int k = 1; k < kWidth; ++k) {
        mn = n0[k] < mn ? n0[k] : mn;
        mx = x0[k] > mx ? x0[k] : mx;
        z += z0[k];
    }
    for (; i < count; ++i) {
        mn = v[i] < mn ? v[i] : mn;
        mx = v[i] > mx ? v[i] : mx;
        if constexpr (kCheck)
            z += v[i] * 0.0;
    }
    if constexpr (kCheck)
        zero += z;
    return {mn, mx};
}

#ifdef QX_SPECTRUM_WIDE_LANES
[[gnu::target("avx2")]] std::pair<double, double> SpectrumExtremesWide(const double* v, int count)
{
    double zero = 0.0;
    return SpectrumExtremesIn<SpectrumLanes4, false>(v, count, zero);
}
#endif

std::pair<double, double> ColumnExtremes(const double* v, int count)
{
#ifdef QX_SPECTRUM_WIDE_LANES
    if (qx::WideVectorLanes())
        return SpectrumExtremesWide(v, count);
#endif
    double zero = 0.0;
    return SpectrumExtremesIn<SpectrumLanes2, false>(v, count, zero);
}

// Points of one strip of a long filled outline, with and without smoothed edges.
constexpr std::size_t kFillStrip = 64;
constexpr std::size_t kSharpFillStrip = 16;

// The points of a device-pixel column a one-pixel polyline needs: the
// column's first and last point and its extremes in device y, in their
// order along the curve. Segments inside a column are vertical there, so the
// thinned curve covers the same pixels as the whole one.
std::vector<CPoint> ThinToDeviceColumns(const qx::CDrawContext& dc, const CPoint* pts, int count)
{
    std::vector<CPoint> out;
    out.reserve(static_cast<std::size_t>(std::min(count, 4096)));
    int i = 0;
    while (i < count) {
        const CPoint d0 = dc.LPtoDP(pts[i]);
        int lo = i, hi = i, lo_y = d0.y, hi_y = d0.y, j = i + 1;
        for (; j < count; ++j) {
            const CPoint d = dc.LPtoDP(pts[j]);
            if (d.x != d0.x)
                break;
            if (d.y < lo_y) {
                lo_y = d.y;
                lo = j;
            } else if (d.y > hi_y) {
                hi_y = d.y;
                hi = j;
            }
        }
        const int last = j - 1;
        const int keep[4] = {i, std::min(lo, hi), std::max(lo, hi), last};
        int previous = -1;
        for (const int k : keep)
            if (k != previous) {
                out.push_back(pts[k]);
                previous = k;
            }
        i = j;
    }
    return out;
}

// The sign bits of the lanes (compare results) as the low bits of an integer.
template <class Lanes>
[[gnu::always_inline]] inline unsigned SpectrumLaneBits(const Lanes& m)
{
    constexpr int kWidth = static_cast<int>(sizeof(Lanes) / sizeof(double));
    unsigned bits = 0;
#if defined(__SSE2__)
    for (int h = 0; h < kWidth / 2; ++h) {
        SpectrumLanes2 half;
        std::memcpy(&half, reinterpret_cast<const char*>(&m) + h * sizeof half, sizeof half);
        bits |= static_cast<unsigned>(__builtin_ia32_movmskpd(half)) << (2 * h);
    }
#else
    for (int k = 0; k < kWidth; ++k)
        bits |= std::signbit(m[k]) ? 1u << k : 0u;
#endif
    return bits;
}

// Every lane of n set to the smallest of its lanes, of x to the largest.
// (__builtin_shufflevector: constant lane orders, GCC 12 and clang alike.)
template <class Lanes>
[[gnu::always_inline]] inline void SpectrumSpreadExtremes(Lanes& n, Lanes& x)
{
    const auto keep = [&](const Lanes& sn, const Lanes& sx) {
        n = sn < n ? sn : n;
        x = sx > x ? sx : x;
    };
    if constexpr (sizeof(Lanes) == 4 * sizeof(double)) {
        keep(__builtin_shufflevector(n, n, 2, 3, 0, 1), __builtin_shufflevector(x, x, 2, 3, 0, 1));
        keep(__builtin_shufflevector(n, n, 1, 0, 3, 2), __builtin_shufflevector(x, x, 1, 0, 3, 2));
    } else {
        keep(__builtin_shufflevector(n, n, 1, 0), __builtin_shufflevector(x, x, 1, 0));
    }
}

// Runs of one to four vectors of values: four loads (the later ones moved
// back to end with the run, so that some values are seen twice, which
// changes neither extreme), a tree of min and max, and the first position of
// each extreme as the least of the positions where it occurs. No loop and
// no branch on the data.
template <class Lanes>
[[gnu::always_inline]] inline void ShortRunExtremesIn(const double* r, int count, int& at_lo, int& at_hi, double& zero)
{
    constexpr int kWidth = static_cast<int>(sizeof(Lanes) / sizeof(double));
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const int o3 = count - kWidth, o1 = std::min(kWidth, o3), o2 = std::min(2 * kWidth, o3);
    Lanes a0, a1, a2, a3;
    std::memcpy(&a0, r, sizeof a0);
    std::memcpy(&a1, r + o1, sizeof a1);
    std::memcpy(&a2, r + o2, sizeof a2);
    std::memcpy(&a3, r + o3, sizeof a3);
    const Lanes n01 = a1 < a0 ? a1 : a0, n23 = a3 < a2 ? a3 : a2;
    const Lanes x01 = a1 > a0 ? a1 : a0, x23 = a3 > a2 ? a3 : a2;
    Lanes n = n23 < n01 ? n23 : n01, x = x23 > x01 ? x23 : x01;
    const Lanes z = (a0 * 0.0 + a1 * 0.0) + (a2 * 0.0 + a3 * 0.0);
    for (int k = 0; k < kWidth; ++k)
        zero += z[k];
    SpectrumSpreadExtremes(n, x);
    Lanes lane{};
    for (int k = 0; k < kWidth; ++k)
        lane[k] = k;
    const Lanes none = Lanes{} + kInf;
    const Lanes p0 = lane, p1 = lane + o1, p2 = lane + o2, p3 = lane + o3;
    const Lanes lo0 = a0 == n ? p0 : none, lo1 = a1 == n ? p1 : none, lo2 = a2 == n ? p2 : none,
                lo3 = a3 == n ? p3 : none;
    const Lanes hi0 = a0 == x ? p0 : none, hi1 = a1 == x ? p1 : none, hi2 = a2 == x ? p2 : none,
                hi3 = a3 == x ? p3 : none;
    const Lanes lo01 = lo1 < lo0 ? lo1 : lo0, lo23 = lo3 < lo2 ? lo3 : lo2;
    const Lanes hi01 = hi1 < hi0 ? hi1 : hi0, hi23 = hi3 < hi2 ? hi3 : hi2;
    Lanes lo = lo23 < lo01 ? lo23 : lo01, hi = hi23 < hi01 ? hi23 : hi01;
    Lanes spare = Lanes{} - kInf;
    SpectrumSpreadExtremes(lo, spare);
    spare = Lanes{} - kInf;
    SpectrumSpreadExtremes(hi, spare);
    // No position only when the run holds a NaN, which `zero` reports.
    at_lo = lo[0] < kInf ? static_cast<int>(lo[0]) : 0;
    at_hi = hi[0] < kInf ? static_cast<int>(hi[0]) : 0;
}

// Indices of the first smallest and first largest of v[first..last]; the
// values times zero are added to `zero` (which a NaN or an infinity makes
// NaN: the indices are then of no use). Runs of up to four vectors take a
// fixed sequence of vector steps; longer runs up to 64 values find the
// extremes in one pass and then mark where they occur as bits (no branch to
// mispredict on noisy data); the longest are searched from the front, and
// those shorter than a vector compared in turn.
template <class Lanes>
[[gnu::always_inline]] inline void RunExtremesIn(const double* v, int first, int last, int& i_mn, int& i_mx,
                                                 double& zero)
{
    constexpr int kWidth = static_cast<int>(sizeof(Lanes) / sizeof(double));
    constexpr int kShort = 64;
    const int count = last - first + 1;
    const double* const r = v + first;
    if (count < kWidth) {
        // One to three values: compared in turn, with selects; the first
        // position of each extreme, as the search from the front finds it.
        double lo = r[0], hi = r[0], z = r[0] * 0.0;
        int at_lo = 0, at_hi = 0;
        for (int k = 1; k < count; ++k) {
            const double e = r[k];
            z += e * 0.0;
            at_lo = e < lo ? k : at_lo;
            lo = e < lo ? e : lo;
            at_hi = e > hi ? k : at_hi;
            hi = e > hi ? e : hi;
        }
        zero += z;
        i_mn = first + at_lo;
        i_mx = first + at_hi;
        return;
    }
    if (count > kShort) {
        const auto [lo, hi] = SpectrumExtremesIn<Lanes, true>(r, count, zero);
        // Not found only when the run is all NaN, which `zero` reports.
        const auto at = [&](double value) {
            const double* p = std::find(r, r + count, value);
            return first + (p == r + count ? 0 : static_cast<int>(p - r));
        };
        i_mn = at(lo);
        i_mx = at(hi);
        return;
    }
    if (count <= 4 * kWidth) {
        int at_lo = 0, at_hi = 0;
        ShortRunExtremesIn<Lanes>(r, count, at_lo, at_hi, zero);
        i_mn = first + at_lo;
        i_mx = first + at_hi;
        return;
    }
    // Whole vectors, the last one moved back to end with the run: values
    // seen twice change neither the extremes nor the marks.
    Lanes a;
    std::memcpy(&a, r, sizeof a);
    Lanes n = a, x = a, z = a * 0.0;
    int i = kWidth;
    for (; i + kWidth <= count; i += kWidth) {
        std::memcpy(&a, r + i, sizeof a);
        n = a < n ? a : n;
        x = a > x ? a : x;
        z += a * 0.0;
    }
    if (i < count) {
        std::memcpy(&a, r + count - kWidth, sizeof a);
        n = a < n ? a : n;
        x = a > x ? a : x;
    }
    double lo = n[0], hi = x[0], zs = z[0];
    for (int k = 1; k < kWidth; ++k) {
        lo = n[k] < lo ? n[k] : lo;
        hi = x[k] > hi ? x[k] : hi;
        zs += z[k];
    }
    if (i < count)
        for (int k = i; k < count; ++k)
            zs += r[k] * 0.0;
    zero += zs;
    const Lanes lo_lanes = Lanes{} + lo, hi_lanes = Lanes{} + hi;
    std::uint64_t at_lo = 0, at_hi = 0;
    const auto mark = [&](int from) {
        std::memcpy(&a, r + from, sizeof a);
        at_lo |= static_cast<std::uint64_t>(SpectrumLaneBits((Lanes)(a == lo_lanes))) << from;
        at_hi |= static_cast<std::uint64_t>(SpectrumLaneBits((Lanes)(a == hi_lanes))) << from;
    };
    for (i = 0; i + kWidth <= count; i += kWidth)
        mark(i);
    if (i < count)
        mark(count - kWidth);
    // No mark only when the run holds a NaN, which `zero` reports.
    i_mn = first + (at_lo ? std::countr_zero(at_lo) : 0);
    i_mx = first + (at_hi ? std::countr_zero(at_hi) : 0);
}

// The cut of a regular grid (x = start + i step) into the contiguous index
// runs that share a device column, under one x mapping. It depends only on
// the grid, the transform's x mapping and the context's x mapping, so the
// blocks of a tile, which share all three, cut once.
struct ColumnCut {
    struct Key {
        double start = 0.0, step = 0.0, data_x1 = 0.0, data_x2 = 0.0, x_scale = 0.0, dpi_x = 0.0;
        int n = 0, client_x1 = 0, viewport_x = 0, window_x = 0;
        qx::MapMode mode = qx::MapMode::Text;
        bool operator==(const Key&) const = default;
    };
    Key key;
    bool valid = false;     // key holds a computed cut
    bool dense = false;     // the curve is denser than the columns
    int first = 0, last = 0;
    int longest = 0;            // the most indices in one run
    std::vector<int> ends;      // the last index of each run, in order
    std::vector<int> client_x;  // the client x of each index from first to last
};

ColumnCut::Key CutKey(const qx::CDrawContext& dc, const CTransform& t, int n, double start, double step)
{
    ColumnCut::Key key;
    key.start = start;
    key.step = step;
    key.data_x1 = t.m_data1.m_x;
    key.data_x2 = t.m_data2.m_x;
    key.x_scale = t.m_x_scale;
    key.dpi_x = dc.Caps().dpi_x;
    key.n = n;
    key.client_x1 = t.m_client1.x;
    key.viewport_x = dc.GetViewportOrg().x;
    key.window_x = dc.GetWindowOrg().x;
    key.mode = dc.GetMapMode();
    return key;
}

// Computes the cut into `cut` (its key already set); not dense when the
// visible part of the grid is no denser than the columns.
void ComputeColumnCut(const qx::CDrawContext& dc, const CTransform& t, ColumnCut& cut)
{
    const int n = cut.key.n;
    const double start = cut.key.start, step = cut.key.step;
    cut.valid = true;
    cut.dense = false;
    cut.longest = 0;
    cut.ends.clear();
    const double width = t.GetDataXMax() - t.GetDataXMin();
    const double tolerance = std::fabs(step);
    const double wx_lo = std::min(t.GetDataXMin(), t.GetDataXMax()) - 0.05 * std::fabs(width) - tolerance;
    const double wx_hi = std::max(t.GetDataXMin(), t.GetDataXMax()) + 0.05 * std::fabs(width) + tolerance;
    if (!std::isfinite(wx_lo) || !std::isfinite(wx_hi))
        return;
    const auto x_at = [&](int i) { return start + i * step; };
    const auto visible = [&](int i) {
        const double x = x_at(i);
        return x >= wx_lo && x <= wx_hi;
    };
    // Visible indices form one run; find its ends from the linear estimate.
    const double f1 = (wx_lo - start) / step, f2 = (wx_hi - start) / step;
    int first = ClampedIndex(std::floor(std::min(f1, f2)), 0, n - 1);
    int last = ClampedIndex(std::ceil(std::max(f1, f2)), 0, n - 1);
    while (first <= last && !visible(first))
        ++first;
    while (last >= first && !visible(last))
        --last;
    while (first > 0 && visible(first - 1))
        --first;
    while (last < n - 1 && visible(last + 1))
        ++last;
    if (last - first + 1 < 2)
        return;

    const auto column = [&](int i) { return dc.LPtoDP(CPoint(t.XToClient(x_at(i)), 0)).x; };
    const int c_first = column(first), c_last = column(last);
    const long long columns = std::llabs(static_cast<long long>(c_last) - c_first) + 1;
    // Only where a pixel column is at least 2 units wide: finer steps are
    // left to the polyline drawing's own spacing of points.
    const long long units = std::llabs(static_cast<long long>(t.XToClient(x_at(last))) - t.XToClient(x_at(first)));
    if (last - first + 1 <= columns || units < 2 * columns)
        return;
    const int per_column = static_cast<int>((last - first + 1) / columns);
    cut.dense = true;
    cut.first = first;
    cut.last = last;
    cut.client_x.resize(static_cast<std::size_t>(last - first + 1));
    for (int i = first; i <= last; ++i)
        cut.client_x[static_cast<std::size_t>(i - first)] = t.XToClient(x_at(i));
    cut.ends.reserve(static_cast<std::size_t>(columns));
    int k = first, c = c_first;
    while (k <= last) {
        // The last index of column c: a guess from the mean run, then exact.
        int j = std::min(last, k + std::max(0, per_column - 1));
        int next = j < last ? column(j + 1) : c;
        if (column(j) == c) {
            while (j < last && next == c) {
                ++j;
                next = j < last ? column(j + 1) : c;
            }
        } else {
            int lo = k, hi = j;  // column(lo) == c, column(hi) != c
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                (column(mid) == c ? lo : hi) = mid;
            }
            j = lo;
            next = column(j + 1);
        }
        cut.ends.push_back(j);
        cut.longest = std::max(cut.longest, j - k + 1);
        k = j + 1;
        c = next;
    }
}

// A 64-bit fingerprint of the bits of a run of values, taken four at a time
// (four lanes of multiply-rotate rounds), the rest at the end, then merged
// and mixed. Every step is one to one in the state, so a change of any one
// value always changes it; changes of several leave it as it was by a chance
// of about 2^-64. Fed in groups as a pass reads the values, or all at once.
class ValuesFingerprint {
public:
    [[gnu::always_inline]] void AddGroup(const double* v)
    {
        m_h0 = Round(m_h0, Bits(v));
        m_h1 = Round(m_h1, Bits(v + 1));
        m_h2 = Round(m_h2, Bits(v + 2));
        m_h3 = Round(m_h3, Bits(v + 3));
    }
    // The fingerprint of `count` values whose whole groups were added; `rest`
    // holds the count % 4 values after them.
    std::uint64_t Finish(const double* rest, int count) const
    {
        std::uint64_t h = std::rotl(m_h0, 1) + std::rotl(m_h1, 7) + std::rotl(m_h2, 12) + std::rotl(m_h3, 18) +
                          static_cast<std::uint64_t>(count) * k3;
        for (int i = 0; i < count % 4; ++i)
            h = Round(h, Bits(rest + i));
        h ^= h >> 33;
        h *= k2;
        h ^= h >> 29;
        h *= k3;
        h ^= h >> 32;
        return h;
    }
    static std::uint64_t Of(const double* v, int count)
    {
        ValuesFingerprint f;
        int i = 0;
        for (; i + 4 <= count; i += 4)
            f.AddGroup(v + i);
        return f.Finish(v + i, count);
    }

private:
    static constexpr std::uint64_t k1 = 0x9E3779B185EBCA87ull, k2 = 0xC2B2AE3D27D4EB4Full,
                                   k3 = 0x165667B19E3779F9ull;
    [[gnu::always_inline]] static std::uint64_t Bits(const double* v)
    {
        std::uint64_t b;
        std::memcpy(&b, v, sizeof b);
        return b;
    }
    [[gnu::always_inline]] static std::uint64_t Round(std::uint64_t state, std::uint64_t bits)
    {
        return std::rotl(state + bits * k2, 31) * k1;
    }
    std::uint64_t m_h0 = k1 + k2, m_h1 = k2, m_h2 = 0, m_h3 = 0 - k1;
};

// One pass over the runs of a column cut: each run's first point, its
// extremes in order and its last point, written to `out`, and the
// fingerprint of the values from the first index to the last.
struct SpectrumThinPass {
    const double* y = nullptr;
    const int* client_x = nullptr;  // the client x of each index
    const int* ends = nullptr;      // the last index of each run
    int runs = 0;
    int first = 0;                  // the first index of the first run
    double cy = 0.0, dy = 0.0, sy = 0.0;  // the ordinate's mapping
    CPoint* out = nullptr;
    // Where the pass writes each run's two extremes in order, as offsets
    // from the run's first index; none when a run is too long for them.
    std::uint16_t* extremes = nullptr;
    // Results: the smallest and largest ordinate, the ordinates times zero
    // and the fingerprint.
    double y_min = 0.0, y_max = 0.0, zero = 0.0;
    std::uint64_t fingerprint = 0;
};

// Writes the points of the pass's indices to its `out`.
class SpectrumThinWriter {
public:
    explicit SpectrumThinWriter(const SpectrumThinPass& pass)
        : m_y(pass.y), m_client_x(pass.client_x), m_cy(pass.cy), m_dy(pass.dy), m_sy(pass.sy), m_o(pass.out),
          m_begin(pass.out)
    {
        m_last = Point(pass.first);
        *m_o++ = m_last;
    }
    // A repeated point (a repeated index among them) is written and not kept.
    [[gnu::always_inline]] void Add(int i)
    {
        const CPoint p = Point(i);
        *m_o = p;
        m_o += ((p.x ^ m_last.x) | (p.y ^ m_last.y)) != 0;
        m_last = p;
    }
    int Written() const { return static_cast<int>(m_o - m_begin); }

private:
    // As TruncClamp, but with selects for the limits (maxsd/minsd, no
    // branches); a NaN gives the lower limit, and a NaN ordinate sends the
    // curve to the general path anyway.
    [[gnu::always_inline]] CPoint Point(int i) const
    {
        constexpr double kLimit = qx::display::kClientLimit;
        double v = m_cy + (m_y[i] - m_dy) * m_sy;
        v = v > -kLimit ? v : -kLimit;
        v = v < kLimit ? v : kLimit;
        return CPoint(m_client_x[i], static_cast<int>(v));
    }
    const double* m_y;
    const int* m_client_x;
    double m_cy, m_dy, m_sy;
    CPoint* m_o;
    CPoint* m_begin;
    CPoint m_last;
};

// The number of points written.
template <class Lanes>
[[gnu::always_inline]] inline int SpectrumThinColumnsIn(SpectrumThinPass& pass)
{
    const double* const y = pass.y;
    SpectrumThinWriter out(pass);
    ValuesFingerprint fingerprint;
    int hashed = pass.first;  // the values before it are in the fingerprint
    double y_min = y[pass.first], y_max = y_min, zero = 0.0;
    int k = pass.first;
    for (int r = 0; r < pass.runs; ++r) {
        const int j = pass.ends[r];
        int i_mn = k, i_mx = k;
        RunExtremesIn<Lanes>(y, k, j, i_mn, i_mx, zero);
        y_min = y[i_mn] < y_min ? y[i_mn] : y_min;
        y_max = y[i_mx] > y_max ? y[i_mx] : y_max;
        const int a = std::min(i_mn, i_mx), b = std::max(i_mn, i_mx);
        if (pass.extremes) {
            pass.extremes[2 * r] = static_cast<std::uint16_t>(a - k);
            pass.extremes[2 * r + 1] = static_cast<std::uint16_t>(b - k);
        }
        out.Add(k);
        out.Add(a);
        out.Add(b);
        out.Add(j);
        // The run's values are in the cache now.
        for (; hashed + 4 <= j + 1; hashed += 4)
            fingerprint.AddGroup(y + hashed);
        k = j + 1;
    }
    pass.y_min = y_min;
    pass.y_max = y_max;
    pass.zero = zero;
    pass.fingerprint = fingerprint.Finish(y + hashed, k - pass.first);
    return out.Written();
}

// The points of a pass whose extremes a pass over the same values and runs
// found before; the number written.
int SpectrumThinKnownColumns(const SpectrumThinPass& pass, const std::uint16_t* extremes)
{
    SpectrumThinWriter out(pass);
    int k = pass.first;
    for (int r = 0; r < pass.runs; ++r) {
        const int j = pass.ends[r];
        out.Add(k);
        out.Add(k + extremes[2 * r]);
        out.Add(k + extremes[2 * r + 1]);
        out.Add(j);
        k = j + 1;
    }
    return out.Written();
}

// The extremes of each column of a block's curve under the last two cuts it
// was drawn with (a zoom and the view it came from), and what each was found
// from: the values (their place, count and fingerprint over the cut's
// indices) and the cut; for the cut drawn last, also the points under the
// ordinate mapping drawn last.
struct KnownColumnExtremes {
    struct Entry {
        ColumnCut::Key key;
        const double* y = nullptr;  // none: the entry holds nothing
        int n = 0;
        std::uint64_t fingerprint = 0;
        std::vector<std::uint16_t> extremes;  // each run's two, as offsets from its first index
        double y_min = 0.0, y_max = 0.0, zero = 0.0;
        bool Of(const ColumnCut& cut, const double* values, int count) const
        {
            return y && y == values && n == count && key == cut.key && extremes.size() == 2 * cut.ends.size();
        }
    };
    Entry entries[2];  // the one used last first
    // The first entry's points under an ordinate mapping; their memory stays
    // for the next curve kept.
    std::vector<CPoint> points;
    bool has_points = false;
    double cy = 0.0, dy = 0.0, sy = 0.0;
    bool HasPointsFor(const SpectrumThinPass& pass) const
    {
        return has_points && cy == pass.cy && dy == pass.dy && sy == pass.sy;
    }
    void KeepPoints(const SpectrumThinPass& pass, const CPoint* p, int count)
    {
        points.assign(p, p + count);
        has_points = true;
        cy = pass.cy;
        dy = pass.dy;
        sy = pass.sy;
    }
};

#ifdef QX_SPECTRUM_WIDE_LANES
[[gnu::target("avx2")]] int SpectrumThinColumnsWide(SpectrumThinPass& pass)
{
    return SpectrumThinColumnsIn<SpectrumLanes4>(pass);
}
#endif

int SpectrumThinColumns(SpectrumThinPass& pass)
{
#ifdef QX_SPECTRUM_WIDE_LANES
    if (qx::WideVectorLanes())
        return SpectrumThinColumnsWide(pass);
#endif
    return SpectrumThinColumnsIn<SpectrumLanes2>(pass);
}

// The thinned one-pixel curve of a dense spectrum on a regular abscissa
// (x = start + i step), straight from the ordinates: the visible indices are
// cut into the contiguous runs that share a device column, and each run gives
// its first point, its extremes in order and its last point: the pixels the
// whole curve covers. Only those points are transformed. The points are the
// first `count` of `out`, which only grows. False when the case needs the
// general path: a log scale, values that are not finite or lie far outside
// the data rectangle, or a curve no denser than the columns. The points are
// the first `count` at `points`: in `out`, or kept in `known_slot` until the
// next draw of the curve.
bool ThinRegularCurve(const qx::CDrawContext& dc, const CTransform& t, const double* y, int n, double start,
                      double step, std::vector<CPoint>& out, const CPoint*& points, int& count,
                      std::shared_ptr<void>& known_slot)
{
    count = 0;
    points = nullptr;
    if (t.IsLogScale() || n < 2 || !(std::fabs(step) > 0.0) || !std::isfinite(start) || !std::isfinite(step))
        return false;
    static thread_local ColumnCut cut;  // the last grid's cut, shared by the blocks that follow on it
    const ColumnCut::Key key = CutKey(dc, t, n, start, step);
    if (!cut.valid || !(cut.key == key)) {
        cut.key = key;
        ComputeColumnCut(dc, t, cut);
    }
    if (!cut.dense)
        return false;

    const std::size_t most = 4 * cut.ends.size() + 1;
    if (out.size() < most)
        out.resize(most);
    SpectrumThinPass pass;
    pass.y = y;
    pass.client_x = cut.client_x.data() - cut.first;
    pass.ends = cut.ends.data();
    pass.runs = static_cast<int>(cut.ends.size());
    pass.first = cut.first;
    pass.cy = t.m_client1.y;
    pass.dy = t.m_data1.m_y;
    pass.sy = t.m_y_scale;
    pass.out = out.data();
    // The extremes found at an earlier draw serve while the cut and the
    // values over its indices are the same, and the points too while the
    // ordinate mapping is: the entry of this cut, if any, comes first, else
    // the older entry gives way; only the first keeps its points.
    if (!known_slot)
        known_slot = std::make_shared<KnownColumnExtremes>();
    KnownColumnExtremes& kept = *static_cast<KnownColumnExtremes*>(known_slot.get());
    KnownColumnExtremes::Entry* const entries = kept.entries;
    if (!entries[0].Of(cut, y, n)) {
        std::swap(entries[0], entries[1]);
        kept.has_points = false;
    }
    KnownColumnExtremes::Entry& known = entries[0];
    int written = 0;
    const CPoint* drawn = out.data();
    if (known.Of(cut, y, n) &&
        ValuesFingerprint::Of(y + cut.first, cut.last - cut.first + 1) == known.fingerprint) {
        if (!kept.HasPointsFor(pass))
            kept.KeepPoints(pass, out.data(), SpectrumThinKnownColumns(pass, known.extremes.data()));
        drawn = kept.points.data();
        written = static_cast<int>(kept.points.size());
        pass.y_min = known.y_min;
        pass.y_max = known.y_max;
        pass.zero = known.zero;
    } else {
        known.y = nullptr;  // not valid until the pass is through
        const bool keep = cut.longest <= std::numeric_limits<std::uint16_t>::max() + 1;
        known.extremes.resize(keep ? 2 * cut.ends.size() : 0);
        pass.extremes = keep ? known.extremes.data() : nullptr;
        written = SpectrumThinColumns(pass);
        kept.has_points = false;
        if (keep) {
            kept.KeepPoints(pass, out.data(), written);
            known.key = cut.key;
            known.y = y;
            known.n = n;
            known.fingerprint = pass.fingerprint;
            known.y_min = pass.y_min;
            known.y_max = pass.y_max;
            known.zero = pass.zero;
        }
    }
    // Values not finite or far outside the data rectangle: the general path decides.
    const double y_lo = std::min(t.GetDataYMin(), t.GetDataYMax()), y_hi = std::max(t.GetDataYMin(), t.GetDataYMax());
    const double limit = 1000.0 * (y_hi - y_lo);
    if (pass.zero != 0.0 || !(pass.y_min >= y_lo - limit && pass.y_max <= y_hi + limit))
        return false;
    points = drawn;
    count = written;
    return true;
}

}  // namespace

namespace {

// The pen of a spectrum curve: dashed styles by style index for line styles
// 2 and 3 (solid and narrower when symbols are drawn over a wide line).
qx::Pen CurvePen(int line_style, int line_width, int shape_width, int style_index, bool points, qx::COLORREF colour)
{
    if (line_style == 2 || line_style == 3) {
        if (line_width > 1 && points)
            return qx::Pen{qx::PenStyle::Solid, line_width - 2, colour};
        const qx::PenStyle style = TableStyle(style_index);
        return qx::Pen{style, style == qx::PenStyle::Solid ? line_width : shape_width, colour};
    }
    return qx::Pen{qx::PenStyle::Solid, line_width, colour};
}

}  // namespace

int CBlockDisplay::DrawSpectrum(CVamasFile* file, qx::CDrawContext* dc, int colour_by_height, int subtract_background,
                                int fill, int lines, int points, int point_step_factor, int reference, int translucent)
{
    if (!file || !dc)
        return 0;
    CVamasBlock* block = nullptr;
    if (reference) {
        block = GetAppReferenceBlock();
    } else {
        block = file->GetBlock(m_block_index);
    }
    if (!block)
        return 0;
    const std::string& identifier = block->GetBlockIdentifier();
    int bg_count = 0;
    const double* bg = nullptr;
    if (!block->GetBackgroundArray(bg_count, bg))
        bg = nullptr;
    const qx::COLORREF colour = reference ? kReferenceColour : m_spectrum_colour;
    int n = 0, an = 0;
    double* y = nullptr;
    double* x = nullptr;
    const int got_y = reference ? CVamasFile::GetActiveOrdinate(block, n, y) : file->GetBlockActiveOrdinate(m_block_index, n, y);
    if (!got_y || !y || n < 2)
        return 0;
    if (bg && bg_count != n)
        bg = nullptr;

    // Long spectra go to the decimated drawing before any abscissa array is built.
    const bool sims_regular = block->GetTechnique() == kTechniqueSIMS && n > 8000 &&
                              file->GetExperiment().GetScanMode() == kScanRegular;
    if (sims_regular || n > 1000000) {
        double start = 0.0, step = 0.0;
        int count = 0;
        if (!block->GetAbscissa(start, step, count, 0) || count != n)
            return 0;
        DrawDecimatedSpectrum(file, dc, 0, fill, count, y, start, step, colour, m_line_style, 0, m_transform);
        return 1;
    }

    // A plain one-pixel curve on a regular abscissa, denser than the pixel
    // columns: thinned straight from the ordinates, no abscissa array built.
    const bool label = m_label_curve && file->GetExperiment().GetScanMode() == kScanIrregular &&
                       file->GetExperiment().GetExperimentMode() == kModeSDPSV;
    const bool regular = reference ? block->HasAbscissaVariable() != 1
                                   : file->GetExperiment().GetScanMode() == kScanRegular;
    if (lines && !fill && !points && !(subtract_background && bg) && !label && regular) {
        const qx::Pen pen = reference ? qx::Pen{qx::PenStyle::Solid, m_line_width, kReferenceColour}
                                      : CurvePen(m_line_style, m_line_width, m_shape_width, m_style_index, false, colour);
        double start = 0.0, step = 0.0;
        int count = 0;
        static thread_local std::vector<CPoint> thin;  // grows once, reused by every block
        const CPoint* thin_points = nullptr;
        int thin_count = 0;
        if (pen.style == qx::PenStyle::Solid && pen.width <= 1 && block->GetAbscissa(start, step, count, 0) &&
            count == n &&
            ThinRegularCurve(*dc, m_transform, y, n, start, step, thin, thin_points, thin_count,
                             m_column_extremes.extremes)) {
            if (thin_count >= 2) {
                const qx::Pen old_pen = dc->SelectPen(pen);
                dc->Polyline(thin_points, thin_count);
                dc->SelectPen(old_pen);
            }
            return 1;
        }
    }

    const int got_x = reference ? file->GetAbscissaValues(block, an, x) : file->GetBlockAbscissaValues(m_block_index, an, x);
    struct FreeOnExit {
        CVamasFile* f;
        ~FreeOnExit() { f->FreeAbscissaBuffer(); }
    } free_on_exit{file};
    if (!got_x || !x || an != n)
        return 0;

    const CBlockTransform& t = m_transform;
    const double width = t.GetDataXMax() - t.GetDataXMin();
    const double wx_lo = std::min(t.GetDataXMin(), t.GetDataXMax()) - 0.05 * std::fabs(width);
    const double wx_hi = std::max(t.GetDataXMin(), t.GetDataXMax()) + 0.05 * std::fabs(width);
    const double y_lo = std::min(t.GetDataYMin(), t.GetDataYMax()), y_hi = std::max(t.GetDataYMin(), t.GetDataYMax());
    const double limit = 1000.0 * (y_hi - y_lo);
    const bool subtract = subtract_background && bg;

    std::vector<CPoint> curve(static_cast<std::size_t>(n) + 3);
    std::vector<int> bg_client(static_cast<std::size_t>(n) + 3, t.GetClientY1());
    curve[0] = CPoint(t.GetClientX1(), t.GetClientY1());
    int count = 0;  // curve points from index 1 on
    int min_x = t.GetClientX2(), max_x = t.GetClientX1();
    double tolerance = 0.0;
    for (int k = 0; k < n; ++k) {
        if (k > 0 && k < n - 1)
            tolerance = std::max(std::fabs(x[k] - x[k - 1]), std::fabs(x[k + 1] - x[k]));
        if (!(x[k] >= wx_lo - tolerance && x[k] <= wx_hi + tolerance))
            continue;
        // Values far outside the data rectangle (or not finite) drop the whole curve.
        if (!(y[k] >= y_lo - limit && y[k] <= y_hi + limit)) {
            count = 0;
            break;
        }
        const CPoint p(t.XToClient(x[k]), t.YToClient(subtract ? y[k] - bg[k] : y[k]));
        if (count > 0 && p == curve[static_cast<std::size_t>(count)])
            continue;
        ++count;
        curve[static_cast<std::size_t>(count)] = p;
        bg_client[static_cast<std::size_t>(count)] = bg ? t.YToClient(subtract ? 0.0 : bg[k]) : t.GetClientY1();
        if (!subtract) {
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
        }
    }
    if (!subtract) {
        // Closed under the curve's own ends, whichever way it runs.
        const bool rightwards = count < 2 || curve[static_cast<std::size_t>(count)].x >= curve[1].x;
        curve[0] = CPoint(rightwards ? min_x : max_x, t.GetClientY1());
        curve[static_cast<std::size_t>(count) + 1] = CPoint(rightwards ? max_x : min_x, t.GetClientY1());
    } else {
        curve[static_cast<std::size_t>(count) + 1] = CPoint(t.GetClientX2(), t.GetClientY1());
    }
    curve[static_cast<std::size_t>(count) + 2] = curve[0];

    // Device pixel columns the curve spans: a denser curve is thinned to the
    // points that shape each column.
    const int columns = std::abs(dc->LPtoDP(CPoint(t.GetClientX2(), 0)).x - dc->LPtoDP(CPoint(t.GetClientX1(), 0)).x) + 1;
    if (fill && lines && count >= 2) {
        const qx::Brush old = dc->SelectBrush(qx::SolidBrush(m_fill_colour));
        const qx::Pen old_pen = dc->SelectPen(qx::kNullPen);
        const qx::RasterOp old_rop = translucent ? dc->SetROP2(qx::RasterOp::NotXorPen) : dc->GetROP2();
        const std::vector<CPoint> thin =
            count > columns ? ThinToDeviceColumns(*dc, curve.data() + 1, count) : std::vector<CPoint>();
        const std::size_t strip_points = dc->GetFillSmoothing() ? kFillStrip : kSharpFillStrip;
        if (thin.size() > strip_points && !translucent &&
            dc->FillColumnsDownTo(thin.data(), static_cast<int>(thin.size()), t.GetClientY1())) {
            // Filled straight into the surface's pixels.
        } else if (thin.size() > strip_points) {
            // A long outline is filled as strips down to the base line: a
            // rasteriser handles many short outlines far faster than one long one.
            const int base = t.GetClientY1();
            std::vector<CPoint> strip;
            for (std::size_t a = 0; a + 1 < thin.size(); a += strip_points) {
                const std::size_t b = std::min(a + strip_points, thin.size() - 1);
                strip.assign(thin.begin() + static_cast<std::ptrdiff_t>(a),
                             thin.begin() + static_cast<std::ptrdiff_t>(b) + 1);
                strip.insert(strip.begin(), CPoint(thin[a].x, base));
                strip.push_back(CPoint(thin[b].x, base));
                strip.push_back(strip.front());
                dc->BeginPath();
                dc->Polyline(strip);
                dc->EndPath();
                dc->FillPath();
            }
        } else {
            dc->BeginPath();
            if (!thin.empty()) {
                std::vector<CPoint> outline = thin;
                outline.insert(outline.begin(), curve[0]);
                outline.push_back(curve[static_cast<std::size_t>(count) + 1]);
                outline.push_back(curve[0]);
                dc->Polyline(outline);
            } else {
                DrawPolyline(dc, curve.data(), count + 3);
            }
            dc->EndPath();
            dc->FillPath();
        }
        dc->SetROP2(old_rop);
        dc->SelectPen(old_pen);
        dc->SelectBrush(old);
    }
    if (count < 2)
        return 0;

    const qx::Pen pen = reference ? qx::Pen{qx::PenStyle::Solid, m_line_width, kReferenceColour}
                                  : CurvePen(m_line_style, m_line_width, m_shape_width, m_style_index, points != 0, colour);
    const qx::Pen old_pen = dc->SelectPen(pen);
    const CPoint* pts = curve.data() + 1;
    if (lines) {
        // A one-pixel solid curve denser than the device's pixel columns is
        // drawn through the points that shape each column.
        if (pen.style == qx::PenStyle::Solid && pen.width <= 1 && count > columns) {
            const std::vector<CPoint> taken = TakeSpacedPoints(pts, count);
            const std::vector<CPoint> thin = ThinToDeviceColumns(*dc, taken.data(), static_cast<int>(taken.size()));
            if (thin.size() >= 2)
                dc->Polyline(thin);
        } else {
            DrawPolyline(dc, pts, count);
        }
    }

    if (points) {
        const qx::Brush old_brush = dc->SelectBrush(qx::SolidBrush(colour));
        if (!fill || lines) {
            int step = 1;
            if (lines) {
                step = n / 40;
                if (point_step_factor > 0 && point_step_factor <= n / 2)
                    step = point_step_factor;
                step = std::max(1, step);
            }
            for (int i = 0; i < count; i += step)
                DrawSymbol(dc, pts[i].x, pts[i].y, m_style_index, 0);
        }
        if (fill && !lines && !colour_by_height) {
            for (int i = 0; i + 1 < count; ++i)
                DrawSymbol(dc, pts[i].x, pts[i].y, -8, 0);
            dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, colour});
            if (m_line_style != 0) {
                const int gap = 2 * m_line_width + 3;
                int last = pts[0].x - gap;
                for (int i = 0; i < count; ++i) {
                    if (std::abs(pts[i].x - last) <= gap && i > 0)
                        continue;
                    dc->MoveTo(pts[i]);
                    dc->LineTo(pts[i].x, t.GetClientY1());
                    last = pts[i].x;
                }
            } else {
                bool any = false;
                for (int i = 0; i < count; ++i)
                    any = any || bg_client[static_cast<std::size_t>(i) + 1] != pts[i].y;
                for (int i = 0; i < count; ++i) {
                    const int to = any ? bg_client[static_cast<std::size_t>(i) + 1] : t.GetClientY1();
                    if (any && to == pts[i].y)
                        continue;
                    dc->MoveTo(pts[i]);
                    dc->LineTo(pts[i].x, to);
                }
            }
        } else if (colour_by_height && t.GetClientY2() > t.GetClientY1()) {
            const std::vector<qx::COLORREF>& table = HeightColourTable();
            const int step = lines ? std::max(1, n / 40) : 1;
            const int h = 1 + 2 * m_line_width;
            const double span = static_cast<double>(t.GetClientY2()) - t.GetClientY1();
            dc->SelectPen(qx::kNullPen);
            for (int i = 0; i + 1 < count; i += step) {
                const int index = qx::display::TruncClamp(std::clamp(255.0 * (pts[i].y - t.GetClientY1()) / span, 0.0, 255.0));
                dc->SelectBrush(qx::SolidBrush(table[static_cast<std::size_t>(index)]));
                const CPoint sq[4] = {{pts[i].x - h, pts[i].y - h}, {pts[i].x + h, pts[i].y - h},
                                      {pts[i].x + h, pts[i].y + h}, {pts[i].x - h, pts[i].y + h}};
                dc->BeginPath();
                dc->Polygon(sq, 4);
                dc->EndPath();
                dc->FillPath();
            }
        }
        dc->SelectBrush(old_brush);
    }

    if (m_label_curve && file->GetExperiment().GetScanMode() == kScanIrregular &&
        file->GetExperiment().GetExperimentMode() == kModeSDPSV) {
        const int w = std::max(1, count / 10);
        const int k = ((m_style_index % 9 + 9) % 9) * w + 2;
        if (k >= 1 && k < count) {
            const qx::COLORREF old_colour = dc->SetTextColor(colour);
            const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
            const int height = dc->GetTextExtent(identifier).cy;
            dc->TextOut(pts[k].x, pts[k].y + height, identifier);
            dc->SetBkMode(old_mode);
            dc->SetTextColor(old_colour);
        }
    }
    dc->SelectPen(old_pen);
    return 1;
}

void CBlockDisplay::DrawDecimatedSpectrum(CVamasFile*, qx::CDrawContext* dc, int, int fill, int count,
                                          const double* ordinates, double start, double step, qx::COLORREF colour,
                                          int line_style, int use_given, CBlockTransform transform)
{
    const CBlockTransform& t = use_given ? transform : m_transform;
    if (!dc || count <= 0 || !ordinates || !(std::fabs(step) > 0.0) || !std::isfinite(start) || !std::isfinite(step))
        return;
    const double y_lo = std::min(t.GetDataYMin(), t.GetDataYMax()), y_hi = std::max(t.GetDataYMin(), t.GetDataYMax());
    const int cx1 = t.GetClientX1(), cx2 = t.GetClientX2();
    const long long span = std::llabs(static_cast<long long>(cx2) - cx1);
    const long long w = span + 2;
    // A client rectangle wider than any device is not decimated into memory.
    if (w <= 2 || w > 1000000)
        return;

    // The data range covered by the client columns, one index wider on each side.
    const double dx1 = t.GetDataXMin(), dx2 = t.GetDataXMax();
    const double f1 = (std::min(dx1, dx2) - start) / step, f2 = (std::max(dx1, dx2) - start) / step;
    const int first = ClampedIndex(std::floor(std::min(f1, f2)) - 1.0, 0, count - 1);
    const int last = ClampedIndex(std::ceil(std::max(f1, f2)) + 1.0, 0, count - 1);

    // One pass over the data: the extreme values of each pixel column. The
    // column edges cut the regular grid into contiguous index runs.
    const int columns = static_cast<int>(span) + 1;
    const int left = std::min(cx1, cx2);
    const double per_unit = static_cast<double>(cx2 - cx1) / (dx2 - dx1);  // columns per data unit
    std::vector<int> edge(static_cast<std::size_t>(columns) + 1);
    for (int k = 0; k <= columns; ++k) {
        const double data = dx1 + (left + k - cx1) / per_unit;
        edge[static_cast<std::size_t>(k)] = ClampedIndex(std::ceil((data - start) / step), first, last + 1);
    }
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<double> lo(static_cast<std::size_t>(columns), kInf), hi(static_cast<std::size_t>(columns), -kInf);
    std::vector<char> used(static_cast<std::size_t>(columns), 0);
    for (int j = 0; j < columns; ++j) {
        const int a = std::min(edge[static_cast<std::size_t>(j)], edge[static_cast<std::size_t>(j) + 1]);
        const int b = std::max(edge[static_cast<std::size_t>(j)], edge[static_cast<std::size_t>(j) + 1]);
        const auto [mn, mx] = ColumnExtremes(ordinates + a, b - a);
        lo[static_cast<std::size_t>(j)] = mn;
        hi[static_cast<std::size_t>(j)] = mx;
        used[static_cast<std::size_t>(j)] = mn <= mx;
    }
    // Empty end columns take the nearest data value.
    const auto end_value = [&](std::size_t j, int index) {
        if (!used[j] && ordinates[index] == ordinates[index]) {
            used[j] = 1;
            lo[j] = hi[j] = ordinates[index];
        }
    };
    const bool ascending = (cx2 - cx1 > 0) == (step * (dx2 - dx1) > 0);
    end_value(0, ascending ? first : last);
    end_value(static_cast<std::size_t>(columns) - 1, ascending ? last : first);

    std::vector<CPoint> pts;
    pts.reserve(static_cast<std::size_t>(w) + 3);
    pts.emplace_back(left, t.GetClientY1());
    for (int j = 0; j < columns; ++j) {
        if (!used[static_cast<std::size_t>(j)])
            continue;
        const double a = std::clamp(lo[static_cast<std::size_t>(j)], y_lo, y_hi);
        const double b = std::clamp(hi[static_cast<std::size_t>(j)], y_lo, y_hi);
        pts.emplace_back(left + j, t.YToClient(std::fabs(b) >= std::fabs(a) ? b : a));
    }
    const int points = static_cast<int>(pts.size()) - 1;
    pts.emplace_back(left + columns - 1, t.GetClientY1());
    if (fill && points >= 1) {
        const qx::Brush old = dc->SelectBrush(qx::SolidBrush(m_fill_colour));
        const qx::Pen old_pen = dc->SelectPen(qx::kNullPen);
        dc->BeginPath();
        DrawPolyline(dc, pts.data(), static_cast<int>(pts.size()));
        dc->EndPath();
        dc->FillPath();
        dc->SelectPen(old_pen);
        dc->SelectBrush(old);
    }
    if (points >= 2) {
        const qx::Pen old_pen = dc->SelectPen(CurvePen(line_style, m_line_width, m_shape_width, m_style_index, false, colour));
        DrawPolyline(dc, pts.data() + 1, points);
        dc->SelectPen(old_pen);
    }
}
