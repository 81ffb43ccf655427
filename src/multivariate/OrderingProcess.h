// Ordering processes on a set of equal-length vectors: the leading factors
// of the set are found (NIPALS, the iterative SVD engine, or a sliding
// window of four-column decompositions) and the vectors are replaced as
// the ordering type asks: by their unprocessed data rebuilt from the first
// factors, by the factors themselves, or by what the decomposition leaves.
// The vectors are worked on in place; the unprocessed arrays are only read
// (any of them may be null). The factor set kept by types 1 and 3 lives in
// the caller's CFactorVectors so that a later pass (types 12 and 14) can
// weight by it.
#pragma once

#include <cmath>
#include <span>
#include <vector>

class CFactorVectors;

class COrderingProcess {
public:
    enum class Variant {
        Full,           // every type, NIPALS or the engine
        FirstVariable,  // every type, NIPALS only, keeps factors
        Basic,          // types 1, 2, 3 only, keeps nothing
    };

    COrderingProcess() = default;
    virtual ~COrderingProcess() = default;

    // Type t, factor count b, kept count c. Needs at least one vector (two
    // for the first-variable and basic variants); types 12 and 14 need a
    // kept set of length n. On return `factors` holds b x n values and
    // `scores` b x N. TRUE when the output step ran.
    int Run(std::span<double* const> vectors, std::span<const double* const> unprocessed, int n, int t, int b,
            int c, bool use_engine, Variant variant, CFactorVectors& kept);

    // The sliding orthogonal sort: type t (0 factor copies, 1 rebuild, 2
    // residuals, 3 rebuild of square roots, others factor copies), a factors
    // extracted, b of them used to rebuild.
    int RunOrthoSort(std::span<double* const> vectors, std::span<const double* const> unprocessed, int n, int t,
                     int a, int b);

    // NIPALS: b factors (rows of n) and scores (rows of M) of the vectors,
    // which are left with the factors removed.
    static void Nipals(std::span<double* const> vectors, int n, int b, std::vector<double>& factors,
                       std::vector<double>& scores);
    // r = sum over the first c factors of (y.F / F.F) F; zero-length factors
    // are skipped.
    static void Project(const double* y, const double* factors, int c, int n, double* r);
    static double SignedSqrt(double x) { return x > 0.0 ? std::sqrt(x) : -std::sqrt(-x); }
    // Whether type t rebuilds the data from the factors, and whether the
    // variant writes the factors themselves into the leading vectors.
    static bool Rebuilds(int t);
    static bool CopiesFactors(int t, Variant variant);

    const std::vector<double>& Factors() const { return m_factors; }
    const std::vector<double>& Scores() const { return m_scores; }
    // Start of every window decomposition of the last RunOrthoSort.
    const std::vector<int>& WindowStops() const { return m_window_stops; }

private:
    std::vector<double> m_factors;
    std::vector<double> m_scores;
    std::vector<int> m_window_stops;
};
