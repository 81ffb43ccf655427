// A second, smaller rotation engine: orthogonalises a vector set in place by
// three-vector rotations around one pivot at a time, with its own pair and
// three-vector steps that scale by the vectors' norms.
#pragma once

#include <span>

class CIterativeSVD {
public:
    CIterativeSVD();
    virtual ~CIterativeSVD();

    // Sweeps the vectors pivot by pivot; `count` is read on entry (0 relaxes
    // the tolerance from the fifth pivot on) and receives the number of
    // sweeps. False when nothing could be done.
    bool Run(std::span<double* const> vectors, int length, int limit, int* count);
    void RotatePair(double* first, double* second, int length);
    // Largest eigenvalue of the three rows' Gram matrix; 0 when refused.
    double RotateTriple(double* first, double* second, double* third, int length);
    static bool SolveNullVector3(double a, double b, double c, double d, double e, double f, double* x, double* y,
                                 double* z);
    static double Hypot(double a, double b);

    // 0 nothing cached; 2 the first two rows of the last call cached; 3 its
    // last two rows; 1 asks for form 3 on the next call.
    int m_cache_mode;
    double m_second_norm;
    double m_pair_total2;
    double m_first_norm2;
    double m_first_second2;
    double m_pair_total3;
    double m_third_norm3;
    double m_second_third3;

private:
    double m_cache_scale2;  // d^2 of the call that filled the cache
};
