// Singular value decomposition of a dense m x n matrix (m >= n) by Householder
// bidiagonalisation and then, for the bidiagonal, implicit-shift QR (small
// matrices: its rotations turn the vectors formed from the reflectors) or
// divide and conquer (larger ones: the reflectors are applied in blocks to
// its vectors). It serves the sets that the rotation sweeps cannot shrink
// first (square and near-square ones) and the triangular factor of tall sets.
#pragma once

#include "svd/BidiagonalDivideConquer.h"
#include "svd/BidiagonalQR.h"
#include "svd/WorkArray.h"

#include <cstddef>
#include <vector>

class CBidiagonalSVD {
public:
    CBidiagonalSVD() = default;
    CBidiagonalSVD(const CBidiagonalSVD&) = delete;
    CBidiagonalSVD& operator=(const CBidiagonalSVD&) = delete;
    virtual ~CBidiagonalSVD() = default;

    // columns: n pointers to m values, only read (m >= n >= 1). Writes U (n
    // rows of m: the left vectors), V (n rows of n: the right vectors; V_i[j]
    // refers to column j) and w (n values >= 0, largest first), so that
    // column j = sum_i w[i] V_i[j] U_i. False when the sizes are refused,
    // memory cannot be had or the QR iteration does not converge.
    bool Decompose(const double* const* columns, int n, int m, double* U, double* V, double* w);

    // From this many columns on, the bidiagonal is decomposed by divide and conquer.
    static constexpr int kDivideMinimum = 64;

private:
    void Bidiagonalise(int n, int m);
    void FormLeftVectors(int n, int m, double* U) const;
    void FormRightVectors(int n, int m, double* V);
    // The right reflectors' vectors as columns of n values (g[k + 1] = 1 implied).
    void GatherRightReflectors(int n, int m, double* g) const;
    bool DecomposeByQR(int n, int m, double* U, double* V, double* w);
    bool DecomposeByDivision(int n, int m, double* U, double* V, double* w);

    CWorkArray<double> m_a;       // m x n column-major; afterwards the reflectors
    std::vector<double> m_tau_l;  // scales of the left reflectors
    std::vector<double> m_tau_r;  // scales of the right reflectors
    std::vector<double> m_y;      // pending right update A -= y g^T
    std::vector<double> m_z;      // running sum of the next right product
    std::vector<double> m_d;      // diagonal of the bidiagonal
    std::vector<double> m_e;      // superdiagonal
    std::vector<double> m_g;      // right reflectors gathered
    std::vector<double> m_work;   // blocked reflectors
    CBidiagonalQR m_qr;
    CBidiagonalDivideConquer m_divide;
};
