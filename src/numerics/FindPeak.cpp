#include "numerics/FindPeak.h"

#include "numerics/SGConv.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace {

// Ten passes that pull every point standing out from the mean of its
// neighbours three to seven points away on both sides down to that mean.
// The first seven and the last eight points are never clipped.
void ClipBaseline(std::vector<double>& p)
{
    const int n = static_cast<int>(p.size());
    if (n <= 15)
        return;
    for (int pass = 0; pass < 10; ++pass) {
        double left = 0.0, right = 0.0;
        for (int k = 0; k < 5; ++k) {
            left += p[static_cast<std::size_t>(k)];
            right += p[static_cast<std::size_t>(10 + k)];
        }
        for (int i = 7; i <= n - 9; ++i) {
            if (i > 7) {
                left += p[static_cast<std::size_t>(i - 3)] - p[static_cast<std::size_t>(i - 8)];
                right += p[static_cast<std::size_t>(i + 7)] - p[static_cast<std::size_t>(i + 2)];
            }
            const double m = (left + right) / 10.0;
            double& value = p[static_cast<std::size_t>(i)];
            if (std::fabs(value) - std::sqrt(std::fabs(m) / 3.0) > std::fabs(m))
                value = m;
        }
    }
}

}  // namespace

bool CFindPeak::FindPeakList(const double* d, int n, std::vector<int>& peaks, std::vector<double>& heights,
                             std::vector<int>& starts)
{
    if (n < 2 || !d)
        return false;
    std::vector<double> r;
    try {
        r.assign(d, d + n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ClipBaseline(r);
    for (int i = 0; i < n; ++i) {
        const double above = d[i] - r[static_cast<std::size_t>(i)];
        r[static_cast<std::size_t>(i)] = above > 0.0 ? above : 0.0;
    }

    peaks.clear();
    heights.clear();
    starts.clear();
    bool in_peak = false;
    bool rose = false;  // the current peak has a maximum of its own
    double valley_min = 0.0, peak_max = 0.0;
    int valley_index = 0, start_index = 0, peak_index = 0;
    for (int i = 0; i < n; ++i) {
        const double ri = r[static_cast<std::size_t>(i)];
        const double e = 3.0 * std::sqrt(std::fabs(d[i])) + 3.0;
        if (!in_peak) {
            if (ri < valley_min) {
                valley_min = ri;
                valley_index = i;
            } else if (ri > valley_min + e) {
                // The point that triggers the rise is not taken as the maximum.
                in_peak = true;
                rose = false;
                peak_max = valley_min;
                start_index = valley_index;
            }
        } else if (ri > peak_max) {
            peak_max = ri;
            peak_index = i;
            rose = true;
        } else if (peak_max - e > ri) {
            // A peak whose only high point was its trigger has no index of its
            // own; the one left from the previous peak must not be reported again.
            if (rose && peak_max > e) {
                peaks.push_back(peak_index);
                heights.push_back(r[static_cast<std::size_t>(peak_index)]);
                starts.push_back(start_index);
            }
            valley_min = peak_max;
            in_peak = false;
        }
    }
    return true;
}

bool CFindPeak::SmoothForSearch(double* d, int n, double& statistic, bool replace, bool residual_mode)
{
    if (n < 2 || !d)
        return false;
    std::vector<double> s;
    try {
        s.assign(d, d + n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const CSGConv filter(3, 1);
    for (int pass = 0; pass < 30; ++pass) {
        if (n > 3 && !filter.Smooth(s.data(), n))
            return false;
        for (int k = 0; k < n; ++k)
            if (std::fabs(s[static_cast<std::size_t>(k)] - d[k]) > 2.0 * std::sqrt(std::fabs(d[k])))
                s[static_cast<std::size_t>(k)] = d[k];
    }

    auto counts = [&](int k) {
        return std::fabs(s[static_cast<std::size_t>(k)] - d[k]) < 3.0 * std::sqrt(std::fabs(d[k])) && d[k] > 1e-100;
    };
    int m = 0;
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
        if (counts(k)) {
            const double diff = s[static_cast<std::size_t>(k)] - d[k];
            sum += diff * diff / std::fabs(d[k]);
            ++m;
        }
    statistic = m > 1 ? std::sqrt(sum / (m - 1)) : sum;

    if (replace)
        for (int k = 0; k < n; ++k) {
            const double smoothed = s[static_cast<std::size_t>(k)];
            if (!residual_mode)
                d[k] = smoothed;
            else if (counts(k))
                d[k] = (smoothed - d[k]) / std::sqrt(std::fabs(d[k]));
            else
                d[k] = 0.0;
        }
    return true;
}
