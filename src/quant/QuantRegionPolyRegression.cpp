// The Poly Regression background: a least-squares polynomial of B
// coefficients through the region's data (or its derivative), with D and T0
// receiving the point count and the fit quality.
#include "quant/QuantRegion.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Number of coefficients from B: 2 to 36, otherwise a straight line.
int CoefficientCount(double b)
{
    // Fractions are dropped, so 4.9 gives four coefficients, a cubic. NaN fails both comparisons
    // and gives 2.
    return (b >= 2.0 && b <= 36.0) ? static_cast<int>(b) : 2;
}

double Polynomial(const std::vector<double>& p, double t)
{
    // Horner's scheme from the highest coefficient down: for p = 1, 2, 3 and t = 2 the value goes
    // 3, 8, 17.
    double value = 0.0;
    for (std::size_t i = p.size(); i-- > 0;)
        value = value * t + p[i];
    return value;
}

double PolynomialDerivative(const std::vector<double>& p, double t)
{
    double value = 0.0;
    // Stops before index 0 because the constant term has no derivative. For p = 1, 2, 3 and t = 2
    // the value goes 6, 14.
    for (std::size_t i = p.size(); i-- > 1;)
        value = value * t + static_cast<double>(i) * p[i];
    return value;
}

// Design columns 1, t, t^2, ... over the given positions.
bool BuildColumns(const std::vector<double>& t, int m, std::vector<std::vector<double>>& columns)
{
    try {
        columns.assign(static_cast<std::size_t>(m), std::vector<double>(t.size()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t j = 0; j < t.size(); ++j) {
        double power = 1.0;
        for (int i = 0; i < m; ++i) {
            columns[static_cast<std::size_t>(i)][j] = power;
            power *= t[j];
        }
    }
    return true;
}

}  // namespace

bool CQuantRegion::PolyRegressionBackground(double* background, const double* data, int n, int first, int last,
                                            double step)
{
    if (background == nullptr || data == nullptr)
        return false;
    const int m = CoefficientCount(m_b);
    // Only the whole part of m_c counts, so 1.5 also selects the derivative.
    const bool derivative = std::trunc(m_c) == 1.0;
    const int k = last - first + 1;
    // Requires two points more than coefficients, which also keeps the span below from being zero.
    if (k < m + 2)
        return false;
    const double span = last - first;
    std::vector<double> t(static_cast<std::size_t>(k)), target(static_cast<std::size_t>(k));
    std::vector<std::vector<double>> columns;
    // Positions run from -1/3 at first to 2/3 at last, so high powers stay bounded. Every later
    // evaluation must use this same mapping.
    for (int j = 0; j < k; ++j)
        t[static_cast<std::size_t>(j)] = (j - span / 3.0) / span;
    if (!BuildColumns(t, m, columns))
        return false;
    m_d = k;
    double largest = 0.0;
    for (int i = first; i <= last; ++i) {
        if (i >= 0 && i < n)
            largest = std::max(largest, std::fabs(data[i]));
    }
    // The target is scaled to a largest magnitude of 1, and each evaluation divides by s to undo
    // it. All-zero data uses 1 to avoid dividing by zero.
    const double s = largest > 0.0 ? 1.0 / largest : 1.0;
    for (int j = 0; j < k; ++j) {
        const int i = first + j;
        // Channels outside the array enter as zeros, keeping the target as long as the columns, as
        // LeastSquares requires.
        target[static_cast<std::size_t>(j)] = (i >= 0 && i < n) ? s * data[i] : 0.0;
    }
    std::vector<double> p;
    LeastSquares(columns, target, p);
    const int w = HalfWidth();
    if (derivative && std::fabs(step) > 1e-200) {
        // The derivative extends w + 1 channels beyond each end of the region, so positions are
        // computed afresh instead of read from t. Dividing by span * step turns a slope per unit
        // of t into one per unit of x. This path leaves m_t0 alone.
        for (int j = -(w + 1); j <= k + w; ++j) {
            const int i = first + j;
            if (i >= 0 && i < n)
                background[i] = PolynomialDerivative(p, (j - span / 3.0) / span) / (span * step) / s;
        }
        return true;
    }
    int q = 0;
    double sum = 0.0, quality = 0.0;
    // The outer w + 1 channels at each end keep their previous background. With k = 20 and w = 2,
    // j runs from 3 to 16.
    for (int j = w + 1; j <= k - w - 2; ++j) {
        const int i = first + j;
        if (i < 0 || i >= n)
            continue;
        background[i] = Polynomial(p, t[static_cast<std::size_t>(j)]) / s;
        ++q;
        sum += background[i];
        if (std::fabs(data[i]) > 1e-40)
            quality += (data[i] - background[i]) * (data[i] - background[i]) / std::fabs(data[i]);
    }
    if (m_start_offset > 0.0 && q > 0) {
        // Lowers the curve by a percentage of its mean: a mean of 200 and an offset of 5 take off
        // 10. The quality sum is already complete, so m_t0 describes the fit before lowering.
        const double lowering = sum / q * (m_start_offset / 100.0);
        for (int j = w + 1; j <= k - w - 2; ++j) {
            const int i = first + j;
            if (i >= 0 && i < n)
                background[i] -= lowering;
        }
    }
    m_t0 = q > 2 ? std::sqrt(quality / (q - 1)) : 0.0;
    return true;
}

// Fits the same polynomial against x positions instead of channel numbers, without a derivative
// mode. Entries of c should be distinct, since each point writes and lowers its own channel.
bool CQuantRegion::PolyRegressionBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                                     const std::vector<double>& v, const std::vector<int>& c)
{
    const int k = static_cast<int>(x.size());
    if (background == nullptr || v.size() != x.size() || c.size() != x.size())
        return false;
    const int m = CoefficientCount(m_b);
    if (k < m + 2)
        return false;
    const double span = x.back() - x.front();
    if (std::fabs(span) < 1e-200)
        return false;
    // Positions run from -0.5 at the first point to 0.5 at the last, even for descending x,
    // because the span keeps its sign. For 280 to 290 the centre is 285.
    const double centre = 0.5 * (x.back() + x.front());
    std::vector<double> t(x.size()), target(x.size());
    std::vector<std::vector<double>> columns;
    for (int j = 0; j < k; ++j)
        t[static_cast<std::size_t>(j)] = (x[static_cast<std::size_t>(j)] - centre) / span;
    if (!BuildColumns(t, m, columns))
        return false;
    m_d = k;
    double largest = 0.0;
    for (double value : v)
        largest = std::max(largest, std::fabs(value));
    const double s = largest > 0.0 ? 1.0 / largest : 1.0;
    for (int j = 0; j < k; ++j)
        target[static_cast<std::size_t>(j)] = s * v[static_cast<std::size_t>(j)];
    std::vector<double> p;
    LeastSquares(columns, target, p);
    const int w = HalfWidth();
    int q = 0;
    double sum = 0.0, quality = 0.0;
    // The margin of w + 1 counts points in the list, not channels of the array.
    for (int j = w + 1; j <= k - w - 2; ++j) {
        const int i = c[static_cast<std::size_t>(j)];
        if (i < 0 || i >= n)
            continue;
        const double value = v[static_cast<std::size_t>(j)];
        background[i] = Polynomial(p, t[static_cast<std::size_t>(j)]) / s;
        ++q;
        sum += background[i];
        if (std::fabs(value) > 1e-40)
            quality += (value - background[i]) * (value - background[i]) / std::fabs(value);
    }
    if (m_start_offset > 0.0 && q > 0) {
        const double lowering = sum / q * (m_start_offset / 100.0);
        for (int j = w + 1; j <= k - w - 2; ++j) {
            const int i = c[static_cast<std::size_t>(j)];
            if (i >= 0 && i < n)
                background[i] -= lowering;
        }
    }
    m_t0 = q > 2 ? std::sqrt(quality / (q - 1)) : 0.0;
    return true;
}
