// Principal component analysis of a set of equal-length columns in place:
// the columns are overwritten by the abstract factors in descending order of
// singular value, each negated as the SVD wrapper hands them out, and the
// coordinates of every column on the factors are returned with the
// eigenvalues (squared singular values). Factors times loadings rebuild the
// columns, since the two negations cancel.
#pragma once

#include <span>
#include <vector>

class CPrincipalComponents {
public:
    CPrincipalComponents() = default;
    virtual ~CPrincipalComponents() = default;

    // columns: n pointers to `rows` values, rows >= n > 0. With unit_factors
    // the factors are unit vectors and the loadings carry the singular
    // values; otherwise the factors carry them. False (columns unchanged)
    // when the shape is refused or the decomposition fails.
    bool Analyse(std::span<double* const> columns, int rows, bool unit_factors);

    int GetFactorCount() const { return static_cast<int>(m_eigenvalues.size()); }
    // Eigenvalue k, largest first.
    double GetEigenvalue(int k) const { return m_eigenvalues[static_cast<std::size_t>(k)]; }
    const std::vector<double>& GetEigenvalues() const { return m_eigenvalues; }
    // The n coordinates of column j on factors 0 .. n - 1.
    const std::vector<double>& GetLoadings(int j) const { return m_loadings[static_cast<std::size_t>(j)]; }

private:
    std::vector<double> m_eigenvalues;
    std::vector<std::vector<double>> m_loadings;
};
