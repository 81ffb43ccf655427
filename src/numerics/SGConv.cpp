/*
 * Builds rows of convolution coefficients and applies them in place to evenly spaced data. A
 * constructor fills either one normalised kernel row or, from a polynomial fit, the smoothing,
 * derivative and integral rows; refused arguments or lack of memory leave the object without rows.
 * Apply is the common path: Row picks the coefficients, a padded copy of the data is convolved
 * with them, and the differentiating and integrating methods work on the result. A row counts as
 * present only while its length equals m_width, so both have to change together.
 */
#include "numerics/SGConv.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

namespace {

// Rows of the pseudo-inverse of the column-major m x n matrix `a` (m >= n),
// by a one-sided Jacobi singular value decomposition. Singular values at or
// below 1e-9 times the largest are skipped. `pinv` receives n rows of m.
void PseudoInverseRows(std::vector<double> a, int m, int n, std::vector<double>& pinv)
{
    const auto M = static_cast<std::size_t>(m);
    const auto N = static_cast<std::size_t>(n);
    std::vector<double> v(N * N, 0.0);  // column-major, columns are right singular vectors
    for (std::size_t i = 0; i < N; ++i)
        v[i * N + i] = 1.0;

    // Each rotation makes one pair of columns orthogonal but may disturb others, so sweeps repeat
    // until one finds nothing left to rotate; 80 is the bound if rounding prevents that.
    for (int sweep = 0; sweep < 80; ++sweep) {
        bool rotated = false;
        for (std::size_t p = 0; p + 1 < N; ++p) {
            for (std::size_t q = p + 1; q < N; ++q) {
                double* up = &a[p * M];
                double* uq = &a[q * M];
                double alpha = 0.0, beta = 0.0, gamma = 0.0;
                for (std::size_t r = 0; r < M; ++r) {
                    alpha += up[r] * up[r];
                    beta += uq[r] * uq[r];
                    gamma += up[r] * uq[r];
                }
                if (gamma == 0.0 || std::fabs(gamma) <= 1e-15 * std::sqrt(alpha * beta))
                    continue;
                rotated = true;
                const double zeta = (beta - alpha) / (2.0 * gamma);
                // The smaller root of t^2 + 2 zeta t - 1 = 0, which keeps the rotation within 45
                // degrees: columns of equal norm and positive gamma give zeta = 0, t = 1 and c = s
                // = 0.707.
                const double t = (zeta >= 0.0 ? 1.0 : -1.0) / (std::fabs(zeta) + std::sqrt(1.0 + zeta * zeta));
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                const double s = c * t;
                for (std::size_t r = 0; r < M; ++r) {
                    const double x = up[r];
                    up[r] = c * x - s * uq[r];
                    uq[r] = s * x + c * uq[r];
                }
                // v takes the same rotation, so that a stays equal to the original matrix times v;
                // the pseudo-inverse is built from that relation.
                double* vp = &v[p * N];
                double* vq = &v[q * N];
                for (std::size_t r = 0; r < N; ++r) {
                    const double x = vp[r];
                    vp[r] = c * x - s * vq[r];
                    vq[r] = s * x + c * vq[r];
                }
            }
        }
        if (!rotated)
            break;
    }

    // Column norms are the singular values; a's columns become U * W.
    std::vector<double> w(N);
    double largest = 0.0;
    for (std::size_t j = 0; j < N; ++j) {
        double sum = 0.0;
        for (std::size_t r = 0; r < M; ++r)
            sum += a[j * M + r] * a[j * M + r];
        w[j] = std::sqrt(sum);
        largest = std::max(largest, w[j]);
    }
    // pinv[k][r] = sum_j V[k][j] U[r][j] / w_j, with U[r][j] = a[j][r] / w_j.
    pinv.assign(N * M, 0.0);
    for (std::size_t j = 0; j < N; ++j) {
        if (!(w[j] > 1e-9 * largest))
            continue;
        const double inv = 1.0 / (w[j] * w[j]);
        for (std::size_t k = 0; k < N; ++k) {
            const double f = v[j * N + k] * inv;
            double* out = &pinv[k * M];
            for (std::size_t r = 0; r < M; ++r)
                out[r] += f * a[j * M + r];
        }
    }
}

bool IsOddWidth(int width)
{
    return width >= 1 && width <= CSGConv::kMaxWidth && width % 2 == 1;
}

}  // namespace

// Gaussian kernel whose ends lie at u = -3 and 3 whatever the width: for width 7, h is 3 and the
// weights before normalising are exp(-9), exp(-4), exp(-1), 1 and their mirror image. Width 1 is
// refused because h = 0 would be a divisor.
CSGConv::CSGConv(int width)
{
    if (!IsOddWidth(width) || width < 3)
        return;
    try {
        const int h = width / 2;
        m_kernel_row.resize(static_cast<std::size_t>(width));
        for (int j = 0; j < width; ++j) {
            const double u = (j - h) / (h / 3.0);
            m_kernel_row[static_cast<std::size_t>(j)] = std::exp(-u * u);
        }
        m_width = width;
        if (!NormaliseKernel())
            MakeEmpty();
    } catch (const std::bad_alloc&) {
        MakeEmpty();
    }
}

// Chooses a kernel by the first name found in the text, in the order tested here, and reads the
// parameters of those kinds that have them. An unknown name, an unsuitable width or a parameter
// that is not positive leaves the object without a kernel.
CSGConv::CSGConv(const std::string& kernel_text, int width)
{
    enum { MOVING, SPIKE, EDGE, LORENTZIAN, CAUCHY, NONE } kind = NONE;
    if (kernel_text.find("Moving Average") != std::string::npos)
        kind = MOVING;
    else if (kernel_text.find("Spike Average") != std::string::npos)
        kind = SPIKE;
    else if (kernel_text.find("Edge Average") != std::string::npos)
        kind = EDGE;
    else if (kernel_text.find("Lorentzian") != std::string::npos)
        kind = LORENTZIAN;
    else if (kernel_text.find("Cauchy") != std::string::npos)
        kind = CAUCHY;
    if (kind == SPIKE)
        m_spike_mode = 1;
    if (kind == NONE || !IsOddWidth(width))
        return;
    const int h = width / 2;

    double first = 0.0, second = 0.0;
    if (kind == EDGE) {
        if (qx::Scan(kernel_text.c_str(), "Edge Average %lg , %lg ", &first, &second) != 2 || !(first > 0.0) ||
            !(second > 0.0))
            return;
    } else if (kind == LORENTZIAN) {
        if (qx::Scan(kernel_text.c_str(), "Lorentzian %lg ", &first) != 1 || !(first > 0.0))
            return;
    }
    // The ramp and the profiles divide by the half-width.
    if (h == 0 && kind != MOVING && kind != SPIKE)
        return;

    try {
        m_kernel_row.assign(static_cast<std::size_t>(width), 1.0);
        for (int j = 0; j < width; ++j) {
            double& c = m_kernel_row[static_cast<std::size_t>(j)];
            // Distance from the centre in twelfths of the half-width, so d runs from -12 to 12;
            // with h = 0 only the two kinds that ignore d come here.
            const double d = h > 0 ? (j - h) / (h / 12.0) : 0.0;
            switch (kind) {
            case SPIKE:
                // The centre is left out and the outermost channels weigh h: width 5 gives 2, 1,
                // 0, 1, 2 over 6. Width 1 sums to zero and is then refused by NormaliseKernel.
                if (j == h)
                    c = 0.0;
                else if (width >= 3 && (j == 0 || j == width - 1))
                    c = h;
                break;
            case EDGE:
                // A ramp from second at the lowest channel to first at the highest: first 3 and
                // second 1 with width 5 give 1, 1.5, 2, 2.5, 3.
                c = second + (first - second) * j / (width - 1);
                break;
            case LORENTZIAN:
                // A one-sided exponential decay: the centre and the channels below it weigh
                // nothing.
                c = d > 0.0 ? std::exp(-d * first) : 0.0;
                break;
            case CAUCHY:
                c = 1.0 / (1.0 + d * d);
                break;
            default:
                break;
            }
        }
        m_width = width;
        if (!NormaliseKernel())
            MakeEmpty();
    } catch (const std::bad_alloc&) {
        MakeEmpty();
    }
}

CSGConv::CSGConv(double fwhm, double step)
{
    if (!(fwhm >= 1e-200) || !(step >= 1e-200))
        return;
    const double points = 6.0 * fwhm / step;
    // Tested before the cast, because converting infinity or a value too large for int is
    // undefined.
    if (!(points < 4001.0))
        return;
    int n = static_cast<int>(points);
    if (n % 2 == 0)
        ++n;
    if (n > 4000 || n <= 1)
        return;
    try {
        const int h = n / 2;
        m_kernel_row.resize(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            const double u = (j - h) * step / fwhm;
            m_kernel_row[static_cast<std::size_t>(j)] = std::exp(-4.0 * std::log(2.0) * u * u);
        }
        m_width = n;
        if (!NormaliseKernel()) {
            MakeEmpty();
            return;
        }
        double width = 0.0, asymmetry = 0.0;
        // The width kept is the one measured on the sampled kernel, not the one asked for; kernels
        // of up to 7 points leave m_fwhm as it was.
        if (n > 7 && MeasureWidth(m_kernel_row.data(), n, step, width, asymmetry))
            m_fwhm = width;
    } catch (const std::bad_alloc&) {
        MakeEmpty();
    }
}

// A width of at least degree + 1 gives the fit as many points as coefficients, which
// PseudoInverseRows requires; being odd as well, it makes the half-width at least 1, so it can be
// a divisor.
CSGConv::CSGConv(int width, int degree)
{
    if (!IsOddWidth(width) || degree < 1 || degree > kMaxDegree || width < degree + 1)
        return;
    try {
        BuildSavitzkyGolay(width, degree);
    } catch (const std::bad_alloc&) {
        MakeEmpty();
    }
}

// Row k of the pseudo-inverse turns the samples of a window into the coefficient of u^k in the
// least-squares polynomial, so one decomposition serves the smoothing, derivative and integral
// rows alike.
void CSGConv::BuildSavitzkyGolay(int width, int degree)
{
    const int h = width / 2;
    const int columns = degree + 1;
    const auto m = static_cast<std::size_t>(width);

    // Column i holds u^i, u = offset / h in -1 .. 1.
    std::vector<double> design(m * static_cast<std::size_t>(columns));
    for (int r = 0; r < width; ++r) {
        const double u = static_cast<double>(r - h) / h;
        double power = 1.0;
        for (int i = 0; i < columns; ++i) {
            design[static_cast<std::size_t>(i) * m + static_cast<std::size_t>(r)] = power;
            power *= u;
        }
    }
    std::vector<double> pinv;
    PseudoInverseRows(std::move(design), width, columns, pinv);
    auto row = [&](int k) { return pinv.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * m); };

    m_smooth_row.assign(row(0), row(1));
    double sum = 0.0;
    for (double c : m_smooth_row)
        sum += c;
    // The fit reproduces a constant, so the sum is 1 but for rounding; dividing by it keeps flat
    // data at their level.
    if (std::fabs(sum) > 1e-200)
        for (double& c : m_smooth_row)
            c /= sum;

    m_first_derivative_row.assign(row(1), row(2));
    // From per unit of u to per channel: width 5 and degree 1 give -0.4, -0.2, 0, 0.2, 0.4, and
    // division by h = 2 leaves -0.2, -0.1, 0, 0.1, 0.2.
    for (double& c : m_first_derivative_row)
        c /= h;

    if (degree > 1) {
        m_second_derivative_row.assign(row(2), row(3));
        for (double& c : m_second_derivative_row)
            c *= 2.0 / h;
    }

    // Mean of the fitted polynomial over u in [-1, 0].
    m_integral_row.assign(m, 0.0);
    for (int k = 0; k < columns; ++k) {
        // The mean of u^k over that range is 1, -1/2, 1/3 and so on.
        const double f = (k % 2 == 0 ? 1.0 : -1.0) / (k + 1);
        auto source = row(k);
        for (std::size_t r = 0; r < m; ++r)
            m_integral_row[r] += f * source[static_cast<std::ptrdiff_t>(r)];
    }
    m_degree = degree;
    m_width = width;
}

void CSGConv::MakeEmpty()
{
    m_degree = 0;
    m_width = 0;
    m_fwhm = 0.0;
    m_smooth_row.clear();
    m_first_derivative_row.clear();
    m_second_derivative_row.clear();
    m_integral_row.clear();
    m_kernel_row.clear();
}

// Divides the kernel row by its sum; FALSE when that is not a finite,
// positive number.
bool CSGConv::NormaliseKernel()
{
    double sum = 0.0;
    for (double c : m_kernel_row)
        sum += c;
    if (!std::isfinite(sum) || !(sum > 1e-200))
        return false;
    for (double& c : m_kernel_row)
        c /= sum;
    return true;
}

// Returns null when this object was not built with the wanted row, which makes Apply refuse; an
// unknown type selects the smoothing row.
const std::vector<double>* CSGConv::Row(int row_type) const
{
    const std::vector<double>* row = &m_smooth_row;
    switch (row_type) {
    case ROW_FIRST_DERIVATIVE:
        row = &m_first_derivative_row;
        break;
    case ROW_SECOND_DERIVATIVE:
        row = &m_second_derivative_row;
        break;
    case ROW_INTEGRAL:
        row = &m_integral_row;
        break;
    case ROW_KERNEL:
        row = &m_kernel_row;
        break;
    default:
        break;
    }
    return row->empty() || static_cast<int>(row->size()) != m_width ? nullptr : row;
}

bool CSGConv::Apply(int row_type, double* values, int count) const
{
    const std::vector<double>* row = Row(row_type);
    if (!row || !values || count <= 2 || count <= m_width)
        return false;
    const auto n = static_cast<std::size_t>(count);
    const auto w = static_cast<std::size_t>(m_width);
    const std::size_t h = w / 2;
    // The padded copy, kept by the thread from one call to the next.
    thread_local std::vector<double> buffer;
    try {
        if (buffer.size() < n + 2 * h)
            buffer.resize(n + 2 * h);
    } catch (const std::bad_alloc&) {
        return false;
    }
    double* padded = buffer.data();
    // Each end value is repeated h times so that the outermost outputs have a full window: with
    // width 5, output 0 reads v0, v0, v0, v1, v2. The copy is needed because the outputs overwrite
    // the input.
    std::fill(padded, padded + h, values[0]);
    std::copy(values, values + n, padded + h);
    std::fill(padded + h + n, padded + n + 2 * h, values[n - 1]);

    // values[i] = sum over j of row[j] * padded[i + j], summed in j order: a
    // block of outputs at a time, four coefficients per sweep over the block,
    // so the inner loop runs over independent outputs held in registers.
    const double* coefficients = row->data();
    constexpr std::size_t kBlock = 256;
    for (std::size_t first = 0; first < n; first += kBlock) {
        const std::size_t length = std::min(n - first, kBlock);
        double* __restrict out = values + first;
        const double* __restrict source = padded + first;
        const double c0 = coefficients[0];
        for (std::size_t i = 0; i < length; ++i)
            out[i] = c0 * source[i];
        std::size_t j = 1;
        for (; j + 4 <= w; j += 4) {
            const double a = coefficients[j], b = coefficients[j + 1], c = coefficients[j + 2],
                         d = coefficients[j + 3];
            const double* __restrict s = source + j;
            for (std::size_t i = 0; i < length; ++i) {
                double sum = out[i];
                // Added one by one rather than as a group, which keeps the j order of the sum.
                // Width 7 takes coefficient 0 first, then 1 to 4 here, then 5 and 6 singly.
                sum += a * s[i];
                sum += b * s[i + 1];
                sum += c * s[i + 2];
                sum += d * s[i + 3];
                out[i] = sum;
            }
        }
        for (; j < w; ++j) {
            const double c = coefficients[j];
            const double* __restrict s = source + j;
            for (std::size_t i = 0; i < length; ++i)
                out[i] += c * s[i];
        }
    }
    // Spike mode keeps every value that does not stand more than three
    // Poisson deviations above the average of its neighbours.
    if (m_spike_mode != 0)
        for (std::size_t i = 0; i < n; ++i) {
            // An average of 100 allows a deviation of 30: 130 is kept, 131 is replaced by the
            // average.
            const double original = padded[i + h];
            if (!(std::fabs(original) - std::fabs(values[i]) > 3.0 * std::sqrt(std::fabs(values[i]))))
                values[i] = original;
        }
    return true;
}

bool CSGConv::Differentiate(double* values, int count, double step) const
{
    // The step is checked first so that a refused step leaves the data as it was.
    if (!(step > 1e-300) || !Apply(ROW_FIRST_DERIVATIVE, values, count))
        return false;
    for (int i = 0; i < count; ++i)
        values[i] /= step;
    return true;
}

bool CSGConv::SecondDifferentiate(double* values, int count, double step) const
{
    if (!(step > 1e-300) || !Apply(ROW_SECOND_DERIVATIVE, values, count))
        return false;
    for (int i = 0; i < count; ++i)
        values[i] /= step;
    return true;
}

// Turns the data into a running integral that starts at 0. Filtered values 5, 2, -3, 4 with step 1
// become 0, 2, -1, 3, the first being left out; with shift, a negative minimum is raised to 0,
// giving 1, 3, 0, 4.
bool CSGConv::Integrate(bool shift, double* values, int count, double step) const
{
    if (!Apply(ROW_INTEGRAL, values, count))
        return false;
    double sum = 0.0;
    double lowest = 0.0;
    values[0] = 0.0;
    for (int k = 1; k < count; ++k) {
        sum += values[k];
        values[k] = step * sum;
        lowest = std::min(lowest, values[k]);
    }
    if (shift && lowest < 0.0)
        for (int k = 0; k < count; ++k)
            values[k] -= lowest;
    return true;
}

// Yields the last value Integrate would reach without shift. The data are left holding the
// filtered values, not the original ones, and total is set only on success.
bool CSGConv::IntegrateTotal(double* values, int count, double step, double& total) const
{
    if (!Apply(ROW_INTEGRAL, values, count))
        return false;
    double sum = 0.0;
    for (int k = 1; k < count; ++k)
        sum += values[k];
    total = step * sum;
    return true;
}

// Smooths one channel from a window the caller has cut out, without padding, so count must equal
// the width. Objects built with a kernel have no smoothing row and answer false.
bool CSGConv::ApplyAtPoint(const double* window, int count, double& value) const
{
    value = 0.0;
    if (m_smooth_row.empty() || count != m_width || !window)
        return false;
    double sum = 0.0;
    for (int j = 0; j < count; ++j)
        sum += m_smooth_row[static_cast<std::size_t>(j)] * window[j];
    value = sum;
    return true;
}

bool CSGConv::MeasureWidth(const double* v, int count, double step, double& width, double& asymmetry)
{
    if (count < 1 || !v)
        return false;
    int p = count / 2;
    for (int i = 0; i < count; ++i)
        if (v[i] > v[p])
            p = i;

    double position = p;
    double height = v[p];
    if (p > 0 && p < count - 1) {
        const double f = v[p - 1];
        const double g = v[p + 1];
        // Parabola through the peak and its neighbours: 8, 10, 9 give a = -1.5 and b = 0.5, which
        // puts the top 0.17 channels to the right at a height of 10.04.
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
    // A peak point below its own half height has no edges to measure.
    if (right <= p || left < 0 || left >= p)
        return false;

    const double dl = v[left + 1] - v[left];
    // Linear crossing of the half height: 2 and 6 around a half of 5 give left + 0.75.
    const double x_left = std::fabs(dl) > 1e-300 ? left + (half - v[left]) / dl : left + 1.0;
    const double dr = v[right] - v[right - 1];
    const double x_right = std::fabs(dr) > 1e-300 ? (right - 1) + (half - v[right - 1]) / dr : right - 1.0;

    const double a = std::fabs((position - x_left) * step);
    const double b = std::fabs((x_right - position) * step);
    // Twice the narrower side, so that a broadening on one side does not count: a = 2 and b = 3
    // give width 4 and asymmetry -0.5.
    width = b > a ? 2.0 * a : 2.0 * b;
    asymmetry = std::fabs(a) > 1e-200 ? 1.0 - b / a : 0.0;
    return true;
}

// Measures the stored kernel anew in units of the caller's step. Without a kernel, or for one that
// never falls below half its height such as the moving average, the answer is 0.
double CSGConv::GetKernelWidth(double step) const
{
    if (m_kernel_row.empty() || m_width <= 1)
        return 0.0;
    double width = 0.0, asymmetry = 0.0;
    if (!MeasureWidth(m_kernel_row.data(), static_cast<int>(m_kernel_row.size()), step, width, asymmetry))
        return 0.0;
    return width;
}
