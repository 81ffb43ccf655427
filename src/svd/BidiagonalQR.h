// Implicit-shift QR iteration on an upper bidiagonal matrix, with the plane
// rotations of its steps gathered and applied to the vectors a cache line
// of columns at a time, so that a batch of sweeps reads each vector row once.
#pragma once

#include <cstddef>
#include <vector>

class CBidiagonalQR {
public:
    struct Rotation {
        int a;  // rows a and b: a <- c a + s b, b <- c b - s a
        int b;
        double c;
        double s;
    };

    CBidiagonalQR() = default;
    CBidiagonalQR(const CBidiagonalQR&) = delete;
    CBidiagonalQR& operator=(const CBidiagonalQR&) = delete;
    virtual ~CBidiagonalQR() = default;

    // Diagonalises the n x n bidiagonal (d: n values, e: its n - 1
    // superdiagonal values) in place; the left rotations turn the n rows of U
    // (each u_length values), the right ones the n rows of V (each v_length
    // values). d is left with the signed singular values in no particular
    // order. False when memory cannot be had or the iteration does not converge.
    bool Iterate(int n, double* d, double* e, double* U, int u_length, double* V, int v_length);

    // Removes the coupling `extra` of row n - 1 with a further column n (of
    // zero diagonal) by right rotations of columns j and n, j = n - 1 down to
    // 0, applied at once to rows j and n of V (each v_length values).
    static void ChaseExtraColumn(int n, double* d, double* e, double extra, double* V, int v_length);

    // Applies the rotations in order to the rows (each `length` values).
    static void ApplyRotations(const std::vector<Rotation>& list, double* rows, int length);

private:
    void QRStep(double* d, double* e, int lo, int hi, double shift);
    // A zero d[i] (i < hi) splits the matrix: e[i] is chased out to the
    // right with left rotations; a zero d[hi] upwards with right rotations.
    void ChaseRow(double* d, double* e, int i, int hi);
    void ChaseColumn(double* d, double* e, int lo, int hi);
    void Flush(double* U, int u_length, double* V, int v_length);

    std::vector<Rotation> m_left;
    std::vector<Rotation> m_right;
};
