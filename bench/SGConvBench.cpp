// Savitzky-Golay smoothing and kernel convolution of a 100,000-point spectrum.
#include "numerics/SGConv.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 100000;

std::vector<double> Spectrum()
{
    std::vector<double> y(kPoints);
    for (int i = 0; i < kPoints; ++i)
        y[static_cast<std::size_t>(i)] =
            1000.0 + 5000.0 * std::exp(-0.5 * std::pow((i - 50000.0) / 300.0, 2)) + 30.0 * std::sin(i * 12.9898);
    return y;
}

// `pass` timed over a fresh copy of the spectrum each iteration.
template <class Pass>
void PassesOverSpectrum(benchmark::State& state, Pass pass)
{
    const std::vector<double> source = Spectrum();
    std::vector<double> y = source;
    for (auto _ : state) {
        state.PauseTiming();
        y = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pass(y.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// One smoothing pass of a filter built once; args: width, degree.
void BM_SavitzkyGolaySmooth(benchmark::State& state)
{
    const CSGConv filter(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    PassesOverSpectrum(state, [&](double* y) { return filter.Smooth(y, kPoints); });
}
BENCHMARK(BM_SavitzkyGolaySmooth)->Args({5, 2})->Args({25, 4})->Args({101, 6})->Unit(benchmark::kMicrosecond);

// Filter construction: the least-squares rows of one width and degree.
void BM_SavitzkyGolayBuild(benchmark::State& state)
{
    for (auto _ : state) {
        const CSGConv filter(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(filter.m_width);
    }
}
BENCHMARK(BM_SavitzkyGolayBuild)->Args({5, 2})->Args({101, 6})->Args({101, 99})->Unit(benchmark::kMicrosecond);

void BM_GaussianFwhmConvolve(benchmark::State& state)
{
    const CSGConv filter(5.0, 0.1);  // 301 points
    PassesOverSpectrum(state, [&](double* y) { return filter.Convolve(y, kPoints); });
}
BENCHMARK(BM_GaussianFwhmConvolve)->Unit(benchmark::kMicrosecond);

}  // namespace
