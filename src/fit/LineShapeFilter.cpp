/*
 * Builds rows of weights of odd width and applies them in place to evenly spaced values. The
 * constructors fill either the kernel row, which Convolve uses, or the pair of derivative and
 * integral rows, which Differentiate and the two integrals use. All of these go through Apply,
 * which refuses a row whose length differs from m_width, so a rejected filter or one built for the
 * other purpose returns false and leaves the values alone. MeasureWidth needs no filter object;
 * the FWHM constructor uses it to record the width its sampled Gaussian really has.
 */
#include "fit/LineShapeFilter.h"

#include "platform/StringUtil.h"

#include <cmath>
#include <cstddef>
#include <numeric>

namespace {

// An odd width has a middle point with width / 2 points on each side, on which the indexing by h
// relies.
bool IsOdd(int width)
{
    return width > 0 && width % 2 == 1;
}

// With a sum of 1 a constant array passes through the filter unchanged. A row summing to almost
// zero is left as it is, to avoid the division.
void NormaliseRow(std::vector<double>& row)
{
    const double sum = std::accumulate(row.begin(), row.end(), 0.0);
    if (std::fabs(sum) > 1e-300)
        for (double& v : row)
            v /= sum;
}

// Rows of the least-squares pseudo-inverse of the design matrix
// (j/h)^i, j = -h..h, i = 0..degree: row i gives the coefficient of u^i.
bool LeastSquaresRows(int width, int degree, std::vector<std::vector<double>>& rows)
{
    const int h = width / 2;
    const int m = degree + 1;
    // A width of 1 would divide by h = 0 below, and fewer points than coefficients have no unique
    // fit.
    if (h < 1 || width < m)
        return false;
    // Positions are scaled to -1..1 so that high powers stay bounded; width 5 gives -1, -0.5, 0,
    // 0.5, 1.
    std::vector<double> u(static_cast<std::size_t>(width));
    for (int j = 0; j < width; ++j)
        u[static_cast<std::size_t>(j)] = static_cast<double>(j - h) / h;
    // Normal matrix AtA augmented with At, solved by Gauss-Jordan elimination.
    std::vector<std::vector<double>> a(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(m + width), 0.0));
    for (int r = 0; r < m; ++r) {
        for (int c = 0; c < m; ++c) {
            double s = 0.0;
            for (int j = 0; j < width; ++j)
                s += std::pow(u[static_cast<std::size_t>(j)], r + c);
            a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = s;
        }
        for (int j = 0; j < width; ++j)
            a[static_cast<std::size_t>(r)][static_cast<std::size_t>(m + j)] = std::pow(u[static_cast<std::size_t>(j)], r);
    }
    // The largest remaining entry of the column becomes the pivot, which limits rounding errors.
    // Clearing the column in the other rows, above and below, turns the left part into the
    // identity.
    for (int col = 0; col < m; ++col) {
        int pivot = col;
        for (int r = col + 1; r < m; ++r)
            if (std::fabs(a[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)]) >
                std::fabs(a[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(col)]))
                pivot = r;
        std::swap(a[static_cast<std::size_t>(col)], a[static_cast<std::size_t>(pivot)]);
        const double p = a[static_cast<std::size_t>(col)][static_cast<std::size_t>(col)];
        // A vanishing pivot means a singular matrix; no rows are handed out.
        if (std::fabs(p) < 1e-12)
            return false;
        for (double& v : a[static_cast<std::size_t>(col)])
            v /= p;
        for (int r = 0; r < m; ++r) {
            if (r == col)
                continue;
            const double f = a[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
            if (f == 0.0)
                continue;
            for (int c = 0; c < m + width; ++c)
                a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] -= f * a[static_cast<std::size_t>(col)][static_cast<std::size_t>(c)];
        }
    }
    // The right part now holds the inverse of the normal matrix times the transposed design
    // matrix: multiplied by the data, row r gives coefficient r.
    rows.assign(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(width)));
    for (int r = 0; r < m; ++r)
        for (int j = 0; j < width; ++j)
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)] = a[static_cast<std::size_t>(r)][static_cast<std::size_t>(m + j)];
    return true;
}

}  // namespace

CLineShapeFilter::CLineShapeFilter(int width)
{
    if (!IsOdd(width))
        return;
    const int h = width / 2;
    m_kernel_row.assign(static_cast<std::size_t>(width), 1.0);
    // Width 1 skips the division by h and keeps its single weight of 1. For width 7, h / 3 is 1
    // and the outermost weights are exp(-9) before scaling.
    if (h > 0) {
        for (int k = 0; k < width; ++k) {
            const double d = (k - h) / (h / 3.0);
            m_kernel_row[static_cast<std::size_t>(k)] = std::exp(-d * d);
        }
    }
    NormaliseRow(m_kernel_row);
    m_width = width;
}

CLineShapeFilter::CLineShapeFilter(const std::string& kernel, int width)
{
    if (!IsOdd(width))
        return;
    const int h = width / 2;
    std::vector<double> row(static_cast<std::size_t>(width), 1.0);
    if (kernel.find("Moving Average") != std::string::npos) {
        // equal weights
    } else if (kernel.find("Lorentzian") != std::string::npos) {
        double decay = 0.0;
        // The decay is read from character 10, just past the word, so the word must stand at the
        // start.
        if (kernel.rfind("Lorentzian", 0) != 0)
            return;
        if (!qx::ParseDoublePrefix(std::string_view(kernel).substr(10), decay) || !(decay > 0.0))
            return;
        for (int k = 0; k < width; ++k) {
            // The distance runs from -12 to 12 whatever the width. Only points past the middle get
            // weight, so each result draws on the values after it.
            const double d = h > 0 ? (k - h) / (h / 12.0) : 0.0;
            row[static_cast<std::size_t>(k)] = d > 0.0 ? std::exp(-d * decay) : 0.0;
        }
    } else if (kernel.find("Cauchy") != std::string::npos) {
        for (int k = 0; k < width; ++k) {
            const double d = h > 0 ? (k - h) / (h / 12.0) : 0.0;
            row[static_cast<std::size_t>(k)] = 1.0 / (1.0 + d * d);
        }
    } else {
        return;
    }
    NormaliseRow(row);
    m_kernel_row = std::move(row);
    m_width = width;
}

CLineShapeFilter::CLineShapeFilter(double fwhm, double step)
{
    // Written as negated comparisons so that NaN is refused as well.
    if (!(fwhm >= 1e-200) || !(step >= 1e-200))
        return;
    // The row spans about three FWHMs each side: FWHM 0.5 at step 0.25 gives 12, made odd as 13.
    // The bound is tested before the conversion, which is undefined for a double too large for
    // int.
    const double points = 6.0 * fwhm / step;
    if (!(points <= 4001.0))
        return;
    int n = static_cast<int>(points);
    if (n % 2 == 0)
        ++n;
    if (n > 4000 || n <= 1)
        return;
    const int h = n / 2;
    m_kernel_row.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double d = (k - h) * step / fwhm;
        // At half an FWHM from the centre d is 0.5 and the weight is exp(-ln 2), one half.
        m_kernel_row[static_cast<std::size_t>(k)] = std::exp(-4.0 * std::log(2.0) * d * d);
    }
    NormaliseRow(m_kernel_row);
    m_width = n;
    if (n > 7) {
        double width = 0.0;
        double asymmetry = 0.0;
        if (MeasureWidth(m_kernel_row.data(), n, step, width, asymmetry))
            m_fwhm = width;
    }
}

CLineShapeFilter::CLineShapeFilter(int width, int degree)
{
    // Degree 0 has no linear coefficient, which the derivative row needs.
    if (!IsOdd(width) || degree <= 0)
        return;
    std::vector<std::vector<double>> rows;
    if (!LeastSquaresRows(width, degree, rows))
        return;
    const int h = width / 2;
    m_first_derivative_row.resize(static_cast<std::size_t>(width));
    m_integral_row.assign(static_cast<std::size_t>(width), 0.0);
    for (int j = 0; j < width; ++j) {
        // The coefficient of u is the slope at the middle per h points; dividing by h makes it per
        // point. Width 5 and degree 2 give -0.2, -0.1, 0, 0.1, 0.2.
        m_first_derivative_row[static_cast<std::size_t>(j)] = rows[1][static_cast<std::size_t>(j)] / h;
        double sign = 1.0;
        for (int n = 0; n <= degree; ++n) {
            // Integrates the fitted polynomial over u = -1..0, where u^n contributes 1, -1/2, 1/3
            // and so on. The interval has length 1, so a constant keeps its value.
            m_integral_row[static_cast<std::size_t>(j)] += sign * rows[static_cast<std::size_t>(n)][static_cast<std::size_t>(j)] / (n + 1);
            sign = -sign;
        }
    }
    m_width = width;
}

bool CLineShapeFilter::Apply(const std::vector<double>& row, double* values, int count) const
{
    if (m_width == 0 || row.size() != static_cast<std::size_t>(m_width) || values == nullptr || count <= 2 ||
        count < m_width + 1)
        return false;
    const int h = m_width / 2;
    // The filter reads from this padded copy, since values is overwritten as it goes and later
    // sums still need the old entries.
    std::vector<double> padded(static_cast<std::size_t>(count) + 2 * static_cast<std::size_t>(h));
    for (int i = 0; i < h; ++i) {
        padded[static_cast<std::size_t>(i)] = values[0];
        padded[static_cast<std::size_t>(h + count + i)] = values[count - 1];
    }
    std::copy(values, values + count, padded.begin() + h);
    const double* r = row.data();
    for (int i = 0; i < count; ++i) {
        // p[h] is the old values[i]. The row is not reversed, which matters for one-sided rows.
        const double* p = padded.data() + i;
        double s = 0.0;
        for (int j = 0; j < m_width; ++j)
            s += r[j] * p[j];
        values[i] = s;
    }
    return true;
}

bool CLineShapeFilter::Convolve(double* values, int count) const
{
    return Apply(m_kernel_row, values, count);
}

bool CLineShapeFilter::Differentiate(double* values, int count, double step) const
{
    if (!Apply(m_first_derivative_row, values, count))
        return false;
    if (!(step > 1e-300))
        return false;
    for (int i = 0; i < count; ++i)
        values[i] /= step;
    return true;
}

// Filtered values 9, 1, -3, 1 at step 1 become 0, 1, -2, -1; the first is not summed. With shift
// the minimum of -2 is taken off, giving 2, 3, 0, 1.
bool CLineShapeFilter::Integrate(bool shift, double* values, int count, double step) const
{
    if (!Apply(m_integral_row, values, count))
        return false;
    double sum = 0.0;
    double minimum = 0.0;
    for (int i = 1; i < count; ++i) {
        sum += values[i];
        values[i] = step * sum;
        if (values[i] < minimum)
            minimum = values[i];
    }
    values[0] = 0.0;
    if (shift && minimum < 0.0)
        for (int i = 0; i < count; ++i)
            values[i] -= minimum;
    return true;
}

// Unlike Integrate, this leaves the filtered values in the array, not their running sums. On
// failure total is not written.
bool CLineShapeFilter::IntegrateTotal(double* values, int count, double step, double& total) const
{
    if (!Apply(m_integral_row, values, count))
        return false;
    double sum = 0.0;
    for (int i = 1; i < count; ++i)
        sum += values[i];
    total = step * sum;
    return true;
}

bool CLineShapeFilter::MeasureWidth(const double* v, int count, double step, double& width, double& asymmetry)
{
    if (count < 1 || v == nullptr)
        return false;
    // The search starts from the middle and needs a strictly larger value, so a flat array keeps
    // its middle point.
    int p = count / 2;
    double best = v[p];
    for (int i = 0; i < count; ++i)
        if (v[i] > best) {
            best = v[i];
            p = i;
        }
    double position = p;
    double height = v[p];
    // A parabola through the maximum and its neighbours refines the peak: 1, 3, 2 gives a = -1.5
    // and b = 0.5, so the peak lies 1/6 of a point to the right at height 3.04. At either end of
    // the array there is no second neighbour and the sample itself is used.
    if (p > 0 && p < count - 1) {
        const double f = v[p - 1];
        const double g = v[p + 1];
        const double a = (f + g - 2.0 * v[p]) / 2.0;
        const double b = (g - f) / 2.0;
        if (std::fabs(a) > 1e-200) {
            position = p - b / (2.0 * a);
            height = v[p] - b * b / (4.0 * a);
        }
    }
    const double half = height / 2.0;
    int right = -1;
    for (int i = p; i < count; ++i)
        if (v[i] < half) {
            right = i;
            break;
        }
    int left = -1;
    for (int i = p; i >= 0; --i)
        if (v[i] < half) {
            left = i;
            break;
        }
    // Both sides must fall below half height within the array, otherwise no width is given.
    if (right < 1 || left < 0 || left + 1 >= count)
        return false;
    double dl = v[left + 1] - v[left];
    // The crossing is interpolated linearly: values 1 and 3 around a half height of 2 put it
    // midway between the points.
    const double xl = std::fabs(dl) > 1e-300 ? left + (half - v[left]) / dl : left + 1.0;
    double dr = v[right] - v[right - 1];
    const double xr = std::fabs(dr) > 1e-300 ? (right - 1) + (half - v[right - 1]) / dr : right - 1.0;
    const double a = std::fabs((position - xl) * step);
    const double b = std::fabs((xr - position) * step);
    // The width is twice the narrower side. With 1.0 on the left and 1.5 on the right it is 2.0
    // and the asymmetry -0.5; a wider left side makes the asymmetry positive.
    width = b > a ? 2.0 * a : 2.0 * b;
    asymmetry = std::fabs(a) > 1e-200 ? 1.0 - b / a : 0.0;
    return true;
}
