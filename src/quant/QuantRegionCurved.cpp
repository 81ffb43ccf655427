// The Curved background: repeated smoothing of the data with a rule that
// pulls the smoothed curve back to the data, in seventeen modes, some of
// which give a noise trace or write a noise statistic into T0.
#include "quant/QuantRegion.h"

#include "numerics/SGConv.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

namespace {

// The noise threshold: the residual level below which 68.3 % of the
// normalised residuals of the region lie, read from a 100-bin histogram.
// FALSE when every residual is 1e-200 or less.
bool NoiseThreshold(const double* background, const double* data, int first, int last, double& sigma)
{
    const int count = last - first + 1;
    std::vector<double> r(static_cast<std::size_t>(count));
    double largest = 0.0;
    for (int i = first; i <= last; ++i) {
        const double difference = std::fabs(background[i] - data[i]);
        // Residuals are measured in units of the root of the data; where the data are zero the
        // plain difference avoids a division by zero.
        const double value = std::fabs(data[i]) > 1e-200 ? difference / std::sqrt(std::fabs(data[i])) : difference;
        r[static_cast<std::size_t>(i - first)] = value;
        largest = std::max(largest, value);
    }
    if (!(largest > 1e-200))
        return false;
    int bins[100] = {};
    for (double value : r) {
        const double bin = std::floor(value * 99.0 / largest);
        // The largest residual falls in bin 99 and is not counted. The test also keeps a NaN from
        // being cast to an index.
        if (bin >= 0.0 && bin <= 98.0)
            ++bins[static_cast<int>(bin)];
    }
    // With 200 channels wanted is 136, so the scan stops at the bin that holds the 137th residual.
    // If that is bin 40 and the largest residual is 5, sigma is 2. Should the counted bins never
    // get there, sigma stays at the largest residual.
    const int wanted = static_cast<int>(count * 0.683);
    int total = 0;
    sigma = largest;
    for (int j = 0; j < 100; ++j) {
        total += bins[j];
        if (total > wanted) {
            sigma = j * largest / 100.0;
            break;
        }
    }
    return true;
}

// 1 / sigma^2 for a threshold above 1e-200, otherwise -1 (no finite value).
double InverseSquare(double sigma)
{
    return sigma > 1e-200 ? 1.0 / (sigma * sigma) : -1.0;
}

}  // namespace

bool CQuantRegion::CurvedBackground(double* background, const double* data, double step, int first, int last)
{
    if (background == nullptr || data == nullptr || last < first)
        return false;
    // Smoothing starts from the data, so a region too short for the window returns with the
    // background equal to the data.
    std::copy(data + first, data + last + 1, background + first);
    if (m_b > 1000.0)
        m_b = 1000.0;
    const int passes = static_cast<int>(std::clamp(std::trunc(m_b), 0.0, 1000.0));
    double window_value = std::trunc(std::fabs(m_c));
    // A negative D makes C a width on the abscissa instead of a channel count, and the formula
    // gives an odd window: C = 1 with a step of 0.25 gives 2 * 6 + 1 = 13 channels.
    if (m_d < 0.0 && step > 1e-200)
        window_value = 2.0 * std::floor(3.0 * std::fabs(m_c) / (2.0 * step)) + 1.0;
    const int window = static_cast<int>(std::clamp(std::isnan(window_value) ? 3.0 : window_value, 3.0, 95.0));
    // Only the size of D picks the mode, so -4 runs mode 4 with C read as an abscissa width. The
    // cap keeps the cast within int.
    const int mode = static_cast<int>(std::min(std::trunc(std::fabs(m_d)), 1000.0));
    const int count = last - first + 1;
    if (count <= window)
        return true;
    const int w = StoredWidth();
    double* b = background;
    const double* d = data;
    const CSGConv smooth(window, 1);
    const CSGConv narrow(3, 1);
    const auto smooth_region = [&](const CSGConv& filter) { filter.Smooth(b + first, count); };
    // Marks w + 1 channels at each end, which modes 10 and 12 and the smoothing of mode 13 reset
    // to the data in every pass.
    const auto at_ends = [&](int i) { return i <= first + w || i >= last - w; };
    const auto root = [](double v) { return std::sqrt(std::fabs(v)); };
    // Taking the minimum after every smoothing lets the curve sink under peaks step by step, since
    // a channel once lowered also lowers its neighbours in the next pass.
    const auto clipped_passes = [&] {
        for (int p = 0; p < passes; ++p) {
            smooth_region(smooth);
            for (int i = first; i <= last; ++i)
                b[i] = std::min(b[i], d[i]);
        }
    };
    const auto bridge_peaks = [&] {
        clipped_passes();
        // Channels where the clipped curve still touches the data take the mean of their
        // neighbours. The sweep works in place, so b[i - 1] may already be a replaced value; the
        // two end channels are left alone because they lack a neighbour inside the region.
        for (int i = first + 1; i < last; ++i) {
            if (b[i] >= d[i])
                b[i] = 0.5 * (b[i - 1] + b[i + 1]);
        }
    };
    const auto narrow_clip_passes = [&] {
        for (int p = 0; p < 3; ++p) {
            smooth_region(narrow);
            for (int i = first; i <= last; ++i) {
                if (b[i] - d[i] > root(d[i]))
                    b[i] = d[i];
            }
        }
    };
    // Reads one channel on either side, so the loops that use it run from first + 1 to last - 1.
    const auto triple = [](const double* v, int i) { return v[i - 1] + v[i] + v[i + 1]; };
    switch (mode) {
    // The mirror image of the default mode: the maximum keeps the curve on or above the data.
    case 1:
        for (int p = 0; p < passes; ++p) {
            smooth_region(smooth);
            for (int i = first; i <= last; ++i)
                b[i] = std::max(b[i], d[i]);
        }
        break;
    case 2:
        for (int p = 0; p < passes; ++p)
            smooth_region(smooth);
        break;
    case 3:
        for (int p = 0; p < passes; ++p) {
            smooth_region(smooth);
            for (int i = first; i <= last; ++i) {
                // Channels above the data go only halfway back, so the curve may stay partly above
                // them.
                if (b[i] > d[i])
                    b[i] = 0.5 * (b[i] + d[i]);
            }
        }
        break;
    case 4: bridge_peaks(); break;
    case 5:
        bridge_peaks();
        for (int i = first + 1; i < last; ++i) {
            // Raises the curve by T0 times its own root: b = 100 with T0 = 2 becomes 120.
            if (b[i] >= 0.0)
                b[i] += m_t0 * std::sqrt(b[i]);
        }
        break;
    case 6:
        bridge_peaks();
        for (int i = first; i <= last; ++i) {
            // Gives a noise trace in place of a background: d = 130 over b = 100 gives 3. Channels
            // with b at or below 1e-200 keep their b, as the root would be zero or undefined.
            if (b[i] > 1e-200)
                b[i] = (d[i] - b[i]) / std::sqrt(b[i]);
        }
        break;
    case 7: {
        bridge_peaks();
        // Sums the excess over the background and restarts at zero wherever there is none:
        // excesses of 3, 4, -1, 2 give 3, 7, 0, 2. The excess must be read before b[i] is
        // overwritten.
        double running = 0.0;
        for (int i = first; i <= last; ++i) {
            const double excess = d[i] - b[i];
            running = excess > 1e-200 ? running + excess : 0.0;
            b[i] = running;
        }
        break;
    }
    case 8: {
        bridge_peaks();
        double running = 0.0;
        // Runs from the last channel down, and an excess counts only above T0 times the root of
        // the background, so smaller ones reset the sum.
        for (int i = last; i >= first; --i) {
            const double excess = d[i] - b[i];
            const bool counts = excess > 1e-200 && b[i] > 1e-200 && excess > m_t0 * std::sqrt(b[i]);
            running = counts ? running + excess : 0.0;
            b[i] = running;
        }
        break;
    }
    case 9:
        for (int p = 0; p < passes; ++p) {
            smooth_region(smooth);
            for (int i = first; i <= last; ++i) {
                // The test is two-sided: the smoothed curve is kept only within two roots of the
                // data, whereas mode 10 resets only channels that rise above them.
                if (std::fabs(b[i] - d[i]) > 2.0 * root(d[i]))
                    b[i] = d[i];
            }
        }
        break;
    case 10:
        for (int p = 0; p < passes; ++p) {
            smooth_region(smooth);
            for (int i = first; i <= last; ++i) {
                if (at_ends(i) || b[i] - d[i] > root(d[i]))
                    b[i] = d[i];
            }
        }
        narrow_clip_passes();
        break;
    case 11:
        for (int p = 0; p < passes; ++p) {
            smooth_region(smooth);
            for (int i = first + 1; i < last; ++i) {
                const double sd = triple(d, i);
                // Compares sums over three channels, which steadies the test against
                // single-channel scatter. A channel reset here already enters the sum for the next
                // one.
                if (std::fabs(triple(b, i) - sd) > m_t0 * root(sd))
                    b[i] = d[i];
            }
        }
        break;
    case 12:
        for (int p = 0; p < passes; ++p) {
            smooth_region(smooth);
            for (int i = first + 1; i < last; ++i) {
                const double sd = triple(d, i);
                if (at_ends(i) || triple(b, i) - sd > m_t0 * root(sd))
                    b[i] = d[i];
            }
        }
        narrow_clip_passes();
        break;
    case 13: {
        // These ten passes serve only to estimate the noise threshold; the number of passes from B
        // applies further down.
        for (int p = 0; p < 10; ++p)
            smooth_region(narrow);
        double sigma = 0.0;
        if (!NoiseThreshold(b, d, first, last, sigma)) {
            // Every residual vanishes: the background shows them.
            for (int i = first; i <= last; ++i)
                b[i] = std::fabs(b[i] - d[i]);
            break;
        }
        // b holds the trial curve by now, so the data are restored before the real smoothing
        // begins.
        std::copy(d + first, d + last + 1, b + first);
        for (int p = 0; p < passes; ++p) {
            smooth_region(smooth);
            for (int i = first; i <= last; ++i) {
                if (at_ends(i) || b[i] - d[i] > sigma)
                    b[i] = d[i];
            }
        }
        // A threshold of 2 stores 0.25 in T0; a threshold of zero stores -1.
        m_t0 = InverseSquare(sigma);
        break;
    }
    case 14: {
        for (int p = 0; p < 10; ++p)
            smooth_region(narrow);
        double sum = 0.0;
        for (int i = first; i <= last; ++i) {
            // A channel without counts carries no noise estimate.
            if (std::fabs(d[i]) > 1e-200)
                sum += (d[i] - b[i]) * (d[i] - b[i]) / std::fabs(d[i]);
        }
        // The sum is divided by all channels of the region, including those skipped above. T0
        // becomes the inverse of this mean square, so a mean of 4 gives 0.25.
        m_t0 = InverseSquare(std::sqrt(sum / count));
        break;
    }
    case 15: {
        for (int p = 0; p < passes; ++p)
            smooth_region(narrow);
        double sigma = 0.0;
        // When no residual is large enough, T0 keeps its earlier value.
        if (NoiseThreshold(b, d, first, last, sigma))
            m_t0 = InverseSquare(sigma);
        break;
    }
    case 16: {
        std::vector<int> order;
        std::vector<double> sorted;
        try {
            order.resize(static_cast<std::size_t>(count));
            sorted.resize(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // The indices start at first, so they address d and b directly. The values are smoothed in
        // order of size, not of position, and each result goes back to the channel its rank came
        // from; the stable sort keeps equal values in channel order.
        std::iota(order.begin(), order.end(), first);
        std::stable_sort(order.begin(), order.end(), [&](int a, int c) { return d[a] < d[c]; });
        for (int k = 0; k < count; ++k)
            sorted[static_cast<std::size_t>(k)] = d[order[static_cast<std::size_t>(k)]];
        for (int p = 0; p < passes; ++p)
            smooth.Smooth(sorted.data(), count);
        for (int k = 0; k < count; ++k)
            b[order[static_cast<std::size_t>(k)]] = sorted[static_cast<std::size_t>(k)];
        break;
    }
    // Mode 0 and modes above 16 end up here.
    default: clipped_passes(); break;
    }
    return true;
}
