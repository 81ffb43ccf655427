// Householder bidiagonalisation, the implicit-shift QR iteration on the
// bidiagonal and the batched plane rotations of its vectors.
#include "svd/BidiagonalSVD.h"

#include "svd/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

using svdrows::Load2;
using svdrows::Splat;
using svdrows::Store2;
using svdrows::v2d;

constexpr double kBidiagEps = std::numeric_limits<double>::epsilon();
// Rotations gathered before they are applied: small enough that a batch and
// a cache line of columns of every vector row stay in cache together.
constexpr std::size_t kBidiagBatch = 8192;
// Householder reflectors applied together to each column of the vectors.
constexpr int kBidiagReflectorBlock = 8;

// (c, s, r) with c f + s g = r and c g - s f = 0.
void BidiagRotation(double f, double g, double& c, double& s, double& r)
{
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
double BidiagSmallerValue(double f, double g, double h)
{
    const double fa = std::fabs(f), ga = std::fabs(g), ha = std::fabs(h);
    const double fhmn = std::min(fa, ha), fhmx = std::max(fa, ha);
    if (fhmn == 0.0)
        return 0.0;
    if (ga < fhmx) {
        const double as = 1.0 + fhmn / fhmx, at = (fhmx - fhmn) / fhmx, au = (ga / fhmx) * (ga / fhmx);
        return fhmn * (2.0 / (std::sqrt(as * as + au) + std::sqrt(at * at + au)));
    }
    const double au = fhmx / ga;
    if (au == 0.0)
        return fhmn * fhmx / ga;
    const double as = 1.0 + fhmn / fhmx, at = (fhmx - fhmn) / fhmx;
    const double c = 1.0 / (std::sqrt(1.0 + (as * au) * (as * au)) + std::sqrt(1.0 + (at * au) * (at * au)));
    return 2.0 * (fhmn * c) * au;
}

// Reflector I - tau v v^T (v[0] = 1) taking (alpha, x) to (beta, 0): x is
// overwritten by v[1..], alpha by beta. Returns tau (0: nothing to reflect).
double BidiagReflector(double& alpha, double* x, std::ptrdiff_t stride, int count)
{
    double xnorm = 0.0;
    for (int i = 0; i < count; ++i)
        xnorm = std::hypot(xnorm, x[i * stride]);
    if (xnorm == 0.0)
        return 0.0;
    const double beta = -std::copysign(std::hypot(alpha, xnorm), alpha);
    const double tau = (beta - alpha) / beta;
    const double scale = 1.0 / (alpha - beta);
    for (int i = 0; i < count; ++i)
        x[i * stride] *= scale;
    alpha = beta;
    return tau;
}

// Four doubles, unaligned, read and written through double arrays.
typedef double BidiagV4 __attribute__((vector_size(32), aligned(8), may_alias));

using BidiagRotationList = const CBidiagonalSVD::Rotation*;

// Applies the rotations in order to the rows (each `length` values), eight
// columns at a time; the row written last stays in registers, since a
// sweep's next rotation starts from it.
inline __attribute__((always_inline)) void BidiagRotateBody(BidiagRotationList list, std::size_t count,
                                                           double* rows, int length)
{
    const auto L = static_cast<std::size_t>(length);
    int p = 0;
    for (; p + 8 <= length; p += 8) {
        int held = -1;
        BidiagV4 h0 = {0, 0, 0, 0}, h1 = h0;
        for (std::size_t k = 0; k < count; ++k) {
            const CBidiagonalSVD::Rotation& r = list[k];
            double* pa = rows + r.a * L + p;
            double* pb = rows + r.b * L + p;
            BidiagV4 x0, x1, y0, y1;
            if (r.a == held) {
                x0 = h0;
                x1 = h1;
                y0 = *reinterpret_cast<const BidiagV4*>(pb);
                y1 = *reinterpret_cast<const BidiagV4*>(pb + 4);
            } else if (r.b == held) {
                x0 = *reinterpret_cast<const BidiagV4*>(pa);
                x1 = *reinterpret_cast<const BidiagV4*>(pa + 4);
                y0 = h0;
                y1 = h1;
            } else {
                if (held >= 0) {
                    *reinterpret_cast<BidiagV4*>(rows + held * L + p) = h0;
                    *reinterpret_cast<BidiagV4*>(rows + held * L + p + 4) = h1;
                }
                x0 = *reinterpret_cast<const BidiagV4*>(pa);
                x1 = *reinterpret_cast<const BidiagV4*>(pa + 4);
                y0 = *reinterpret_cast<const BidiagV4*>(pb);
                y1 = *reinterpret_cast<const BidiagV4*>(pb + 4);
            }
            const BidiagV4 c = {r.c, r.c, r.c, r.c}, s = {r.s, r.s, r.s, r.s};
            *reinterpret_cast<BidiagV4*>(pa) = c * x0 + s * y0;
            *reinterpret_cast<BidiagV4*>(pa + 4) = c * x1 + s * y1;
            h0 = c * y0 - s * x0;
            h1 = c * y1 - s * x1;
            held = r.b;
        }
        if (held >= 0) {
            *reinterpret_cast<BidiagV4*>(rows + held * L + p) = h0;
            *reinterpret_cast<BidiagV4*>(rows + held * L + p + 4) = h1;
        }
    }
    if (p < length) {
        for (std::size_t k = 0; k < count; ++k) {
            const CBidiagonalSVD::Rotation& r = list[k];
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

void BidiagRotatePlain(BidiagRotationList list, std::size_t count, double* rows, int length)
{
    BidiagRotateBody(list, count, rows, length);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same on processors with 256-bit vectors and fused multiply-add.
__attribute__((target("avx2,fma"))) void BidiagRotateWide(BidiagRotationList list, std::size_t count,
                                                          double* rows, int length)
{
    BidiagRotateBody(list, count, rows, length);
}
#endif

}  // namespace

void CBidiagonalSVD::Bidiagonalise(int n, int m)
{
    double* a = m_a.data();
    double* y = m_y.data();
    double* z = m_z.data();
    const auto M = static_cast<std::size_t>(m);
    auto col = [a, M](int j) { return a + static_cast<std::size_t>(j) * M; };
    bool pending = false;  // right reflector k - 1 not yet applied to columns k..
    for (int k = 0; k < n; ++k) {
        double* ck = col(k);
        if (pending)
            for (int i = k; i < m; ++i)
                ck[i] -= y[i];
        const double tau = BidiagReflector(ck[k], ck + k + 1, 1, m - k - 1);
        m_tau_l[k] = tau;
        const bool right = k < n - 2;
        if (right)
            std::fill(z + k + 1, z + m, 0.0);
        const double* v = ck;  // v[k] = 1 implied
        // One pass over the trailing columns: the pending right update, the
        // left reflector, and the running product for the next right one.
        for (int j = k + 1; j < n; ++j) {
            double* cj = col(j);
            const int i0 = k + 1;
            // cj -= g_j y and dot = v . cj, in one loop.
            const double gj = pending ? cj[k - 1] : 0.0;
            if (pending)
                cj[k] -= gj * y[k];
            double dot = cj[k];
            {
                const v2d gg = Splat(gj);
                v2d s0 = Splat(0.0), s1 = Splat(0.0);
                int i = i0;
                if (pending) {
                    for (; i + 4 <= m; i += 4) {
                        const v2d a = Load2(cj + i) - gg * Load2(y + i);
                        const v2d b = Load2(cj + i + 2) - gg * Load2(y + i + 2);
                        Store2(cj + i, a);
                        Store2(cj + i + 2, b);
                        s0 += a * Load2(v + i);
                        s1 += b * Load2(v + i + 2);
                    }
                    for (; i < m; ++i) {
                        cj[i] -= gj * y[i];
                        dot += v[i] * cj[i];
                    }
                } else if (tau != 0.0) {
                    for (; i + 4 <= m; i += 4) {
                        s0 += Load2(cj + i) * Load2(v + i);
                        s1 += Load2(cj + i + 2) * Load2(v + i + 2);
                    }
                    for (; i < m; ++i)
                        dot += v[i] * cj[i];
                }
                dot += svdrows::Sum(s0 + s1);
            }
            // cj -= tau dot v and z += cj[k] cj, in one loop.
            const double f = -tau * dot;
            cj[k] += f;
            const bool sum = right && j >= k + 2;
            const v2d ff = Splat(f), rr = Splat(cj[k]);
            int i = i0;
            if (sum) {
                for (; i + 2 <= m; i += 2) {
                    const v2d a = Load2(cj + i) + ff * Load2(v + i);
                    Store2(cj + i, a);
                    Store2(z + i, Load2(z + i) + rr * a);
                }
                for (; i < m; ++i) {
                    cj[i] += f * v[i];
                    z[i] += cj[k] * cj[i];
                }
            } else if (tau != 0.0) {
                svdrows::AddScaled(cj + i0, v + i0, m - i0, f);
            }
        }
        pending = false;
        if (!right) {
            if (k < n - 1)
                m_tau_r[k] = 0.0;
            continue;
        }
        // Right reflector of row k over columns k + 1..: its vector g
        // (g[k + 1] = 1) goes into row k of columns k + 2.., and the product
        // y = tau A g of the rows below is formed from the running sum.
        double* c1 = col(k + 1);
        const double alpha = c1[k];
        double beta = alpha;
        const double taur = BidiagReflector(beta, a + static_cast<std::size_t>(k + 2) * M + k, m, n - k - 2);
        m_tau_r[k] = taur;
        c1[k] = beta;
        if (taur == 0.0)
            continue;
        const double scale = 1.0 / (alpha - beta);
        for (int i = k + 1; i < m; ++i)
            y[i] = taur * (c1[i] + scale * z[i]);
        pending = true;
    }
}

void CBidiagonalSVD::FormLeftVectors(int n, int m, double* U) const
{
    const auto M = static_cast<std::size_t>(m);
    std::fill(U, U + M * n, 0.0);
    for (int j = 0; j < n; ++j)
        U[j * M + j] = 1.0;
    // Reflectors in blocks, so that a column takes a whole block while it is
    // in cache; reflector k changes only columns k...
    for (int kb = (n - 1) / kBidiagReflectorBlock * kBidiagReflectorBlock; kb >= 0; kb -= kBidiagReflectorBlock) {
        const int ke = std::min(kb + kBidiagReflectorBlock, n);
        for (int j = kb; j < n; ++j) {
            double* q = U + j * M;
            for (int k = std::min(ke - 1, j); k >= kb; --k) {
                const double tau = m_tau_l[k];
                if (tau == 0.0)
                    continue;
                const double* v = m_a.data() + k * M;
                const double dot = q[k] + svdrows::Dot(v + k + 1, q + k + 1, m - k - 1);
                const double f = -tau * dot;
                q[k] += f;
                svdrows::AddScaled(q + k + 1, v + k + 1, m - k - 1, f);
            }
        }
    }
}

void CBidiagonalSVD::FormRightVectors(int n, int m, double* V)
{
    const auto N = static_cast<std::size_t>(n);
    const auto M = static_cast<std::size_t>(m);
    std::fill(V, V + N * N, 0.0);
    for (int j = 0; j < n; ++j)
        V[j * N + j] = 1.0;
    // The reflector vectors g (g[k + 1] = 1) gathered as rows of n, in
    // blocks as for the left vectors; reflector k changes columns k + 1...
    double* g = m_a.data();  // its first rows are free once U is formed
    for (int k = 0; k + 2 < n; ++k) {
        double* gk = g + k * N;
        for (int j = k + 2; j < n; ++j)
            gk[j] = m_a[j * M + k];
    }
    for (int kb = (n - 1) / kBidiagReflectorBlock * kBidiagReflectorBlock; kb >= 0; kb -= kBidiagReflectorBlock) {
        const int ke = std::min(kb + kBidiagReflectorBlock, n - 2);
        for (int j = kb + 1; j < n; ++j) {
            double* p = V + j * N;
            for (int k = std::min(ke - 1, j - 1); k >= kb; --k) {
                const double tau = m_tau_r[k];
                if (tau == 0.0)
                    continue;
                const double* gk = g + k * N;
                const double dot = p[k + 1] + svdrows::Dot(gk + k + 2, p + k + 2, n - k - 2);
                const double f = -tau * dot;
                p[k + 1] += f;
                svdrows::AddScaled(p + k + 2, gk + k + 2, n - k - 2, f);
            }
        }
    }
}

void CBidiagonalSVD::ApplyRotations(const std::vector<Rotation>& list, double* rows, int length)
{
    if (list.empty())
        return;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (wide) {
        BidiagRotateWide(list.data(), list.size(), rows, length);
        return;
    }
#endif
    BidiagRotatePlain(list.data(), list.size(), rows, length);
}

void CBidiagonalSVD::Flush(double* U, int m, double* V, int n)
{
    ApplyRotations(m_left, U, m);
    ApplyRotations(m_right, V, n);
    m_left.clear();
    m_right.clear();
}

void CBidiagonalSVD::QRStep(int lo, int hi, double shift)
{
    double* d = m_d.data();
    double* e = m_e.data();
    double f = shift == 0.0 ? d[lo] : (std::fabs(d[lo]) - shift) * (std::copysign(1.0, d[lo]) + shift / d[lo]);
    double g = e[lo];
    for (int i = lo; i < hi; ++i) {
        double c, s, r;
        BidiagRotation(f, g, c, s, r);
        if (i > lo)
            e[i - 1] = r;
        f = c * d[i] + s * e[i];
        e[i] = c * e[i] - s * d[i];
        g = s * d[i + 1];
        d[i + 1] = c * d[i + 1];
        m_right.push_back({i, i + 1, c, s});
        BidiagRotation(f, g, c, s, r);
        d[i] = r;
        f = c * e[i] + s * d[i + 1];
        d[i + 1] = c * d[i + 1] - s * e[i];
        if (i < hi - 1) {
            g = s * e[i + 1];
            e[i + 1] = c * e[i + 1];
        }
        m_left.push_back({i, i + 1, c, s});
    }
    e[hi - 1] = f;
}

void CBidiagonalSVD::ChaseRow(int i, int hi)
{
    double* d = m_d.data();
    double* e = m_e.data();
    double x = e[i];
    e[i] = 0.0;
    for (int j = i + 1; j <= hi && x != 0.0; ++j) {
        double c, s, r;
        BidiagRotation(d[j], x, c, s, r);
        d[j] = r;
        m_left.push_back({j, i, c, s});
        if (j < hi) {
            x = -s * e[j];
            e[j] = c * e[j];
        }
    }
}

void CBidiagonalSVD::ChaseColumn(int lo, int hi)
{
    double* d = m_d.data();
    double* e = m_e.data();
    double x = e[hi - 1];
    e[hi - 1] = 0.0;
    for (int j = hi - 1; j >= lo && x != 0.0; --j) {
        double c, s, r;
        BidiagRotation(d[j], x, c, s, r);
        d[j] = r;
        m_right.push_back({j, hi, c, s});
        if (j > lo) {
            x = -s * e[j - 1];
            e[j - 1] = c * e[j - 1];
        }
    }
}

bool CBidiagonalSVD::IterateBidiagonal(int n, int m, double* U, double* V)
{
    double* d = m_d.data();
    double* e = m_e.data();
    double norm = 0.0;
    for (int i = 0; i < n; ++i)
        norm = std::max(norm, std::fabs(d[i]) + (i + 1 < n ? std::fabs(e[i]) : 0.0));
    // Couplings and diagonal entries below this are rounding of the whole
    // matrix's reduction and count as zero.
    const double floor = std::max(0.01 * kBidiagEps * norm, std::numeric_limits<double>::min());
    const long long limit = 6LL * n * n + 100;
    long long steps = 0;
    int hi = n - 1;
    while (hi > 0) {
        if (m_left.size() >= kBidiagBatch || m_right.size() >= kBidiagBatch)
            Flush(U, m, V, n);
        auto negligible = [&](int i) {
            return std::fabs(e[i]) <= std::max(kBidiagEps * (std::fabs(d[i]) + std::fabs(d[i + 1])), floor);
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
        if (++steps > limit)
            return false;
        int zero = -1;
        for (int i = lo; i <= hi; ++i)
            if (std::fabs(d[i]) <= floor) {
                d[i] = 0.0;
                zero = i;
                break;
            }
        if (zero >= 0) {
            if (zero < hi)
                ChaseRow(zero, hi);
            else
                ChaseColumn(lo, hi);
            continue;
        }
        double shift = BidiagSmallerValue(d[hi - 1], e[hi - 1], d[hi]);
        const double top = std::fabs(d[lo]);
        if ((shift / top) * (shift / top) < kBidiagEps)
            shift = 0.0;
        QRStep(lo, hi, shift);
    }
    Flush(U, m, V, n);
    return true;
}

bool CBidiagonalSVD::Decompose(const double* const* columns, int n, int m, double* U, double* V, double* w)
{
    if (n < 1 || m < n || columns == nullptr || U == nullptr || V == nullptr || w == nullptr)
        return false;
    const auto M = static_cast<std::size_t>(m);
    const auto N = static_cast<std::size_t>(n);
    using svdrows::Allocate;
    if (!Allocate(m_a, M * N) || !Allocate(m_tau_l, N) || !Allocate(m_tau_r, N) || !Allocate(m_y, M) ||
        !Allocate(m_z, M) || !Allocate(m_d, N) || !Allocate(m_e, N))
        return false;
    try {
        m_left.clear();
        m_right.clear();
        m_left.reserve(kBidiagBatch + N);
        m_right.reserve(kBidiagBatch + N);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int j = 0; j < n; ++j) {
        if (columns[j] == nullptr)
            return false;
        std::copy(columns[j], columns[j] + m, m_a.data() + j * M);
    }
    Bidiagonalise(n, m);
    for (int k = 0; k < n; ++k) {
        m_d[k] = m_a[k * M + k];
        m_e[k] = k + 1 < n ? m_a[(k + 1) * M + k] : 0.0;
    }
    FormLeftVectors(n, m, U);
    FormRightVectors(n, m, V);
    if (!IterateBidiagonal(n, m, U, V))
        return false;
    // Values made positive by turning the left vector, then largest first.
    for (int i = 0; i < n; ++i)
        if (m_d[i] < 0.0) {
            m_d[i] = -m_d[i];
            svdrows::ScaleRow(U + i * M, m, -1.0);
        }
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (m_d[j] > m_d[best])
                best = j;
        if (best != i) {
            std::swap(m_d[i], m_d[best]);
            std::swap_ranges(U + i * M, U + (i + 1) * M, U + best * M);
            std::swap_ranges(V + i * N, V + (i + 1) * N, V + best * N);
        }
        w[i] = m_d[i];
    }
    return true;
}
