// Small in-place operations on equal-length data vectors used by the factor
// methods: projection, one Gram-Schmidt step, the sum-and-difference pair,
// analytic rotations of two or three vectors onto the eigenvectors of their
// Gram matrix, and the projection onto the factor set kept by an ordering
// process. Refusal is told only by the result and leaves the vectors as
// they were. Built for one task; not shared between threads.
#pragma once

#include <vector>

class CFactorVectors {
public:
    CFactorVectors() = default;
    virtual ~CFactorVectors() = default;

    // p = (v.p / v.v) v; the old p goes to copy_out first when given. False
    // when n <= 1 or v.v < 1e-200.
    int ProjectOntoVector(const double* v, double* p, double* copy_out, int n);
    // q = q - (v.q / v.v) v; false when n <= 1 or v.v < 1e-200.
    int OrthogonaliseToVector(const double* v, double* q, int n);
    // a = a + b, b = (a - b) made orthogonal to the new a; false when
    // n <= 1 or the sum has no length.
    int SumAndDifference(double* a, double* b, int n);
    // Rotates a and b onto the eigenvectors of their 2 x 2 Gram matrix;
    // the larger eigenvalue, 0 when n <= 1.
    double RotatePair(double* a, double* b, int n);
    double RotatePairCopy(double* a, double* b, int n);
    // Analytic 3 x 3 rotation; the largest eigenvalue, or 0 (or the stored
    // largest eigenvalue) when refused. Stores the eigenvalues on success.
    double RotateTriple(double* a, double* b, double* c, int n);
    // Projects values onto the kept factor set; out has n elements, each at
    // least 1. False when values is null or n < 1.
    int ProjectOntoStoredFactors(std::vector<double>& out, const double* values, int n) const;
    void ClearStoredEigenvalues() { m_eigenvalues_stored = 0; }
    // Rotation by half the angle that diagonalises the pair's Gram matrix;
    // false when n < 2.
    int RotatePairByHalfAngle(double* a, double* b, int n);
    // Pair rotation that stores its two eigenvalues; the larger, 0 when
    // refused.
    double RotatePairKeepEigenvalues(double* a, double* b, int n);

    // RotateTriple that also stores its eigenvectors, checks them against
    // the Gram matrix and, with the convergence check asked for, sets the
    // stop flag when nothing moved any more; the largest eigenvalue.
    double RotateTripleTracked(double* a, double* b, double* c, int n);
    // As RotateTripleTracked with (a, b) taken as an already rotated pair,
    // rotating it first when no eigenvalues are stored.
    double RotateTripleAfterPair(double* a, double* b, double* c, int n);
    // Sweeps of pair / triple steps over m vectors of n values for the
    // first k leading vectors; sweeps receives the number of sweeps run.
    void SweepPairs(double* const* vectors, int m, int n, int k, int* sweeps);
    void SweepTriples(double* const* vectors, int m, int n, int k, int* sweeps, int keep_going);

    // The factor set written by an ordering process: count vectors of
    // length values each, one after the other; mode is the ordering type.
    void SetKeptFactors(std::vector<double> factors, int count, int length, int mode);

    double StoredEigenvalue(int i) const { return m_stored_eigenvalues[i]; }
    int EigenvaluesStored() const { return m_eigenvalues_stored; }
    int StopFlag() const { return m_stop; }
    void SetConvergenceCheck(int check) { m_check_convergence = check; }
    int KeptFactorCount() const { return m_kept_factor_count; }
    int KeptFactorLength() const { return m_kept_factor_length; }
    int KeptFactorMode() const { return m_kept_factor_mode; }

private:
    double TrackedTriple(double* a, double* b, double* c, int n, bool after_pair);

    double m_stored_eigenvalues[3] = {0.0, 0.0, 0.0};
    int m_eigenvalues_stored = 0;
    double m_stored_vectors[3][3] = {};
    int m_check_convergence = 0;
    int m_stop = 0;
    std::vector<double> m_kept_factors;
    int m_kept_factor_count = 0;
    int m_kept_factor_length = 0;
    int m_kept_factor_mode = -1;
};
