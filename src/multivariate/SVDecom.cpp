// The singular value decomposition wrapper.
#include "multivariate/SVDecom.h"

#include <algorithm>
#include <cmath>
#include <new>

// Sizes m_order here, so sorting later fills an array that already has one entry per factor. When
// m < n or n <= 0, both dimensions stay 0, and the m_n == 0 tests turn every decomposition away.
CSVDecom::CSVDecom(int m, int n) : m_m(0), m_n(0), m_sorted(0)
{
    if (m >= n && n > 0) {
        m_m = m;
        m_n = n;
        m_order.resize(n);
    }
}

CSVDecom::~CSVDecom() = default;

void CSVDecom::ReleaseFactors()
{
    m_has_factors = false;
    m_engine.ClearResults();
}

// Both public entry points end here. The old factors go first, so any failure leaves none behind,
// and m_has_factors is set only once the engine's results have proved to have the expected sizes.
bool CSVDecom::Run(std::span<const double* const> columns, int option)
{
    ReleaseFactors();
    if (static_cast<int>(columns.size()) != m_n ||
        std::any_of(columns.begin(), columns.end(), [](const double* c) { return c == nullptr; }))
        return false;
    if (!m_engine.Decompose(columns, m_m, option))
        return false;
    const auto m = static_cast<std::size_t>(m_m);
    const auto n = static_cast<std::size_t>(m_n);
    // The queries index U, V and W without checks of their own and rely on these sizes: m * n, n *
    // n and n values.
    if (m_engine.GetVectorLength() != m_m || m_engine.GetRowLength() != m_m || m_engine.GetVectorCount() != m_n ||
        m_engine.GetU().size() != m * n || m_engine.GetV().size() != n * n || W().size() != n) {
        ReleaseFactors();
        return false;
    }
    m_has_factors = true;
    // The order belongs to the previous factors; clearing the flag makes the next sorted query
    // rebuild it.
    m_sorted = 0;
    return true;
}

bool CSVDecom::DecomposeColumns(std::span<const double* const> columns, int option)
{
    if (m_n == 0)
        return false;
    if (Run(columns, option))
        return true;
    // With m_n at 0, later calls of this method and of Decompose return false at once.
    m_m = m_n = 0;
    return false;
}

bool CSVDecom::Decompose(const double* values, int option)
{
    if (m_n == 0)
        return false;
    if (!values) {
        ReleaseFactors();
        return false;
    }
    try {
        m_columns.resize(static_cast<std::size_t>(m_n));
    } catch (const std::bad_alloc&) {
        ReleaseFactors();
        return false;
    }
    // Column j starts j * m values into the array: with m = 4, column 2 starts at value 8. The
    // cast comes before the product so that it is not formed in int.
    for (int j = 0; j < m_n; ++j)
        m_columns[j] = values + static_cast<std::size_t>(j) * m_m;
    return Run(m_columns, option);
}

// Sorts positions, not factors, at the first query that needs the order. For w = {2, 5, 3} the
// positions become 1, 2, 0. The stable sort keeps equal values in the engine's order.
void CSVDecom::EnsureSorted()
{
    if (m_sorted)
        return;
    for (int i = 0; i < m_n; ++i)
        m_order[i] = CEigenIndex(W()[i], i);
    std::stable_sort(m_order.begin(), m_order.end(), [](const CEigenIndex& a, const CEigenIndex& b) {
        return CompareEigenIndexDescending(a, b) < 0;
    });
    m_sorted = 1;
}

bool CSVDecom::GetSortedLeftVectors(std::span<double* const> out, bool scale)
{
    if (!HasFactors() || static_cast<int>(out.size()) < m_n ||
        std::any_of(out.begin(), out.begin() + m_n, [](const double* p) { return p == nullptr; }))
        return false;
    EnsureSorted();
    for (int i = 0; i < m_n; ++i) {
        const int p = SortedPosition(i);
        // Left and right vectors are both negated, so the signs cancel in U diag(w) V^T. To
        // rebuild the matrix, scale only one side, or w enters twice.
        const double f = -(scale ? W()[p] : 1.0);
        const double* u = U() + static_cast<std::size_t>(p) * m_m;
        for (int r = 0; r < m_m; ++r)
            out[i][r] = u[r] * f;
    }
    return true;
}

bool CSVDecom::GetSortedLeftVector(int k, std::vector<double>& out, bool scale)
{
    if (!HasFactors())
        return false;
    // The resize precedes the check of k, so a bad k still leaves out with m values; without
    // factors out is untouched.
    out.resize(m_m);
    if (k < 0 || k >= m_n)
        return false;
    EnsureSorted();
    const int p = SortedPosition(k);
    const double f = -(scale ? W()[p] : 1.0);
    const double* u = U() + static_cast<std::size_t>(p) * m_m;
    for (int r = 0; r < m_m; ++r)
        out[r] = u[r] * f;
    return true;
}

// Takes element j of each column of V in sorted order, which is row j of V. With n = 3, position 2
// and j = 1 it reads V()[7].
bool CSVDecom::GetScores(int j, std::vector<double>& out, bool scale)
{
    out.clear();
    if (!HasFactors() || j < 0 || j >= m_n)
        return false;
    EnsureSorted();
    out.resize(m_n);
    for (int i = 0; i < m_n; ++i) {
        const int p = SortedPosition(i);
        out[i] = -V()[static_cast<std::size_t>(p) * m_n + j] * (scale ? W()[p] : 1.0);
    }
    return true;
}

bool CSVDecom::GetSortedRightVector(int k, std::vector<double>& out, bool scale)
{
    out.clear();
    if (!HasFactors() || k < 0 || k >= m_n)
        return false;
    EnsureSorted();
    const int p = SortedPosition(k);
    const double f = -(scale ? W()[p] : 1.0);
    out.resize(m_n);
    for (int i = 0; i < m_n; ++i)
        out[i] = V()[static_cast<std::size_t>(p) * m_n + i] * f;
    return true;
}

bool CSVDecom::GetEigenvalue(int k, double& out)
{
    if (!HasFactors() || k < 0 || k >= m_n)
        return false;
    EnsureSorted();
    const double w = W()[SortedPosition(k)];
    // A negative w is refused rather than squared, and out is left as it was; w = 3 gives 9.
    if (w < 0.0)
        return false;
    out = w * w;
    return true;
}

bool CSVDecom::GetPseudoInverseRow(int row, int m, double* out, bool coarse)
{
    if (!HasFactors() || m != m_m || !out || row < 0 || row >= m_n)
        return false;
    double wmax = 0.0;
    for (double w : W())
        wmax = std::max(wmax, std::fabs(w));
    // The cutoff follows the largest magnitude: for 200 it is 2e-7, or 2e-3 when coarse. If all w
    // are zero, the strict test below skips each of them and the row stays zero, with no division
    // by zero.
    const double threshold = (coarse ? 1e-5 : 1e-9) * wmax;
    std::fill(out, out + m_m, 0.0);
    for (int k = 0; k < m_n; ++k) {
        if (!(std::fabs(W()[k]) > threshold))
            continue;
        const double f = V()[static_cast<std::size_t>(k) * m_n + row] / W()[k];
        const double* u = U() + static_cast<std::size_t>(k) * m_m;
        for (int r = 0; r < m_m; ++r)
            out[r] += u[r] * f;
    }
    return true;
}

bool CSVDecom::SolveLeastSquares(const double* b, int m, double* x)
{
    if (!HasFactors() || m != m_m || !b || !x)
        return false;
    std::vector<double>& c = m_coefficients;
    try {
        c.assign(m_n, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const double* w = W().data();
    // Projects b on each column of U and divides by w. A skipped factor keeps the coefficient 0
    // and adds nothing to x.
    for (int k = 0; k < m_n; ++k) {
        if (std::fabs(w[k]) > 1e-30) {
            const double* u = U() + static_cast<std::size_t>(k) * m_m;
            double s = 0.0;
            for (int r = 0; r < m_m; ++r)
                s += u[r] * b[r];
            c[k] = s / w[k];
        }
    }
    // x is written only after all coefficients are complete, which is what lets it share its array
    // with b.
    for (int i = 0; i < m_n; ++i) {
        double s = 0.0;
        for (int k = 0; k < m_n; ++k)
            s += V()[static_cast<std::size_t>(k) * m_n + i] * c[k];
        x[i] = s;
    }
    return true;
}

bool CSVDecom::Solve(const double* b, int m, double* x) { return SolveLeastSquares(b, m, x); }
