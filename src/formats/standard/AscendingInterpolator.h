// Linear interpolation of a table at ascending positions, shared by the
// readers that resample onto a regular grid.
#pragma once

namespace standard_formats {

// Interpolation at ascending abscissae: the leading run of table abscissae
// not above x only grows as x grows, so one cursor serves the whole grid
// in one pass: along the pair of the leading run of abscissae not above
// x; beyond either end along the first or last pair; the pair's first
// value where it has no width.
class CAscendingInterpolator {
public:
    CAscendingInterpolator(const double* xs, const double* ys, int n) : m_xs(xs), m_ys(ys), m_n(n) {}

    double At(double x)
    {
        if (m_n < 2)
            return 1.0;
        while (m_run < m_n && m_xs[m_run] <= x)
            ++m_run;
        const int b = m_run > 0 ? m_run - 1 : 0;
        const int lo = b >= m_n - 1 ? m_n - 2 : b;
        const int hi = lo + 1;
        const double d = m_xs[hi] - m_xs[lo];
        if (d > 1e-40)
            return m_ys[lo] + (x - m_xs[lo]) / d * (m_ys[hi] - m_ys[lo]);
        // A pair of no width gives its own value, not a made-up one.
        return m_ys[lo];
    }

private:
    const double* m_xs;
    const double* m_ys;
    int m_n;
    int m_run = 0;
};

}  // namespace standard_formats
