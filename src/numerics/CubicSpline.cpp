/*
 * Interpolates with a piecewise cubic whose second derivatives at the knots come from a
 * tridiagonal system. Fit solves that system and stores the knots, interval widths and second
 * derivatives; Evaluate finds the interval holding x and blends its two ends.
 */
#include "numerics/CubicSpline.h"

#include <algorithm>
#include <cstddef>
#include <new>

bool CCubicSpline::Fit(const std::vector<double>& x, const std::vector<double>& y)
{
    const std::size_t n = x.size();
    if (n <= 3 || y.size() != n)
        return false;
    // Consecutive pairs decide for all pairs; written so that a NaN fails.
    for (std::size_t j = 0; j + 1 < n; ++j)
        if (!(x[j] < x[j + 1] - 1e-40))
            return false;

    try {
        std::vector<double> h(n, 0.0), r(n, 0.0), d(n, 0.0), s(n, 0.0);
        for (std::size_t j = 0; j + 1 < n; ++j)
            h[j] = x[j + 1] - x[j];
        // For x = 0, 1, 2, 3 and y = 0, 1, 0, 1, both d are 4 and r is -12 and 12. Elimination
        // makes the second row 3.75 and 15, so s[2] = 4 and s[1] = -4.
        for (std::size_t j = 1; j + 1 < n; ++j) {
            d[j] = 2.0 * (x[j + 1] - x[j - 1]);
            r[j] = 6.0 * ((y[j + 1] - y[j]) / h[j] - (y[j] - y[j - 1]) / h[j - 1]);
        }
        // Natural ends s[0] = s[n-1] = 0; the system is diagonally dominant,
        // so it is eliminated without pivoting.
        for (std::size_t j = 1; j + 2 < n; ++j) {
            r[j + 1] -= r[j] * h[j] / d[j];
            d[j + 1] -= h[j] * h[j] / d[j];
        }
        for (std::size_t j = n - 2; j >= 1; --j)
            s[j] = (r[j] - h[j] * s[j + 1]) / d[j];

        // The last allocations come before the first swap, so running out of memory cannot leave a
        // half-replaced fit.
        std::vector<double> knot_x(x), knot_y(y);
        m_interval_widths.swap(h);
        m_right_hand_side.swap(r);
        m_diagonal.swap(d);
        m_second_derivatives.swap(s);
        m_knot_x.swap(knot_x);
        m_knot_y.swap(knot_y);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

double CCubicSpline::Evaluate(double x) const
{
    const std::size_t n = m_knot_x.size();
    if (n < 3)
        return kUnfitted;
    // Written so that a NaN also gives kOutside.
    if (!(x >= m_knot_x.front() && x <= m_knot_x.back()))
        return kOutside;
    const auto above = std::upper_bound(m_knot_x.begin(), m_knot_x.end(), x);
    // The last knot has none above it and uses the final interval.
    const std::size_t a = above == m_knot_x.end() ? n - 2 : static_cast<std::size_t>(above - m_knot_x.begin()) - 1;
    const double h = m_interval_widths[a];
    const double t = (x - m_knot_x[a]) / h;
    const double u = 1.0 - t;
    return t * m_knot_y[a + 1] + u * m_knot_y[a] +
           h * h * ((t * t * t - t) * m_second_derivatives[a + 1] + (u * u * u - u) * m_second_derivatives[a]) / 6.0;
}
