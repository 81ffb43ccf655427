// Singular value decomposition A = U diag(w) V^T of an m x n matrix (m >= n)
// through the iterative SVD engine, with the factors in descending order of
// singular value, rows of the pseudo-inverse and least-squares solutions.
// One object per matrix; a failed operation returns false. The object keeps
// its arrays and its engine between decompositions, so that decomposing
// again (a fitting loop) allocates nothing.
#pragma once

#include "multivariate/EigenIndex.h"
#include "svd/BallOptimisation.h"

#include <span>
#include <vector>

class CSVDecom {
public:
    // Keeps m and n when m >= n > 0; otherwise the object is empty.
    CSVDecom(int m, int n);
    CSVDecom(const CSVDecom&) = delete;
    CSVDecom& operator=(const CSVDecom&) = delete;
    virtual ~CSVDecom();

    // n column pointers of m values each; read only. A failure here leaves
    // the object empty for good.
    bool DecomposeColumns(std::span<const double* const> columns, int option);
    // One column-major array of m * n values. A failure keeps m and n.
    bool Decompose(const double* values, int option);

    // Sorted queries: factor i is the i-th largest singular value; vectors
    // are returned negated, multiplied by the singular value with `scale`.
    bool GetSortedLeftVectors(std::span<double* const> out, bool scale);
    bool GetSortedLeftVector(int k, std::vector<double>& out, bool scale);
    bool GetScores(int j, std::vector<double>& out, bool scale);
    bool GetSortedRightVector(int k, std::vector<double>& out, bool scale);
    bool GetEigenvalue(int k, double& out);

    // Row `row` (0..n-1) of V diag(1/w) U^T into out (m values); singular
    // values up to 1e-9 (coarse: 1e-5) of the largest are left out.
    bool GetPseudoInverseRow(int row, int m, double* out, bool coarse);
    // x (n values) = V diag(1/w) U^T b for b of m values, singular values of
    // magnitude up to 1e-30 left out; b and x may be the same array.
    bool SolveLeastSquares(const double* b, int m, double* x);
    bool Solve(const double* b, int m, double* x);

    int GetRows() const { return m_m; }
    int GetColumns() const { return m_n; }
    bool HasFactors() const { return m_has_factors; }

private:
    bool Run(std::span<const double* const> columns, int option);
    // Empties the factors, keeping their memory for the next decomposition.
    void ReleaseFactors();
    void EnsureSorted();
    int SortedPosition(int i) const { return m_order[i].m_index; }

    // The factors stay in the engine: column k of U (m values) and of V
    // (n values) belong to w[k].
    const double* U() const { return m_engine.GetU().data(); }
    const double* V() const { return m_engine.GetV().data(); }
    const std::vector<double>& W() const { return m_engine.GetW(); }

    bool m_has_factors = false;
    int m_m;
    int m_n;
    std::vector<CEigenIndex> m_order;
    int m_sorted;
    CBallOptimisation m_engine;
    std::vector<const double*> m_columns;  // column pointers of Decompose
    std::vector<double> m_coefficients;    // U^T b / w of SolveLeastSquares
};
