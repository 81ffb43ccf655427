/*
 * Replaces a set of vectors by a rebuild from their leading factors, by the factors themselves or
 * by the residuals, as a type number selects. Run scales the vectors in place, decomposes them,
 * then for a rebuild scales the unprocessed data the same way, projects it on the factors and
 * undoes the scaling. RunOrthoSort gets its factors from sliding four-vector decompositions
 * instead. The unprocessed arrays must not share storage with the vectors, which are overwritten
 * before the rebuild reads the unprocessed data.
 */
#include "multivariate/OrderingProcess.h"

#include "multivariate/FactorVectors.h"
#include "multivariate/SVDecom.h"
#include "svd/BallOptimisation.h"
#include "svd/RowKernels.h"

#include <algorithm>
#include <cmath>

namespace {



std::size_t OrderIdx(int i) { return static_cast<std::size_t>(i); }

// Scalings of the ordering types: a value x of vector i in channel j goes
// forward before the decomposition and a rebuilt value comes back.
struct COrderingScaling {
    int type = 1;
    int kept_mode = 1;
    std::vector<double> d;  // channel scale D
    std::vector<double> s;  // vector scale s

    // Types 5, 7, 9 and 11 scale like the even type below them but have no case in Back, since
    // they hand out factors in scaled units instead of a rebuild.
    double Forward(double x, int i, int j) const
    {
        switch (type) {
        case 3:
            return COrderingProcess::SignedSqrt(x);
        case 4:
        case 5:
            return x / d[OrderIdx(j)];
        case 6:
        case 7:
            // With d = 4, x = 10 becomes (10 - 4) / 2 = 3 and Back returns 3 * 2 + 4 = 10. A d
            // near zero is only subtracted, which avoids dividing by zero.
            return d[OrderIdx(j)] > 1e-200 ? (x - d[OrderIdx(j)]) / std::sqrt(d[OrderIdx(j)]) : x - d[OrderIdx(j)];
        case 8:
        case 9:
            return x / (d[OrderIdx(j)] * s[OrderIdx(i)]);
        case 10:
        case 11:
            return x / s[OrderIdx(i)];
        default:
            return x;
        }
    }
    double Back(double r, int i, int j) const
    {
        switch (type) {
        case 3:
            return r * std::fabs(r);
        case 4:
            return r * d[OrderIdx(j)];
        case 6:
            return d[OrderIdx(j)] > 1e-200 ? r * std::sqrt(d[OrderIdx(j)]) + d[OrderIdx(j)] : r + d[OrderIdx(j)];
        case 8:
            return r * d[OrderIdx(j)] * s[OrderIdx(i)];
        case 10:
            return r * s[OrderIdx(i)];
        default:
            return r;
        }
    }
};

// Weighted form of o for types 12 and 14: o / sqrt(w) (kept mode 1) or
// o / w (kept mode 3), w the projection of o onto the kept set.
bool OrderingWeights(const CFactorVectors& kept, const double* o, int n, std::vector<double>& w)
{
    return o != nullptr && kept.KeptFactorLength() == n && kept.KeptFactorMode() != -1 &&
           kept.ProjectOntoStoredFactors(w, o, n);
}

double OrderingWeightFactor(int kept_mode, double w) { return kept_mode == 3 ? w : std::sqrt(w); }

}  // namespace


void COrderingProcess::Project(const double* y, const double* factors, int c, int n, double* r)
{
    std::fill(r, r + n, 0.0);
    for (int f = 0; f < c; ++f) {
        const double* F = factors + OrderIdx(f) * OrderIdx(n);
        const double ff = svdrows::Dot(F, F, n);
        if (!(ff > 0.0))
            continue;
        // Dividing by F.F lets factors of any length serve: y = (3, 4) and F = (2, 0) give k = 6 /
        // 4 = 1.5 and r = (3, 0). The shares are simply added, which is a true projection only
        // while the factors are mutually orthogonal.
        const double k = svdrows::Dot(y, F, n) / ff;
        for (int j = 0; j < n; ++j)
            r[j] += k * F[j];
    }
}

// Alternates between p, a direction across the channels, and t, one weight for each vector. As
// they settle, the lengths q and r both approach the singular value, so their agreement within
// 1e-4 ends the passes.
void COrderingProcess::Nipals(std::span<double* const> vectors, int n, int b, std::vector<double>& factors,
                              std::vector<double>& scores)
{
    const int m = static_cast<int>(vectors.size());
    factors.assign(OrderIdx(b) * OrderIdx(n), 0.0);
    scores.assign(OrderIdx(b) * OrderIdx(m), 0.0);
    std::vector<double> p(OrderIdx(n));
    std::vector<double> t(OrderIdx(m));
    for (int f = 0; f < b; ++f) {
        std::fill(p.begin(), p.end(), 0.0);
        for (double* x : vectors)
            for (int j = 0; j < n; ++j)
                p[OrderIdx(j)] += x[j];
        for (int pass = 0; pass < 200; ++pass) {
            const double q = std::sqrt(svdrows::Dot(p.data(), p.data(), n));
            if (q > 1e-200)
                for (double& v : p)
                    v /= q;
            for (int i = 0; i < m; ++i)
                t[OrderIdx(i)] = svdrows::Dot(vectors[OrderIdx(i)], p.data(), n);
            const double r = std::sqrt(svdrows::Dot(t.data(), t.data(), m));
            if (r > 1e-200)
                for (double& v : t)
                    v /= r;
            // Tested before p is rebuilt but acted on after, so that p matches the final t when
            // the factor is subtracted. Vectors already reduced to zero fail the strict test, run
            // all 200 passes and give a zero factor.
            const bool converged = std::fabs(r - q) < 1e-4 * q;
            std::fill(p.begin(), p.end(), 0.0);
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < n; ++j)
                    p[OrderIdx(j)] += vectors[OrderIdx(i)][j] * t[OrderIdx(i)];
            if (converged)
                break;
        }
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                vectors[OrderIdx(i)][j] -= t[OrderIdx(i)] * p[OrderIdx(j)];
        double* F = factors.data() + OrderIdx(f) * OrderIdx(n);
        const double t_length = std::sqrt(svdrows::Dot(t.data(), t.data(), m));
        for (int j = 0; j < n; ++j)
            F[j] = p[OrderIdx(j)] * t_length;
        const double f_length = std::sqrt(svdrows::Dot(F, F, n));
        double* T = scores.data() + OrderIdx(f) * OrderIdx(m);
        // t has unit length, so F carries the singular value and T is stretched to carry it too; F
        // times T would therefore count it twice.
        for (int i = 0; i < m; ++i)
            T[i] = t[OrderIdx(i)] * f_length;
    }
}

bool COrderingProcess::Rebuilds(int t) { return t == 1 || t == 3 || t == 4 || t == 6 || t == 8 || t == 10 || t == 12; }

// Run does not call this but makes the same choice through its own branches, so the two have to
// change together.
bool COrderingProcess::CopiesFactors(int t, Variant variant)
{
    if (variant == Variant::Basic)
        return t != 1 && t != 2 && t != 3;
    return t != 2 && !Rebuilds(t);
}

int COrderingProcess::Run(std::span<double* const> vectors, std::span<const double* const> unprocessed, int n, int t,
                          int b, int c, bool use_engine, Variant variant, CFactorVectors& kept)
{
    const int m = static_cast<int>(vectors.size());
    if (n < 1 || m < (variant == Variant::Full ? 1 : 2) || unprocessed.size() != vectors.size())
        return 0;
    if (variant == Variant::Basic && t != 1 && t != 2 && t != 3)
        t = 0;  // factor copies
    if (variant != Variant::Full)
        use_engine = false;

    COrderingScaling scale;
    scale.type = t;
    std::vector<double> w;
    if (t == 12 || t == 14) {
        if (kept.KeptFactorMode() == -1 || kept.KeptFactorLength() != n)
            return 0;
        scale.kept_mode = kept.KeptFactorMode();
        for (int i = 0; i < m; ++i) {
            const double* o = unprocessed[OrderIdx(i)];
            if (!OrderingWeights(kept, o, n, w))
                continue;
            for (int j = 0; j < n; ++j)
                vectors[OrderIdx(i)][j] = o[j] / OrderingWeightFactor(scale.kept_mode, w[OrderIdx(j)]);
        }
    } else if (t >= 4 && t <= 11) {
        if (t <= 9) {
            scale.d.assign(OrderIdx(n), 0.0);
            for (double* x : vectors)
                for (int j = 0; j < n; ++j)
                    scale.d[OrderIdx(j)] += x[j];
            for (double& d : scale.d) {
                if (t <= 5 || t >= 8) {
                    // With m = 4 and a channel sum of 64 the scale is sqrt(16) = 4. Forward
                    // divides by it, hence the fallback to 1; types 6 and 7 need none because
                    // Forward tests d itself.
                    d = std::sqrt(std::fabs(d) / m);
                    if (d < 1e-200)
                        d = 1.0;
                } else {
                    d = std::fabs(d) / m;
                }
            }
        }
        // Both scales are taken from the unscaled values, so this has to finish before Forward
        // overwrites the vectors below.
        if (t >= 8) {
            scale.s.assign(OrderIdx(m), 1.0);
            for (int i = 0; i < m; ++i) {
                double sum = 0.0;
                for (int j = 0; j < n; ++j)
                    sum += vectors[OrderIdx(i)][j];
                const double s = std::sqrt(std::fabs(sum) / n);
                scale.s[OrderIdx(i)] = s < 1e-200 ? 1.0 : s;
            }
        }
    }
    if (t != 12 && t != 14)
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                vectors[OrderIdx(i)][j] = scale.Forward(vectors[OrderIdx(i)][j], i, j);

    // A negative kept count asks for nothing.
    c = std::max(c, 0);
    // Keeps 0 <= c <= b <= m, so that projecting on c factors stays within the b stored rows and b
    // factor copies fit into the vectors. With m = 5, b = 3 and c = 8, b rises to 8 and both are
    // cut to 5.
    b = std::max(b, 1);
    b = std::max(b, c);
    b = std::min(b, m);
    c = std::min(c, m);

    if (use_engine) {
        CBallOptimisation engine;
        int sweeps = 0;
        std::vector<double*> second;
        for (const double* o : unprocessed)
            second.push_back(const_cast<double*>(o));
        const bool whole = std::none_of(second.begin(), second.end(), [](const double* o) { return o == nullptr; });
        engine.Run(vectors, whole ? std::span<double* const>(second) : std::span<double* const>(), m, n, b, &sweeps,
                   1, 16);
        m_factors.assign(OrderIdx(b) * OrderIdx(n), 0.0);
        m_scores.assign(OrderIdx(b) * OrderIdx(m), 0.0);
        for (int f = 0; f < b; ++f) {
            double* F = m_factors.data() + OrderIdx(f) * OrderIdx(n);
            std::copy(vectors[OrderIdx(f)], vectors[OrderIdx(f)] + n, F);
            double* T = m_scores.data() + OrderIdx(f) * OrderIdx(m);
            // Scores on this path come from the unscaled, unprocessed data and are brought to unit
            // length, unlike those from Nipals, which carry the singular value.
            for (int i = 0; i < m; ++i)
                T[i] = unprocessed[OrderIdx(i)] != nullptr ? svdrows::Dot(unprocessed[OrderIdx(i)], F, n) : 0.0;
            const double tt = svdrows::Dot(T, T, m);
            if (tt > 1e-200)
                for (int i = 0; i < m; ++i)
                    T[i] /= std::sqrt(tt);
        }
    } else {
        Nipals(vectors, n, b, m_factors, m_scores);
    }

    // The factors are kept in the scale they were found in, so those of type 3 describe signed
    // square roots, and t goes with them.
    if ((t == 1 || t == 3) && variant != Variant::Basic)
        kept.SetKeptFactors(std::vector<double>(m_factors.begin(), m_factors.begin() + OrderIdx(c) * OrderIdx(n)), c, n, t);

    if (t == 2)
        return 1;
    if (COrderingProcess::Rebuilds(t)) {
        std::vector<double> y(OrderIdx(n)), r(OrderIdx(n));
        for (int i = 0; i < m; ++i) {
            const double* o = unprocessed[OrderIdx(i)];
            if (o == nullptr)
                continue;
            if (t == 12) {
                // w holds the weights of one vector at a time, so they are worked out again here
                // and must last until the result is multiplied back.
                if (!OrderingWeights(kept, o, n, w))
                    continue;
                for (int j = 0; j < n; ++j)
                    y[OrderIdx(j)] = o[j] / OrderingWeightFactor(scale.kept_mode, w[OrderIdx(j)]);
            } else {
                for (int j = 0; j < n; ++j)
                    y[OrderIdx(j)] = scale.Forward(o[j], i, j);
            }
            Project(y.data(), m_factors.data(), c, n, r.data());
            for (int j = 0; j < n; ++j)
                vectors[OrderIdx(i)][j] = t == 12 ? r[OrderIdx(j)] * OrderingWeightFactor(scale.kept_mode, w[OrderIdx(j)])
                                             : scale.Back(r[OrderIdx(j)], i, j);
        }
        return 1;
    }
    for (int f = 0; f < b; ++f)
        std::copy(m_factors.begin() + OrderIdx(f) * OrderIdx(n), m_factors.begin() + OrderIdx(f + 1) * OrderIdx(n), vectors[OrderIdx(f)]);
    return 1;
}

// Here a is the number extracted and b the number used to rebuild, the parts that b and c play in
// Run.
int COrderingProcess::RunOrthoSort(std::span<double* const> vectors, std::span<const double* const> unprocessed,
                                   int n, int t, int a, int b)
{
    const int m = static_cast<int>(vectors.size());
    m_window_stops.clear();
    if (n < 1 || m < 1 || unprocessed.size() != vectors.size())
        return 0;
    if (t == 3)
        for (double* x : vectors)
            for (int j = 0; j < n; ++j)
                x[j] = SignedSqrt(x[j]);
    b = std::max(b, 0);
    a = std::max(a, 1);
    a = std::max(a, b);
    a = std::min(a, m);
    b = std::min(b, m);
    m_factors.assign(OrderIdx(a) * OrderIdx(n), 0.0);
    m_scores.assign(OrderIdx(a) * OrderIdx(m), 0.0);
    CFactorVectors pairs;
    for (int f = 0; f < a; ++f) {
        // The window needs four vectors; a smaller set is not windowed.
        if (m >= 4) {
            // Windows move from the back to the front in steps of two, and the last is pinned at
            // 0: m = 9 gives starts 5, 3, 1, 0 and m = 8 gives 4, 2, 0, 0. The overlap hands the
            // two strongest vectors of one window to the next, so strength travels to the front.
            int start = m - 4;
            bool last = false;
            for (;;) {
                m_window_stops.push_back(start);
                CSVDecom svd(n, 4);
                // A failed decomposition leaves its window as it was. The flag true keeps the
                // singular values in the vectors, without which later windows could not compare
                // their strength.
                if (svd.DecomposeColumns(std::span<const double* const>(vectors.data() + start, 4), 0))
                    svd.GetSortedLeftVectors(std::span<double* const>(vectors.data() + start, 4), true);
                if (last)
                    break;
                start -= 2;
                if (start < 0) {
                    start = 0;
                    last = true;
                }
            }
        }
        double* F = m_factors.data() + OrderIdx(f) * OrderIdx(n);
        std::copy(vectors[0], vectors[0] + n, F);
        const double length = std::sqrt(svdrows::Dot(F, F, n));
        if (length > 1e-200)
            for (int j = 0; j < n; ++j)
                F[j] /= length;
        double* T = m_scores.data() + OrderIdx(f) * OrderIdx(m);
        for (int i = 0; i < m; ++i) {
            T[i] = svdrows::Dot(vectors[OrderIdx(i)], F, n);
            for (int j = 0; j < n; ++j)
                vectors[OrderIdx(i)][j] -= T[i] * F[j];
        }
        // Removing F leaves vectors[0] near zero, since F was its direction. Pairs overlap by one
        // vector, so what one call changes feeds the next. Below four vectors no window refills
        // the front, and the next factor rests on these calls alone.
        for (int i = 0; i + 1 < m; ++i)
            pairs.RotatePair(vectors[OrderIdx(i)], vectors[OrderIdx(i + 1)], n);
        const double t_length = std::sqrt(svdrows::Dot(T, T, m));
        for (int j = 0; j < n; ++j)
            F[j] *= t_length;
    }
    if (t == 2)
        return 1;
    if (t == 1 || t == 3) {
        std::vector<double> y(OrderIdx(n)), r(OrderIdx(n));
        for (int i = 0; i < m; ++i) {
            const double* o = unprocessed[OrderIdx(i)];
            if (o == nullptr)
                continue;
            for (int j = 0; j < n; ++j)
                y[OrderIdx(j)] = t == 3 ? SignedSqrt(o[j]) : o[j];
            // Uses only the first b of the a factors; their length does not matter, since Project
            // divides it out.
            Project(y.data(), m_factors.data(), b, n, r.data());
            for (int j = 0; j < n; ++j)
                vectors[OrderIdx(i)][j] = t == 3 ? r[OrderIdx(j)] * std::fabs(r[OrderIdx(j)]) : r[OrderIdx(j)];
        }
        return 1;
    }
    for (int f = 0; f < a; ++f)
        std::copy(m_factors.begin() + OrderIdx(f) * OrderIdx(n), m_factors.begin() + OrderIdx(f + 1) * OrderIdx(n), vectors[OrderIdx(f)]);
    return 1;
}
