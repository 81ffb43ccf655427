#include "multivariate/PrincipalComponents.h"

#include "multivariate/SVDecom.h"

#include <cstddef>
#include <memory>

namespace {

// The decomposition of the last analysis on this thread is kept with its
// work arrays while the matrix has at most this many values, so that an
// analysis of the same shape again allocates none of them.
constexpr std::size_t kKeptValues = std::size_t{1} << 20;

thread_local std::unique_ptr<CSVDecom> t_kept;

}  // namespace

bool CPrincipalComponents::Analyse(std::span<double* const> columns, int rows, bool unit_factors)
{
    m_eigenvalues.clear();
    m_loadings.clear();
    const int n = static_cast<int>(columns.size());
    if (n < 1 || rows < n)
        return false;
    for (double* column : columns)
        if (column == nullptr)
            return false;
    std::unique_ptr<CSVDecom> svd = std::move(t_kept);
    if (svd == nullptr || svd->GetRows() != rows || svd->GetColumns() != n)
        svd = std::make_unique<CSVDecom>(rows, n);
    std::vector<const double*> input(columns.begin(), columns.end());
    if (!svd->DecomposeColumns(input, 0))
        return false;
    std::vector<double> eigenvalues(static_cast<std::size_t>(n));
    std::vector<std::vector<double>> loadings(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        if (!svd->GetEigenvalue(k, eigenvalues[static_cast<std::size_t>(k)]) ||
            !svd->GetScores(k, loadings[static_cast<std::size_t>(k)], unit_factors))
            return false;
    if (!svd->GetSortedLeftVectors(columns, !unit_factors))
        return false;
    m_eigenvalues = std::move(eigenvalues);
    m_loadings = std::move(loadings);
    if (static_cast<std::size_t>(rows) * static_cast<std::size_t>(n) <= kKeptValues)
        t_kept = std::move(svd);
    return true;
}
