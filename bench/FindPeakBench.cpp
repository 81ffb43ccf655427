// Peak search and search smoothing of a 100,000-point spectrum.
#include "numerics/FindPeak.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 100000;

// Ten Gaussian peaks centred at points 5000, 15000 and so on to 95000, each 3000 high with a sigma
// of 20 points, on a flat 500.
std::vector<double> Spectrum()
{
    std::vector<double> y(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        double v = 500.0;
        for (int c = 5000; c < kPoints; c += 10000)
            v += 3000.0 * std::exp(-0.5 * std::pow((i - c) / 20.0, 2));
        // A sine replaces random noise, so repeated calls give the same data; its amplitude is the
        // square root of the signal, about 22 on the background and 59 at a peak top.
        y[static_cast<std::size_t>(i)] = v + std::sqrt(v) * std::sin(i * 12.9898);
    }
    return y;
}

void BM_FindPeakList(benchmark::State& state)
{
    const std::vector<double> y = Spectrum();
    std::vector<int> peaks, starts;
    std::vector<double> heights;
    for (auto _ : state)
        benchmark::DoNotOptimize(CFindPeak().FindPeakList(y.data(), kPoints, peaks, heights, starts));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FindPeakList)->Unit(benchmark::kMillisecond);

void BM_SmoothForSearch(benchmark::State& state)
{
    const std::vector<double> y = Spectrum();
    std::vector<double> work = y;
    double statistic = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // The smoothing gets a writable pointer, so each pass starts again from the raw spectrum,
        // with the copy left out of the timing.
        work = y;
        state.ResumeTiming();
        benchmark::DoNotOptimize(CFindPeak().SmoothForSearch(work.data(), kPoints, statistic, true, true));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SmoothForSearch)->Unit(benchmark::kMillisecond);

}  // namespace
