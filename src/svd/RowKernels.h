// Inner loops over rows of doubles shared by the SVD engines: inner products,
// norms and copies, written with independent partial sums so that the
// compiler can keep several lanes busy.
#pragma once

#include "platform/MemoryAdvice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace svdrows {

// Two doubles in one register (SSE2 on x86-64, NEON on AArch64); loads and
// stores are unaligned.
typedef double v2d __attribute__((vector_size(16)));

inline v2d Load2(const double* p)
{
    v2d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store2(double* p, v2d v) { std::memcpy(p, &v, sizeof v); }

inline v2d Splat(double x) { return v2d{x, x}; }

inline double Sum(v2d v) { return v[0] + v[1]; }

inline double Dot(const double* a, const double* b, int n)
{
    v2d s0 = Splat(0.0), s1 = Splat(0.0);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += Load2(a + i) * Load2(b + i);
        s1 += Load2(a + i + 2) * Load2(b + i + 2);
    }
    double s = Sum(s0 + s1);
    for (; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

inline double SumSquares(const double* a, int n) { return Dot(a, a, n); }

// Largest |a[i] - b[i]|; then b takes the values of a.
inline double MaxChangeAndCopy(const double* a, double* b, int n)
{
    double change = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = std::fabs(a[i] - b[i]);
        if (d > change)
            change = d;
        b[i] = a[i];
    }
    return change;
}

inline void ScaleRow(double* a, int n, double factor)
{
    for (int i = 0; i < n; ++i)
        a[i] *= factor;
}

// Divides the row by its length when its squared length exceeds `limit`;
// returns the length (0 when the row was left as it was).
inline double NormaliseRow(double* a, int n, double limit = 1e-200)
{
    const double s = SumSquares(a, n);
    if (!(s > limit))
        return 0.0;
    const double len = std::sqrt(s);
    ScaleRow(a, n, 1.0 / len);
    return len;
}

// y += f * x
inline void AddScaled(double* y, const double* x, int n, double f)
{
    const v2d ff = Splat(f);
    int i = 0;
    for (; i + 2 <= n; i += 2)
        Store2(y + i, Load2(y + i) + ff * Load2(x + i));
    for (; i < n; ++i)
        y[i] += f * x[i];
}

// u_r -= (x . u_r) x for four rows, reading x once per step; each row gets
// the same arithmetic as Dot and AddScaled.
inline void ProjectOutOfFour(const double* x, double* u0, double* u1, double* u2, double* u3, int n)
{
    double* u[4] = {u0, u1, u2, u3};
    v2d s[4][2];
    for (auto& r : s)
        r[0] = r[1] = Splat(0.0);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const v2d a = Load2(x + i), b = Load2(x + i + 2);
        for (int r = 0; r < 4; ++r) {
            s[r][0] += a * Load2(u[r] + i);
            s[r][1] += b * Load2(u[r] + i + 2);
        }
    }
    double f[4];
    for (int r = 0; r < 4; ++r) {
        double d = Sum(s[r][0] + s[r][1]);
        for (int t = i; t < n; ++t)
            d += x[t] * u[r][t];
        f[r] = -d;
    }
    const v2d f0 = Splat(f[0]), f1 = Splat(f[1]), f2 = Splat(f[2]), f3 = Splat(f[3]);
    i = 0;
    for (; i + 2 <= n; i += 2) {
        const v2d a = Load2(x + i);
        Store2(u0 + i, Load2(u0 + i) + f0 * a);
        Store2(u1 + i, Load2(u1 + i) + f1 * a);
        Store2(u2 + i, Load2(u2 + i) + f2 * a);
        Store2(u3 + i, Load2(u3 + i) + f3 * a);
    }
    for (; i < n; ++i)
        for (int r = 0; r < 4; ++r)
            u[r][i] += f[r] * x[i];
}

// sqrt(a^2 + b^2) without overflow.
inline double Hypot(double a, double b)
{
    const double A = std::fabs(a);
    const double B = std::fabs(b);
    if (A > B && A > 0.0) {
        const double r = B / A;
        return A * std::sqrt(1.0 + r * r);
    }
    if (B > 0.0) {
        const double r = A / B;
        return B * std::sqrt(1.0 + r * r);
    }
    return 0.0;
}

// Eigenvector (p, q) of the larger eigenvalue l1 of [[a, b], [b, c]], chosen
// as the pair step chooses it. Undefined (0/0) only for b = 0 and a = c = l1.
inline void PairEigenvector(double a, double b, double c, double l1, double& p, double& q)
{
    const double ap = a - l1;
    const double cp = c - l1;
    const double fa = std::fabs(ap), fb = std::fabs(b), fc = std::fabs(cp);
    if (fa > fc && fa > fb) {
        p = -b / ap;
        q = 1.0;
    } else if (fc > fb && fc > fa) {
        p = 1.0;
        q = -b / cp;
    } else if (fc > fa) {
        p = -cp / b;
        q = 1.0;
    } else {
        p = 1.0;
        q = -ap / b;
    }
}

// x <- p x + q y and y <- q x - p y with (p, q) made unit; nothing when (p, q)
// has no length or is not finite. Returns whether the pair was rotated.
inline bool RotateByPair(double* x, double* y, int n, double p, double q)
{
    if (!std::isfinite(p) || !std::isfinite(q))
        return false;
    const double h = Hypot(p, q);
    if (!(h > 1e-200))
        return false;
    p /= h;
    q /= h;
    for (int i = 0; i < n; ++i) {
        const double a = x[i];
        const double b = y[i];
        x[i] = p * a + q * b;
        y[i] = q * a - p * b;
    }
    return true;
}

// Sizes `a` to `count` zeros; false (with `a` empty) when the memory cannot
// be had. A large new array is backed by memory at once, with huge pages
// where the system gives them on request.
inline bool Allocate(std::vector<double>& a, std::size_t count)
{
    try {
        if (a.capacity() < count && count * sizeof(double) >= qx::kPopulateBytes) {
            std::vector<double>().swap(a);
            a.reserve(count);
            qx::AdviseLargeBuffer(a.data(), count * sizeof(double));
            qx::PopulateLargeBuffer(a.data(), count * sizeof(double));
        }
        a.assign(count, 0.0);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    std::vector<double>().swap(a);
    return false;
}

// Upper-triangular R (n x n, column-major) of the m x n matrix whose columns
// are `x`, by Householder reflections applied to blocks of rows in turn so
// that each block is reduced while it is in cache. The diagonal may be
// negative. `work` holds a block of rows. False when the memory cannot be had.
bool TriangularFactor(const double* const* x, int n, int m, std::vector<double>& R, std::vector<double>& work);

// out row i (m values) = sum over j < nx of coef[i * nx + j] x_j, for i < rows.
void CombineVectors(const double* const* x, int nx, int m, const double* coef, int rows, double* out);

}  // namespace svdrows
