// Singular value decomposition of an upper bidiagonal matrix by divide and
// conquer. The matrix is cut at a middle row into an upper part with one
// column more than rows and a lower part; each is decomposed in turn (small
// parts by the QR iteration) and the two are joined through the singular
// value decomposition of an arrowhead matrix: its values are the roots of a
// secular equation, and its vectors come from the roots themselves through a
// coupling vector recomputed from them, which keeps them orthogonal. Values
// that are equal to working accuracy, or whose coupling is negligible,
// leave the equation unchanged (deflation). The vectors of the parts are
// joined to the arrowhead's by matrix products.
#pragma once

#include "svd/BidiagonalQR.h"
#include "svd/WorkArray.h"

#include <cstddef>

class CBidiagonalDivideConquer {
public:
    CBidiagonalDivideConquer() = default;
    CBidiagonalDivideConquer(const CBidiagonalDivideConquer&) = delete;
    CBidiagonalDivideConquer& operator=(const CBidiagonalDivideConquer&) = delete;
    virtual ~CBidiagonalDivideConquer() = default;

    // Parts of at most this many rows are decomposed by the QR iteration.
    static constexpr int kLeafSize = 24;

    // The n x n upper bidiagonal matrix with diagonal d (n values) and
    // superdiagonal e (n - 1 values). U and V (n x n, column-major with
    // leading dimensions ldu and ldv, at least n) receive the left and right
    // vectors as columns, w the values, largest first and not negative, so
    // that B = U diag(w) V^T. False when memory cannot be had or the
    // iteration of a part does not converge.
    bool Decompose(int n, const double* d, const double* e, double* U, int ldu, double* V, int ldv, double* w);

private:
    // The part of rows lo .. lo + n - 1 and columns lo .. lo + n - 1 + s.
    // Afterwards its left vectors are columns lo .. lo + n - 1 of m_u (rows
    // lo ..), its right vectors the same columns of m_w (rows lo ..), with
    // the null vector of a part with a further column (s = 1) in column
    // lo + n of m_w, and its values in m_sigma[lo ..]. (A part with a
    // further column is the upper part of a larger one, whose row lo + n
    // no part uses, so the vectors of all parts fit in n x n.)
    bool Solve(int lo, int n, int s);
    bool Leaf(int lo, int n, int s);
    bool Merge(int lo, int n, int k, int s);
    // The roots of the secular equation of the arrowhead with poles m_dd and
    // coupling m_z over the positions m_keep (first the pole 0); each root
    // as its nearest pole (m_origin) and its distance from it (m_tau).
    void SolveSecular(int K);
    double SecularRoot(int K, int i, int& origin);

    int m_n = 0;
    double* m_u = nullptr;  // the caller's arrays
    double* m_w = nullptr;
    std::ptrdiff_t m_ldu = 0;
    std::ptrdiff_t m_ldw = 0;
    CWorkArray<double> m_d;      // the scaled matrix
    CWorkArray<double> m_e;
    CWorkArray<double> m_sigma;  // m_n
    // Merge workspace.
    CWorkArray<double> m_left;   // left vectors of the arrowhead's basis, column by column
    CWorkArray<double> m_right;  // right vectors of the arrowhead's basis
    CWorkArray<double> m_um;     // the arrowhead's left vectors (K x K)
    CWorkArray<double> m_vm;     // and right vectors
    CWorkArray<double> m_value;  // pole by basis index
    CWorkArray<double> m_coupling;  // coupling by basis index
    CWorkArray<double> m_null;   // the part's null vector
    CWorkArray<double> m_dd;     // poles by position
    CWorkArray<double> m_z;      // coupling by position
    CWorkArray<double> m_zhat;
    CWorkArray<double> m_tau;
    CWorkArray<double> m_delta;
    CWorkArray<double> m_deflated_value;
    CWorkArray<int> m_deflated_index;
    CWorkArray<int> m_origin;
    CWorkArray<int> m_order;
    CWorkArray<int> m_keep;
    CWorkArray<int> m_row;
    CWorkArray<int> m_basis_of_row;
    CWorkArray<unsigned char> m_top;
    CWorkArray<unsigned char> m_bottom;
    CWorkArray<const double*> m_columns;
    CWorkArray<double> m_leaf;
    CBidiagonalQR m_qr;
};
