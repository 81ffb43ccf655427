// The second iterative SVD engine.
#include "svd/IterativeSVD.h"

#include "svd/BallOptimisation.h"
#include "svd/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace svdrows;

// Mode 0 means that nothing is cached, so the zeros given to the cached sums are not read before a
// rotation has filled them.
CIterativeSVD::CIterativeSVD()
    : m_cache_mode(0), m_second_norm(0.0), m_pair_total2(0.0), m_first_norm2(0.0), m_first_second2(0.0),
      m_pair_total3(0.0), m_third_norm3(0.0), m_second_third3(0.0), m_cache_scale2(1.0)
{
}

CIterativeSVD::~CIterativeSVD() = default;

double CIterativeSVD::Hypot(double a, double b) { return svdrows::Hypot(a, b); }

// a, b, c are the diagonal of a symmetric 3 x 3 matrix, and d, e, f its entries (1,2), (1,3),
// (2,3), as RotateTriple passes them.
bool CIterativeSVD::SolveNullVector3(double a, double b, double c, double d, double e, double f, double* x,
                                     double* y, double* z)
{
    return CBallOptimisation::SolveNullVector3(a, b, c, d, e, f, x, y, z);
}

// Forms the 2 x 2 matrix of inner products of the rows and turns them by the eigenvector of its
// larger eigenvalue.
void CIterativeSVD::RotatePair(double* first, double* second, int length)
{
    if (length <= 1 || !first || !second)
        return;
    double total = SumSquares(first, length) + SumSquares(second, length);
    // Two zero rows would otherwise give 0 / 0 below.
    if (total == 0.0)
        total = 1.0;
    double a = 0.0, b = 0.0, c = 0.0;
    for (int i = 0; i < length; ++i) {
        const double u = first[i] / total, v = second[i] / total;
        a += u * u;
        b += u * v;
        c += v * v;
    }
    // The distance between the two eigenvalues. For a = 5, b = 2, c = 2 it is hypot(3, 4) = 5, and
    // the larger one is (7 + 5) / 2 = 6.
    const double d = svdrows::Hypot(a - c, 2.0 * b);
    const double l1 = (a + c + d) * 0.5;
    double p, q;
    PairEigenvector(a, b, c, l1, p, q);
    RotateByPair(first, second, length, p, q);
}

// Replaces the rows by their combinations along the eigenvectors of their 3 x 3 inner product
// matrix, largest first, and returns the largest eigenvalue unscaled. A return of 0 leaves the
// rows unchanged. In mode 2 the first two rows, in mode 3 the last two, must be those left by the
// previous call, as their sums come from the cache.
double CIterativeSVD::RotateTriple(double* first, double* second, double* third, int length)
{
    if (!first || !second || !third || length < 1)
        return 0.0;
    const int mode = m_cache_mode;
    const bool form2 = mode == 2, form3 = mode == 3;
    double n1 = 0.0, n2 = 0.0, n3 = 0.0;  // true squared norms where summed
    if (form2) {
        n3 = SumSquares(third, length);
    } else if (form3) {
        n1 = SumSquares(first, length);
    } else {
        n1 = SumSquares(first, length);
        n2 = SumSquares(second, length);
        n3 = SumSquares(third, length);
    }
    double d2 = form2 ? (m_pair_total2 + n3) / 3.0 : form3 ? (n1 + m_pair_total3) / 3.0 : (n1 + n2 + n3) / 3.0;
    double d = std::sqrt(d2);
    // Zero rows would make the divisions below undefined. The negated test also catches a NaN.
    if (!(d >= 1e-200)) {
        d = 1.0;
        d2 = 1.0;
    }
    // Cached entries are kept on the scale of the call that cached them.
    const double rescale = m_cache_scale2 / d2;
    double aa, bb, cc, ab, ac, bc;
    if (form2) {
        aa = m_first_norm2 * rescale;
        bb = m_second_norm * rescale;
        ab = m_first_second2 * rescale;
        cc = n3 / d2;
        ac = Dot(first, third, length) / d2;
        bc = Dot(second, third, length) / d2;
    } else if (form3) {
        bb = m_second_norm * rescale;
        bc = m_second_third3 * rescale;
        cc = m_third_norm3 * rescale;
        aa = n1 / d2;
        ab = Dot(first, second, length) / d2;
        ac = Dot(first, third, length) / d2;
    } else {
        aa = n1 / d2;
        bb = n2 / d2;
        cc = n3 / d2;
        ab = Dot(first, second, length) / d2;
        ac = Dot(first, third, length) / d2;
        bc = Dot(second, third, length) / d2;
    }
    // Coefficients of the characteristic polynomial l^3 + g l^2 + f l + c0. It is then rewritten
    // for x = l + h, which gives M, N and K; h is taken off again once the roots are known.
    const double g = -(aa + bb + cc);
    const double f = aa * bb + aa * cc + bb * cc - (ab * ab + ac * ac + bc * bc);
    const double c0 = -(aa * bb * cc + 2.0 * ab * ac * bc - aa * bc * bc - bb * ac * ac - cc * ab * ab);
    const double h = -aa / 2.0;
    const double M = g - 3.0 * h;
    const double N = f - 2.0 * g * h + 3.0 * h * h;
    const double K = c0 - f * h + g * h * h - h * h * h;
    const double Q = (3.0 * N - M * M) / 9.0;
    const double R = (9.0 * M * N - 27.0 * K - 2.0 * M * M * M) / 54.0;
    const double D = Q * Q * Q + R * R;
    double roots[3];
    // A symmetric matrix has three real roots, so D may exceed 0 only by rounding; a larger D, or
    // a NaN, ends the call before the rows change.
    if (!(D < 1e-9)) {
        return 0.0;
    } else if (D > -1e-200) {
        // Repeated roots; a negative R would make the two larger equal, where
        // the cube root gives no usable eigenvector.
        if (R < 0.0)
            return 0.0;
        // Eigenvalues 2, 0.5, 0.5 give Q = -0.25 and R = 0.125, hence s = 0.5; with the mean of 1
        // added back the roots are 1 + 2 * 0.5 and 1 - 0.5.
        const double s = std::cbrt(R);
        roots[0] = 2.0 * s - M / 3.0;
        roots[1] = roots[2] = -s - M / 3.0;
    } else {
        const double Q3 = Q * Q * Q;
        if (!(Q3 < -1e-300))
            return 0.0;
        double cosine = R / std::sqrt(-Q3);
        // Rounding can push the quotient just past 1, where acos would return a NaN.
        cosine = cosine > 1.0 ? 1.0 : cosine < -1.0 ? -1.0 : cosine;
        const double theta = std::acos(cosine) / 3.0;
        const double pi = 4.0 * std::atan(1.0);
        for (int k = 0; k < 3; ++k)
            roots[k] = 2.0 * std::sqrt(-Q) * std::cos(theta + k * 2.0 * pi / 3.0) - M / 3.0;
    }
    // Sorted in descending order below, so that the first row of e, and with it the first output
    // row, belongs to the largest eigenvalue.
    double l[3] = {roots[0] - h, roots[1] - h, roots[2] - h};
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (l[j] > l[i])
                std::swap(l[i], l[j]);
    double e[9] = {};
    if (l[0] > 0.0)
        SolveNullVector3(aa - l[0], bb - l[0], cc - l[0], ab, ac, bc, &e[0], &e[1], &e[2]);
    // With no positive second eigenvalue the rows span one direction, and a unit vector
    // perpendicular to the first will do.
    if (l[1] > 0.0)
        SolveNullVector3(aa - l[1], bb - l[1], cc - l[1], ab, ac, bc, &e[3], &e[4], &e[5]);
    else
        CBallOptimisation::PerpendicularUnit3(e, e + 3);
    // The cross product completes the basis without solving for the third eigenvector.
    e[6] = e[1] * e[5] - e[2] * e[4];
    e[7] = e[2] * e[3] - e[0] * e[5];
    e[8] = e[0] * e[4] - e[1] * e[3];
    for (int r = 0; r < 3; ++r)
        NormaliseRow(e + 3 * r, 3);
    // Tested before the rows are overwritten, so a failed solve leaves them intact.
    for (double v : e)
        if (!std::isfinite(v))
            return 0.0;
    if (mode < 0 || mode > 3)
        return d2 * l[0];
    // The product of rows 1 and 3 is not summed, as neither cached pair contains it.
    double s11 = 0.0, s22 = 0.0, s33 = 0.0, s12 = 0.0, s23 = 0.0;
    for (int i = 0; i < length; ++i) {
        // The three values are read first because the rows are overwritten in place.
        const double v1 = first[i], v2 = second[i], v3 = third[i];
        const double y1 = e[0] * v1 + e[1] * v2 + e[2] * v3;
        const double y2 = e[3] * v1 + e[4] * v2 + e[5] * v3;
        const double y3 = e[6] * v1 + e[7] * v2 + e[8] * v3;
        first[i] = y1;
        second[i] = y2;
        third[i] = y3;
        s11 += y1 * y1;
        s22 += y2 * y2;
        s33 += y3 * y3;
        s12 += y1 * y2;
        s23 += y2 * y3;
    }
    m_cache_scale2 = d2;
    if (mode == 0 || mode == 2) {
        m_cache_mode = 2;
        m_first_norm2 = s11 / d2;
        m_second_norm = s22 / d2;
        m_first_second2 = s12 / d2;
        // Kept unscaled, because the next call needs it to work out its own d2 before it can
        // rescale the other entries.
        m_pair_total2 = s11 + s22;
    } else {
        m_cache_mode = 3;
        m_second_norm = s22 / d2;
        m_third_norm3 = s33 / d2;
        m_second_third3 = s23 / d2;
        m_pair_total3 = s22 + s33;
    }
    return d2 * l[0];
}

bool CIterativeSVD::Run(std::span<double* const> vectors, int length, int limit, int* count)
{
    const int a = static_cast<int>(vectors.size());
    if (a < 2 || length < 2 || limit < 1)
        return false;
    if (a == 2) {
        RotatePair(vectors[0], vectors[1], length);
        return true;
    }
    if (a == 3) {
        m_cache_mode = 0;
        RotateTriple(vectors[0], vectors[1], vectors[2], length);
        return true;
    }
    std::vector<double> copy;
    if (!Allocate(copy, length))
        return false;
    // A nonzero count on entry keeps the fine tolerance for all pivots; with zero or no count it
    // loosens to 0.01 from the fifth pivot on.
    const int entry = count ? *count : 0;
    int total = 0;
    double tolerance = 1e-9;
    int p = 0;
    // Stops short of the last three rows, which one rotation settles at the end. With 6 rows and a
    // large limit the pivots are 0, 1, 2 and the closing triple is 3, 4, 5.
    for (; p < limit && p < a - 3; ++p) {
        m_cache_mode = 0;
        double* pivot = vectors[p];
        if (!pivot)
            return false;
        std::copy(pivot, pivot + length, copy.begin());
        if (p > 3 && entry == 0)
            tolerance = 0.01;
        // The huge starting change lets the first sweep run.
        double change = 1e200, r = 0.0;
        for (int it = 0; it < 120 && change > (r + 1.0) * tolerance; ++it) {
            m_cache_mode = 0;
            double value = 0.0;
            // The first two rows stay the same through a sweep while the third changes, which is
            // what the mode 2 cache requires. For 6 rows and p = 0 the third row is 5, 4, 3, 2.
            for (int t = a - 1; t >= p + 2; --t)
                value = RotateTriple(pivot, vectors[p + 1], vectors[t], length);
            // The square root brings the eigenvalue to the scale of the row's values; with r = 99
            // the sweeps stop once the change is at most 1e-7 under the fine tolerance.
            r = std::sqrt(std::fabs(value));
            change = MaxChangeAndCopy(pivot, copy.data(), length);
            ++total;
        }
    }
    if (count)
        *count = total;
    // Skipped when the limit ended the loop early, as rows between the last pivot and the final
    // three are then still untreated as pivots.
    if (p >= a - 3) {
        m_cache_mode = 0;
        RotateTriple(vectors[a - 3], vectors[a - 2], vectors[a - 1], length);
    }
    return true;
}
