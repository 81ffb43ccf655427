// The displayed abscissa of a block, index search and interpolation.
#include "vamas/VamasBlock.h"

#include "numerics/Interpolate.h"

#include <algorithm>
#include <cmath>

namespace {

// floor(v) as an int, limited to the int range in floating point first.
long long FloorToLong(double v)
{
    const double f = std::floor(v);
    // Only NaN differs from itself, so NaN becomes 0 here.
    if (!(f == f))
        return 0;
    if (f > 9.0e18)
        return 9000000000000000000LL;
    if (f < -9.0e18)
        return -9000000000000000000LL;
    return static_cast<long long>(f);
}

}  // namespace

int CVamasBlock::GetAbscissaVariable(int& count, const double*& values) const
{
    return GetOrdinateArray(m_abscissa_variable, count, values);
}

// Describes the abscissa as start + i * step. A nonzero raw skips the resampled grid, yet the
// binding energy conversion and the calibration shift still apply. The resampled start is returned
// as stored, with no shift added.
int CVamasBlock::GetAbscissa(double& start, double& step, int& count, int raw) const
{
    const int n = m_points_per_ordinate;
    if (m_resampled && !raw) {
        start = m_resampled_start;
        step = m_resampled_step;
        count = n;
        return 1;
    }
    if (m_binding_energy_display == 1) {
        const double d = m_source_energy - m_abscissa_start;
        // Subtracting from the source energy reverses the direction, so the start is taken from
        // whichever end keeps the step positive. With source energy 1000, recorded start 100,
        // increment 2 and 5 points, d is 900 and the result runs from 892 to 900 in steps of 2.
        // Index 0 then stands for the recorded abscissa 108.
        if (m_abscissa_increment > 0.0) {
            start = d - (n - 1) * m_abscissa_increment;
            step = m_abscissa_increment;
        } else {
            start = d;
            step = -m_abscissa_increment;
        }
    } else {
        start = m_abscissa_start;
        step = m_abscissa_increment;
    }
    count = n;
    start += m_calibration_shift;
    return 1;
}

// Uses the same binding energy conversion as GetAbscissa, but works from the recorded grid alone:
// neither the resampled grid nor the calibration shift enters the result.
double CVamasBlock::GetDisplayAbscissaStart() const
{
    if (m_binding_energy_display == 1) {
        double d = m_source_energy - m_abscissa_start;
        if (m_abscissa_increment > 0.0)
            d -= (m_points_per_ordinate - 1) * m_abscissa_increment;
        return d;
    }
    return m_abscissa_start;
}

double CVamasBlock::GetDisplayAbscissaStep() const
{
    // A falling recorded abscissa becomes a rising binding energy, hence the sign change. This
    // condition must stay paired with the start chosen in GetDisplayAbscissaStart, or start and
    // step would describe different ends.
    if (m_binding_energy_display == 1 && !(m_abscissa_increment > 0.0))
        return -m_abscissa_increment;
    return m_abscissa_increment;
}

double CVamasBlock::GetDisplayAbscissaEnd() const
{
    return GetDisplayAbscissaStart() + (m_points_per_ordinate - 1) * GetDisplayAbscissaStep();
}

// Stored abscissa values receive only the calibration shift, while a regular grid comes complete
// from GetAbscissa. On failure the method returns 0 and leaves the vector as it was.
int CVamasBlock::GetAbscissaValues(std::vector<double>& values) const
{
    if (m_abscissa_from_variable) {
        int count = 0;
        const double* w = nullptr;
        if (!GetAbscissaVariable(count, w) || w == nullptr || count <= 0)
            return 0;
        values.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            values[static_cast<std::size_t>(i)] = w[i] + m_calibration_shift;
        return 1;
    }
    double start = 0.0, step = 0.0;
    int count = 0;
    GetAbscissa(start, step, count, 0);
    if (count <= 0)
        return 0;
    values.resize(static_cast<std::size_t>(count));
    // Multiplying by i instead of adding the step repeatedly keeps rounding errors from building
    // up along the grid.
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = start + i * step;
    return 1;
}

// Binary search in values sorted either way; the direction is read from the two end values. The
// offset is taken off x once, so the array can stay unshifted. Values beyond an end give that
// end's index, and fewer than two values give -1.
int CVamasBlock::FindInSortedValues(double x, double offset, const double* v, int c)
{
    if (c <= 1 || v == nullptr)
        return -1;
    const double a = x - offset;
    int lo = 0, hi = c - 1;
    const bool ascending = v[hi] > v[lo];
    if (ascending) {
        if (a < v[0])
            return 0;
        if (a > v[hi])
            return hi;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (a > v[mid]) {
                lo = mid + 1;
            } else if (a < v[mid]) {
                hi = mid - 1;
            } else {
                lo = hi = mid;
                break;
            }
        }
    } else {
        if (a > v[0])
            return 0;
        if (a < v[hi])
            return hi;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (a < v[mid]) {
                lo = mid + 1;
            } else if (a > v[mid]) {
                hi = mid - 1;
            } else {
                lo = hi = mid;
                break;
            }
        }
    }
    // Without an exact match the result is a neighbour of the value, on either side and not always
    // the nearest. In {1, 2, 3, 4}, 2.6 ends with lo = 2 and hi = 1 and gives index 1, below it,
    // while 3.5 ends with lo = hi = 3, above it.
    const int result = (lo + hi) / 2;
    return (result < 0 || result > c - 1) ? -1 : result;
}

int CVamasBlock::AbscissaToIndex(double x) const
{
    if (m_abscissa_from_variable == 0) {
        double start = 0.0, step = 0.0;
        int count = 0;
        GetAbscissa(start, step, count, 0);
        // Written as a negation so that a NaN step is refused together with a near-zero one,
        // before the division.
        if (!(std::fabs(step) >= 1e-20))
            return -1;
        // Adding 0.5 before the floor rounds to the nearest point: with start 10 and step 0.5, x =
        // 11.2 gives 2.4 + 0.5, so index 2. The index is not compared with count, so a caller must
        // check it before using it on an array.
        const long long i = FloorToLong((x - start) / step + 0.5);
        const long long a = i < 0 ? -i : i;
        return a > 2147483647LL ? 2147483647 : static_cast<int>(a);
    }
    int count = 0;
    const double* w = nullptr;
    if (!GetAbscissaVariable(count, w) || w == nullptr || count <= 0)
        return -1;
    return FindInSortedValues(x, m_calibration_shift, w, count);
}

int CVamasBlock::AbscissaToIndexWithNeighbours(double x, double& lower, double& upper) const
{
    lower = x;
    upper = x;
    if (m_abscissa_from_variable != 0) {
        int count = 0;
        const double* w = nullptr;
        if (!GetAbscissaVariable(count, w) || w == nullptr || count <= 0)
            return -1;
        const int i = FindInSortedValues(x, m_calibration_shift, w, count);
        // Both neighbours must exist, so the first and last index count as not found, and lower
        // and upper keep the value x. In descending data lower is the preceding element, which is
        // the larger number.
        if (i > 0 && i < count - 1) {
            lower = w[i - 1];
            upper = w[i + 1];
            return i;
        }
        return -1;
    }
    double start = 0.0, step = 0.0;
    int count = 0;
    GetAbscissa(start, step, count, 0);
    if (!(std::fabs(step) >= 1e-20))
        return -1;
    lower = x - step;
    upper = x + step;
    return AbscissaToIndex(x);
}

int CVamasBlock::FindIndexRange(const double* v, int c, double low, double high, int& first, int& last)
{
    first = 0;
    last = 0;
    if (c <= 1 || v == nullptr)
        return 0;
    first = 0;
    last = c - 1;
    // In descending data the scans run from the opposite ends: {5, 4, 3, 2, 1} with 1.5 and 4.5
    // first gives first = 3 and last = 1, which the swap at the end puts in order.
    if (v[0] > v[c - 1]) {
        for (int i = c - 1; i >= 0; --i) {
            if (low < v[i]) {
                first = i;
                break;
            }
        }
        for (int j = 0; j < c; ++j) {
            if (high > v[j]) {
                last = j;
                break;
            }
        }
    } else {
        for (int j = 0; j < c; ++j) {
            if (low < v[j]) {
                first = j;
                break;
            }
        }
        for (int i = c - 1; i >= 0; --i) {
            if (high > v[i]) {
                last = i;
                break;
            }
        }
    }
    // The order also flips when the interval falls between two elements. In {1, 2, 3}, 1.2 to 1.8
    // gives first = 1 and last = 0, and the swap returns the pair enclosing the interval.
    if (last < first)
        std::swap(first, last);
    return 1;
}

// Linear interpolation in the active variable on the regular grid. It needs a positive step and as
// many ordinates as grid points; otherwise the result is kUnset.
double CVamasBlock::GetOrdinateAt(double x) const
{
    int m = 0;
    const double* y = nullptr;
    if (!GetOrdinateArray(m_active_variable, m, y) || y == nullptr)
        return kUnset;
    double start = 0.0, step = 0.0;
    int n = 0;
    GetAbscissa(start, step, n, 0);
    if (n != m || n <= 0 || !(step >= 1e-300))
        return kUnset;
    const double u = (x - start) / step;
    const double f = std::floor(u);
    // The strict upper limit guarantees that y[i + 1] exists, so x exactly on the last point also
    // gives kUnset. The negated tests catch NaN before the cast.
    if (!(f >= 0.0) || !(f < n - 1))
        return kUnset;
    const int i = static_cast<int>(f);
    return y[i] * (1.0 - (u - i)) + y[i + 1] * (u - i);
}

// Returns 1.0, which is neutral as a factor, whenever no transmission can be worked out. The
// transmission counts only if it is the last variable of the block.
double CVamasBlock::GetTransmissionAt(double x) const
{
    if (m_transmission_index < 0 || m_transmission_index != m_number_of_variables - 1)
        return 1.0;
    int m = 0;
    const double* t = nullptr;
    if (!GetOrdinateArray(m_transmission_index, m, t) || t == nullptr || m < 2)
        return 1.0;
    if (m_abscissa_from_variable == 1) {
        int count = 0;
        const double* w = nullptr;
        if (!GetAbscissaVariable(count, w) || w == nullptr)
            return 1.0;
        // The shorter length bounds the search, so the index found is valid in both w and t.
        const int n = std::min(count, m);
        const double s = m_calibration_shift;
        const int i = FindInSortedValues(x, s, w, n);
        if (!(i > 0 && i < n - 1))
            return 1.0;
        // The search may stop on either side of x, so the intervals before and after the index are
        // both tried. The width tests prevent division by zero between coinciding abscissa values,
        // and their sign limits this to ascending data.
        const double l = w[i - 1] + s, c = w[i] + s, h = w[i + 1] + s;
        if (l <= x && x <= c && c - l > 1e-40)
            return t[i - 1] + (t[i] - t[i - 1]) * (x - l) / (c - l);
        if (c <= x && x <= h && h - c > 1e-40)
            return t[i] + (t[i + 1] - t[i]) * (x - c) / (h - c);
        return 1.0;
    }
    const double e = GetDisplayAbscissaStart();
    const double f = GetDisplayAbscissaStep();
    if (f < 1e-200 || !(f > 1e-40))
        return 1.0;
    double gf = std::floor((x - e) / f);
    if (!(gf >= 0.0))
        gf = 0.0;
    // The segment is held within 0 to m - 2, so x outside the grid is extrapolated along the first
    // or last segment. With e = 100, f = 2, m = 5 and x = 111, g is 3 and x0 is 106. Comparing as
    // double first keeps a huge gf out of the cast.
    int g = gf < m - 1 ? static_cast<int>(gf) : m - 2;
    if (g > m - 2)
        g = m - 2;
    const double x0 = e + f * g;
    return t[g] + (t[g + 1] - t[g]) * (x - x0) / f;
}

// Serves only blocks whose abscissa is stored as a variable. Kind 1 interpolates the stored
// abscissa itself, kind 2 the background, and other kinds the active ordinates. The caller must
// provide room for count values.
int CVamasBlock::InterpolateOntoGrid(double start, double step, int count, double* values, int kind) const
{
    if (m_abscissa_from_variable != 1 || values == nullptr || count < 0)
        return 0;
    int m = 0;
    const double* y = nullptr;
    if (!GetOrdinateArray(m_active_variable, m, y) || y == nullptr)
        return 0;
    int wn = 0;
    const double* w = nullptr;
    if (!GetAbscissaVariable(wn, w) || w == nullptr || wn != m)
        return 0;
    const double* source = y;
    if (kind == 1) {
        source = w;
    } else if (kind == 2) {
        if (!m_background || static_cast<int>(m_background->size()) != m)
            return 0;
        source = m_background->data();
    }
    CInterpolate table;
    if (!table.SetIrregular(w, m, source, m_calibration_shift))
        return 0;
    for (int i = 0; i < count; ++i)
        values[i] = table.Interpolate(start + i * step, 0.0, 0.0);
    return 1;
}

// The size of the vector on entry sets the number of points, at least 2, and its contents are
// replaced only on success. Unlike InterpolateOntoGrid it also accepts a regular abscissa, by
// writing the grid out point by point.
int CVamasBlock::InterpolateOntoArray(double start, double step, std::vector<double>& values, int kind) const
{
    const int k = static_cast<int>(values.size());
    if (k < 2)
        return 0;
    int m = 0;
    const double* y = nullptr;
    if (!GetOrdinateArray(m_active_variable, m, y) || y == nullptr)
        return 0;
    CInterpolate table;
    if (m_abscissa_from_variable == 1) {
        int wn = 0;
        const double* w = nullptr;
        if (!GetAbscissaVariable(wn, w) || w == nullptr || wn != m)
            return 0;
        const double* source = kind == 1 ? w : y;
        if (kind == 2) {
            if (!m_background || static_cast<int>(m_background->size()) != m)
                return 0;
            source = m_background->data();
        }
        if (!table.SetIrregular(w, m, source, m_calibration_shift))
            return 0;
    } else {
        double a0 = 0.0, s = 0.0;
        int n = 0;
        GetAbscissa(a0, s, n, 0);
        if (n != m || n <= 0)
            return 0;
        std::vector<double> x(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = a0 + i * s;
        const double* source = kind == 1 ? x.data() : y;
        if (kind == 2) {
            if (!m_background || static_cast<int>(m_background->size()) != n)
                return 0;
            source = m_background->data();
        }
        // The shift passed is 0.0 because these abscissa values come from GetAbscissa, which has
        // already dealt with calibration; passing it again would count it twice.
        if (!table.SetIrregular(x.data(), n, source, 0.0))
            return 0;
    }
    for (int i = 0; i < k; ++i)
        values[static_cast<std::size_t>(i)] = table.Interpolate(start + i * step, 0.0, 0.0);
    return 1;
}

// Splits the stored abscissa wherever adjacent values differ by more than gap. It walks backwards,
// so the last segment comes first: {1, 2, 3, 10, 11} with gap 2 gives starts {10, 1} and ends {11,
// 3}. The values carry no calibration shift.
int CVamasBlock::GetAbscissaSegments(double gap, std::vector<double>& starts, std::vector<double>& ends) const
{
    starts.clear();
    ends.clear();
    int m = 0;
    const double* w = nullptr;
    if (!GetAbscissaVariable(m, w) || w == nullptr || m <= 1)
        return 0;
    ends.push_back(w[m - 1]);
    for (int i = m - 2; i >= 0; --i) {
        if (std::fabs(w[i] - w[i + 1]) > gap) {
            ends.push_back(w[i]);
            starts.push_back(w[i + 1]);
        }
    }
    starts.push_back(w[0]);
    return static_cast<int>(starts.size());
}

int CVamasBlock::GetImageDimensions(int& first, int& second) const
{
    const long long n = m_points_per_ordinate;
    long long nx = static_cast<long long>(m_first_linescan_finish_x) - m_first_linescan_start_x + 1;
    long long ny = static_cast<long long>(m_last_linescan_finish_y) - m_first_linescan_start_y + 1;
    // If the linescan coordinates do not account for all points, a square image is assumed: 4096
    // points give 64 by 64, while 10 points fail and leave both outputs untouched.
    if (nx * ny != n && n > 0) {
        nx = ny = static_cast<long long>(std::sqrt(static_cast<double>(n)));
        // The square root is computed in floating point and may be off after truncation, so the
        // two loops settle the exact integer root.
        while (nx * nx > n)
            --nx;
        while ((nx + 1) * (nx + 1) <= n)
            ++nx;
        ny = nx;
        if (nx * nx != n)
            return 0;
    }
    auto clamp = [](long long v) { return v > 2147483647LL ? 2147483647 : (v < -2147483647LL ? -2147483647 : static_cast<int>(v)); };
    // The look-up is by label; it needs no change of state here.
    bool switched = false;
    for (int i = 0; i < m_number_of_additional_parameters && i < static_cast<int>(m_additional_labels.size()); ++i) {
        // This text must match the label SetImageDimensions writes, letter for letter, or the
        // setting is not found. The first label containing it decides, and only the value 1.0 puts
        // x first.
        if (m_additional_labels[static_cast<std::size_t>(i)].find("SWICTH_IMAGE_DIMENSIONS") != std::string::npos) {
            switched = m_additional_values[static_cast<std::size_t>(i)] == 1.0;
            break;
        }
    }
    if (switched) {
        first = clamp(nx);
        second = clamp(ny);
    } else {
        first = clamp(ny);
        second = clamp(nx);
    }
    return 1;
}

// Coordinates count from 1 inclusive, so GetImageDimensions recovers columns as columns - 1 + 1.
// The value 0.0 makes it report rows first. The number of points is not changed here and must
// equal rows * columns for these dimensions to be used.
void CVamasBlock::SetImageDimensions(int rows, int columns)
{
    m_first_linescan_start_x = 1;
    m_first_linescan_start_y = 1;
    m_first_linescan_finish_x = columns;
    m_first_linescan_finish_y = 1;
    m_last_linescan_finish_x = columns;
    m_last_linescan_finish_y = rows;
    SetAdditionalParameter("SWICTH_IMAGE_DIMENSIONS", kUnitsDimensionless, 0.0);
}
