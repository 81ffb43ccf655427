// Divide and conquer on the bidiagonal: the parts, the deflation of the
// arrowhead that joins them, its secular equation and its vectors.
#include "svd/BidiagonalDivideConquer.h"

#include "svd/MatrixProduct.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr double kDcEps = std::numeric_limits<double>::epsilon();

// Divides the n values by their Euclidean length (computed without
// overflow); nothing for a zero vector.
void DcNormalise(double* x, int n)
{
    double big = 0.0;
    for (int i = 0; i < n; ++i)
        big = std::max(big, std::fabs(x[i]));
    if (!(big > 0.0) || !std::isfinite(big))
        return;
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = x[i] / big;
        s += t * t;
    }
    const double f = 1.0 / (big * std::sqrt(s));
    for (int i = 0; i < n; ++i)
        x[i] *= f;
}

// The secular function's terms z_j^2 / den_j over the poles j in [lo, hi),
// den_j = (delta_j - tau) (dd_j + o + tau) (dd_j^2 - sigma^2 for sigma = o +
// tau), summed with their slopes z_j^2 / den_j^2 and magnitudes.
struct SecularTerms {
    double sum = 0.0;
    double slope = 0.0;
    double size = 0.0;
};

using SecularSums = void (*)(const double* delta, const double* dd, const double* z, int lo, int hi, double o,
                             double tau, SecularTerms& out);

void SecularSumsPlain(const double* delta, const double* dd, const double* z, int lo, int hi, double o, double tau,
                      SecularTerms& out)
{
    for (int j = lo; j < hi; ++j) {
        const double den = (delta[j] - tau) * (dd[j] + o + tau);
        const double t = z[j] * z[j] / den;
        out.sum += t;
        out.slope += t / den;
        out.size += std::fabs(t);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// As SecularSumsPlain, four poles at a time, each term and its slope from
// one reciprocal of its denominator.
__attribute__((target("avx2,fma"))) double DcHorizontal(__m256d v)
{
    const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    return _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
}

__attribute__((target("avx2,fma"))) void SecularSumsWide(const double* delta, const double* dd, const double* z,
                                                         int lo, int hi, double o, double tau, SecularTerms& out)
{
    const __m256d vt = _mm256_set1_pd(tau), vo = _mm256_set1_pd(o), one = _mm256_set1_pd(1.0);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    __m256d sum = _mm256_setzero_pd(), slope = sum, size = sum;
    int j = lo;
    for (; j + 4 <= hi; j += 4) {
        const __m256d den = _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(delta + j), vt),
                                          _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(dd + j), vo), vt));
        const __m256d r = _mm256_div_pd(one, den);
        const __m256d zj = _mm256_loadu_pd(z + j);
        const __m256d t = _mm256_mul_pd(_mm256_mul_pd(zj, zj), r);
        sum = _mm256_add_pd(sum, t);
        slope = _mm256_fmadd_pd(t, r, slope);
        size = _mm256_add_pd(size, _mm256_and_pd(t, magnitude));
    }
    double s = DcHorizontal(sum), d = DcHorizontal(slope), a = DcHorizontal(size);
    for (; j < hi; ++j) {
        const double den = (delta[j] - tau) * (dd[j] + o + tau);
        const double r = 1.0 / den;
        const double t = z[j] * z[j] * r;
        s += t;
        d += t * r;
        a += std::fabs(t);
    }
    out.sum += s;
    out.slope += d;
    out.size += a;
}
#endif

SecularSums ChooseSecularSums()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return SecularSumsWide;
#endif
    return SecularSumsPlain;
}

// x <- c x - s y, y <- s x + c y over n values.
void DcRotate(double* x, double* y, int n, double c, double s)
{
    for (int i = 0; i < n; ++i) {
        const double a = x[i], b = y[i];
        x[i] = c * a - s * b;
        y[i] = s * a + c * b;
    }
}

}  // namespace

bool CBidiagonalDivideConquer::Decompose(int n, const double* d, const double* e, double* U, int ldu, double* V,
                                         int ldv, double* w)
{
    if (n < 1 || d == nullptr || U == nullptr || V == nullptr || w == nullptr || (n > 1 && e == nullptr) ||
        ldu < n || ldv < n)
        return false;
    const auto N = static_cast<std::size_t>(n);
    double scale = 0.0;
    for (int i = 0; i < n; ++i)
        scale = std::max({scale, std::fabs(d[i]), i + 1 < n ? std::fabs(e[i]) : 0.0});
    if (!std::isfinite(scale))
        return false;
    if (scale == 0.0) {
        for (int j = 0; j < n; ++j) {
            std::fill(U + j * static_cast<std::ptrdiff_t>(ldu), U + j * static_cast<std::ptrdiff_t>(ldu) + n, 0.0);
            std::fill(V + j * static_cast<std::ptrdiff_t>(ldv), V + j * static_cast<std::ptrdiff_t>(ldv) + n, 0.0);
            U[j * static_cast<std::ptrdiff_t>(ldu) + j] = V[j * static_cast<std::ptrdiff_t>(ldv) + j] = 1.0;
            w[j] = 0.0;
        }
        return true;
    }
    m_n = n;
    m_u = U;
    m_w = V;
    m_ldu = ldu;
    m_ldw = ldv;
    if (!m_d.Reserve(N) || !m_e.Reserve(N) || !m_sigma.Reserve(N) || !m_left.Reserve(N * N) ||
        !m_right.Reserve(N * N) || !m_um.Reserve(N * N) || !m_vm.Reserve(N * N) || !m_value.Reserve(N) ||
        !m_coupling.Reserve(N) || !m_null.Reserve(N) || !m_dd.Reserve(N) || !m_z.Reserve(N) ||
        !m_zhat.Reserve(N) || !m_tau.Reserve(N) || !m_delta.Reserve(N) || !m_deflated_value.Reserve(N) ||
        !m_deflated_index.Reserve(N) || !m_origin.Reserve(N) || !m_order.Reserve(N) || !m_keep.Reserve(N) ||
        !m_row.Reserve(N) || !m_basis_of_row.Reserve(N) || !m_top.Reserve(N) || !m_bottom.Reserve(N) ||
        !m_columns.Reserve(N))
        return false;
    for (int i = 0; i < n; ++i) {
        m_d[i] = d[i] / scale;
        m_e[i] = i + 1 < n ? e[i] / scale : 0.0;
    }
    if (!Solve(0, n, 0))
        return false;
    // Largest value first: the columns are permuted in place, cycle by
    // cycle, through one spare column.
    int* order = m_order.data();
    std::iota(order, order + n, 0);
    std::sort(order, order + n, [this](int a, int b) { return m_sigma[a] > m_sigma[b]; });
    for (int j = 0; j < n; ++j)
        w[j] = m_sigma[order[j]] * scale;
    const auto permute = [&](double* X, std::ptrdiff_t ld) {
        int* done = m_keep.data();
        std::fill(done, done + n, 0);
        double* spare = m_left.data();
        for (int start = 0; start < n; ++start) {
            if (done[start] || order[start] == start)
                continue;
            std::copy_n(X + start * ld, n, spare);
            int j = start;
            while (order[j] != start) {
                std::copy_n(X + order[j] * ld, n, X + j * ld);
                done[j] = 1;
                j = order[j];
            }
            std::copy_n(spare, n, X + j * ld);
            done[j] = 1;
        }
    };
    permute(U, m_ldu);
    permute(V, m_ldw);
    return true;
}

bool CBidiagonalDivideConquer::Solve(int lo, int n, int s)
{
    if (n <= kLeafSize)
        return Leaf(lo, n, s);
    const int k = n / 2;
    return Solve(lo, k, 1) && Solve(lo + k + 1, n - k - 1, s) && Merge(lo, n, k, s);
}

bool CBidiagonalDivideConquer::Leaf(int lo, int n, int s)
{
    const int L = n + s;
    const std::size_t need = static_cast<std::size_t>(n) * n + static_cast<std::size_t>(L) * L + 2 * L;
    if (!m_leaf.Reserve(need))
        return false;
    double* u = m_leaf.data();
    double* v = u + static_cast<std::size_t>(n) * n;
    double* dl = v + static_cast<std::size_t>(L) * L;
    double* el = dl + L;
    std::fill(u, u + static_cast<std::size_t>(n) * n, 0.0);
    std::fill(v, v + static_cast<std::size_t>(L) * L, 0.0);
    for (int i = 0; i < n; ++i)
        u[i * n + i] = 1.0;
    for (int i = 0; i < L; ++i)
        v[i * L + i] = 1.0;
    for (int i = 0; i < n; ++i) {
        dl[i] = m_d[lo + i];
        el[i] = i + 1 < n ? m_e[lo + i] : 0.0;
    }
    if (s == 1)
        CBidiagonalQR::ChaseExtraColumn(n, dl, el, m_e[lo + n - 1], v, L);
    if (!m_qr.Iterate(n, dl, el, u, n, v, L))
        return false;
    for (int i = 0; i < n; ++i) {
        double* ui = u + static_cast<std::size_t>(i) * n;
        if (dl[i] < 0.0) {
            dl[i] = -dl[i];
            for (int r = 0; r < n; ++r)
                ui[r] = -ui[r];
        }
        std::copy_n(ui, n, m_u + lo + (lo + i) * m_ldu);
        std::copy_n(v + static_cast<std::size_t>(i) * L, L, m_w + lo + (lo + i) * m_ldw);
        m_sigma[lo + i] = dl[i];
    }
    if (s == 1)
        std::copy_n(v + static_cast<std::size_t>(n) * L, L, m_w + lo + (lo + n) * m_ldw);
    return true;
}

double CBidiagonalDivideConquer::SecularRoot(int K, int i, int& origin)
{
    // 1 + sum_j z_j^2 / (dd_j^2 - sigma^2) = 0 for the root i, which lies
    // above pole i and below pole i + 1 (or below the poles' largest plus
    // the coupling's length, for the last root). The root is held as its
    // distance tau from the nearer pole, so that dd_j - sigma = (dd_j -
    // dd_origin) - tau keeps its accuracy near that pole.
    const double* dd = m_dd.data();
    const double* z = m_z.data();
    double ta, tb;
    if (i < K - 1) {
        const double half = 0.5 * (dd[i + 1] - dd[i]);
        double g = 1.0;
        for (int j = 0; j < K; ++j)
            g += z[j] * z[j] / (((dd[j] - dd[i]) - half) * (dd[j] + dd[i] + half));
        if (g >= 0.0) {
            origin = i;
            ta = 0.0;
            tb = half;
        } else {
            origin = i + 1;
            ta = -half;
            tb = 0.0;
        }
    } else {
        double zz = 0.0;
        for (int j = 0; j < K; ++j)
            zz += z[j] * z[j];
        origin = K - 1;
        ta = 0.0;
        tb = zz / (dd[K - 1] + std::sqrt(dd[K - 1] * dd[K - 1] + zz));
    }
    const double o = dd[origin];
    double* delta = m_delta.data();
    for (int j = 0; j < K; ++j)
        delta[j] = dd[j] - o;
    double tau = 0.5 * (ta + tb);
    for (int iteration = 0; iteration < 200; ++iteration) {
        static const SecularSums sums = ChooseSecularSums();
        SecularTerms below, above;
        sums(delta, dd, z, 0, i + 1, o, tau, below);
        sums(delta, dd, z, i + 1, K, o, tau, above);
        const double psi = below.sum, dpsi = below.slope, phi = above.sum, dphi = above.slope;
        const double size = below.size + above.size;
        const double a = (delta[i] - tau) * (dd[i] + o + tau);
        const double b = i + 1 < K ? (delta[i + 1] - tau) * (dd[i + 1] + o + tau) : 0.0;
        const double g = 1.0 + psi + phi;
        if (std::fabs(g) <= 8.0 * kDcEps * (1.0 + size))
            break;
        if (g < 0.0)
            ta = tau;
        else
            tb = tau;
        // The sums beside the two nearest poles as constants plus single
        // poles that match their values and slopes; the step solves that
        // model exactly (a quadratic for an inner root).
        double eta;
        const double S1 = dpsi * a * a, s1 = psi - dpsi * a;
        if (i < K - 1) {
            const double S2 = dphi * b * b, s2 = phi - dphi * b;
            const double A2 = 1.0 + s1 + s2;
            const double B2 = A2 * (a + b) + S1 + S2;
            const double C2 = a * b * g;
            double r1, r2;
            if (A2 == 0.0) {
                r1 = r2 = C2 / B2;
            } else {
                const double root = std::sqrt(std::max(B2 * B2 - 4.0 * A2 * C2, 0.0));
                if (B2 >= 0.0) {
                    r1 = (B2 + root) / (2.0 * A2);
                    r2 = 2.0 * C2 / (B2 + root);
                } else {
                    r1 = 2.0 * C2 / (B2 - root);
                    r2 = (B2 - root) / (2.0 * A2);
                }
            }
            eta = (r2 > a && r2 < b) ? r2 : r1;
        } else {
            eta = a + S1 / (1.0 + s1);
        }
        const double sigma = o + tau;
        const double square = sigma * sigma + eta;
        double next = square > 0.0 && std::isfinite(eta) ? tau + eta / (sigma + std::sqrt(square)) : ta - 1.0;
        if (!(next > ta && next < tb))
            next = 0.5 * (ta + tb);
        const bool still = std::fabs(next - tau) <= 2.0 * kDcEps * std::fabs(next);
        tau = next;
        if (still || tb - ta <= 4.0 * kDcEps * std::max(std::fabs(ta), std::fabs(tb)))
            break;
    }
    return tau;
}

void CBidiagonalDivideConquer::SolveSecular(int K)
{
    for (int i = 0; i < K; ++i) {
        int origin = i;
        m_tau[i] = SecularRoot(K, i, origin);
        m_origin[i] = origin;
    }
}

bool CBidiagonalDivideConquer::Merge(int lo, int n, int k, int s)
{
    using svdmat::Operand;
    const int nb = n - k - 1;
    const int lo2 = lo + k + 1;
    const int L = n + s;
    const double alpha = m_d[lo + k];
    const double beta = m_e[lo + k];
    const auto Uat = [this](int r, int c) -> double& { return m_u[r + c * m_ldu]; };
    const auto Wat = [this](int r, int c) -> double& { return m_w[r + c * m_ldw]; };
    double* left = m_left.data();    // n x n: the left vector of basis index a is column a
    double* right = m_right.data();  // L x n: the right vector of basis index a is column a
    double* z = m_coupling.data();
    double* value = m_value.data();
    std::fill(left, left + static_cast<std::size_t>(n) * n, 0.0);
    std::fill(right, right + static_cast<std::size_t>(L) * n, 0.0);

    // Basis index 0 is the coupling row k; 1 .. k the upper part's vectors,
    // k + 1 .. n - 1 the lower part's.
    left[k] = 1.0;
    for (int i = 0; i < k; ++i) {
        double* lc = left + static_cast<std::size_t>(1 + i) * n;
        double* rc = right + static_cast<std::size_t>(1 + i) * L;
        for (int r = 0; r < k; ++r)
            lc[r] = Uat(lo + r, lo + i);
        for (int r = 0; r <= k; ++r)
            rc[r] = Wat(lo + r, lo + i);
        z[1 + i] = alpha * rc[k];
        value[1 + i] = m_sigma[lo + i];
        m_top[1 + i] = 1;
        m_bottom[1 + i] = 0;
    }
    for (int i = 0; i < nb; ++i) {
        const int a = k + 1 + i;
        double* lc = left + static_cast<std::size_t>(a) * n;
        double* rc = right + static_cast<std::size_t>(a) * L;
        for (int r = 0; r < nb; ++r)
            lc[k + 1 + r] = Uat(lo2 + r, lo2 + i);
        for (int r = 0; r < nb + s; ++r)
            rc[k + 1 + r] = Wat(lo2 + r, lo2 + i);
        z[a] = beta * rc[k + 1];
        value[a] = m_sigma[lo2 + i];
        m_top[a] = 0;
        m_bottom[a] = 1;
    }
    // The null vectors of the parts: the upper one always, the lower one
    // when this part has a further column; with two, the one rotation that
    // leaves one of them uncoupled gives this part's null vector.
    double* r0 = right;
    double* null_vector = m_null.data();
    const double z_upper = alpha * Wat(lo + k, lo + k);
    for (int r = 0; r <= k; ++r)
        r0[r] = Wat(lo + r, lo + k);
    double z0 = z_upper;
    if (s == 1) {
        const double z_lower = beta * Wat(lo2, lo2 + nb);
        const double h = std::hypot(z_upper, z_lower);
        const double c = h > 0.0 ? z_upper / h : 1.0, sn = h > 0.0 ? z_lower / h : 0.0;
        for (int r = 0; r <= k; ++r) {
            null_vector[r] = -sn * r0[r];
            r0[r] *= c;
        }
        for (int r = 0; r <= nb; ++r) {
            const double q = Wat(lo2 + r, lo2 + nb);
            r0[k + 1 + r] = sn * q;
            null_vector[k + 1 + r] = c * q;
        }
        z0 = h;
    }
    m_top[0] = 1;
    m_bottom[0] = 1;
    value[0] = 0.0;

    // Deflation, the poles taken in increasing order.
    double big = std::max(std::fabs(alpha), std::fabs(beta));
    for (int a = 1; a < n; ++a)
        big = std::max(big, value[a]);
    const double tol = 8.0 * kDcEps * big;
    if (std::fabs(z0) <= tol)
        z0 = tol;
    z[0] = z0;
    int* order = m_order.data();
    std::iota(order, order + n - 1, 1);
    std::sort(order, order + n - 1, [value](int a, int b) { return value[a] < value[b]; });
    int* keep = m_keep.data();
    int K = 0;
    keep[K++] = 0;
        int deflated = 0;
    double* deflated_value = m_deflated_value.data();
    int* deflated_index = m_deflated_index.data();
    auto deflate = [&](int a, double v) {
        deflated_index[deflated] = a;
        deflated_value[deflated] = v;
        ++deflated;
    };
    int previous = -1;
    for (int t = 0; t < n - 1; ++t) {
        const int a = order[t];
        if (std::fabs(z[a]) <= tol) {
            deflate(a, value[a]);
            continue;
        }
        if (value[a] <= tol) {
            // A value at zero: its coupling joins basis index 0's (right
            // vectors only, as index 0 has no value of its own).
            const double h = std::hypot(z[0], z[a]);
            const double c = z[0] / h, sn = z[a] / h;
            DcRotate(right, right + static_cast<std::size_t>(a) * L, L, c, -sn);
            z[0] = h;
            z[a] = 0.0;
            deflate(a, std::fabs(c * value[a]));
            continue;
        }
        if (previous >= 0 && value[a] - value[previous] <= tol) {
            // Two equal values: one rotation of both vector pairs leaves
            // the first uncoupled.
            const double h = std::hypot(z[previous], z[a]);
            const double c = z[a] / h, sn = z[previous] / h;
            DcRotate(left + static_cast<std::size_t>(previous) * n, left + static_cast<std::size_t>(a) * n, n, c, sn);
            DcRotate(right + static_cast<std::size_t>(previous) * L, right + static_cast<std::size_t>(a) * L, L, c, sn);
            z[previous] = 0.0;
            z[a] = h;
            m_top[a] = m_top[a] | m_top[previous];
            m_bottom[a] = m_bottom[a] | m_bottom[previous];
            deflate(previous, value[previous]);
            keep[K - 1] = a;
            previous = a;
            continue;
        }
        keep[K++] = a;
        previous = a;
    }

    // The secular equation over the kept indices, poles and coupling by position.
    double scale = 0.0;
    for (int p = 0; p < K; ++p) {
        m_dd[p] = value[keep[p]];
        m_z[p] = z[keep[p]];
        scale = std::max({scale, m_dd[p], std::fabs(m_z[p])});
    }
    for (int p = 0; p < K; ++p) {
        m_dd[p] /= scale;
        m_z[p] /= scale;
    }
    SolveSecular(K);
    const double* dd = m_dd.data();
    const int* origin = m_origin.data();
    const double* tau = m_tau.data();
    // The coupling for which the computed roots are exact.
    double* zhat = m_zhat.data();
    for (int j = 0; j < K; ++j) {
        const auto gap = [&](int i) { return (dd[origin[i]] - dd[j]) + tau[i]; };  // sigma_i - dd_j
        const auto sum = [&](int i) { return dd[origin[i]] + tau[i] + dd[j]; };    // sigma_i + dd_j
        double p = gap(K - 1) * sum(K - 1);
        for (int i = 0; i < j; ++i)
            p *= (gap(i) * sum(i)) / ((dd[i] - dd[j]) * (dd[i] + dd[j]));
        for (int i = j; i < K - 1; ++i)
            p *= (gap(i) * sum(i)) / ((dd[i + 1] - dd[j]) * (dd[i + 1] + dd[j]));
        zhat[j] = std::copysign(std::sqrt(std::fabs(p)), m_z[j]);
    }

    // Rows of the arrowhead's vectors by type: upper-only, index 0, both,
    // lower-only; so the upper rows of the result take the first block of
    // rows and the lower rows the last.
    int t1 = 0, t2 = 0, t3 = 0;
    for (int p = 1; p < K; ++p) {
        const int a = keep[p];
        t1 += m_top[a] && !m_bottom[a];
        t2 += m_top[a] && m_bottom[a];
        t3 += !m_top[a] && m_bottom[a];
    }
    int* row = m_row.data();
    int* basis_of_row = m_basis_of_row.data();
    {
        int n1 = 0, n2 = t1 + 1, n3 = t1 + 1 + t2;
        row[0] = t1;
        basis_of_row[t1] = 0;
        for (int p = 1; p < K; ++p) {
            const int a = keep[p];
            int& next = m_top[a] && !m_bottom[a] ? n1 : (m_top[a] && m_bottom[a] ? n2 : n3);
            row[p] = next;
            basis_of_row[next] = a;
            ++next;
        }
    }
    double* um = m_um.data();
    double* vm = m_vm.data();
    for (int i = 0; i < K; ++i) {
        double* u = um + static_cast<std::size_t>(i) * K;
        double* v = vm + static_cast<std::size_t>(i) * K;
        const double o = dd[origin[i]], t = tau[i];
        for (int p = 0; p < K; ++p) {
            const double den = ((dd[p] - o) - t) * (dd[p] + o + t);
            const double vp = zhat[p] / den;
            v[row[p]] = vp;
            u[row[p]] = p == 0 ? -1.0 : dd[p] * vp;
        }
        DcNormalise(u, K);
        DcNormalise(v, K);
    }

    // The part's vectors: the basis times the arrowhead's vectors, upper
    // and lower rows apart.
    const auto columns = [&](const double* base, std::size_t ld, int offset, int first, int count) {
        for (int q = 0; q < count; ++q)
            m_columns[q] = base + static_cast<std::size_t>(basis_of_row[first + q]) * ld + offset;
        return Operand::Columns(m_columns.data());
    };
    double* Uout = m_u + lo + lo * m_ldu;
    double* Wout = m_w + lo + lo * m_ldw;
    const int upper = t1 + 1 + t2, lower = 1 + t2 + t3;
    svdmat::Multiply(k, K, upper, 1.0, columns(left, n, 0, 0, upper), Operand::Plain(um, K), 0.0, Uout, m_ldu);
    svdmat::Multiply(nb, K, lower, 1.0, columns(left, n, k + 1, t1, lower), Operand::Plain(um + t1, K), 0.0,
                     Uout + k + 1, m_ldu);
    for (int i = 0; i < K; ++i)
        Uout[k + i * m_ldu] = um[t1 + static_cast<std::size_t>(i) * K];
    svdmat::Multiply(k + 1, K, upper, 1.0, columns(right, L, 0, 0, upper), Operand::Plain(vm, K), 0.0, Wout, m_ldw);
    svdmat::Multiply(L - k - 1, K, lower, 1.0, columns(right, L, k + 1, t1, lower), Operand::Plain(vm + t1, K), 0.0,
                     Wout + k + 1, m_ldw);
    for (int i = 0; i < K; ++i)
        m_sigma[lo + i] = scale * (dd[origin[i]] + tau[i]);
    for (int j = 0; j < deflated; ++j) {
        const int a = deflated_index[j];
        std::copy_n(left + static_cast<std::size_t>(a) * n, n, Uout + (K + j) * m_ldu);
        std::copy_n(right + static_cast<std::size_t>(a) * L, L, Wout + (K + j) * m_ldw);
        m_sigma[lo + K + j] = deflated_value[j];
    }
    if (s == 1)
        std::copy_n(null_vector, L, Wout + n * m_ldw);
    return true;
}
