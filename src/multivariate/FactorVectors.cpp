/*
 * Rotates vectors in place through small Gram matrices: the dot products of two or three vectors
 * are formed, the eigenvectors found in closed form, and the vectors replaced by the combinations
 * these give, orthogonal and with the eigenvalues as squared lengths. The sweeps repeat such steps
 * over a longer list, so that the leading vectors gather what the ones behind them share. Triple
 * steps hand eigenvalues on: while m_eigenvalues_stored is set, the next one takes its first two
 * vectors as the unchanged result of the last, so the flag must be cleared before another pair is
 * passed.
 */
#include "multivariate/FactorVectors.h"

#include "svd/BallOptimisation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double Dot(const double* x, const double* y, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += x[i] * y[i];
    return s;
}

// Solves (G - lambda I) e = 0 for the symmetric 3 x 3 Gram matrix G with one
// component of e fixed at 1; false when the chosen pivots are too small.
bool SolveEigenvector(double a11, double a22, double a33, double a12, double a13, double a23, double lambda,
                      double e[3])
{
    const double d1 = a11 - lambda;
    const double d2 = a22 - lambda;
    const double d3 = a33 - lambda;
    const double tiny = 1e-20;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Without a12, row 1 links only x and z and row 2 only y and z. The one with the larger
    // diagonal gives its component directly, and row 3 then gives the other.
    if (a12 == 0.0) {
        z = 1.0;
        if (std::fabs(d2) <= std::fabs(d1)) {
            if (std::fabs(a23) <= tiny || std::fabs(d1) <= tiny)
                return false;
            x = -a13 / d1;
            y = (-d3 - a13 * x) / a23;
        } else {
            if (std::fabs(a13) <= tiny || std::fabs(d2) <= tiny)
                return false;
            y = -a23 / d2;
            x = (-d3 - a23 * y) / a13;
        }
    } else if (std::fabs(d2) > std::fabs(d1) && std::fabs(d2) > std::fabs(d3)) {
        // Eliminating y between rows 1 and 3 gives z; row 2, with the largest diagonal, then gives
        // y.
        const double D = d3 * a12 - a23 * a13;
        if (std::fabs(D) <= tiny || std::fabs(d2) <= tiny)
            return false;
        x = 1.0;
        z = (a23 * d1 - a12 * a13) / D;
        y = (-a12 - a23 * z) / d2;
    } else if (std::fabs(d3) > std::fabs(d1) && std::fabs(d3) > std::fabs(d2)) {
        // Here z is eliminated between rows 1 and 2 to get y, and row 3 gives z.
        const double D = d2 * a13 - a23 * a12;
        if (std::fabs(D) <= tiny || std::fabs(d3) <= tiny)
            return false;
        x = 1.0;
        y = (a23 * d1 - a12 * a13) / D;
        z = (-a13 - a23 * y) / d3;
    } else {
        // Eliminating x between rows 1 and 2 gives y, and row 1 gives x.
        const double D = a12 * a12 - d1 * d2;
        if (std::fabs(D) <= tiny || std::fabs(d1) <= tiny)
            return false;
        z = 1.0;
        y = (a23 * d1 - a12 * a13) / D;
        x = (-a13 - a12 * y) / d1;
    }
    e[0] = x;
    e[1] = y;
    e[2] = z;
    return true;
}

// A vector of length 1e-200 or less stays as it is, which avoids dividing by zero.
void NormaliseIfLong(double e[3])
{
    const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (len > 1e-200) {
        e[0] /= len;
        e[1] /= len;
        e[2] /= len;
    }
}

}  // namespace

// With v = (1, 1) and p = (3, 1), f = 4 / 2 = 2 and p becomes (2, 2).
int CFactorVectors::ProjectOntoVector(const double* v, double* p, double* copy_out, int n)
{
    if (v == nullptr || p == nullptr || n <= 1)
        return 0;
    const double vv = Dot(v, v, n);
    if (vv < 1e-200)
        return 0;
    // Done after the checks and before p is overwritten, so a refusal leaves copy_out alone too.
    if (copy_out != nullptr)
        std::copy(p, p + n, copy_out);
    const double f = Dot(v, p, n) / vv;
    for (int i = 0; i < n; ++i)
        p[i] = f * v[i];
    return 1;
}

// Removes the part that ProjectOntoVector would keep: with v = (1, 1), q = (3, 1) becomes (1, -1).
int CFactorVectors::OrthogonaliseToVector(const double* v, double* q, int n)
{
    if (v == nullptr || q == nullptr || n <= 1)
        return 0;
    const double vv = Dot(v, v, n);
    if (vv < 1e-200)
        return 0;
    const double f = Dot(v, q, n) / vv;
    for (int i = 0; i < n; ++i)
        q[i] -= f * v[i];
    return 1;
}

int CFactorVectors::SumAndDifference(double* a, double* b, int n)
{
    if (a == nullptr || b == nullptr || n <= 1)
        return 0;
    // The first pass only reads, since a refusal must leave both vectors unchanged; the second
    // forms s and d again from the old elements before it overwrites them.
    double ss = 0.0;
    double sd = 0.0;
    for (int i = 0; i < n; ++i) {
        const double s = a[i] + b[i];
        const double d = a[i] - b[i];
        ss += s * s;
        sd += s * d;
    }
    if (ss < 1e-200)
        return 0;
    // For a = (3, 0) and b = (1, 2), s = (4, 2), d = (2, -2) and f = 4 / 20 = 0.2, so b ends as
    // (1.2, -2.4), at right angles to the new a.
    const double f = sd / ss;
    for (int i = 0; i < n; ++i) {
        const double s = a[i] + b[i];
        const double d = a[i] - b[i];
        a[i] = s;
        b[i] = d - f * s;
    }
    return 1;
}

double CFactorVectors::RotatePair(double* a, double* b, int n)
{
    if (a == nullptr || b == nullptr || n <= 1)
        return 0.0;
    // The engine lives for one call, and the eigenvalues stored in this object are not touched.
    CBallOptimisation engine;
    return engine.RotatePair(a, b, n);
}

double CFactorVectors::RotatePairCopy(double* a, double* b, int n)
{
    return RotatePair(a, b, n);
}

// Gets the eigenvalues as the roots of the Gram matrix's cubic and writes to the vectors only once
// all three eigenvectors are known, so an earlier return leaves a, b and c alone.
double CFactorVectors::RotateTriple(double* a, double* b, double* c, int n)
{
    if (a == nullptr || b == nullptr || c == nullptr || n < 1)
        return 0.0;
    double a11 = 0.0;
    double a22 = 0.0;
    double a12 = 0.0;
    double a33 = 0.0;
    double a13 = 0.0;
    double a23 = 0.0;
    // a12 stays 0 in this case: a and b count as the orthogonal result of an earlier step, with
    // the stored eigenvalues as squared lengths. Call ClearStoredEigenvalues before passing a
    // different or altered pair.
    if (m_eigenvalues_stored) {
        a11 = m_stored_eigenvalues[0];
        a22 = m_stored_eigenvalues[1];
    } else {
        a11 = Dot(a, a, n);
        a22 = Dot(b, b, n);
        a12 = Dot(a, b, n);
    }
    a33 = Dot(c, c, n);
    a13 = Dot(a, c, n);
    a23 = Dot(b, c, n);

    // Coefficients of lambda^3 + p2 lambda^2 + p1 lambda + p0 = 0: minus the trace, the sum of the
    // 2 x 2 principal minors, and minus the determinant.
    const double p2 = -(a11 + a22 + a33);
    const double p1 = a11 * a22 + a11 * a33 + a22 * a33 - (a12 * a12 + a13 * a13 + a23 * a23);
    const double det =
        a11 * a22 * a33 + 2.0 * a12 * a13 * a23 - (a11 * a23 * a23 + a22 * a13 * a13 + a33 * a12 * a12);
    const double p0 = -det;
    const double Q = (3.0 * p1 - p2 * p2) / 9.0;
    const double R = (9.0 * p2 * p1 - 27.0 * p0 - 2.0 * p2 * p2 * p2) / 54.0;
    // The cosine formula below needs three distinct real roots, which a negative value ensures; it
    // also makes Q negative, as the square roots require. Dropping the flag makes the next call
    // form its dot products anew.
    if (Q * Q * Q + R * R >= -1e-200) {
        m_eigenvalues_stored = 0;
        return 0.0;
    }
    const double pi = 4.0 * std::atan(1.0);
    // Rounding can push the ratio just outside -1 to 1, where acos returns NaN.
    const double ratio = std::clamp(R / std::sqrt(-Q * Q * Q), -1.0, 1.0);
    const double t = std::acos(ratio) / 3.0;
    // A Gram matrix with diagonal 3, 2, 1 and zeros elsewhere has p2 = -6, p1 = 11, p0 = -6, hence
    // Q = -1/3, R = 0 and t = 30 degrees. The roots come out as 3, 1, 2, so they need sorting.
    double roots[3];
    for (int k = 0; k < 3; ++k)
        roots[k] = 2.0 * std::sqrt(-Q) * std::cos(t + 2.0 * pi * k / 3.0) - p2 / 3.0;
    std::sort(roots, roots + 3, [](double x, double y) { return x > y; });
    const double l1 = roots[0];
    const double l2 = roots[1];
    const double l3 = roots[2];

    // c already matches the smallest eigenvalue or is nearly orthogonal to a and b, so no rotation
    // is made. With l3 <= 0 neither test can pass, because its limit is not positive.
    if (std::fabs(a33 - l3) < 1e-8 * l3 || (std::fabs(a13) < 1e-5 * l3 && std::fabs(a23) < 1e-5 * l3))
        return m_eigenvalues_stored ? m_stored_eigenvalues[0] : 0.0;

    double e1[3];
    double e2[3] = {0.0, 0.0, 0.0};
    double e3[3] = {0.0, 0.0, 0.0};
    if (!SolveEigenvector(a11, a22, a33, a12, a13, a23, l1, e1))
        return 0.0;
    if (l2 > 0.0) {
        if (!SolveEigenvector(a11, a22, a33, a12, a13, a23, l2, e2))
            return 0.0;
        NormaliseIfLong(e2);
    }
    if (l3 > 0.0) {
        if (!SolveEigenvector(a11, a22, a33, a12, a13, a23, l3, e3))
            return 0.0;
        NormaliseIfLong(e3);
    }
    // If l2 or l3 is not positive, l1 is still returned, but nothing is rotated or stored.
    if (l2 > 0.0 && l3 > 0.0) {
        m_stored_eigenvalues[0] = l1;
        m_stored_eigenvalues[1] = l2;
        m_stored_eigenvalues[2] = l3;
        m_eigenvalues_stored = 1;
        // e1 has not been normalised, unlike e2 and e3, so its length is divided out here.
        const double len1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
        for (int i = 0; i < n; ++i) {
            const double x = a[i];
            const double y = b[i];
            const double z = c[i];
            a[i] = (e1[0] * x + e1[1] * y + e1[2] * z) / len1;
            b[i] = e2[0] * x + e2[1] * y + e2[2] * z;
            c[i] = e3[0] * x + e3[1] * y + e3[2] * z;
        }
    }
    return l1;
}

// Adds the projections onto the kept vectors one by one, which equals the projection onto their
// span when they are mutually orthogonal. Dividing by qq allows vectors of any length.
int CFactorVectors::ProjectOntoStoredFactors(std::vector<double>& out, const double* values, int n) const
{
    if (values == nullptr || n < 1)
        return 0;
    // The kept vectors are read n values apart: another length would read
    // past them or mix them.
    if (m_kept_factor_count > 0 && n != m_kept_factor_length)
        return 0;
    // out is cleared before values is read, so the two must not share storage. With no kept
    // factors each element ends as 1.
    out.assign(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < m_kept_factor_count; ++j) {
        const double* q = m_kept_factors.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(n);
        const double qq = Dot(q, q, n);
        if (qq <= 0.0)
            continue;  // a zero factor spans nothing
        double t = 0.0;
        if (m_kept_factor_mode == 3) {
            for (int i = 0; i < n; ++i) {
                // Mode 3 projects signed square roots, 9 as 3 and -9 as -3; the result is not
                // squared again.
                const double s = values[i] > 0.0 ? std::sqrt(values[i]) : -std::sqrt(-values[i]);
                t += s * q[i];
            }
        } else {
            t = Dot(values, q, n);
        }
        for (int i = 0; i < n; ++i)
            out[i] += t * q[i] / qq;
    }
    for (double& x : out)
        x = std::max(x, 0.0) + 1.0;
    return 1;
}

int CFactorVectors::RotatePairByHalfAngle(double* a, double* b, int n)
{
    if (a == nullptr || b == nullptr || n < 2)
        return 0;
    const double a11 = Dot(a, a, n);
    const double a22 = Dot(b, b, n);
    const double a12 = Dot(a, b, n);
    const double pi = 4.0 * std::atan(1.0);
    // The absolute value keeps theta between 0 and pi / 2, so the vectors turn by at most 45
    // degrees. Equal diagonals would divide by zero and take that limit directly, giving (x + y) /
    // sqrt(2) and (y - x) / sqrt(2).
    const double theta =
        std::fabs(a22 - a11) <= 1e-200 ? pi / 2.0 : std::atan(std::fabs(2.0 * a12 / (a22 - a11)));
    const double c = std::cos(theta / 2.0);
    const double s = std::sin(theta / 2.0);
    for (int i = 0; i < n; ++i) {
        const double x = a[i];
        const double y = b[i];
        a[i] = x * c + y * s;
        b[i] = -x * s + y * c;
    }
    return 1;
}

double CFactorVectors::RotatePairKeepEigenvalues(double* a, double* b, int n)
{
    if (a == nullptr || b == nullptr || n < 1)
        return 0.0;
    const double a11 = Dot(a, a, n);
    const double a22 = Dot(b, b, n);
    const double a12 = Dot(a, b, n);
    // For a pair already orthogonal only the order is settled: the longer vector goes to a, and
    // equal lengths swap too. The 0 then means that no rotation took place, and the stored
    // eigenvalues stay as they were.
    if (std::fabs(a12) <= 1e-200) {
        if (a11 <= a22)
            std::swap_ranges(a, a + n, b);
        return 0.0;
    }
    const double tr = a11 + a22;
    const double dt = a11 * a22 - a12 * a12;
    // max stops rounding from putting a negative number under the root. The smaller eigenvalue
    // comes from the product l1 * l2 = dt, which avoids subtracting two nearly equal numbers.
    double l1 = (tr + std::sqrt(std::max(0.0, tr * tr - 4.0 * dt))) / 2.0;
    double l2 = std::fabs(l1) <= 1e-208 ? 0.0 : dt / l1;
    if (std::fabs(l2) > std::fabs(l1))
        std::swap(l1, l2);
    // Nearly parallel vectors, or one negligible beside the other, leave l2 too small to be told
    // from rounding, so the pair is not rotated.
    if (std::fabs(l2) < 1e-7 * std::fabs(l1))
        return 0.0;

    // Unit eigenvector of lambda from the Gram row whose diagonal differs
    // more from it; the unit axes, larger diagonal first, when neither does.
    auto eigenvector = [&](double lambda, bool larger, double e[2]) {
        const double r1 = a11 - lambda;
        const double r2 = a22 - lambda;
        if (std::max(std::fabs(r1), std::fabs(r2)) <= 1e-200) {
            const bool first = (a11 >= a22) == larger;
            e[0] = first ? 1.0 : 0.0;
            e[1] = first ? 0.0 : 1.0;
            return;
        }
        // With a11 = a22 = 2 and a12 = 1 the eigenvalues are 3 and 1. For 3, r1 = -1 gives (1, 1);
        // for 1, r1 = 1 gives (1, -1); both are then divided by sqrt(2).
        if (std::fabs(r1) >= std::fabs(r2)) {
            e[0] = a12;
            e[1] = -r1;
        } else {
            e[0] = -r2;
            e[1] = a12;
        }
        const double len = std::hypot(e[0], e[1]);
        e[0] /= len;
        e[1] /= len;
    };
    double e1[2];
    double e2[2];
    eigenvector(l1, true, e1);
    eigenvector(l2, false, e2);
    // m_eigenvalues_stored is not raised here, so this step alone does not make a later triple
    // step use these values.
    m_stored_eigenvalues[0] = l1;
    m_stored_eigenvalues[1] = l2;
    for (int i = 0; i < n; ++i) {
        const double x = a[i];
        const double y = b[i];
        a[i] = e1[0] * x + e1[1] * y;
        b[i] = e2[0] * x + e2[1] * y;
    }
    return l1;
}

void CFactorVectors::SetKeptFactors(std::vector<double> factors, int count, int length, int mode)
{
    // The sign tests come first because a negative number cast to size_t turns huge. A buffer too
    // short for count times length becomes an empty set, so ProjectOntoStoredFactors cannot read
    // past its end.
    if (count < 0 || length < 0 ||
        factors.size() < static_cast<std::size_t>(count) * static_cast<std::size_t>(length)) {
        count = 0;
        length = 0;
        factors.clear();
    }
    m_kept_factors = std::move(factors);
    m_kept_factor_count = count;
    m_kept_factor_length = length;
    m_kept_factor_mode = mode;
}

double CFactorVectors::RotateTripleTracked(double* a, double* b, double* c, int n)
{
    return TrackedTriple(a, b, c, n, false);
}

double CFactorVectors::RotateTripleAfterPair(double* a, double* b, double* c, int n)
{
    return TrackedTriple(a, b, c, n, true);
}

// Besides the result it reports through m_stop: 1 when the step converged or could not be carried
// out reliably, 0 after an ordinary rotation. Each return of 0 leaves m_stop as it stood.
double CFactorVectors::TrackedTriple(double* a, double* b, double* c, int n, bool after_pair)
{
    if (a == nullptr || b == nullptr || c == nullptr || n < 1)
        return 0.0;
    double a11 = 0.0;
    double a22 = 0.0;
    double a12 = 0.0;
    if (after_pair && !m_eigenvalues_stored) {
        if (RotatePairCopy(a, b, n) == 0.0)
            return 0.0;
        // The rotated pair is orthogonal, so a12 stays 0. A refusal further down does not undo
        // this pair rotation.
        a11 = Dot(a, a, n);
        a22 = Dot(b, b, n);
    } else if (m_eigenvalues_stored) {
        a11 = m_stored_eigenvalues[0];
        a22 = m_stored_eigenvalues[1];
    } else {
        a11 = Dot(a, a, n);
        a22 = Dot(b, b, n);
        a12 = Dot(a, b, n);
    }
    const double a33 = Dot(c, c, n);
    const double a13 = Dot(a, c, n);
    const double a23 = Dot(b, c, n);

    const double p2 = -(a11 + a22 + a33);
    const double p1 = a11 * a22 + a11 * a33 + a22 * a33 - (a12 * a12 + a13 * a13 + a23 * a23);
    const double det =
        a11 * a22 * a33 + 2.0 * a12 * a13 * a23 - (a11 * a23 * a23 + a22 * a13 * a13 + a33 * a12 * a12);
    const double p0 = -det;
    const double Q = (3.0 * p1 - p2 * p2) / 9.0;
    const double R = (9.0 * p2 * p1 - 27.0 * p0 - 2.0 * p2 * p2 * p2) / 54.0;
    if (Q * Q * Q + R * R >= -1e-200) {
        m_eigenvalues_stored = 0;
        return 0.0;
    }
    const double pi = 4.0 * std::atan(1.0);
    const double t = std::acos(std::clamp(R / std::sqrt(-Q * Q * Q), -1.0, 1.0)) / 3.0;
    double l[3];
    for (int k = 0; k < 3; ++k)
        l[k] = 2.0 * std::sqrt(-Q) * std::cos(t + 2.0 * pi * k / 3.0) - p2 / 3.0;
    std::sort(l, l + 3, [](double x, double y) { return x > y; });
    // Checks the roots against the cubic's coefficients: 3, 2, 1 must give the sum 6, the sum of
    // pair products 11 and the product 6, each within 1e-7 relative.
    if (after_pair) {
        auto close = [](double x, double y) { return std::fabs(x - y) <= 1e-7 * std::max(std::fabs(x), std::fabs(y)); };
        if (!close(l[0] + l[1] + l[2], -p2) || !close(l[0] * l[1] + l[0] * l[2] + l[1] * l[2], p1) ||
            !close(l[0] * l[1] * l[2], -p0))
            return 0.0;
    }
    // A Gram matrix has no negative eigenvalues, so a root at or below 0 means dependent vectors
    // within rounding. The caller is told to stop, and this step rotates nothing.
    if (l[1] <= 0.0 || l[2] <= 0.0) {
        m_stop = 1;
        return l[0];
    }
    double e[3][3];
    for (int k = 0; k < 3; ++k) {
        if (after_pair) {
            // Cross product of the first two rows of G - lambda I.
            const double r1[3] = {a11 - l[k], a12, a13};
            const double r2[3] = {a12, a22 - l[k], a23};
            e[k][0] = r1[1] * r2[2] - r1[2] * r2[1];
            e[k][1] = r1[2] * r2[0] - r1[0] * r2[2];
            e[k][2] = r1[0] * r2[1] - r1[1] * r2[0];
            // Parallel rows have a zero cross product and fix no direction.
            if (std::sqrt(e[k][0] * e[k][0] + e[k][1] * e[k][1] + e[k][2] * e[k][2]) <= 1e-200)
                return 0.0;
        } else if (!SolveEigenvector(a11, a22, a33, a12, a13, a23, l[k], e[k])) {
            return 0.0;
        }
        NormaliseIfLong(e[k]);
        // G e must point along e.
        double g[3] = {a11 * e[k][0] + a12 * e[k][1] + a13 * e[k][2], a12 * e[k][0] + a22 * e[k][1] + a23 * e[k][2],
                       a13 * e[k][0] + a23 * e[k][1] + a33 * e[k][2]};
        // With a positive eigenvalue G e has the direction of e, so the two unit vectors should
        // coincide; a distance above 1e-6 ends the step unrotated.
        NormaliseIfLong(g);
        const double dx = g[0] - e[k][0];
        const double dy = g[1] - e[k][1];
        const double dz = g[2] - e[k][2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > 1e-6) {
            m_stop = 1;
            return l[0];
        }
    }
    m_stop = 0;
    // Must run before the stored values are replaced below. Only the first two eigenvalues and
    // vectors are compared, with looser limits for the second, since the third belongs to a
    // partner that changes from call to call.
    if (m_eigenvalues_stored && m_check_convergence) {
        const double d1 = e[0][0] * m_stored_vectors[0][0] + e[0][1] * m_stored_vectors[0][1] +
                          e[0][2] * m_stored_vectors[0][2];
        const double d2 = e[1][0] * m_stored_vectors[1][0] + e[1][1] * m_stored_vectors[1][1] +
                          e[1][2] * m_stored_vectors[1][2];
        if (std::fabs(l[0] - m_stored_eigenvalues[0]) < 1e-7 * std::fabs(m_stored_eigenvalues[0]) &&
            std::fabs(l[1] - m_stored_eigenvalues[1]) < 1e-4 * std::fabs(m_stored_eigenvalues[1]) &&
            std::fabs(d1 - 1.0) < 1e-7 && std::fabs(d2 - 1.0) < 1e-5)
            m_stop = 1;
    }
    for (int k = 0; k < 3; ++k) {
        m_stored_eigenvalues[k] = l[k];
        for (int j = 0; j < 3; ++j)
            m_stored_vectors[k][j] = e[k][j];
    }
    // After the rotation below, a and b are orthogonal with squared lengths l[0] and l[1], which
    // is what the next call assumes when it sees this flag.
    m_eigenvalues_stored = 1;
    for (int i = 0; i < n; ++i) {
        const double x = a[i];
        const double y = b[i];
        const double z = c[i];
        a[i] = e[0][0] * x + e[0][1] * y + e[0][2] * z;
        b[i] = e[1][0] * x + e[1][1] * y + e[1][2] * z;
        c[i] = e[2][0] * x + e[2][1] * y + e[2][2] * z;
    }
    return l[0];
}

// Rotates vector i with each vector behind it until its length settles, then moves on to the next
// i. Unusable input leaves the vectors alone and reports 0 sweeps.
void CFactorVectors::SweepPairs(double* const* vectors, int m, int n, int k, int* sweeps)
{
    int count = 0;
    const bool usable = vectors != nullptr && m >= 2 && n > 0 &&
                        std::all_of(vectors, vectors + m, [](const double* v) { return v != nullptr; });
    if (usable && m == 2) {
        RotatePairKeepEigenvalues(vectors[0], vectors[1], n);
        count = 1;
    } else if (usable) {
        for (int i = 0; i <= k - 2 && i < m - 1; ++i) {
            // Only one pair is left, and a single rotation solves it exactly, so no repetition is
            // needed.
            if (i + 1 == m - 1) {
                RotatePairKeepEigenvalues(vectors[m - 2], vectors[m - 1], n);
                ++count;
                continue;
            }
            double measure = 0.0;
            double change = 1.0;
            for (int s = 0; s < 70; ++s) {
                double last = 0.0;
                for (int j = m - 1; j > i; --j)
                    last = RotatePairKeepEigenvalues(vectors[i], vectors[j], n);
                ++count;
                // last comes from the pair (i, i + 1) and is the squared length of vector i after
                // it. When that step returns 0, measure and change keep their values, and the
                // limit of 70 sweeps still ends the loop.
                if (last > 0.0) {
                    const double latest = std::sqrt(last);
                    change = std::fabs(latest - measure);
                    measure = latest;
                }
                // If the length goes from 10 to 10.000000001, the change of 1e-9 is below the
                // limit of 1e-8 and the loop ends. The negated test also stops on NaN.
                if (!(change > 1e-9 * measure))
                    break;
            }
        }
    }
    if (sweeps != nullptr)
        *sweeps = count;
}

// Keeps vectors i and i + 1 as the leading pair and runs each later vector past them as the third,
// sweep after sweep, until the tracked step raises m_stop.
void CFactorVectors::SweepTriples(double* const* vectors, int m, int n, int k, int* sweeps, int keep_going)
{
    int count = 0;
    const bool usable = vectors != nullptr && m >= 2 && n > 0 &&
                        std::all_of(vectors, vectors + m, [](const double* v) { return v != nullptr; });
    if (usable && m == 2) {
        RotatePair(vectors[0], vectors[1], n);
        count = 1;
    } else if (usable) {
        double scale = 0.0;
        double previous = 0.0;
        double change = 1.0;
        for (int i = 0; i < k && i < m - 2 && (change > 1e-4 || keep_going); ++i) {
            // A new i brings a new leading pair, to which the stored eigenvalues do not apply; the
            // first triple step then rotates that pair itself.
            m_eigenvalues_stored = 0;
            double result = 0.0;
            for (int s = 0; s < 70; ++s) {
                ++count;
                // Convergence is tested once per sweep, on the last triple, after the other
                // partners have had their turn.
                m_check_convergence = 0;
                for (int j = m - 1; j >= i + 3; --j)
                    RotateTripleAfterPair(vectors[i], vectors[i + 1], vectors[j], n);
                m_check_convergence = 1;
                const double r = RotateTripleAfterPair(vectors[i], vectors[i + 1], vectors[i + 2], n);
                m_check_convergence = 0;
                // Without a stop in 70 sweeps result stays 0, and so does the measure taken from
                // it.
                if (m_stop) {
                    result = r;
                    break;
                }
            }
            const double measure = std::sqrt(std::fabs(result));
            // The first usable length becomes the unit, which makes the 1e-4 limit relative:
            // results 100 and then 25 give lengths 10 and 5, scaled to 1 and 0.5, a change of 0.5.
            if (scale == 0.0 && measure > 1e-200)
                scale = 1.0 / measure;
            const double scaled = measure * scale;
            change = std::fabs(scaled - previous);
            previous = scaled;
        }
    }
    // Cleared on every path, since the caller's next triple may hold other vectors.
    m_eigenvalues_stored = 0;
    if (sweeps != nullptr)
        *sweeps = count;
}
