// Polynomial backgrounds: the Quadratic through both end values and the
// extrapolated least-squares line or parabola written over the region and
// beyond it by T0.
#include "quant/QuantRegion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Clamping before the cast matters, because converting a double outside the range of int is
// undefined. n must be at least 1.
int ClampChannel(double channel, int n)
{
    // NaN would pass through std::clamp unchanged, as its comparisons are false.
    if (std::isnan(channel))
        return 0;
    return static_cast<int>(std::clamp(channel, 0.0, static_cast<double>(n - 1)));
}

}  // namespace

bool CQuantRegion::QuadraticBackground(double* background, const double* data, int n, double x0, double step,
                                       double y1, double y2, int first, int last)
{
    (void)data;
    (void)n;
    if (background == nullptr || first >= last || std::fabs(step) < 1e-200)
        return false;
    // The curvature is given, not fitted. With u measured from the right end, m_c and m_d make a *
    // (u - m_c)^2 + m_d + m_b equal y2 at u = 0 and y1 at u = h. For a = 1, h = -2, y1 = 5, y2 =
    // 3: m_c = -0.5 and m_d = -0.25, which gives 2.25 - 0.25 + 3 = 5 at u = -2.
    const double a = m_t0;
    m_b = y2;
    const double right = x0 + last * step;
    const double h = x0 + first * step - right;
    m_c = std::fabs(2.0 * a * h) > 1e-200 ? (a * h * h - (y1 - y2)) / (2.0 * a * h) : 0.0;
    m_d = -a * m_c * m_c;
    for (int k = first; k <= last; ++k)
        background[k] = QuadraticValue(x0 + k * step, right);
    return true;
}

bool CQuantRegion::ExtrapPolynomialBackground(int mode, double* background, const double* data, int n, double step,
                                              int first, int last)
{
    const bool both_sides = mode == -2;
    const bool quadratic = mode == 2 || mode == -2;
    const int m = last - first + 1;
    if (background == nullptr || data == nullptr || last < first || m <= 3 || std::fabs(step) < 1e-200)
        return false;
    // Fitting in channels counted from the middle keeps u * u small, and makes m_d the curve's
    // value at mid. Channels 10 to 15 give mid = 12 and u from -2 to 3.
    const int mid = (first + last) / 2;
    std::vector<std::vector<double>> columns(quadratic ? 3 : 2, std::vector<double>(static_cast<std::size_t>(m)));
    std::vector<double> values(data + first, data + last + 1);
    for (int j = 0; j < m; ++j) {
        const double u = first + j - mid;
        columns[0][static_cast<std::size_t>(j)] = 1.0;
        columns[1][static_cast<std::size_t>(j)] = u;
        if (quadratic)
            columns[2][static_cast<std::size_t>(j)] = u * u;
    }
    std::vector<double> p;
    if (!LeastSquares(columns, values, p))
        return false;
    // A line fit leaves m_b as it was, and the curve written below still adds m_b * u * u.
    if (quadratic)
        m_b = p[2];
    m_c = p[1];
    m_d = p[0];
    int from = first, to = last;
    // T0 is in abscissa units, so it is divided by the step. With step 0.5, region 10 to 20 and T0
    // = 2, this writes channels 6 to 24.
    if (both_sides) {
        from = ClampChannel(std::ceil((first * step - std::fabs(m_t0)) / step), n);
        to = ClampChannel(std::ceil((last * step + std::fabs(m_t0)) / step), n);
    } else {
        // One side only: the sign of T0 picks the end to extend. In the same example T0 = 2 writes
        // 6 to 20, and T0 = -2 writes 10 to 24.
        const double anchor = m_t0 >= 0.0 ? first * step : last * step;
        const int l = ClampChannel(std::ceil((anchor - m_t0) / step), n);
        if (l < last) {
            from = l;
            to = last;
        } else {
            from = first;
            to = l;
        }
    }
    for (int j = from; j <= to; ++j) {
        const double u = j - mid;
        background[j] = m_b * u * u + m_c * u + m_d;
    }
    return true;
}

bool CQuantRegion::ExtrapPolynomialBackgroundIrregular(int mode, double* background, const double* abscissa,
                                                       double offset, int n, const std::vector<double>& x,
                                                       const std::vector<double>& v, const std::vector<int>& c)
{
    const int k = static_cast<int>(x.size());
    if (background == nullptr || abscissa == nullptr || k <= 3 || v.size() != x.size() || c.size() != x.size())
        return false;
    const bool quadratic = mode == 2;
    std::vector<std::vector<double>> columns(quadratic ? 3 : 2, std::vector<double>(x.size()));
    for (int j = 0; j < k; ++j) {
        // Distances are taken from the first point, so p[0] is the curve's value there. x must
        // already include the offset that is added to abscissa below.
        const double d = x[static_cast<std::size_t>(j)] - x[0];
        columns[0][static_cast<std::size_t>(j)] = 1.0;
        columns[1][static_cast<std::size_t>(j)] = d;
        if (quadratic)
            columns[2][static_cast<std::size_t>(j)] = d * d;
    }
    std::vector<double> p;
    LeastSquares(columns, v, p);
    double c2 = m_b;
    if (quadratic) {
        c2 = p[2];
        m_b = c2;
    }
    // p[0] and p[1] stay local, because m_d is still read below to choose the range.
    const auto curve = [&](double d) { return p[0] + p[1] * d + c2 * d * d; };
    for (int j = 0; j < k; ++j) {
        const int ch = c[static_cast<std::size_t>(j)];
        if (ch >= 0 && ch < n)
            background[ch] = curve(x[static_cast<std::size_t>(j)] - x[0]);
    }
    const auto [low, high] = std::minmax_element(x.begin(), x.end());
    const double span = *high - *low;
    // Extends the curve past the region by T0. For x from 100 to 110, T0 = 3 writes abscissae
    // above 97 up to 100. T0 = -3 writes 100 to below 113 when m_d is set, and above 97 to below
    // 113 when it is 0.
    for (int i = 0; i < n; ++i) {
        const double d = abscissa[i] + offset - x[0];
        bool write = false;
        if (m_t0 >= 0.0)
            write = -m_t0 < d && d <= 0.0;
        else if (m_d != 0.0)
            write = 0.0 <= d && d < span - m_t0;
        else
            write = m_t0 < d && d < span - m_t0;
        if (write)
            background[i] = curve(d);
    }
    return true;
}
