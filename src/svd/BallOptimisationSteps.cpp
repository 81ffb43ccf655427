// Group steps of the iterative SVD engine: closed-form eigen-decompositions
// of 2 x 2, 3 x 3 and 4 x 4 Gram matrices and the rotations they give.
#include "svd/BallOptimisation.h"

#include "svd/RowKernels.h"

#include <cmath>
#include <utility>

using namespace svdrows;

namespace {

// Rotates groups of two, three or four rows in place to make them orthogonal to each other, the
// basic step of a one-sided Jacobi method. A step forms the inner products of its rows, finds the
// eigenvectors of that small matrix and applies them to the rows. The three- and four-row steps
// use closed forms or rotate the rows of the small matrix itself, and turn to JacobiEigen when the
// result fails a check. Results pass between steps through m_eigenvalues and through the warm
// flags with their cached products, which are valid only while the leading rows of the group stay
// in place.
const double kPi = 4.0 * std::atan(1.0);

// Roots 2 sqrt(-Q) cos(theta + k 2pi/3) - A/3 of a cubic with three real roots.
void TrigRoots(double Q, double R, double A, double u[3])
{
    // Needs Q < 0, otherwise the root is zero or NaN. Rounding can push the quotient just past 1
    // in magnitude, where acos gives NaN, hence the clamp.
    double c = R / std::sqrt(-Q * Q * Q);
    if (c > 1.0)
        c = 1.0;
    else if (c < -1.0)
        c = -1.0;
    const double theta = std::acos(c) / 3.0;
    const double r = 2.0 * std::sqrt(-Q);
    // cos(theta + 2pi/3) and cos(theta + 4pi/3) from cos and sin of theta.
    const double ct = std::cos(theta), st = std::sin(theta);
    const double half_root3 = 0.5 * std::sqrt(3.0);
    // theta lies between 0 and pi/3, so u[0] is the largest root and u[1] the smallest. For x^3 -
    // x, Q = -1/3 and R = 0 give theta = pi/6 and the roots 1, -1 and 0 in this order.
    u[0] = r * ct - A / 3.0;
    u[1] = r * (-0.5 * ct - half_root3 * st) - A / 3.0;
    u[2] = r * (-0.5 * ct + half_root3 * st) - A / 3.0;
}

void SortDescending3(double& l1, double& l2, double& l3)
{
    // Three compare-and-swap steps are enough for three values: 1, 2, 3 becomes 1, 3, 2, then 3,
    // 1, 2, then 3, 2, 1.
    if (l2 < l3)
        std::swap(l2, l3);
    if (l1 < l2)
        std::swap(l1, l2);
    if (l2 < l3)
        std::swap(l2, l3);
}

void Cross3(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void NormaliseSmall(double* e, int g)
{
    double s = 0.0;
    for (int i = 0; i < g; ++i)
        s += e[i] * e[i];
    const double len = std::sqrt(s);
    // A vector of no length is left as it is. Such a zero row later shows up in
    // OrthonormalityError as a deviation of 1 and so triggers the Jacobi solve.
    if (len > 1e-200)
        for (int i = 0; i < g; ++i)
            e[i] /= len;
}

bool AllFinite(const double* a, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(a[i]))
            return false;
    return true;
}

// Real cube root of a non-negative number; false for a negative one.
bool CubeRootNonNegative(double x, double& root)
{
    // Written as a negation so that NaN is refused as well.
    if (!(x >= 0.0))
        return false;
    root = std::cbrt(x);
    return true;
}

// Rotates three rows with the rotation rows e (3 x 3, row-major) and
// accumulates the Gram entries of the new first two rows.
void RotateThree(double* x1, double* x2, double* x3, int n, const double e[9], double& g11, double& g22,
                 double& g12)
{
    // Works on two samples at a time and finishes an odd last sample in the scalar loop. The three
    // inputs are loaded before anything is stored, since the rows are overwritten in place.
    // Products with the third new row are not kept: a following warm step brings another third row
    // and computes them afresh.
    const v2d e0 = Splat(e[0]), e1 = Splat(e[1]), e2 = Splat(e[2]);
    const v2d e3 = Splat(e[3]), e4 = Splat(e[4]), e5 = Splat(e[5]);
    const v2d e6 = Splat(e[6]), e7 = Splat(e[7]), e8 = Splat(e[8]);
    v2d s11 = Splat(0.0), s22 = Splat(0.0), s12 = Splat(0.0);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const v2d a = Load2(x1 + i), b = Load2(x2 + i), c = Load2(x3 + i);
        const v2d y1 = e0 * a + e1 * b + e2 * c;
        const v2d y2 = e3 * a + e4 * b + e5 * c;
        const v2d y3 = e6 * a + e7 * b + e8 * c;
        Store2(x1 + i, y1);
        Store2(x2 + i, y2);
        Store2(x3 + i, y3);
        s11 += y1 * y1;
        s22 += y2 * y2;
        s12 += y1 * y2;
    }
    g11 = Sum(s11);
    g22 = Sum(s22);
    g12 = Sum(s12);
    for (; i < n; ++i) {
        const double a = x1[i], b = x2[i], c = x3[i];
        const double y1 = e[0] * a + e[1] * b + e[2] * c;
        const double y2 = e[3] * a + e[4] * b + e[5] * c;
        const double y3 = e[6] * a + e[7] * b + e[8] * c;
        x1[i] = y1;
        x2[i] = y2;
        x3[i] = y3;
        g11 += y1 * y1;
        g22 += y2 * y2;
        g12 += y1 * y2;
    }
}

// Inner products of x3 with x1, x2 and itself; with `all` also those of x1
// and x2 among themselves. g: 11, 22, 33, 12, 13, 23.
void GramOfThree(const double* x1, const double* x2, const double* x3, int n, bool all, double g[6])
{
    v2d s11 = Splat(0.0), s22 = Splat(0.0), s33 = Splat(0.0), s12 = Splat(0.0), s13 = Splat(0.0), s23 = Splat(0.0);
    int i = 0;
    if (all) {
        for (; i + 2 <= n; i += 2) {
            const v2d a = Load2(x1 + i), b = Load2(x2 + i), c = Load2(x3 + i);
            s11 += a * a;
            s22 += b * b;
            s33 += c * c;
            s12 += a * b;
            s13 += a * c;
            s23 += b * c;
        }
    } else {
        for (; i + 2 <= n; i += 2) {
            const v2d a = Load2(x1 + i), b = Load2(x2 + i), c = Load2(x3 + i);
            s33 += c * c;
            s13 += a * c;
            s23 += b * c;
        }
    }
    // Without `all` the sums for 11, 22 and 12 were not touched and come out as zero, so the
    // caller has to fill g[0], g[1] and g[3] itself, as RotateTriple does from its cache.
    g[0] = Sum(s11);
    g[1] = Sum(s22);
    g[2] = Sum(s33);
    g[3] = Sum(s12);
    g[4] = Sum(s13);
    g[5] = Sum(s23);
    for (; i < n; ++i) {
        const double a = x1[i], b = x2[i], c = x3[i];
        if (all) {
            g[0] += a * a;
            g[1] += b * b;
            g[3] += a * b;
        }
        g[2] += c * c;
        g[4] += a * c;
        g[5] += b * c;
    }
}

// Cyclic Jacobi eigen-decomposition of a small symmetric matrix (row-major,
// destroyed); eigenvalues descending, eigenvectors as rows of `vectors`.
// A coupling of magnitude up to `negligible` between (nearly) equal diagonal
// entries counts as zero and is not rotated away: it would turn their
// vectors by a large angle on account of what may be rounding noise.
void JacobiEigen(double* a, int g, double* values, double* vectors, double negligible)
{
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j)
            vectors[i * g + j] = i == j ? 1.0 : 0.0;
    for (int sweep = 0; sweep < 60; ++sweep) {
        bool rotated = false;
        for (int p = 0; p < g; ++p) {
            for (int q = p + 1; q < g; ++q) {
                const double apq = a[p * g + q];
                const double scale = std::fabs(a[p * g + p]) + std::fabs(a[q * g + q]);
                const double gap = std::fabs(a[q * g + q] - a[p * g + p]);
                // The first test skips a coupling up to `negligible` when the diagonal entries
                // differ by at most 1000 times that amount; the second skips whatever is lost in
                // rounding against the diagonal. The second also catches a coupling of exactly
                // zero, which would otherwise be the divisor of theta.
                if ((!(std::fabs(apq) > negligible) && gap <= 1e3 * negligible) || std::fabs(apq) <= 1e-18 * scale)
                    continue;
                rotated = true;
                const double theta = (a[q * g + q] - a[p * g + p]) / (2.0 * apq);
                // Takes the smaller of the two possible tangents, so the angle stays within 45
                // degrees. For the matrix with diagonal 2, 2 and coupling 1, theta is 0 and t is
                // 1, and the rotation leaves 1 and 3 on the diagonal.
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // Columns first, then rows: both passes are needed for a similarity transform,
                // which keeps the matrix symmetric and its eigenvalues unchanged. The third loop
                // applies the same rotation to the rows that collect the eigenvectors.
                for (int k = 0; k < g; ++k) {
                    const double akp = a[k * g + p], akq = a[k * g + q];
                    a[k * g + p] = c * akp - s * akq;
                    a[k * g + q] = s * akp + c * akq;
                }
                for (int k = 0; k < g; ++k) {
                    const double apk = a[p * g + k], aqk = a[q * g + k];
                    a[p * g + k] = c * apk - s * aqk;
                    a[q * g + k] = s * apk + c * aqk;
                }
                for (int k = 0; k < g; ++k) {
                    const double vpk = vectors[p * g + k], vqk = vectors[q * g + k];
                    vectors[p * g + k] = c * vpk - s * vqk;
                    vectors[q * g + k] = s * vpk + c * vqk;
                }
            }
        }
        if (!rotated)
            break;
    }
    for (int i = 0; i < g; ++i)
        values[i] = a[i * g + i];
    // A selection sort puts the eigenvalues in descending order and moves each eigenvector row
    // with its value.
    for (int i = 0; i < g; ++i) {
        int best = i;
        for (int j = i + 1; j < g; ++j)
            if (values[j] > values[best])
                best = j;
        if (best != i) {
            std::swap(values[i], values[best]);
            for (int k = 0; k < g; ++k)
                std::swap(vectors[i * g + k], vectors[best * g + k]);
        }
    }
}

// Largest deviation of the rows' Gram matrix from the identity.
double OrthonormalityError(const double* rows, int g)
{
    double worst = 0.0;
    for (int i = 0; i < g; ++i)
        for (int j = i; j < g; ++j) {
            double s = 0.0;
            for (int k = 0; k < g; ++k)
                s += rows[i * g + k] * rows[j * g + k];
            const double d = std::fabs(s - (i == j ? 1.0 : 0.0));
            if (!(d <= worst))
                worst = d;
        }
    return worst;
}

// Roots of l^4 + a3 l^3 + a2 l^2 + a1 l + a0 by the resolvent cubic and
// Ferrari's factorisation, in descending order; false where the closed form
// gives up (no acceptable resolvent root, or a negative square).
bool QuarticRoots(double a3, double a2, double a1, double a0, double L[4])
{
    // Coefficients of the resolvent cubic y^3 + A y^2 + B y + C. For the roots 4, 3, 2, 1 the
    // quartic has a3 = -10, a2 = 35, a1 = -50, a0 = 24, so A = -35, B = 404, C = -1540, and the
    // cubic has the roots 14, 11 and 10.
    const double A = -a2;
    const double B = a3 * a1 - 4.0 * a0;
    const double C = 4.0 * a2 * a0 - a1 * a1 - a3 * a3 * a0;
    const double Q = (3.0 * B - A * A) / 9.0;
    const double R = (9.0 * A * B - 27.0 * C - 2.0 * A * A * A) / 54.0;
    const double D = Q * Q * Q + R * R;

    // Both expressions are squares of quantities used in the factorisation, so a real
    // factorisation needs neither to be negative.
    auto accepted = [&](double y) { return a3 * a3 - 4.0 * a2 + 4.0 * y >= 0.0 && y * y - 4.0 * a0 >= 0.0; };
    double y = 0.0;
    bool have_y = false;
    // The sign of D decides the case: positive means one real root, near zero a repeated root,
    // negative three real roots, for which the first acceptable one is taken.
    if (D > 1e-200) {
        const double sd = std::sqrt(D);
        double p1, p2;
        if (CubeRootNonNegative(R + sd, p1) && CubeRootNonNegative(R - sd, p2)) {
            y = p1 + p2 - A / 3.0;
            have_y = true;
        }
    } else if (D >= -1e-200) {
        double S = 0.0;
        bool have_s = true;
        // With R also near zero all three roots coincide, and S = 0 gives the common value -A/3.
        if (std::fabs(R) > 1e-37)
            have_s = CubeRootNonNegative(R, S);
        if (have_s) {
            const double cand[2] = {2.0 * S - A / 3.0, -S - A / 3.0};
            for (double c : cand)
                if (!have_y && accepted(c)) {
                    y = c;
                    have_y = true;
                }
        }
    } else {
        double u[3];
        TrigRoots(Q, R, A, u);
        for (double c : u)
            if (!have_y && accepted(c)) {
                y = c;
                have_y = true;
            }
    }
    if (!have_y)
        return false;

    // The root from the D > 0 branch has not been through `accepted`, so the square is tested here
    // for all cases. In the example y = 14 gives p = 25 - 35 + 14 = 4 and rho = 2.
    const double p = a3 * a3 / 4.0 - a2 + y;
    if (!(p >= 0.0))
        return false;
    const double rho = std::sqrt(p);
    double t;
    double sqrt_q = 0.0;
    if (std::fabs(rho) <= 1e-200) {
        const double q = y * y - 4.0 * a0;
        if (q < 0.0)
            return false;
        sqrt_q = std::sqrt(q);
        t = 0.75 * a3 * a3 - 2.0 * a2 + 2.0 * sqrt_q;
    } else {
        // The general formula divides by rho, which is why a vanishing rho has its own form above.
        // In the example t = 75 - 4 - 70 + 0 = 1, so sigma = 1 and the first pair is 4 and 3.
        t = 0.75 * a3 * a3 - rho * rho - 2.0 * a2 + (4.0 * a3 * a2 - 8.0 * a1 - a3 * a3 * a3) / (4.0 * rho);
    }
    if (!(t >= 0.0))
        return false;
    const double sigma = std::sqrt(t);
    double r1 = -a3 / 4.0 + rho / 2.0 + sigma / 2.0;
    double r2 = -a3 / 4.0 + rho / 2.0 - sigma / 2.0;
    if (r1 < r2)
        std::swap(r1, r2);
    double r3, r4;
    // The other two roots follow from the sum of all roots, -a3, and their product, a0. In the
    // example sr = 10 - 7 = 3 and pr = 24 / 12 = 2, which gives 2 and 1.
    const double sr = -a3 - r1 - r2;
    const double pr = a0 / r1 / r2;
    if (r1 * r2 != 0.0 && std::isfinite(pr)) {
        const double disc = sr * sr - 4.0 * pr;
        // Rounding can make the discriminant of a double root slightly negative; both roots then
        // take the midpoint.
        if (disc < 0.0) {
            r3 = r4 = sr / 2.0;
        } else {
            r3 = (sr + std::sqrt(disc)) / 2.0;
            r4 = (sr - std::sqrt(disc)) / 2.0;
        }
    } else {
        // The product gives nothing here: the second quadratic factor.
        double t2 = std::fabs(rho) <= 1e-200
                        ? 0.75 * a3 * a3 - 2.0 * a2 - 2.0 * sqrt_q
                        : 0.75 * a3 * a3 - rho * rho - 2.0 * a2 - (4.0 * a3 * a2 - 8.0 * a1 - a3 * a3 * a3) / (4.0 * rho);
        if (t2 < 0.0)
            t2 = 0.0;
        r3 = -a3 / 4.0 - rho / 2.0 + std::sqrt(t2) / 2.0;
        r4 = -a3 / 4.0 - rho / 2.0 - std::sqrt(t2) / 2.0;
    }
    if (r3 < r4)
        std::swap(r3, r4);
    L[0] = r1;
    L[1] = r2;
    L[2] = r3;
    L[3] = r4;
    // Each pair is ordered within itself, but the two pairs may overlap, so all four are sorted
    // once more.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j + 1 < 4 - i; ++j)
            if (L[j] < L[j + 1])
                std::swap(L[j], L[j + 1]);
    return true;
}

// Divides the g x g work matrix by its entry of largest magnitude, so that
// Gram matrices of its rows stay in range; returns the divisor (1 for none).
double ScaleWorkMatrix(double* G, int g)
{
    double s = 0.0;
    for (int i = 0; i < g * g; ++i)
        s = std::fmax(s, std::fabs(G[i]));
    // Dividing by a common factor leaves the eigenvectors unchanged. A matrix that is practically
    // zero, or whose largest entry is infinite, is left as it stands.
    if (!(s > 1e-200) || !std::isfinite(s))
        return 1.0;
    for (int i = 0; i < g * g; ++i)
        G[i] /= s;
    return s;
}

// Rotation rows taken from the normalised rows of an iterated work matrix;
// where those are not an orthonormal set (a rank-deficient or nearly
// degenerate group), the eigenvectors of `gram` by Jacobi instead.
void CheckRotationRows(double* e, const double* gram, int g, double negligible)
{
    for (int r = 0; r < g; ++r)
        NormaliseSmall(e + g * r, g);
    if (AllFinite(e, g * g) && OrthonormalityError(e, g) <= 1e-12)
        return;
    // The work arrays fix the largest group at 5. `gram` has to be the matrix as it was before its
    // rows were rotated, because the Jacobi solve starts again from it and overwrites e.
    double work[25], values[5];
    for (int i = 0; i < g * g; ++i)
        work[i] = gram[i];
    JacobiEigen(work, g, values, e, negligible);
}

}  // namespace

// The namespace must be spelled out: inside the class the plain name finds this member, which
// would call itself.
double CBallOptimisation::Hypot(double a, double b) { return svdrows::Hypot(a, b); }

double CBallOptimisation::Determinant3(double a, double b, double c, double d, double e, double f, double g,
                                       double h, double k)
{
    // Expansion along the first row with the arguments in row-major order; the sign of the middle
    // term is already folded into its bracket.
    return a * (e * k - f * h) + b * (f * g - d * k) + c * (d * h - e * g);
}

bool CBallOptimisation::SolveNullVector3(double d1, double d2, double d3, double d12, double d13, double d23,
                                         double* x, double* y, double* z)
{
    // Finds x, y, z with N (x, y, z) = 0 for the symmetric N with diagonal d1, d2, d3. The 2 x 2
    // minor of largest magnitude serves as divisor, one component is set to 1 and the others
    // follow by Cramer's rule.
    const double g = d1 * d2 - d12 * d12;
    const double l = d1 * d3 - d13 * d13;
    const double o = d12 * d23 - d13 * d2;
    const double r = d12 * d3 - d13 * d23;
    const double t = d2 * d3 - d23 * d23;
    const double B = d12 * d13 - d1 * d23;
    const double fg = std::fabs(g), fl = std::fabs(l), fo = std::fabs(o), fr = std::fabs(r), ft = std::fabs(t);
    // Strict comparisons pass ties on to a later branch. For d1 = d2 = -1, d3 = -2, d12 = 1 and
    // the rest zero, l, r and t tie at magnitude 2, so the t branch gives (1, 1, 0). If no minor
    // counts, as for a repeated eigenvalue, the result is the zero vector, and the return value is
    // true even then.
    if (fg > fl && fg > fo && fg > fr && fg > ft && fg > 1e-200) {
        *x = o / g;
        *y = B / g;
        *z = 1.0;
    } else if (fl > fo && fl > fr && fl > ft && fl > 1e-200) {
        *x = -r / l;
        *y = 1.0;
        *z = B / l;
    } else if (fo > fr && fo > ft && fo > 1e-200) {
        *x = 1.0;
        *y = B / o;
        *z = g / o;
    } else if (fr > ft && fr > 1e-200) {
        *x = -t / r;
        *y = 1.0;
        *z = -o / r;
    } else if (ft > 1e-200) {
        *x = 1.0;
        *y = -r / t;
        *z = o / t;
    } else {
        *x = *y = *z = 0.0;
    }
    return true;
}

bool CBallOptimisation::SolveNullVector4(double d1, double d2, double d3, double d4, double d12, double d13,
                                         double d14, double d23, double d24, double d34, double* x1, double* x2,
                                         double* x3, double* x4)
{
    // N = [[d1 d12 d13 d14] [d12 d2 d23 d24] [d13 d23 d3 d34] [d14 d24 d34 d4]]
    const double N[4][4] = {{d1, d12, d13, d14}, {d12, d2, d23, d24}, {d13, d23, d3, d34}, {d14, d24, d34, d4}};
    // The minors leave out component 3, 2, 1 and 0 in this order.
    const int left_out[4] = {3, 2, 1, 0};
    double minors[4];
    for (int c = 0; c < 4; ++c) {
        int idx[3], n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != left_out[c])
                idx[n++] = i;
        minors[c] = Determinant3(N[idx[0]][idx[0]], N[idx[0]][idx[1]], N[idx[0]][idx[2]], N[idx[1]][idx[0]],
                                 N[idx[1]][idx[1]], N[idx[1]][idx[2]], N[idx[2]][idx[0]], N[idx[2]][idx[1]],
                                 N[idx[2]][idx[2]]);
    }
    int chosen = -1;
    for (int c = 0; c < 4 && chosen < 0; ++c) {
        // Picks the first minor that is strictly larger than all those after it, which is the
        // largest of the four and, among equals, the last.
        bool ok = std::fabs(minors[c]) > 1e-200;
        for (int later = c + 1; later < 4 && ok; ++later)
            ok = std::fabs(minors[c]) > std::fabs(minors[later]);
        if (ok)
            chosen = c;
    }
    double* out[4] = {x1, x2, x3, x4};
    if (chosen < 0) {
        // No minor above the threshold means that no single direction is determined. The outputs
        // are set to zero, and unlike the three-component solver this one reports it by returning
        // false.
        for (double* o : out)
            *o = 0.0;
        return false;
    }
    const int skip = left_out[chosen];
    int idx[3], n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != skip)
            idx[n++] = i;
    // Rows idx, unknowns idx, right-hand side -N[row][skip]; Cramer's rule.
    double M[3][3], b[3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            M[r][c] = N[idx[r]][idx[c]];
        b[r] = -N[idx[r]][skip];
    }
    // The chosen minor is the determinant of M itself, so it is reused as the common divisor. The
    // component left out is set to 1, which fixes the free scale of the null vector.
    const double den = minors[chosen];
    for (int c = 0; c < 3; ++c) {
        double T[3][3];
        for (int r = 0; r < 3; ++r)
            for (int cc = 0; cc < 3; ++cc)
                T[r][cc] = cc == c ? b[r] : M[r][cc];
        *out[idx[c]] = Determinant3(T[0][0], T[0][1], T[0][2], T[1][0], T[1][1], T[1][2], T[2][0], T[2][1],
                                    T[2][2]) /
                       den;
    }
    *out[skip] = 1.0;
    return true;
}

void CBallOptimisation::PerpendicularUnit3(const double e[3], double out[3])
{
    // The axis on which e has its smallest component is the one furthest from e, so at least two
    // thirds of its squared length survives the projection. For e = (1, 0, 0) the second axis is
    // chosen and returned unchanged; for a zero e the result is (1, 0, 0).
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(e[i]) < std::fabs(e[axis]))
            axis = i;
    const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    for (int i = 0; i < 3; ++i)
        out[i] = (i == axis ? 1.0 : 0.0) - (ee > 1e-200 ? e[axis] * e[i] / ee : 0.0);
    NormaliseSmall(out, 3);
}

double CBallOptimisation::RotatePair(double* x, double* y, int n)
{
    if (n <= 1 || !x || !y)
        return 0.0;
    // Dividing by the largest entry keeps the squares from overflowing or vanishing. Two zero rows
    // would give a zero divisor, so they use 1.
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double ax = std::fabs(x[i]), ay = std::fabs(y[i]);
        if (ax > s)
            s = ax;
        if (ay > s)
            s = ay;
    }
    if (s == 0.0)
        s = 1.0;
    const double inv = 1.0 / s;
    double a = 0.0, b = 0.0, c = 0.0;
    for (int i = 0; i < n; ++i) {
        const double u = x[i] * inv, v = y[i] * inv;
        a += u * u;
        b += u * v;
        c += v * v;
    }
    // Eigenvalues of the 2 x 2 matrix with a and c on the diagonal and b beside it. For x = y =
    // (2, 0) the scale is 2, so a = b = c = 1, d = 2, l1 = 2 and l2 = 0, and the value returned is
    // 4 * 2 = 8, the squared length of the new first row.
    const double d = svdrows::Hypot(a - c, 2.0 * b);
    const double l1 = (a + c + d) * 0.5;
    const double l2 = (a + c - d) * 0.5;
    // The eigenvalues are stored in the scale of the rows. RotateTriplePairFirst reads them
    // straight afterwards as the squared lengths of its first two rows.
    m_eigenvalues[0] = s * s * l1;
    m_eigenvalues[1] = s * s * l2;
    double p, q;
    PairEigenvector(a, b, c, l1, p, q);
    RotateByPair(x, y, n, p, q);
    return s * s * l1;
}

double CBallOptimisation::RotatePairTraceScaled(double* x, double* y, int n)
{
    if (n <= 1 || !x || !y)
        return 0.0;
    double xx = 0.0, xy = 0.0, yy = 0.0;
    for (int i = 0; i < n; ++i) {
        xx += x[i] * x[i];
        xy += x[i] * y[i];
        yy += y[i] * y[i];
    }
    double scale = xx + yy;
    if (scale < 1e-200)
        scale = 1.0;
    // First pass: trace 1; the larger eigenvalue then sets the second scale.
    // tr^2 - 4 det is taken as (a - c)^2 + 4 b^2, which keeps its accuracy
    // when the two eigenvalues nearly coincide.
    double a = xx / scale, b = xy / scale, c = yy / scale;
    double tr = a + c;
    double l1 = 0.5 * (tr + svdrows::Hypot(a - c, 2.0 * b));
    if (l1 > 1e-200) {
        // Rescaling by the larger eigenvalue brings it to about 1. For xx = 3, xy = 0, yy = 1 the
        // first scale is 4 and l1 = 0.75; the second scale is 3, l1 becomes 1 and l2 one third, so
        // the stored values are 3 and 1.
        scale *= l1;
        a = xx / scale;
        b = xy / scale;
        c = yy / scale;
        tr = a + c;
        l1 = 0.5 * (tr + svdrows::Hypot(a - c, 2.0 * b));
    }
    const double l2 = tr - l1;
    m_eigenvalues[0] = scale * l1;
    m_eigenvalues[1] = scale * l2;
    double p, q;
    PairEigenvector(a, b, c, l1, p, q);
    RotateByPair(x, y, n, p, q);
    return scale * l1;
}

double CBallOptimisation::RotateTriple(double* x1, double* x2, double* x3, int n)
{
    if (!x1 || !x2 || !x3 || n < 1)
        return 0.0;
    double G[6];  // 11, 22, 33, 12, 13, 23
    GramOfThree(x1, x2, x3, n, !m_triple_warm, G);
    // A warm step trusts that x1 and x2 are the first two rows left by the previous step and takes
    // their products from m_triple_gram; only those with x3 are new. Whoever changes or swaps
    // these rows has to clear m_triple_warm.
    if (m_triple_warm) {
        G[0] = m_triple_gram[0];
        G[1] = m_triple_gram[1];
        G[3] = m_triple_gram[2];
    }
    double s = 0.0;
    for (double g : G)
        if (std::fabs(g) > s)
            s = std::fabs(g);
    double a11 = G[0], a22 = G[1], a33 = G[2], a12 = G[3], a13 = G[4], a23 = G[5];
    if (s <= 1e-200) {
        s = 1.0;
    } else {
        const double inv = 1.0 / s;
        a11 *= inv;
        a22 *= inv;
        a33 *= inv;
        a12 *= inv;
        a13 *= inv;
        a23 *= inv;
    }
    // Already orthogonal to rounding (every cosine below 1e-15) and in
    // descending order: the rotation would be the identity.
    if (a11 >= a22 && a22 >= a33 && a12 * a12 <= 1e-30 * a11 * a22 && a13 * a13 <= 1e-30 * a11 * a33 &&
        a23 * a23 <= 1e-30 * a22 * a33) {
        m_eigenvalues[0] = s * a11;
        m_eigenvalues[1] = s * a22;
        m_eigenvalues[2] = s * a33;
        m_triple_warm = 1;
        // The cache takes the unscaled products in the order 11, 22, 12, as the next warm step
        // expects.
        m_triple_gram[0] = G[0];
        m_triple_gram[1] = G[1];
        m_triple_gram[2] = G[3];
        return s * a11;
    }
    const double tr = a11 + a22 + a33;
    const double c1 = a11 * a22 + a11 * a33 + a22 * a33 - a12 * a12 - a13 * a13 - a23 * a23;
    const double det = a11 * a22 * a33 + 2.0 * a12 * a13 * a23 - a11 * a23 * a23 - a22 * a13 * a13 - a33 * a12 * a12;
    // The characteristic cubic is written for u = lambda - 0.5, which is why 0.5 is added to the
    // roots later. With eigenvalues 1, 0.5 and 0 the trace is 1.5, c1 is 0.5 and det is 0, so A =
    // 0, B = -0.25, C = 0 and the roots are 0.5, 0 and -0.5.
    const double A = 1.5 - tr;
    const double B = c1 - tr + 0.75;
    const double C = 0.125 - 0.25 * tr + 0.5 * c1 - det;
    const double Q = (3.0 * B - A * A) / 9.0;
    const double R = (9.0 * A * B - 27.0 * C - 2.0 * A * A * A) / 54.0;
    const double Q3 = Q * Q * Q;
    double D = Q3 + R * R;
    // A discriminant this small against Q^3 is rounding noise around a double root, so it is set
    // to zero and goes to the branch for coinciding eigenvalues.
    if (Q3 < 0.0 && std::fabs(D) < 1e-10 * std::fabs(Q3))
        D = 0.0;

    double u[3];
    bool diagonal = false;
    bool near_degenerate = false;
    if (D >= 1e-9) {
        // A symmetric matrix has only real eigenvalues, so a clearly positive discriminant cannot
        // be used, and the rows are not rotated.
        return 0.0;
    } else if (D > -1e-200) {
        if (std::fabs(a12) < m_diagonal_limit && std::fabs(a13) < m_diagonal_limit && std::fabs(a23) < m_diagonal_limit) {
            diagonal = true;
            u[0] = a11 - 0.5;
            u[1] = a22 - 0.5;
            u[2] = a33 - 0.5;
        } else {
            // Two eigenvalues (nearly) coincide: the closed form can neither
            // separate them nor give orthogonal eigenvectors.
            near_degenerate = true;
        }
    } else if (D < -1e-200) {
        TrigRoots(Q, R, A, u);
    } else {
        // A NaN discriminant fails every comparison above and ends here, before it can reach the
        // rows.
        return 0.0;
    }
    double L1 = 0.0, L2 = 0.0, L3 = 0.0;
    double e[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double* e1 = e;
    double* e2 = e + 3;
    double* e3 = e + 6;
    if (!near_degenerate) {
        L1 = u[0] + 0.5;
        L2 = u[1] + 0.5;
        L3 = u[2] + 0.5;
        SortDescending3(L1, L2, L3);
        if (L1 > 0.0) {
            if (diagonal)
                e1[0] = 1.0;
            else
                SolveNullVector3(a11 - L1, a22 - L1, a33 - L1, a12, a13, a23, &e1[0], &e1[1], &e1[2]);
        }
        if (L2 > 0.0) {
            if (diagonal)
                e2[1] = 1.0;
            else
                SolveNullVector3(a11 - L2, a22 - L2, a33 - L2, a12, a13, a23, &e2[0], &e2[1], &e2[2]);
        } else {
            // With no positive second eigenvalue the rows span a single direction, and any unit
            // vector perpendicular to e1 will do.
            PerpendicularUnit3(e1, e2);
        }
        // The cross product makes e3 perpendicular to both others without a third solve. A zero e1
        // or e2 makes it zero too, which the check below notices.
        Cross3(e1, e2, e3);
        NormaliseSmall(e1, 3);
        NormaliseSmall(e2, 3);
        NormaliseSmall(e3, 3);
    }
    if (near_degenerate || (L1 > 0.0 && (!AllFinite(e, 9) || OrthonormalityError(e, 3) > 1e-12))) {
        // The matrix entries are not shifted by 0.5, so the values from Jacobi are used as they
        // come. They replace the closed-form values so that eigenvalues and vectors belong
        // together.
        double work[9] = {a11, a12, a13, a12, a22, a23, a13, a23, a33};
        double values[3];
        JacobiEigen(work, 3, values, e, m_diagonal_limit);
        L1 = values[0];
        L2 = values[1];
        L3 = values[2];
    }
    if (!AllFinite(e, 9))
        return 0.0;

    m_eigenvalues[0] = s * L1;
    m_eigenvalues[1] = s * L2;
    m_eigenvalues[2] = s * L3;
    m_triple_warm = 1;
    const bool identity = e[0] == 1.0 && e[4] == 1.0 && e[8] == 1.0 && e[1] == 0.0 && e[2] == 0.0 && e[3] == 0.0 &&
                          e[5] == 0.0 && e[6] == 0.0 && e[7] == 0.0;
    // An exact identity leaves the rows as they are, so the pass over all n samples is saved and
    // the cache is filled from the products already at hand.
    if (identity) {
        m_triple_gram[0] = G[0];
        m_triple_gram[1] = G[1];
        m_triple_gram[2] = G[3];
    } else {
        RotateThree(x1, x2, x3, n, e, m_triple_gram[0], m_triple_gram[1], m_triple_gram[2]);
    }
    return s * L1;
}

double CBallOptimisation::RotateQuadruple(double* x0, double* x1, double* x2, double* x3, int n, int replay)
{
    if (!x0 || !x1 || !x2 || !x3 || n < 1)
        return 0.0;
    double* x[4] = {x0, x1, x2, x3};
    // Replay applies the rotation kept by the last full step to four other rows of any length n.
    // It computes no products and touches neither the cache nor the warm flag, so it fits between
    // two warm steps.
    if (replay) {
        const double* e = m_quad_rotation;
        for (int i = 0; i < n; ++i) {
            const double v0 = x0[i], v1 = x1[i], v2 = x2[i], v3 = x3[i];
            for (int r = 0; r < 4; ++r)
                x[r][i] = e[r * 4] * v0 + e[r * 4 + 1] * v1 + e[r * 4 + 2] * v2 + e[r * 4 + 3] * v3;
        }
        return 0.0;
    }
    double* G = m_gram4;
    // When warm, the upper left 3 x 3 block of m_gram4 still describes x0, x1 and x2, so only the
    // products with x3 are computed: four instead of ten.
    if (m_quad_warm) {
        for (int j = 0; j < 4; ++j)
            G[3 * 4 + j] = G[j * 4 + 3] = Dot(x3, x[j], n);
    } else {
        for (int i = 0; i < 4; ++i)
            for (int j = i; j < 4; ++j)
                G[i * 4 + j] = G[j * 4 + i] = Dot(x[i], x[j], n);
    }
    // In a Gram matrix no entry exceeds the largest diagonal entry in magnitude, so the plain
    // maximum does without absolute values.
    double s = G[0];
    for (int i = 0; i < 16; ++i)
        if (G[i] > s)
            s = G[i];
    m_quad_scale = s;
    // All four vectors zero (or no usable scale): nothing to rotate.
    if (!(s > 0.0) || !std::isfinite(s))
        return 0.0;
    double M[16];
    for (int i = 0; i < 16; ++i)
        M[i] = G[i] / s;
    auto m = [&M](int i, int j) { return M[i * 4 + j]; };

    // Coefficients of the characteristic polynomial: minus the trace, the sum of the principal 2 x
    // 2 minors, minus the sum of the principal 3 x 3 minors, and the determinant. For the diagonal
    // 1, 0.5, 0.25, 0 they are -1.75, 0.875, -0.125 and 0.
    const double a3 = -(m(0, 0) + m(1, 1) + m(2, 2) + m(3, 3));
    double a2 = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            a2 += m(i, i) * m(j, j) - m(i, j) * m(i, j);
    auto minor3 = [&](int p, int q, int r) {
        return Determinant3(m(p, p), m(p, q), m(p, r), m(q, p), m(q, q), m(q, r), m(r, p), m(r, q), m(r, r));
    };
    const double a1 = -(minor3(0, 1, 2) + minor3(0, 1, 3) + minor3(0, 2, 3) + minor3(1, 2, 3));
    const double a0 = m(0, 0) * minor3(1, 2, 3) -
                      m(0, 1) * Determinant3(m(1, 0), m(1, 2), m(1, 3), m(2, 0), m(2, 2), m(2, 3), m(3, 0), m(3, 2),
                                             m(3, 3)) +
                      m(0, 2) * Determinant3(m(1, 0), m(1, 1), m(1, 3), m(2, 0), m(2, 1), m(2, 3), m(3, 0), m(3, 1),
                                             m(3, 3)) -
                      m(0, 3) * Determinant3(m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2), m(3, 0), m(3, 1),
                                             m(3, 2));

    double L[4] = {0.0, 0.0, 0.0, 0.0};
    const bool closed = QuarticRoots(a3, a2, a1, a0, L);

    double e[16];
    double* e1 = e;
    double* e2 = e + 4;
    double* e3 = e + 8;
    double* e4 = e + 12;
    auto solve = [&](double l, double* out) {
        return SolveNullVector4(m(0, 0) - l, m(1, 1) - l, m(2, 2) - l, m(3, 3) - l, m(0, 1), m(0, 2), m(0, 3),
                                m(1, 2), m(1, 3), m(2, 3), &out[0], &out[1], &out[2], &out[3]);
    };
    auto dot4 = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; };
    // h - its projections on the given rows; zero when one of them has no length.
    auto complement = [&](const double* h, const double* const* rows, int count, double* out) {
        for (int i = 0; i < 4; ++i)
            out[i] = h[i];
        for (int r = 0; r < count; ++r) {
            const double rr = dot4(rows[r], rows[r]);
            if (rr <= 1e-200) {
                for (int i = 0; i < 4; ++i)
                    out[i] = 0.0;
                return;
            }
        }
        for (int r = 0; r < count; ++r) {
            const double f = dot4(h, rows[r]) / dot4(rows[r], rows[r]);
            for (int i = 0; i < 4; ++i)
                out[i] -= f * rows[r][i];
        }
    };
    for (double& v : e)
        v = 0.0;
    if (closed) {
        // Without a positive eigenvalue or a usable minor, a fixed vector stands in for e1 so that
        // the constructions below have something to start from.
        if (!(L[0] > 0.0) || !solve(L[0], e1))
            e1[0] = e1[1] = e1[2] = e1[3] = 1.0;
        if (!(L[1] > 0.0) || !solve(L[1], e2)) {
            // Flipping alternate signs gives a direction different from e1, and the projection
            // takes out what is left along it. For e1 = (1, 1, 1, 1) this is (-1, 1, -1, 1), which
            // is already perpendicular. e2 may be both input and output here because the factor
            // for the single row is computed before e2 changes.
            e2[0] = -e1[0];
            e2[1] = e1[1];
            e2[2] = -e1[2];
            e2[3] = e1[3];
            const double* rows[1] = {e1};
            complement(e2, rows, 1, e2);
        }
        // h is twice as long as e1 and has exactly e1 as its part along e1, so something remains
        // once that is removed: (1, 1, 1, 1) gives (-2, 2, 2, 2), and after the projection (-3, 1,
        // 1, 1).
        const double h[4] = {e1[0] - e1[1] - e1[2] - e1[3], e1[0] + e1[1] - e1[2] + e1[3],
                             e1[0] + e1[1] + e1[2] - e1[3], e1[0] - e1[1] + e1[2] + e1[3]};
        if (!(L[2] > 0.0) || !solve(L[2], e3)) {
            const double* rows[2] = {e1, e2};
            complement(h, rows, 2, e3);
        }
        const double* rows[3] = {e1, e2, e3};
        // The last row comes from completing the basis, without using L[3]. If h happens to lie in
        // the span of the other three rows, e4 is practically zero or inaccurate, and the
        // orthonormality check sends the group to Jacobi.
        complement(h, rows, 3, e4);
        for (int r = 0; r < 4; ++r)
            NormaliseSmall(e + 4 * r, 4);
    }
    if (!closed || !AllFinite(e, 16) || OrthonormalityError(e, 4) > 1e-12) {
        // The closed form gave up or lost its accuracy (a rank-deficient or
        // nearly degenerate group): the eigenvectors from a Jacobi solve keep
        // the rotation orthogonal.
        double work[16], values[4];
        for (int i = 0; i < 16; ++i)
            work[i] = M[i];
        JacobiEigen(work, 4, values, e, m_diagonal_limit);
    }
    // Kept for a later call with replay set, so it has to hold the rotation that is really
    // applied, including one from the Jacobi solve.
    for (int i = 0; i < 16; ++i)
        m_quad_rotation[i] = e[i];

    double g00 = 0.0, g11 = 0.0, g22 = 0.0, g01 = 0.0, g02 = 0.0, g12 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v0 = x0[i], v1 = x1[i], v2 = x2[i], v3 = x3[i];
        const double y0 = e[0] * v0 + e[1] * v1 + e[2] * v2 + e[3] * v3;
        const double y1 = e[4] * v0 + e[5] * v1 + e[6] * v2 + e[7] * v3;
        const double y2 = e[8] * v0 + e[9] * v1 + e[10] * v2 + e[11] * v3;
        const double y3 = e[12] * v0 + e[13] * v1 + e[14] * v2 + e[15] * v3;
        x0[i] = y0;
        x1[i] = y1;
        x2[i] = y2;
        x3[i] = y3;
        g00 += y0 * y0;
        g11 += y1 * y1;
        g22 += y2 * y2;
        g01 += y0 * y1;
        g02 += y0 * y2;
        g12 += y1 * y2;
    }
    // The block for the first three rows is replaced by the unscaled products of the new rows. The
    // entries of the fourth row are out of date now, but a warm step recomputes them before use.
    G[0] = g00;
    G[5] = g11;
    G[10] = g22;
    G[1] = G[4] = g01;
    G[2] = G[8] = g02;
    G[6] = G[9] = g12;
    m_quad_warm = 1;
    return g00;
}

double CBallOptimisation::RotateTripleByGramRows(double* x1, double* x2, double* x3, int n)
{
    if (!x1 || !x2 || !x3 || n <= 0)
        return 0.0;
    double* G = m_gram3;
    double* x[3] = {x1, x2, x3};
    // The warm flag is shared with RotateTriple and RotateTriplePairFirst, but the cached products
    // here live in m_gram3. Changing from one kind of step to another therefore needs the flag
    // cleared first.
    if (m_triple_warm) {
        for (int j = 0; j < 3; ++j)
            G[2 * 3 + j] = G[j * 3 + 2] = Dot(x3, x[j], n);
    } else {
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j)
                G[i * 3 + j] = G[j * 3 + i] = Dot(x[i], x[j], n);
    }
    ScaleWorkMatrix(G, 3);
    double gram[9];
    // The rotations below destroy the matrix, and the check needs the scaled original to fall back
    // on.
    for (int i = 0; i < 9; ++i)
        gram[i] = G[i];
    double previous = 1.0;
    // Pair rotations gather the largest eigenvalue in the first row, first against the third and
    // then against the second. The loop ends when the returned value repeats exactly, or after 20
    // rounds.
    for (int it = 0; it < 20; ++it) {
        RotatePair(G, G + 6, 3);
        const double v = RotatePair(G, G + 3, 3);
        if (v == previous)
            break;
        previous = v;
    }
    // Once the first row is settled, one rotation separates the other two. The rows are now
    // eigenvectors times eigenvalues, which CheckRotationRows normalises. m_eigenvalues is left
    // with the values of this last pair of matrix rows, not those of x1 to x3.
    RotatePair(G + 3, G + 6, 3);
    double e[9];
    for (int i = 0; i < 9; ++i)
        e[i] = G[i];
    CheckRotationRows(e, gram, 3, m_diagonal_limit);
    if (!AllFinite(e, 9))
        return 0.0;
    double g11, g22, g12;
    RotateThree(x1, x2, x3, n, e, g11, g22, g12);
    G[0] = g11;
    G[4] = g22;
    G[1] = G[3] = g12;
    m_triple_warm = 1;
    return g11;
}

double CBallOptimisation::RotateQuadrupleByGramRows(double* x0, double* x1, double* x2, double* x3, int n)
{
    if (!x0 || !x1 || !x2 || !x3 || n <= 0)
        return 0.0;
    double* G = m_gram4;
    double* x[4] = {x0, x1, x2, x3};
    // Flag and cache are the same as in RotateQuadruple, and both steps leave unscaled products
    // behind, so either can follow the other on a warm chain.
    if (m_quad_warm) {
        for (int j = 0; j < 4; ++j)
            G[3 * 4 + j] = G[j * 4 + 3] = Dot(x3, x[j], n);
    } else {
        for (int i = 0; i < 4; ++i)
            for (int j = i; j < 4; ++j)
                G[i * 4 + j] = G[j * 4 + i] = Dot(x[i], x[j], n);
    }
    ScaleWorkMatrix(G, 4);
    double gram[16];
    for (int i = 0; i < 16; ++i)
        gram[i] = G[i];
    double* row[4] = {G, G + 4, G + 8, G + 12};
    double previous = 1.0;
    for (int it = 0; it < 20; ++it) {
        // The inner triple steps work on four-entry rows of the matrix in changing combinations,
        // so their cached products would be wrong each time and the flag is cleared before every
        // call.
        m_triple_warm = 0;
        RotateTriple(row[0], row[1], row[3], 4);
        m_triple_warm = 0;
        const double v = RotateTriple(row[0], row[1], row[2], 4);
        if (v == previous)
            break;
        previous = v;
    }
    m_triple_warm = 0;
    // This call can leave m_triple_warm set with products of matrix rows, so a triple step on real
    // vectors must clear the flag before it starts.
    RotateTriple(row[1], row[2], row[3], 4);
    double e[16];
    for (int i = 0; i < 16; ++i)
        e[i] = G[i];
    CheckRotationRows(e, gram, 4, m_diagonal_limit);
    if (!AllFinite(e, 16))
        return 0.0;
    double g[3][3] = {};
    for (int i = 0; i < n; ++i) {
        const double v0 = x0[i], v1 = x1[i], v2 = x2[i], v3 = x3[i];
        double y[4];
        // All four new values are computed before any is stored, because each depends on all four
        // old ones.
        for (int r = 0; r < 4; ++r)
            y[r] = e[r * 4] * v0 + e[r * 4 + 1] * v1 + e[r * 4 + 2] * v2 + e[r * 4 + 3] * v3;
        for (int r = 0; r < 4; ++r)
            x[r][i] = y[r];
        for (int a = 0; a < 3; ++a)
            for (int b = a; b < 3; ++b)
                g[a][b] += y[a] * y[b];
    }
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b)
            G[a * 4 + b] = G[b * 4 + a] = g[a][b];
    m_quad_warm = 1;
    return g[0][0];
}

// The three-vector steps that find their eigenvectors by rotating the rows of
// the Gram matrix (this one and the five-vector step) share this check.
void CBallOptimisation::FinishGramRows(double* e, const double* gram, int g) const
{
    CheckRotationRows(e, gram, g, m_diagonal_limit);
}

double CBallOptimisation::RotateTriplePairFirst(double* x1, double* x2, double* x3, int n)
{
    if (!x1 || !x2 || !x3 || n < 1)
        return 0.0;
    double pair_value = 0.0;
    // A cold start first makes x1 and x2 orthogonal, so that their entry in the 3 x 3 matrix is
    // zero. A result of 0 means zero rows or n = 1, and the step stops.
    if (!m_triple_warm) {
        pair_value = RotatePair(x1, x2, n);
        if (pair_value == 0.0)
            return 0.0;
    }
    // Squared lengths of x1 and x2, from the pair rotation just made or, when warm, from the
    // previous triple. Any other step in between would overwrite m_eigenvalues and make them
    // wrong.
    const double c = m_eigenvalues[0];
    const double e = m_eigenvalues[1];
    const double s13 = Dot(x1, x3, n), s23 = Dot(x2, x3, n), s33 = Dot(x3, x3, n);
    const double M[9] = {c, 0.0, s13, 0.0, e, s23, s13, s23, s33};
    const double tr = c + e + s33;
    const double c1 = c * e + c * s33 + e * s33 - s13 * s13 - s23 * s23;
    const double det = c * e * s33 - c * s23 * s23 - e * s13 * s13;
    // lambda^3 + A lambda^2 + B lambda + C
    const double A = -tr, B = c1, C = -det;
    const double Q = (3.0 * B - A * A) / 9.0;
    const double R = (9.0 * A * B - 27.0 * C - 2.0 * A * A * A) / 54.0;
    const double D = Q * Q * Q + R * R;
    double L[3] = {0.0, 0.0, 0.0};
    // A positive discriminant can only come of rounding with (nearly) equal
    // eigenvalues: their vectors are taken from the Jacobi solve below.
    bool rejected = D >= 1e-200;
    if (rejected) {
    } else if (D > -1e-9) {
        // Near a double root the cubic has the roots 2S - A/3 and twice -S - A/3; the third is
        // taken from the trace so that the sum stays exact to rounding.
        const double S = std::cbrt(R);
        L[0] = 2.0 * S - A / 3.0;
        L[1] = -S - A / 3.0;
        L[2] = -A - L[0] - L[1];
    } else {
        TrigRoots(Q, R, A, L);
    }
    SortDescending3(L[0], L[1], L[2]);
    // Eigenvectors of the arrowhead matrix with the last coefficient 1, from
    // its first two rows: (c - l) x + s13 = 0, (e - l) y + s23 = 0.
    double vec[9] = {};
    for (int k = 0; k < 3 && !rejected; ++k) {
        double* v = vec + 3 * k;
        // With c = 4, s13 = 2, s33 = 1, s23 = 0 and root 5 this gives (2, 0, 1) up to sign of
        // zero. When a root equals c or e the division gives an infinity or NaN, which the test
        // below rejects.
        v[0] = -s13 / (c - L[k]);
        v[1] = -s23 / (e - L[k]);
        v[2] = 1.0;
        bool ok = AllFinite(v, 3);
        if (ok) {
            NormaliseSmall(v, 3);
            // An overlap above 0.5 with an earlier vector means that the same direction was found
            // twice.
            for (int j = 0; j < k && ok; ++j)
                ok = std::fabs(v[0] * vec[3 * j] + v[1] * vec[3 * j + 1] + v[2] * vec[3 * j + 2]) <= 0.5;
        }
        if (ok) {
            double Mv[3];
            // M v must point the same way as v to within 1e-6. A vector for a vanishing eigenvalue
            // usually fails, as M v is then mostly rounding noise, and is left to Jacobi.
            for (int r = 0; r < 3; ++r)
                Mv[r] = M[r * 3] * v[0] + M[r * 3 + 1] * v[1] + M[r * 3 + 2] * v[2];
            const double len = std::sqrt(Mv[0] * Mv[0] + Mv[1] * Mv[1] + Mv[2] * Mv[2]);
            double d = 0.0;
            for (int r = 0; r < 3; ++r) {
                const double diff = (len > 0.0 ? Mv[r] / len : 0.0) - v[r];
                d += diff * diff;
            }
            ok = std::sqrt(d) <= 1e-6;
        }
        if (!ok) {
            v[0] = v[1] = v[2] = 0.0;
            L[k] = 0.0;
            rejected = true;
        }
    }
    // A rejected eigenvector would wipe out one of the vectors: take all three
    // from a Jacobi solve of the matrix instead.
    if (rejected) {
        double work[9];
        // Scaling brings the entries to at most 1, so that m_diagonal_limit acts relative to the
        // size of the matrix; the eigenvalues are multiplied back afterwards.
        const double scale = std::fmax(std::fmax(std::fabs(c), std::fabs(e)), std::fabs(s33)) +
                             std::fabs(s13) + std::fabs(s23);
        if (!(scale > 1e-200) || !std::isfinite(scale))
            return pair_value;
        for (int i = 0; i < 9; ++i)
            work[i] = M[i] / scale;
        JacobiEigen(work, 3, L, vec, m_diagonal_limit);
        for (double& l : L)
            l *= scale;
    }
    // L[0] and L[1] are the squared lengths of the new x1 and x2, and the next warm step reads
    // them as c and e.
    for (int i = 0; i < 3; ++i)
        m_eigenvalues[i] = L[i];
    m_triple_warm = 1;
    // These three products are only needed to satisfy RotateThree; this step carries its state in
    // m_eigenvalues.
    double g11, g22, g12;
    RotateThree(x1, x2, x3, n, vec, g11, g22, g12);
    return L[0];
}
