// Householder bidiagonalisation and the decomposition built on it; the
// QR iteration on the bidiagonal is in BidiagonalQR.cpp.
#include "svd/BidiagonalSVD.h"

#include "svd/MatrixProduct.h"
#include "svd/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

using svdrows::Load2;
using svdrows::Splat;
using svdrows::Store2;
using svdrows::v2d;

// Householder reflectors applied together to each column of the vectors.
constexpr int kBidiagReflectorBlock = 8;

// Reflector I - tau v v^T (v[0] = 1) taking (alpha, x) to (beta, 0): x is
// overwritten by v[1..], alpha by beta. Returns tau (0: nothing to reflect).
double BidiagReflector(double& alpha, double* x, std::ptrdiff_t stride, int count)
{
    // The length of x, scaled by its largest magnitude where the plain sum
    // of squares could overflow or lose its smallest values.
    double big = 0.0;
    // The largest magnitude serves twice: as the test for an empty or zero tail and as the divisor
    // of the scaled sum.
    for (int i = 0; i < count; ++i)
        big = std::max(big, std::fabs(x[i * stride]));
    // A zero tail, or count 0, returns before alpha and x are touched; the callers take tau 0 as
    // the identity.
    if (big == 0.0)
        return 0.0;
    double xnorm;
    // In this range the largest square lies between 1e-300 and 1e300, so it neither overflows nor
    // underflows and the sum has room to grow.
    if (big > 1e-150 && big < 1e150) {
        double s = 0.0;
        for (int i = 0; i < count; ++i)
            s += x[i * stride] * x[i * stride];
        xnorm = std::sqrt(s);
    } else {
        double s = 0.0;
        for (int i = 0; i < count; ++i) {
            const double t = x[i * stride] / big;
            s += t * t;
        }
        xnorm = big * std::sqrt(s);
    }
    // beta takes the sign opposite to alpha, so alpha - beta adds two magnitudes and cannot
    // cancel. For alpha = 3 and x = (4): beta = -5, tau = 1.6, scale = 1/8 and v = (1, 0.5); v .
    // (3, 4) is 5, and (3, 4) - 1.6 * 5 v = (-5, 0).
    const double beta = -std::copysign(std::hypot(alpha, xnorm), alpha);
    const double tau = (beta - alpha) / beta;
    const double scale = 1.0 / (alpha - beta);
    for (int i = 0; i < count; ++i)
        x[i * stride] *= scale;
    alpha = beta;
    return tau;
}

// The loops of one reduction step over a trailing column c (its rows below
// the step's row): the pending right update c -= g y with the product v . c,
// then the left reflector c += f v with the running sum z += r c for the
// next right reflector. Two columns at a time share the reads of y, v and z.
struct BidiagKernels {
    // The returned product uses c after its update, as the left reflector must see the column with
    // the right update already in it.
    double (*update_dot)(double* c, const double* y, const double* v, double g, int len);
    void (*update_dot_pair)(double* c0, double* c1, const double* y, const double* v, double g0, double g1,
                            int len, double* dots);
    void (*reflect)(double* c, const double* v, double f, int len);
    // z takes c after the reflection, since the next right reflector acts on the matrix the left
    // one has already changed.
    void (*reflect_sum)(double* c, const double* v, double* z, double f, double r, int len);
    void (*reflect_sum_pair)(double* c0, double* c1, const double* v, double* z, double f0, double f1, double r0,
                             double r1, int len);
};

// Works on four values a pass with two independent sums, joined at the end; up to three leftover
// values go through the scalar loop.
double UpdateDotPlain(double* c, const double* y, const double* v, double g, int len)
{
    const v2d gg = Splat(g);
    v2d s0 = Splat(0.0), s1 = Splat(0.0);
    int i = 0;
    for (; i + 4 <= len; i += 4) {
        const v2d a = Load2(c + i) - gg * Load2(y + i);
        const v2d b = Load2(c + i + 2) - gg * Load2(y + i + 2);
        Store2(c + i, a);
        Store2(c + i + 2, b);
        s0 += a * Load2(v + i);
        s1 += b * Load2(v + i + 2);
    }
    double dot = svdrows::Sum(s0 + s1);
    for (; i < len; ++i) {
        c[i] -= g * y[i];
        dot += v[i] * c[i];
    }
    return dot;
}

// Two single calls give the pair's results; y and v are read twice here, where the wide version
// reads them once.
void UpdateDotPairPlain(double* c0, double* c1, const double* y, const double* v, double g0, double g1, int len,
                        double* dots)
{
    dots[0] = UpdateDotPlain(c0, y, v, g0, len);
    dots[1] = UpdateDotPlain(c1, y, v, g1, len);
}

void ReflectPlain(double* c, const double* v, double f, int len)
{
    svdrows::AddScaled(c, v, len, f);
}

void ReflectSumPlain(double* c, const double* v, double* z, double f, double r, int len)
{
    const v2d ff = Splat(f), rr = Splat(r);
    int i = 0;
    for (; i + 2 <= len; i += 2) {
        const v2d a = Load2(c + i) + ff * Load2(v + i);
        Store2(c + i, a);
        Store2(z + i, Load2(z + i) + rr * a);
    }
    for (; i < len; ++i) {
        c[i] += f * v[i];
        z[i] += r * c[i];
    }
}

// z is completed for c0 before c1 is added, so the second call must follow on the z left by the
// first.
void ReflectSumPairPlain(double* c0, double* c1, const double* v, double* z, double f0, double f1, double r0,
                         double r1, int len)
{
    ReflectSumPlain(c0, v, z, f0, r0, len);
    ReflectSumPlain(c1, v, z, f1, r1, len);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The attribute lets these functions use AVX2 and FMA while the rest of the file keeps its own
// target, so they may run only after the processor check in ChooseBidiagKernels.
#define BIDIAG_WIDE __attribute__((target("avx2,fma")))

// Adds the upper half to the lower, then the two remaining lanes: (1, 2, 3, 4) becomes (4, 6) and
// then 10.
BIDIAG_WIDE double BidiagHorizontal(__m256d s)
{
    const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(s), _mm256_extractf128_pd(s, 1));
    return _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
}

BIDIAG_WIDE double UpdateDotWide(double* c, const double* y, const double* v, double g, int len)
{
    // The factor is negated so that a fused multiply-add forms c - g y. It rounds once where the
    // plain kernel may round twice, so the last bits of the two can differ.
    const __m256d gg = _mm256_set1_pd(-g);
    __m256d s0 = _mm256_setzero_pd(), s1 = s0;
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m256d a = _mm256_fmadd_pd(gg, _mm256_loadu_pd(y + i), _mm256_loadu_pd(c + i));
        const __m256d b = _mm256_fmadd_pd(gg, _mm256_loadu_pd(y + i + 4), _mm256_loadu_pd(c + i + 4));
        _mm256_storeu_pd(c + i, a);
        _mm256_storeu_pd(c + i + 4, b);
        s0 = _mm256_fmadd_pd(a, _mm256_loadu_pd(v + i), s0);
        s1 = _mm256_fmadd_pd(b, _mm256_loadu_pd(v + i + 4), s1);
    }
    double dot = BidiagHorizontal(_mm256_add_pd(s0, s1));
    for (; i < len; ++i) {
        c[i] -= g * y[i];
        dot += v[i] * c[i];
    }
    return dot;
}

// s0 and s1 gather the product for c0, t0 and t1 the one for c1; y and v are loaded once for both
// columns.
BIDIAG_WIDE void UpdateDotPairWide(double* c0, double* c1, const double* y, const double* v, double g0, double g1,
                                   int len, double* dots)
{
    const __m256d ga = _mm256_set1_pd(-g0), gb = _mm256_set1_pd(-g1);
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, t0 = s0, t1 = s0;
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m256d y0 = _mm256_loadu_pd(y + i), y1 = _mm256_loadu_pd(y + i + 4);
        const __m256d v0 = _mm256_loadu_pd(v + i), v1 = _mm256_loadu_pd(v + i + 4);
        const __m256d a0 = _mm256_fmadd_pd(ga, y0, _mm256_loadu_pd(c0 + i));
        const __m256d a1 = _mm256_fmadd_pd(ga, y1, _mm256_loadu_pd(c0 + i + 4));
        const __m256d b0 = _mm256_fmadd_pd(gb, y0, _mm256_loadu_pd(c1 + i));
        const __m256d b1 = _mm256_fmadd_pd(gb, y1, _mm256_loadu_pd(c1 + i + 4));
        _mm256_storeu_pd(c0 + i, a0);
        _mm256_storeu_pd(c0 + i + 4, a1);
        _mm256_storeu_pd(c1 + i, b0);
        _mm256_storeu_pd(c1 + i + 4, b1);
        s0 = _mm256_fmadd_pd(a0, v0, s0);
        s1 = _mm256_fmadd_pd(a1, v1, s1);
        t0 = _mm256_fmadd_pd(b0, v0, t0);
        t1 = _mm256_fmadd_pd(b1, v1, t1);
    }
    double d0 = BidiagHorizontal(_mm256_add_pd(s0, s1)), d1 = BidiagHorizontal(_mm256_add_pd(t0, t1));
    for (; i < len; ++i) {
        c0[i] -= g0 * y[i];
        c1[i] -= g1 * y[i];
        d0 += v[i] * c0[i];
        d1 += v[i] * c1[i];
    }
    dots[0] = d0;
    dots[1] = d1;
}

BIDIAG_WIDE void ReflectWide(double* c, const double* v, double f, int len)
{
    const __m256d ff = _mm256_set1_pd(f);
    int i = 0;
    for (; i + 4 <= len; i += 4)
        _mm256_storeu_pd(c + i, _mm256_fmadd_pd(ff, _mm256_loadu_pd(v + i), _mm256_loadu_pd(c + i)));
    for (; i < len; ++i)
        c[i] += f * v[i];
}

BIDIAG_WIDE void ReflectSumWide(double* c, const double* v, double* z, double f, double r, int len)
{
    const __m256d ff = _mm256_set1_pd(f), rr = _mm256_set1_pd(r);
    int i = 0;
    for (; i + 4 <= len; i += 4) {
        const __m256d a = _mm256_fmadd_pd(ff, _mm256_loadu_pd(v + i), _mm256_loadu_pd(c + i));
        _mm256_storeu_pd(c + i, a);
        _mm256_storeu_pd(z + i, _mm256_fmadd_pd(rr, a, _mm256_loadu_pd(z + i)));
    }
    for (; i < len; ++i) {
        c[i] += f * v[i];
        z[i] += r * c[i];
    }
}

BIDIAG_WIDE void ReflectSumPairWide(double* c0, double* c1, const double* v, double* z, double f0, double f1,
                                    double r0, double r1, int len)
{
    const __m256d fa = _mm256_set1_pd(f0), fb = _mm256_set1_pd(f1);
    const __m256d ra = _mm256_set1_pd(r0), rb = _mm256_set1_pd(r1);
    int i = 0;
    for (; i + 4 <= len; i += 4) {
        const __m256d vv = _mm256_loadu_pd(v + i);
        const __m256d a = _mm256_fmadd_pd(fa, vv, _mm256_loadu_pd(c0 + i));
        const __m256d b = _mm256_fmadd_pd(fb, vv, _mm256_loadu_pd(c1 + i));
        _mm256_storeu_pd(c0 + i, a);
        _mm256_storeu_pd(c1 + i, b);
        // Both columns go into z with a single load and store of z, the gain over two calls of
        // ReflectSumWide.
        _mm256_storeu_pd(z + i, _mm256_fmadd_pd(rb, b, _mm256_fmadd_pd(ra, a, _mm256_loadu_pd(z + i))));
    }
    for (; i < len; ++i) {
        c0[i] += f0 * v[i];
        c1[i] += f1 * v[i];
        z[i] += r0 * c0[i] + r1 * c1[i];
    }
}
#undef BIDIAG_WIDE
#endif

const BidiagKernels& ChooseBidiagKernels()
{
    static const BidiagKernels plain{UpdateDotPlain, UpdateDotPairPlain, ReflectPlain, ReflectSumPlain,
                                     ReflectSumPairPlain};
#if defined(__x86_64__) && defined(__GNUC__)
    static const BidiagKernels wide{UpdateDotWide, UpdateDotPairWide, ReflectWide, ReflectSumWide,
                                    ReflectSumPairWide};
    // Both features are tested because the wide functions are compiled for both; lacking either,
    // the plain set is used.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return wide;
#endif
    return plain;
}

}  // namespace

// Reduces m_a in place. Afterwards the diagonal is at (k, k) and the superdiagonal at (k, k + 1);
// left vector k lies below the diagonal in column k, right vector k in row k from column k + 2 on.
// The right update of a step is not applied at once but carried in y to the next step, so that the
// trailing columns are passed over once per step instead of twice.
void CBidiagonalSVD::Bidiagonalise(int n, int m)
{
    static const BidiagKernels& kernels = ChooseBidiagKernels();
    double* a = m_a.data();
    double* y = m_y.data();
    double* z = m_z.data();
    const auto M = static_cast<std::size_t>(m);
    auto col = [a, M](int j) { return a + static_cast<std::size_t>(j) * M; };
    bool pending = false;  // right reflector k - 1 not yet applied to columns k..
    for (int k = 0; k < n; ++k) {
        double* ck = col(k);
        // Column k must receive the delayed update before its own reflector is built from it. Its
        // entry of g is the implied 1, hence y is subtracted unscaled.
        if (pending)
            for (int i = k; i < m; ++i)
                ck[i] -= y[i];
        const double tau = BidiagReflector(ck[k], ck + k + 1, 1, m - k - 1);
        m_tau_l[k] = tau;
        // A right reflector needs at least two entries to the right of the diagonal. With n = 4,
        // steps 0 and 1 have one, step 2 has just its superdiagonal value and step 3 nothing.
        const bool right = k < n - 2;
        if (right)
            std::fill(z + k + 1, z + m, 0.0);
        const int i0 = k + 1;
        const int len = m - i0;
        const double* v = ck + i0;  // v[k] = 1 implied
        // One pass over the trailing columns: the pending right update, the
        // left reflector, and the running product for the next right one.
        // Column k + 1 adds nothing to the running product.
        for (int j = k + 1; j < n;) {
            // Column k + 1 goes alone because it stays out of z, and so does a last column without
            // a partner. For n = 7 and k = 0 the groups are 1, 2-3, 4-5 and 6.
            const bool pair = right && j >= k + 2 && j + 1 < n;
            const int count = pair ? 2 : 1;
            double* c[2] = {col(j), pair ? col(j + 1) : nullptr};
            double g[2] = {0.0, 0.0}, dots[2] = {0.0, 0.0};
            for (int q = 0; q < count; ++q) {
                // Row k - 1 of this column holds the entry of g stored by the previous step. Row k
                // is updated here by hand because the kernels start at row k + 1, where the stored
                // part of v begins.
                g[q] = pending ? c[q][k - 1] : 0.0;
                if (pending)
                    c[q][k] -= g[q] * y[k];
            }
            if (pair)
                kernels.update_dot_pair(c[0] + i0, c[1] + i0, y + i0, v, g[0], g[1], len, dots);
            else if (pending || tau != 0.0)
                dots[0] = kernels.update_dot(c[0] + i0, y + i0, v, g[0], len);
            double f[2], r[2];
            for (int q = 0; q < count; ++q) {
                // The entry in row k joins the product with weight 1, the implied v[k]. Once
                // reflected, it is the row's value for the coming right reflector and so the
                // column's weight r in z.
                f[q] = -tau * (c[q][k] + dots[q]);
                c[q][k] += f[q];
                r[q] = c[q][k];
            }
            // The summing kernels run even when tau is 0, because z is needed whether or not the
            // left reflector changes anything; the plain reflection can then be left out.
            if (pair)
                kernels.reflect_sum_pair(c[0] + i0, c[1] + i0, v, z + i0, f[0], f[1], r[0], r[1], len);
            else if (right && j >= k + 2)
                kernels.reflect_sum(c[0] + i0, v, z + i0, f[0], r[0], len);
            else if (tau != 0.0)
                kernels.reflect(c[0] + i0, v, f[0], len);
            j += count;
        }
        // The loop above has applied the delayed update to the trailing columns, so y is free for
        // the next one.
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
        // The reflector is built on a copy, beta, because alpha is needed again below for the
        // scale.
        const double alpha = c1[k];
        double beta = alpha;
        // The stride m walks along row k, as the matrix is stored by columns.
        const double taur = BidiagReflector(beta, a + static_cast<std::size_t>(k + 2) * M + k, m, n - k - 2);
        m_tau_r[k] = taur;
        c1[k] = beta;
        if (taur == 0.0)
            continue;
        // z was summed with the row's raw values, before g was known; this factor, the one
        // BidiagReflector applied to the row, turns them into g. For a row (3, 4), beta = -5, the
        // scale is 1/8, z is 4 times the second column, and y = 1.6 (first column + 0.5 second
        // column).
        const double scale = 1.0 / (alpha - beta);
        for (int i = k + 1; i < m; ++i)
            y[i] = taur * (c1[i] + scale * z[i]);
        pending = true;
    }
}

// Starts from the first n columns of the identity and applies the reflectors from last to first,
// which gives the product H0 H1 ... Hn-1 restricted to those columns. The n vectors of m values
// lie one after another in U.
void CBidiagonalSVD::FormLeftVectors(int n, int m, double* U) const
{
    const auto M = static_cast<std::size_t>(m);
    std::fill(U, U + M * n, 0.0);
    for (int j = 0; j < n; ++j)
        U[j * M + j] = 1.0;
    // Reflectors in blocks, so that a column takes a whole block while it is
    // in cache; reflector k changes only columns k...
    for (int kb = (n - 1) / kBidiagReflectorBlock * kBidiagReflectorBlock; kb >= 0; kb -= kBidiagReflectorBlock) {
        // For n = 20 the blocks are 16 to 19, 8 to 15 and 0 to 7, taken in that order.
        const int ke = std::min(kb + kBidiagReflectorBlock, n);
        for (int j = kb; j < n; ++j) {
            double* q = U + j * M;
            // Column j begins as a unit vector with zeros below row j, so a reflector k > j,
            // acting on rows k and below, would leave it unchanged.
            for (int k = std::min(ke - 1, j); k >= kb; --k) {
                const double tau = m_tau_l[k];
                if (tau == 0.0)
                    continue;
                const double* v = m_a.data() + k * M;
                // Slot k of the stored column holds the diagonal value, not v[k] = 1, so that term
                // is added separately.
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
    std::fill(V, V + N * N, 0.0);
    for (int j = 0; j < n; ++j)
        V[j * N + j] = 1.0;
    // The reflector vectors g (g[k + 1] = 1), in blocks as for the left
    // vectors; reflector k changes columns k + 1...
    double* g = m_g.data();
    // In m_a the vectors lie along rows with a stride of m; gathered, they are contiguous for Dot
    // and AddScaled.
    GatherRightReflectors(n, m, g);
    for (int kb = (n - 1) / kBidiagReflectorBlock * kBidiagReflectorBlock; kb >= 0; kb -= kBidiagReflectorBlock) {
        // The last right reflector is n - 3. The cap can leave the top block empty: for n = 10 it
        // starts at 8 and ends at 8. For n of 1 or 2 V stays the identity.
        const int ke = std::min(kb + kBidiagReflectorBlock, n - 2);
        // Column 0 is never changed, since right reflector k acts on rows k + 1 and below.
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

// gk[k + 1] and the entries before it are not written; a reader must supply the 1 itself, as
// FormRightVectors does.
void CBidiagonalSVD::GatherRightReflectors(int n, int m, double* g) const
{
    const auto N = static_cast<std::size_t>(n);
    const auto M = static_cast<std::size_t>(m);
    for (int k = 0; k + 2 < n; ++k) {
        double* gk = g + k * N;
        for (int j = k + 2; j < n; ++j)
            gk[j] = m_a[j * M + k];
    }
}

bool CBidiagonalSVD::DecomposeByQR(int n, int m, double* U, double* V, double* w)
{
    const auto M = static_cast<std::size_t>(m);
    const auto N = static_cast<std::size_t>(n);
    FormLeftVectors(n, m, U);
    FormRightVectors(n, m, V);
    // The iteration turns the vectors formed above, so both must be complete before it. On failure
    // U and V may be partly turned and w is not written.
    if (!m_qr.Iterate(n, m_d.data(), m_e.data(), U, m, V, n))
        return false;
    // Values made positive by turning the left vector, then largest first.
    for (int i = 0; i < n; ++i)
        if (m_d[i] < 0.0) {
            m_d[i] = -m_d[i];
            svdrows::ScaleRow(U + i * M, m, -1.0);
        }
    // A selection sort makes at most n - 1 exchanges, which matters as each moves two whole
    // vectors in U and in V. Value and vectors must move together to keep the triplets matched.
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

bool CBidiagonalSVD::DecomposeByDivision(int n, int m, double* U, double* V, double* w)
{
    const auto M = static_cast<std::size_t>(m);
    // The bidiagonal's vectors go to the first n rows of U's columns and to
    // V; the reflectors, in blocks, then turn them into the matrix's.
    if (!m_divide.Decompose(n, m_d.data(), m_e.data(), U, m, V, n, w))
        return false;
    // The bidiagonal's left vectors have n values but the columns of U have m. The rest must be
    // zero before the reflectors mix all m rows.
    if (m > n)
        for (int j = 0; j < n; ++j)
            std::fill(U + j * M + n, U + (j + 1) * M, 0.0);
    // The strides (1, m) say that the left vectors run down the columns of m_a; the call for V
    // swaps them.
    svdmat::ApplyReflectors(m, n, 0, m_a.data(), 1, m, m_tau_l.data(), U, n, m, m_work);
    // Right reflector k is stored along row k of the reduced matrix.
    if (n > 2)
        svdmat::ApplyReflectors(n, n - 2, 1, m_a.data(), m, 1, m_tau_r.data(), V, n, n, m_work);
    return true;
}

bool CBidiagonalSVD::Decompose(const double* const* columns, int n, int m, double* U, double* V, double* w)
{
    // m < n is refused because step k of the reduction needs a row k; a wider matrix has to be
    // passed transposed.
    if (n < 1 || m < n || columns == nullptr || U == nullptr || V == nullptr || w == nullptr)
        return false;
    const auto M = static_cast<std::size_t>(m);
    const auto N = static_cast<std::size_t>(n);
    using svdrows::Allocate;
    // m_g is n by n and used just by the QR path, so larger problems do not pay for it.
    if (!m_a.Reserve(M * N) || !Allocate(m_tau_l, N) || !Allocate(m_tau_r, N) || !Allocate(m_y, M) ||
        !Allocate(m_z, M) || !Allocate(m_d, N) || !Allocate(m_e, N) ||
        (n < kDivideMinimum && !Allocate(m_g, N * N)))
        return false;
    for (int j = 0; j < n; ++j) {
        if (columns[j] == nullptr)
            return false;
        // The reduction overwrites its matrix, so it works on a copy and the caller's columns stay
        // as they were.
        std::copy(columns[j], columns[j] + m, m_a.data() + j * M);
    }
    Bidiagonalise(n, m);
    // The superdiagonal has n - 1 values; the last slot of m_e is set to 0 so that no old value
    // from an earlier call remains. For n = 3, e is (a01, a12, 0).
    for (int k = 0; k < n; ++k) {
        m_d[k] = m_a[k * M + k];
        m_e[k] = k + 1 < n ? m_a[(k + 1) * M + k] : 0.0;
    }
    return n >= kDivideMinimum ? DecomposeByDivision(n, m, U, V, w) : DecomposeByQR(n, m, U, V, w);
}
