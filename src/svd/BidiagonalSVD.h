// Singular value decomposition of a dense m x n matrix (m >= n) by Householder
// bidiagonalisation and implicit-shift QR on the bidiagonal. It serves the
// sets that the rotation sweeps cannot shrink first (square and near-square
// ones) and the triangular factor of tall sets. The plane rotations of the QR
// steps are gathered and applied to the vectors a cache line of columns at a
// time, so that a batch of sweeps reads each vector row once.
#pragma once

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

    struct Rotation {
        int a;  // rows a and b: a <- c a + s b, b <- c b - s a
        int b;
        double c;
        double s;
    };

private:

    void Bidiagonalise(int n, int m);
    void FormLeftVectors(int n, int m, double* U) const;
    void FormRightVectors(int n, int m, double* V);
    bool IterateBidiagonal(int n, int m, double* U, double* V);
    // The zero-shift or shifted QR step on rows lo..hi of the bidiagonal.
    void QRStep(int lo, int hi, double shift);
    // A zero d[i] (i < hi) splits the matrix: e[i] is chased out to the
    // right with left rotations; a zero d[hi] upwards with right rotations.
    void ChaseRow(int i, int hi);
    void ChaseColumn(int lo, int hi);
    void Flush(double* U, int m, double* V, int n);
    static void ApplyRotations(const std::vector<Rotation>& list, double* rows, int length);

    std::vector<double> m_a;      // m x n column-major; afterwards the reflectors
    std::vector<double> m_tau_l;  // scales of the left reflectors
    std::vector<double> m_tau_r;  // scales of the right reflectors
    std::vector<double> m_y;      // pending right update A -= y g^T
    std::vector<double> m_z;      // running sum of the next right product
    std::vector<double> m_d;      // diagonal of the bidiagonal
    std::vector<double> m_e;      // superdiagonal
    std::vector<Rotation> m_left;
    std::vector<Rotation> m_right;
};
