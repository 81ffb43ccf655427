// The implicit-shift QR iteration on the bidiagonal and the batched plane
// rotations of its vectors.
#include "svd/BidiagonalQR.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Serves both the test for negligible couplings and the choice of a zero shift in Iterate, so
// changing it moves both accuracy and the number of sweeps.
constexpr double kQREps = std::numeric_limits<double>::epsilon();
// Rotations gathered before they are applied: small enough that a batch and
// a cache line of columns of every vector row stay in cache together.
constexpr std::size_t kQRBatch = 8192;

// (c, s, r) with c f + s g = r and c g - s f = 0.
void QRRotation(double f, double g, double& c, double& s, double& r)
{
    // With g already zero, r keeps the sign of f, so diagonal entries can stay negative. In the
    // general case below r is positive: f = 3, g = 4 give r = 5, c = 0.6, s = 0.8.
    if (g == 0.0) {
        c = 1.0;
        s = 0.0;
        r = f;
        return;
    }
    if (f == 0.0) {
        c = 0.0;
        s = 1.0;
        r = g;
        return;
    }
    r = std::hypot(f, g);
    c = f / r;
    s = g / r;
}

// The smaller singular value of [[f, g], [0, h]].
double QRSmallerValue(double f, double g, double h)
{
    const double fa = std::fabs(f), ga = std::fabs(g), ha = std::fabs(h);
    const double fhmn = std::min(fa, ha), fhmx = std::max(fa, ha);
    // A zero on the diagonal makes the matrix singular; returning here also keeps the divisions
    // below away from 0 / 0.
    if (fhmn == 0.0)
        return 0.0;
    // Dividing by the largest entry keeps the squares from overflowing. With f = 3, g = 0, h = 2:
    // as = 5/3, at = 1/3, au = 0, and the result is 2 * 2 / (5/3 + 1/3) = 2.
    if (ga < fhmx) {
        const double as = 1.0 + fhmn / fhmx, at = (fhmx - fhmn) / fhmx, au = (ga / fhmx) * (ga / fhmx);
        return fhmn * (2.0 / (std::sqrt(as * as + au) + std::sqrt(at * at + au)));
    }
    const double au = fhmx / ga;
    // The ratio underflowed because g dwarfs the diagonal. The larger singular value is then g to
    // working accuracy, and the product of the two values is f * h.
    if (au == 0.0)
        return fhmn * fhmx / ga;
    const double as = 1.0 + fhmn / fhmx, at = (fhmx - fhmn) / fhmx;
    const double c = 1.0 / (std::sqrt(1.0 + (as * au) * (as * au)) + std::sqrt(1.0 + (at * au) * (at * au)));
    return 2.0 * (fhmn * c) * au;
}

// Four doubles, unaligned, read and written through double arrays.
typedef double QRV4 __attribute__((vector_size(32), aligned(8), may_alias));

using QRRotationList = const CBidiagonalQR::Rotation*;

// Applies the rotations in order to the rows (each `length` values), eight
// columns at a time; the row written last stays in registers, since a
// sweep's next rotation starts from it.
inline __attribute__((always_inline)) void QRRotateBody(QRRotationList list, std::size_t count, double* rows,
                                                       int length)
{
    const auto L = static_cast<std::size_t>(length);
    int p = 0;
    for (; p + 8 <= length; p += 8) {
        // Row whose newest values are in h0 and h1 while its memory is stale; -1 for none. For
        // rotations (0,1), (1,2) the first stores row 0 and holds row 1, the second takes row 1
        // from the registers, stores it and holds row 2, which is stored after the loop.
        int held = -1;
        QRV4 h0 = {0, 0, 0, 0}, h1 = h0;
        for (std::size_t k = 0; k < count; ++k) {
            const CBidiagonalQR::Rotation& r = list[k];
            double* pa = rows + r.a * L + p;
            double* pb = rows + r.b * L + p;
            QRV4 x0, x1, y0, y1;
            if (r.a == held) {
                x0 = h0;
                x1 = h1;
                y0 = *reinterpret_cast<const QRV4*>(pb);
                y1 = *reinterpret_cast<const QRV4*>(pb + 4);
            } else if (r.b == held) {
                // Reached by the chases, whose rotations all share the same second row; it stays
                // in the registers for the whole run.
                x0 = *reinterpret_cast<const QRV4*>(pa);
                x1 = *reinterpret_cast<const QRV4*>(pa + 4);
                y0 = h0;
                y1 = h1;
            } else {
                // The list moved to an unrelated pair, as between two sweeps, so the held row must
                // be stored before held is overwritten.
                if (held >= 0) {
                    *reinterpret_cast<QRV4*>(rows + held * L + p) = h0;
                    *reinterpret_cast<QRV4*>(rows + held * L + p + 4) = h1;
                }
                x0 = *reinterpret_cast<const QRV4*>(pa);
                x1 = *reinterpret_cast<const QRV4*>(pa + 4);
                y0 = *reinterpret_cast<const QRV4*>(pb);
                y1 = *reinterpret_cast<const QRV4*>(pb + 4);
            }
            const QRV4 c = {r.c, r.c, r.c, r.c}, s = {r.s, r.s, r.s, r.s};
            *reinterpret_cast<QRV4*>(pa) = c * x0 + s * y0;
            *reinterpret_cast<QRV4*>(pa + 4) = c * x1 + s * y1;
            h0 = c * y0 - s * x0;
            h1 = c * y1 - s * x1;
            held = r.b;
        }
        if (held >= 0) {
            *reinterpret_cast<QRV4*>(rows + held * L + p) = h0;
            *reinterpret_cast<QRV4*>(rows + held * L + p + 4) = h1;
        }
    }
    // The last length % 8 columns, one value at a time. Columns do not affect each other, so
    // running the whole list per block gives the same result as running it per rotation over full
    // rows.
    if (p < length) {
        for (std::size_t k = 0; k < count; ++k) {
            const CBidiagonalQR::Rotation& r = list[k];
            double* pa = rows + r.a * L;
            double* pb = rows + r.b * L;
            for (int i = p; i < length; ++i) {
                const double x = pa[i], y = pb[i];
                pa[i] = r.c * x + r.s * y;
                pb[i] = r.c * y - r.s * x;
            }
        }
    }
}

void QRRotatePlain(QRRotationList list, std::size_t count, double* rows, int length)
{
    QRRotateBody(list, count, rows, length);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same on processors with 256-bit vectors and fused multiply-add.
__attribute__((target("avx2,fma"))) void QRRotateWide(QRRotationList list, std::size_t count, double* rows,
                                                      int length)
{
    QRRotateBody(list, count, rows, length);
}
#endif

}  // namespace

void CBidiagonalQR::ApplyRotations(const std::vector<Rotation>& list, double* rows, int length)
{
    // A null array means that side's vectors are not accumulated; Flush still empties its list.
    if (list.empty() || rows == nullptr || length <= 0)
        return;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (wide) {
        QRRotateWide(list.data(), list.size(), rows, length);
        return;
    }
#endif
    QRRotatePlain(list.data(), list.size(), rows, length);
}

void CBidiagonalQR::Flush(double* U, int u_length, double* V, int v_length)
{
    ApplyRotations(m_left, U, u_length);
    ApplyRotations(m_right, V, v_length);
    // Clearing a vector keeps its capacity, which Iterate relies on to go on without allocating.
    m_left.clear();
    m_right.clear();
}

// One sweep over the block lo .. hi, with lo < hi. Each right rotation creates an entry below the
// diagonal, and the left rotation removes it but creates one right of the superdiagonal for the
// next right rotation. With d = (3, 5), e = 4 and no shift, the result is about d = (6.40, 2.34),
// e = 1.87.
void CBidiagonalQR::QRStep(double* d, double* e, int lo, int hi, double shift)
{
    // Equals (d^2 - shift^2) / d, factored to avoid cancellation and overflow: d = 2, shift = 1
    // give 1 * 1.5 = 1.5. A nonzero shift needs d[lo] nonzero, which Iterate ensures by removing
    // zeros first.
    double f = shift == 0.0 ? d[lo] : (std::fabs(d[lo]) - shift) * (std::copysign(1.0, d[lo]) + shift / d[lo]);
    double g = e[lo];
    for (int i = lo; i < hi; ++i) {
        double c, s, r;
        QRRotation(f, g, c, s, r);
        if (i > lo)
            e[i - 1] = r;
        f = c * d[i] + s * e[i];
        e[i] = c * e[i] - s * d[i];
        g = s * d[i + 1];
        d[i + 1] = c * d[i + 1];
        m_right.push_back({i, i + 1, c, s});
        QRRotation(f, g, c, s, r);
        d[i] = r;
        // The new e[i], kept in f because the next right rotation still changes it; the old e[i]
        // is needed once more below.
        f = c * e[i] + s * d[i + 1];
        d[i + 1] = c * d[i + 1] - s * e[i];
        // In the last row there is no further coupling inside the block, and e[hi] may lie past
        // the end of the array.
        if (i < hi - 1) {
            g = s * e[i + 1];
            e[i + 1] = c * e[i + 1];
        }
        m_left.push_back({i, i + 1, c, s});
    }
    e[hi - 1] = f;
}

// Needs d[i] = 0. Rotating row i against each row below pushes its single entry one column right
// until it leaves the block, so row i becomes zero and the matrix splits after i.
void CBidiagonalQR::ChaseRow(double* d, double* e, int i, int hi)
{
    double x = e[i];
    e[i] = 0.0;
    for (int j = i + 1; j <= hi && x != 0.0; ++j) {
        double c, s, r;
        QRRotation(d[j], x, c, s, r);
        d[j] = r;
        m_left.push_back({j, i, c, s});
        if (j < hi) {
            x = -s * e[j];
            e[j] = c * e[j];
        }
    }
}

// Needs d[hi] = 0. The counterpart by columns: the entry above the zero moves up column hi until
// it passes row lo, leaving a zero singular value that the next pass splits off.
void CBidiagonalQR::ChaseColumn(double* d, double* e, int lo, int hi)
{
    double x = e[hi - 1];
    e[hi - 1] = 0.0;
    for (int j = hi - 1; j >= lo && x != 0.0; --j) {
        double c, s, r;
        QRRotation(d[j], x, c, s, r);
        d[j] = r;
        m_right.push_back({j, hi, c, s});
        if (j > lo) {
            x = -s * e[j - 1];
            e[j - 1] = c * e[j - 1];
        }
    }
}

// Reduces an n x (n + 1) bidiagonal, whose last row has the entry extra in column n, to a square
// one in d and e. V must hold n + 1 rows of v_length values; row n takes part in every rotation
// and ends up as the null direction. The rotations go straight into V because Iterate empties
// m_right when it starts.
void CBidiagonalQR::ChaseExtraColumn(int n, double* d, double* e, double extra, double* V, int v_length)
{
    const auto L = static_cast<std::size_t>(v_length);
    double x = extra;
    double* last = V + static_cast<std::size_t>(n) * L;
    for (int j = n - 1; j >= 0 && x != 0.0; --j) {
        double c, s, r;
        QRRotation(d[j], x, c, s, r);
        d[j] = r;
        double* row = V + static_cast<std::size_t>(j) * L;
        for (int i = 0; i < v_length; ++i) {
            const double a = row[i], b = last[i];
            row[i] = c * a + s * b;
            last[i] = c * b - s * a;
        }
        if (j > 0) {
            x = -s * e[j - 1];
            e[j - 1] = c * e[j - 1];
        }
    }
}

// Drives e to zero, working upwards from the bottom: split off negligible couplings, find the
// active block lo .. hi, then either chase out a zero diagonal entry or do one shifted sweep. On
// success d holds the values unsorted and possibly negative. U and V hold one vector per
// contiguous row, since rotations combine rows.
bool CBidiagonalQR::Iterate(int n, double* d, double* e, double* U, int u_length, double* V, int v_length)
{
    try {
        m_left.clear();
        m_right.clear();
        // A batch, or what a small matrix can need (a few sweeps a value).
        const auto N = static_cast<std::size_t>(std::max(n, 0));
        // For n = 24 this is 2304 + 24, for n = 100 it is 8192 + 100. The added N guarantees that
        // an empty list has the room a single step may need.
        const std::size_t reserve = std::min(kQRBatch, 4 * N * N) + N;
        m_left.reserve(reserve);
        m_right.reserve(reserve);
    } catch (const std::bad_alloc&) {
        return false;
    }
    double norm = 0.0;
    for (int i = 0; i < n; ++i)
        norm = std::max(norm, std::fabs(d[i]) + (i + 1 < n ? std::fabs(e[i]) : 0.0));
    // Couplings and diagonal entries below this are rounding of the whole
    // matrix's reduction and count as zero.
    const double floor = std::max(0.01 * kQREps * norm, std::numeric_limits<double>::min());
    // Counts sweeps and chases, not deflations; the long long factor keeps n * n from overflowing
    // int.
    const long long limit = 6LL * n * n + 100;
    long long steps = 0;
    int hi = n - 1;
    while (hi > 0) {
        // A step adds at most n rotations to each list: flush before one
        // could make a list grow (so the iteration never allocates).
        const std::size_t room = static_cast<std::size_t>(n) + 1;
        if (m_left.capacity() - m_left.size() < room || m_right.capacity() - m_right.size() < room)
            Flush(U, u_length, V, v_length);
        auto negligible = [&](int i) {
            return std::fabs(e[i]) <= std::max(kQREps * (std::fabs(d[i]) + std::fabs(d[i + 1])), floor);
        };
        if (negligible(hi - 1)) {
            e[hi - 1] = 0.0;
            --hi;
            continue;
        }
        int lo = hi - 1;
        while (lo > 0 && !negligible(lo - 1))
            --lo;
        if (lo > 0)
            e[lo - 1] = 0.0;
        // On failure the pending rotations are dropped, so U and V no longer correspond to d and
        // e.
        if (++steps > limit) {
            m_left.clear();
            m_right.clear();
            return false;
        }
        int zero = -1;
        for (int i = lo; i <= hi; ++i)
            if (std::fabs(d[i]) <= floor) {
                // Made exactly zero because both chases treat this entry as absent.
                d[i] = 0.0;
                zero = i;
                break;
            }
        if (zero >= 0) {
            // After ChaseRow the part above still ends in this zero; once hi has come down to it,
            // ChaseColumn deals with it.
            if (zero < hi)
                ChaseRow(d, e, zero, hi);
            else
                ChaseColumn(d, e, lo, hi);
            continue;
        }
        double shift = QRSmallerValue(d[hi - 1], e[hi - 1], d[hi]);
        const double top = std::fabs(d[lo]);
        // Such a shift would vanish in d^2 - shift^2 anyway: top = 1 and shift = 1e-9 give 1e-18,
        // below the epsilon. top is not zero, since entries up to floor were handled above.
        if ((shift / top) * (shift / top) < kQREps)
            shift = 0.0;
        QRStep(d, e, lo, hi, shift);
    }
    // Rotations still queued from the last steps must reach U and V before returning.
    Flush(U, u_length, V, v_length);
    return true;
}
