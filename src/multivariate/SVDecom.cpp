// The singular value decomposition wrapper.
#include "multivariate/SVDecom.h"

#include "svd/BallOptimisation.h"

#include <algorithm>
#include <cmath>
#include <new>

CSVDecom::CSVDecom(int m, int n) : m_m(0), m_n(0), m_sorted(0)
{
    if (m >= n && n > 0) {
        m_m = m;
        m_n = n;
        m_order.resize(n);
    }
}

CSVDecom::~CSVDecom()
{
    m_m = m_n = 0;
    ReleaseFactors();
}

void CSVDecom::ReleaseFactors()
{
    std::vector<double>().swap(m_u);
    std::vector<double>().swap(m_w);
    std::vector<double>().swap(m_v);
}

bool CSVDecom::Run(std::span<const double* const> columns, int option)
{
    ReleaseFactors();
    if (static_cast<int>(columns.size()) != m_n ||
        std::any_of(columns.begin(), columns.end(), [](const double* c) { return c == nullptr; }))
        return false;
    CBallOptimisation engine;
    if (!engine.Decompose(columns, m_m, option))
        return false;
    std::vector<double> U, V, w;
    int rows = 0, cols = 0;
    if (!engine.DetachResults(U, V, w, rows, cols) || rows != m_m || cols != m_n)
        return false;
    m_u.swap(U);
    m_v.swap(V);
    m_w.swap(w);
    m_sorted = 0;
    return true;
}

bool CSVDecom::DecomposeColumns(std::span<const double* const> columns, int option)
{
    if (m_n == 0)
        return false;
    if (Run(columns, option))
        return true;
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
    std::vector<const double*> columns(m_n);
    for (int j = 0; j < m_n; ++j)
        columns[j] = values + static_cast<std::size_t>(j) * m_m;
    return Run(columns, option);
}

void CSVDecom::EnsureSorted()
{
    if (m_sorted)
        return;
    for (int i = 0; i < m_n; ++i)
        m_order[i] = CEigenIndex(m_w[i], i);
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
        const double f = -(scale ? m_w[p] : 1.0);
        const double* u = m_u.data() + static_cast<std::size_t>(p) * m_m;
        for (int r = 0; r < m_m; ++r)
            out[i][r] = u[r] * f;
    }
    return true;
}

bool CSVDecom::GetSortedLeftVector(int k, std::vector<double>& out, bool scale)
{
    if (!HasFactors())
        return false;
    out.resize(m_m);
    if (k < 0 || k >= m_n)
        return false;
    EnsureSorted();
    const int p = SortedPosition(k);
    const double f = -(scale ? m_w[p] : 1.0);
    const double* u = m_u.data() + static_cast<std::size_t>(p) * m_m;
    for (int r = 0; r < m_m; ++r)
        out[r] = u[r] * f;
    return true;
}

bool CSVDecom::GetScores(int j, std::vector<double>& out, bool scale)
{
    out.clear();
    if (!HasFactors() || j < 0 || j >= m_n)
        return false;
    EnsureSorted();
    out.resize(m_n);
    for (int i = 0; i < m_n; ++i) {
        const int p = SortedPosition(i);
        out[i] = -m_v[static_cast<std::size_t>(p) * m_n + j] * (scale ? m_w[p] : 1.0);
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
    const double f = -(scale ? m_w[p] : 1.0);
    out.resize(m_n);
    for (int i = 0; i < m_n; ++i)
        out[i] = m_v[static_cast<std::size_t>(p) * m_n + i] * f;
    return true;
}

bool CSVDecom::GetEigenvalue(int k, double& out)
{
    if (!HasFactors() || k < 0 || k >= m_n)
        return false;
    EnsureSorted();
    const double w = m_w[SortedPosition(k)];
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
    for (double w : m_w)
        wmax = std::max(wmax, std::fabs(w));
    const double threshold = (coarse ? 1e-5 : 1e-9) * wmax;
    std::fill(out, out + m_m, 0.0);
    for (int k = 0; k < m_n; ++k) {
        if (!(std::fabs(m_w[k]) > threshold))
            continue;
        const double f = m_v[static_cast<std::size_t>(k) * m_n + row] / m_w[k];
        const double* u = m_u.data() + static_cast<std::size_t>(k) * m_m;
        for (int r = 0; r < m_m; ++r)
            out[r] += u[r] * f;
    }
    return true;
}

bool CSVDecom::SolveLeastSquares(const double* b, int m, double* x)
{
    if (!HasFactors() || m != m_m || !b || !x)
        return false;
    std::vector<double> c;
    try {
        c.assign(m_n, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int k = 0; k < m_n; ++k) {
        if (std::fabs(m_w[k]) > 1e-30) {
            const double* u = m_u.data() + static_cast<std::size_t>(k) * m_m;
            double s = 0.0;
            for (int r = 0; r < m_m; ++r)
                s += u[r] * b[r];
            c[k] = s / m_w[k];
        }
    }
    for (int i = 0; i < m_n; ++i) {
        double s = 0.0;
        for (int k = 0; k < m_n; ++k)
            s += m_v[static_cast<std::size_t>(k) * m_n + i] * c[k];
        x[i] = s;
    }
    return true;
}

bool CSVDecom::Solve(const double* b, int m, double* x) { return SolveLeastSquares(b, m, x); }
