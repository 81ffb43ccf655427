// Least squares for the fitted backgrounds, through the SVD wrapper.
#include "quant/QuantRegion.h"

#include "multivariate/SVDecom.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

// Solves linear least-squares problems by handing design columns to the SVD wrapper. FitLine,
// which fits v = a + b * u, builds a column of ones and a column of u and goes through
// LeastSquares. The coefficients are sized to the column count and zeroed before any check and
// again after a solver failure, so callers may read them even when the result is false.
bool CQuantRegion::LeastSquares(const std::vector<std::vector<double>>& columns, const std::vector<double>& values,
                                std::vector<double>& coefficients)
{
    const int n = static_cast<int>(columns.size());
    const int m = static_cast<int>(values.size());
    coefficients.assign(columns.size(), 0.0);
    if (n == 0 || m < n)
        return false;
    std::vector<const double*> pointers;
    for (const std::vector<double>& column : columns) {
        // The solver gets bare pointers without lengths, so every column must hold m values.
        if (static_cast<int>(column.size()) != m)
            return false;
        pointers.push_back(column.data());
    }
    try {
        CSVDecom svd(m, n);
        if (!svd.DecomposeColumns(pointers, 0) || !svd.Solve(values.data(), m, coefficients.data())) {
            coefficients.assign(columns.size(), 0.0);
            return false;
        }
    } catch (const std::bad_alloc&) {
        coefficients.assign(columns.size(), 0.0);
        return false;
    }
    return true;
}

bool CQuantRegion::FitLine(const double* u, const double* v, int count, double& a, double& b)
{
    a = b = 0.0;
    if (u == nullptr || v == nullptr || count < 2)
        return false;
    std::vector<std::vector<double>> columns(2, std::vector<double>(static_cast<std::size_t>(count)));
    std::vector<double> values(v, v + count);
    for (int i = 0; i < count; ++i) {
        columns[0][static_cast<std::size_t>(i)] = 1.0;
        columns[1][static_cast<std::size_t>(i)] = u[i];
    }
    std::vector<double> coefficients;
    const bool ok = LeastSquares(columns, values, coefficients);
    a = coefficients[0];
    b = coefficients[1];
    // The solver leaves level data a slope at the rounding level; a rise
    // over the points that small against the level is none.
    double low = u[0], high = u[0];
    for (int i = 1; i < count; ++i) {
        low = std::min(low, u[i]);
        high = std::max(high, u[i]);
    }
    // For example, a slope of 1e-9 over a span of 100 rises 1e-7; against a level of 1e6 the limit
    // is 1e-6, so b becomes 0. Equal u values give a rise of 0 and end the same way.
    const double rise = std::fabs(b) * (high - low);
    if (rise <= 1e-12 * std::max(std::fabs(a + b * low), std::fabs(a + b * high)))
        b = 0.0;
    return ok;
}
