// Splitting a calibrated ToF-SIMS spectrum of 2,000,000 time bins into
// unit-mass spectra up to mass 1000, reported as a ratio ("x_sum") to one
// pass summing the same bins, timed in the same iterations. Target: at most
// 3x with the blocks rebinned onto mass (the dialog's default).
#include "sims/UnitMassSplit.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kBins = 2000000;

// mass = alpha t^2 + beta t + gamma reaches 1000 u at the last bin; a peak
// of mass resolution 2000 at every integer mass over about one count of
// deterministic noise.
constexpr double kAlpha = 1000.0 / (4e12);
constexpr double kBeta = 1e-9;
constexpr double kGamma = 1e-12;

std::unique_ptr<CVamasFile> SpectrumFile()
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(1);
    CVamasBlock& b = *file->GetBlock(0);
    b.SetTechnique(kTechniqueSIMS);
    b.SetAbscissaLabel("Time Bin");
    b.SetNumberOfCorrespondingVariables(1);
    b.InitialiseOrdinates(kBins);
    b.SetAbscissaStart(0.0);
    b.SetAbscissaIncrement(1.0);
    b.SetToFMassCalibration(kAlpha, kBeta, kGamma);
    double* v = nullptr;
    int n = 0;
    b.GetOrdinateArray(0, n, v);
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < n; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        v[i] = static_cast<double>(state % 3);
    }
    for (int m = 1; m < 1000; ++m) {
        const double centre = b.MassToTimeBin(m);
        const double sigma = centre / 4000.0;
        for (int i = std::max(0, static_cast<int>(centre - 6 * sigma));
             i < std::min(kBins, static_cast<int>(centre + 6 * sigma)); ++i)
            v[i] += std::floor(500.0 * std::exp(-0.5 * std::pow((i - centre) / sigma, 2)));
    }
    return file;
}

double Seconds(const auto& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RunSplit(benchmark::State& state, bool rebin)
{
    const std::unique_ptr<CVamasFile> file = SpectrumFile();
    const CVamasBlock& block = *file->GetBlock(0);
    SUnitMassSplitOptions options;
    options.rebin = rebin;
    double split_time = 0.0, sum_time = 0.0;
    for (auto _ : state) {
        std::unique_ptr<CVamasFile> made;
        const double t = Seconds([&] {
            benchmark::DoNotOptimize(CUnitMassSplit::SplitToUnitMassBlocks(*file, block, options, made));
        });
        state.SetIterationTime(t);
        split_time += t;
        sum_time += Seconds([&] {
            const double* v = nullptr;
            int n = 0;
            block.GetOrdinateArray(0, n, v);
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += v[i];
            benchmark::DoNotOptimize(sum);
        });
        if (!made || made->GetNumberOfBlocks() < 999)
            state.SkipWithError("the split gave fewer than 999 unit-mass blocks");
    }
    state.counters["x_sum"] = split_time / sum_time;
    state.SetItemsProcessed(state.iterations() * kBins);
}

void BM_UnitMassSplitRebinned(benchmark::State& state)
{
    RunSplit(state, true);
}
BENCHMARK(BM_UnitMassSplitRebinned)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UnitMassSplitTimeBins(benchmark::State& state)
{
    RunSplit(state, false);
}
BENCHMARK(BM_UnitMassSplitTimeBins)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
