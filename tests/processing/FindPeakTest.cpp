#include "numerics/FindPeak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct PeakList {
    bool ok = false;
    std::vector<int> peaks, starts;
    std::vector<double> heights;
};

PeakList Find(const std::vector<double>& d)
{
    PeakList list;
    list.ok = CFindPeak().FindPeakList(d.data(), static_cast<int>(d.size()), list.peaks, list.heights, list.starts);
    return list;
}

std::vector<double> Blocks(int count, std::initializer_list<std::pair<int, double>> blocks)
{
    std::vector<double> d(static_cast<std::size_t>(count), 0.0);
    for (const auto& [first, value] : blocks)
        for (int i = first; i < first + 10; ++i)
            d[static_cast<std::size_t>(i)] = value;
    return d;
}

TEST(FindPeakList, SyntheticSpectrumWithKnownPeaks)
{
    // Same spectrum as tests/tools/spline_peaks_reference.py: Gaussians at 120,
    // 300 and 450 on a sloping background with a ripple of about one Poisson
    // deviation. scipy.signal.find_peaks (prominence 100) finds 120, 300, 450
    // with net heights 3023.6, 825.9 and 5051.9 there.
    const struct {
        int centre;
        double amplitude, sigma, net_height;
    } truth[] = {{120, 3000.0, 4.0, 3023.633131361602},
                 {300, 800.0, 5.0, 825.85537601718056},
                 {450, 5000.0, 3.0, 5051.9139135290316}};
    std::vector<double> y(600);
    for (int i = 0; i < 600; ++i) {
        double v = 200.0 + 0.3 * i;
        for (const auto& t : truth)
            v += t.amplitude * std::exp(-0.5 * std::pow((i - t.centre) / t.sigma, 2));
        y[static_cast<std::size_t>(i)] = v + 0.8 * std::sqrt(v) * std::sin(i * 12.9898);
    }
    const PeakList list = Find(y);
    ASSERT_TRUE(list.ok);
    ASSERT_EQ(list.peaks.size(), 3u);
    ASSERT_EQ(list.heights.size(), 3u);
    ASSERT_EQ(list.starts.size(), 3u);
    int previous = -1;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(list.peaks[k], truth[k].centre, 1) << k;
        // Height above the clipped baseline, which rises a little under the
        // broader peaks: within 10 % of the net height.
        EXPECT_NEAR(list.heights[k], truth[k].net_height, 0.1 * truth[k].net_height) << k;
        EXPECT_LT(list.starts[k], list.peaks[k] - 2.0 * truth[k].sigma) << k;
        EXPECT_GT(list.starts[k], previous) << k;
        previous = list.peaks[k];
    }
}

TEST(FindPeakList, RectangularBlocks)
{
    // The rise is triggered at index 95, so the first candidate is 96; the
    // clipped baseline keeps a trace of the block under it.
    PeakList one = Find(Blocks(200, {{95, 1000.0}}));
    ASSERT_TRUE(one.ok);
    ASSERT_EQ(one.peaks, (std::vector<int>{96}));
    EXPECT_NEAR(one.heights[0], 999.95, 0.01);
    EXPECT_EQ(one.starts, (std::vector<int>{0}));

    PeakList two = Find(Blocks(300, {{95, 1000.0}, {195, 500.0}}));
    ASSERT_EQ(two.peaks, (std::vector<int>{96, 201}));
    EXPECT_EQ(two.starts, (std::vector<int>{0, 106}));
    EXPECT_NEAR(two.heights[1], 499.96, 0.01);
}

TEST(FindPeakList, NothingToReport)
{
    EXPECT_TRUE(Find(std::vector<double>(100, 50.0)).peaks.empty());
    // Fifteen points or fewer are never clipped, so nothing stands above the baseline.
    std::vector<double> short_spike(15, 10.0);
    short_spike[7] = 5000.0;
    const PeakList list = Find(short_spike);
    EXPECT_TRUE(list.ok);
    EXPECT_TRUE(list.peaks.empty());
    // A peak still rising at the last point.
    std::vector<double> rising(100, 0.0);
    for (int i = 90; i < 100; ++i)
        rising[static_cast<std::size_t>(i)] = 100.0 * (i - 89);
    EXPECT_TRUE(Find(rising).peaks.empty());

    // Fewer than two points: FALSE, arrays untouched.
    std::vector<int> peaks = {7}, starts = {3};
    std::vector<double> heights = {1.0};
    const double one = 5.0;
    EXPECT_FALSE(CFindPeak().FindPeakList(&one, 1, peaks, heights, starts));
    EXPECT_EQ(peaks, (std::vector<int>{7}));
    // Earlier contents are replaced.
    EXPECT_TRUE(CFindPeak().FindPeakList(Blocks(200, {{95, 1000.0}}).data(), 200, peaks, heights, starts));
    EXPECT_EQ(peaks, (std::vector<int>{96}));
}

TEST(FindPeakList, RetriggeredPeakIsNotReportedTwice)
{
    // After the peak at 101 ends at 102, 103 rises again above the valley level
    // left at that peak's height and 104 ends the new peak before any point
    // exceeded that level: the old peak index must not be reported again.
    std::vector<double> d(200, 0.0);
    const double doublet[] = {500, 1000, 10, 2000, 10};
    for (int k = 0; k < 5; ++k)
        d[static_cast<std::size_t>(100 + k)] = doublet[k];
    const PeakList list = Find(d);
    EXPECT_EQ(list.peaks, (std::vector<int>{101}));
    EXPECT_EQ(list.starts, (std::vector<int>{0}));
}

struct Smoothed {
    bool ok = false;
    double statistic = -1.0;
    std::vector<double> data;
};

Smoothed Smooth(std::vector<double> d, bool replace, bool residual)
{
    Smoothed out;
    out.ok = CFindPeak().SmoothForSearch(d.data(), static_cast<int>(d.size()), out.statistic, replace, residual);
    out.data = std::move(d);
    return out;
}

TEST(FindPeakSmoothForSearch, ConstantAndSpike)
{
    const std::vector<double> flat(100, 100.0);
    Smoothed residual = Smooth(flat, true, true);
    ASSERT_TRUE(residual.ok);
    EXPECT_EQ(residual.statistic, 0.0);
    EXPECT_EQ(residual.data, std::vector<double>(100, 0.0));

    std::vector<double> spike(100, 100.0);
    spike[50] = 10000.0;
    residual = Smooth(spike, true, true);
    EXPECT_EQ(residual.statistic, 0.0);
    EXPECT_EQ(residual.data, std::vector<double>(100, 0.0));
    const Smoothed smoothed = Smooth(spike, true, false);
    EXPECT_EQ(smoothed.data, spike);
    // Without the replace flag the data stay.
    const Smoothed kept = Smooth(spike, false, true);
    EXPECT_EQ(kept.data, spike);
    EXPECT_EQ(kept.statistic, 0.0);
}

TEST(FindPeakSmoothForSearch, StatisticOverTheCountedPoints)
{
    // Only index 4 holds data above 1e-100, so it alone counts: the statistic
    // is its (s - d)^2 / |d|, residual mode writes (s - d) / sqrt(|d|) there
    // and 0 at the uncounted points. A lone 3 is within 2 sqrt(3) of 0, so
    // the smoothing spreads it away to nearly 0.
    std::vector<double> d(10, 0.0);
    d[4] = 3.0;
    const Smoothed smoothed = Smooth(d, true, false);
    const Smoothed residual = Smooth(d, true, true);
    const double s = smoothed.data[4];
    EXPECT_NEAR(s, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(residual.statistic, (s - 3.0) * (s - 3.0) / 3.0);
    EXPECT_DOUBLE_EQ(smoothed.statistic, residual.statistic);
    for (std::size_t k = 0; k < 10; ++k)
        EXPECT_DOUBLE_EQ(residual.data[k], k == 4 ? (s - 3.0) / std::sqrt(3.0) : 0.0) << k;

    // Noise: the statistic is the RMS of the normalised residuals, with m - 1.
    std::vector<double> noisy(200);
    for (int i = 0; i < 200; ++i)
        noisy[static_cast<std::size_t>(i)] = 400.0 + 20.0 * std::sin(i * 12.9898);
    const Smoothed noise = Smooth(noisy, true, true);
    double sum = 0.0;
    int m = 0;
    for (double r : noise.data)
        if (r != 0.0) {
            sum += r * r;
            ++m;
        }
    ASSERT_GT(m, 150);
    EXPECT_NEAR(noise.statistic, std::sqrt(sum / (m - 1)), 1e-3 * noise.statistic);
    EXPECT_GT(noise.statistic, 0.3);
}

TEST(FindPeakSmoothForSearch, TooFewPoints)
{
    double one = 7.0, statistic = -1.0;
    EXPECT_FALSE(CFindPeak().SmoothForSearch(&one, 1, statistic, true, true));
    EXPECT_EQ(one, 7.0);
    EXPECT_EQ(statistic, -1.0);
    // Three points are not smoothed: nothing moves, the statistic is 0.
    const Smoothed three = Smooth({10, 90, 10}, true, false);
    ASSERT_TRUE(three.ok);
    EXPECT_EQ(three.statistic, 0.0);
    EXPECT_EQ(three.data, (std::vector<double>{10, 90, 10}));
}

}  // namespace
