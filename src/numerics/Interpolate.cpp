/*
 * Stores a table of samples and answers linear interpolation queries on it. A load copies the
 * caller's arrays and sets the count and the two ends; filled or empty abscissae then decide
 * whether Interpolate searches the stored positions or computes a fractional index from the ends.
 * The query variants differ in what they answer beyond the ends, and each first checks that at
 * least two values are held. A load that runs out of memory empties the table.
 */
#include "numerics/Interpolate.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

bool CInterpolate::LoadRegular(double start, double end, int count, const double* values)
{
    // The negated comparison also refuses a NaN end. A descending axis is accepted, since Position
    // divides two differences of the same sign: start 10, end 0 and count 11 put x = 7 at index 3.
    if (!(std::fabs(start - end) >= 1e-12) || count < 2 || values == nullptr)
        return false;
    try {
        m_values.assign(values, values + count);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    // Empty abscissae are what marks the table as regular, so those of an earlier irregular load
    // have to go.
    m_abscissae.clear();
    m_abscissae.shrink_to_fit();
    m_count = count;
    m_start = start;
    m_end = end;
    return true;
}

bool CInterpolate::LoadIrregular(const double* abscissae, int count, const double* values, double offset)
{
    if (abscissae == nullptr || values == nullptr || count <= 1)
        return false;
    const std::size_t n = static_cast<std::size_t>(count);
    // A table whose arrays cannot be had is left empty: every query answers kEmpty.
    try {
        m_count = count;
        m_values.assign(values, values + n);
        m_abscissae.assign(abscissae, abscissae + n);
        if (offset != 0.0) {
            for (double& x : m_abscissae)
                x += offset;
        }
        if (!std::is_sorted(m_abscissae.begin(), m_abscissae.end())) {
            // Sorting an index list keeps each value with its abscissa: 3, 1, 2 gives the order 1,
            // 2, 0, which is then applied to both arrays.
            std::vector<std::size_t> order(n);
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [this](std::size_t a, std::size_t b) { return m_abscissae[a] < m_abscissae[b]; });
            std::vector<double> x(n), y(n);
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = m_abscissae[order[i]];
                y[i] = m_values[order[i]];
            }
            m_abscissae.swap(x);
            m_values.swap(y);
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    m_start = m_abscissae.front();
    m_end = m_abscissae.back();
    return true;
}

void CInterpolate::Clear()
{
    m_count = 0;
    m_values.clear();
    m_values.shrink_to_fit();
    m_abscissae.clear();
    m_abscissae.shrink_to_fit();
}

double CInterpolate::Interpolate(double x, double tolerance_below, double tolerance_above) const
{
    if (!Usable())
        return kEmpty;
    if (IsIrregular())
        return InterpolateIrregular(x, tolerance_below, tolerance_above);
    const double t = Position(x);
    // Both tests are negated so that NaN is refused before the cast to int. A position from count
    // - 1 up to, but not including, count answers the last value.
    if (!(t >= 0.0) || !(t < m_count))
        return kEmpty;
    const int i = static_cast<int>(std::floor(t));
    if (i >= m_count - 1)
        return m_values[static_cast<std::size_t>(m_count - 1)];
    return m_values[static_cast<std::size_t>(i)] * (i + 1 - t) + m_values[static_cast<std::size_t>(i + 1)] * (t - i);
}

double CInterpolate::InterpolateIrregular(double x, double tolerance_below, double tolerance_above) const
{
    const int n = m_count;
    const double* xs = m_abscissae.data();
    const double* ys = m_values.data();
    int k;
    if (x <= xs[0]) {
        k = 0;
    } else if (x >= xs[n - 1]) {
        k = n - 1;
    } else {
        // Binary search that may stop one interval beside x, or with hi one below lo; the tests at
        // the end therefore try the intervals on both sides of k.
        int lo = 0, hi = n - 1;
        bool equal = false;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (x > xs[mid]) {
                lo = mid + 1;
            } else if (x < xs[mid]) {
                hi = mid - 1;
            } else {
                lo = hi = mid;
                equal = true;
                break;
            }
        }
        k = equal ? lo : (lo + hi) / 2;
        if (k < 0)
            k = 0;
        if (k > n - 1)
            k = n - 1;
    }
    auto line = [&](int a, int b) {
        // Repeated abscissae give an interval without width; the sample at k is returned instead
        // of dividing by zero.
        const double w = xs[b] - xs[a];
        if (w > 1e-200)
            return (ys[a] * (xs[b] - x) + ys[b] * (x - xs[a])) / w;
        return ys[k];
    };
    if (k == 0) {
        if (x >= xs[0] && x <= xs[1])
            return line(0, 1);
        // Below the first sample the first segment is extended by its own width plus the
        // tolerance: with abscissae 1 and 3 and no tolerance, down to -1.
        if (x <= xs[0] && x >= xs[0] - (xs[1] - xs[0]) - std::fabs(tolerance_below))
            return line(0, 1);
        return 0.0;
    }
    if (k == n - 1) {
        if (x >= xs[n - 2] && x <= xs[n - 1])
            return line(n - 2, n - 1);
        if (x >= xs[n - 1] && x <= xs[n - 1] + (xs[n - 1] - xs[n - 2]) + std::fabs(tolerance_above))
            return line(n - 2, n - 1);
        return 0.0;
    }
    if (x >= xs[k] && x <= xs[k + 1])
        return line(k, k + 1);
    if (x >= xs[k - 1] && x <= xs[k])
        return line(k - 1, k);
    return 0.0;
}

double CInterpolate::InterpolateClamped(double x) const
{
    if (!Usable())
        return kEmpty;
    const double t = Position(x);
    if (t <= 0.0)
        return m_values.front();
    if (t >= m_count - 1)
        return m_values[static_cast<std::size_t>(m_count - 1)];
    // NaN fails both comparisons above and has to be caught before the cast.
    if (t != t)
        return kEmpty;
    const int i = static_cast<int>(std::floor(t));
    return m_values[static_cast<std::size_t>(i)] * (i + 1 - t) + m_values[static_cast<std::size_t>(i + 1)] * (t - i);
}

double CInterpolate::InterpolateZeroOutside(double x) const
{
    if (!Usable())
        return kEmpty;
    const double t = Position(x);
    const double f = std::floor(t);
    if (!(f >= -1.0) || !(f < m_count))
        return 0.0;
    const int i = static_cast<int>(f);
    if (i <= 0)
        return m_values.front();
    if (i >= m_count - 1)
        return m_values[static_cast<std::size_t>(m_count - 1)];
    return m_values[static_cast<std::size_t>(i)] * (i + 1 - t) + m_values[static_cast<std::size_t>(i + 1)] * (t - i);
}

double CInterpolate::Extrapolate(double x) const
{
    if (!Usable())
        return kEmpty;
    const double t = Position(x);
    double f = std::floor(t);
    if (!(f >= 0.0))
        f = 0.0;  // also NaN
    // The interval is held within the table while t is not, so the weights leave 0 to 1 and extend
    // the end segment: for values 0, 10, 20 and t = 3.5, -1.5 * 10 + 2.5 * 20 = 35.
    if (f > m_count - 2)
        f = m_count - 2;
    const int i = static_cast<int>(f);
    return m_values[static_cast<std::size_t>(i)] * (i + 1 - t) + m_values[static_cast<std::size_t>(i + 1)] * (t - i);
}

void CInterpolate::ScaleValues(double factor)
{
    for (double& v : m_values)
        v *= factor;
}

void CInterpolate::ScaleAbscissa(double factor)
{
    m_start *= factor;
    m_end *= factor;
}
