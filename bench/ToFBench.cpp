// Calibrating and rebinning a ToF-SIMS spectrum of 2,000,000 time bins,
// each reported as a ratio ("x_sum") to one pass summing the same bins,
// timed in the same iterations. QUORXPS_BENCH_REBIN_PATH=avx2 or sse2 caps
// the in-place sums at that path, to time it on a wider CPU.
#include "processing/Processing.h"
#include "processing/RebinMassPaths.h"
#include "sims/BlockToFCalibration.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kBins = 2000000;

// Peaks of masses 1..100 at t = 190000 sqrt(m), sigma 1e-4 t (a mass
// resolution of about 2000), on a background of about one count, with
// deterministic noise.
std::vector<double> Spectrum()
{
    std::vector<double> y(kBins);
    std::uint64_t state = 88172645463325252ull;
    for (double& v : y) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        v = static_cast<double>(state % 3);
    }
    for (int m = 1; m <= 100; ++m) {
        const double centre = 190000.0 * std::sqrt(m);
        const double sigma = 1e-4 * centre;
        for (int i = std::max(0, static_cast<int>(centre - 6 * sigma));
             i < std::min(kBins, static_cast<int>(centre + 6 * sigma)); ++i)
            y[static_cast<std::size_t>(i)] += std::floor(500.0 * std::exp(-0.5 * std::pow((i - centre) / sigma, 2)));
    }
    return y;
}

void MakeBlock(CVamasBlock& b, const std::vector<double>& y)
{
    b.SetTechnique(kTechniqueSIMS);
    b.SetAbscissaLabel("Time Bin");
    b.SetNumberOfCorrespondingVariables(1);
    b.InitialiseOrdinates(kBins);
    double* v = nullptr;
    int n = 0;
    b.GetOrdinateArray(0, n, v);
    std::copy(y.begin(), y.end(), v);
    b.SetAbscissaStart(0.0);
    b.SetAbscissaIncrement(1.0);
    b.SetNumberOfScans(1);
    b.SetSignalCollectionTime(1.0);
}

// The in-place sums' path, capped as QUORXPS_BENCH_REBIN_PATH asks.
const char* RebinPath()
{
    static const rebin_mass::SumPath path = [] {
        const char* named = std::getenv("QUORXPS_BENCH_REBIN_PATH");
        if (named != nullptr && std::strcmp(named, "avx2") == 0)
            rebin_mass::CapSumPath(rebin_mass::SumPath::Avx2);
        else if (named != nullptr && std::strcmp(named, "sse2") == 0)
            rebin_mass::CapSumPath(rebin_mass::SumPath::Sse2);
        return rebin_mass::ChosenSumPath();
    }();
    switch (path) {
    case rebin_mass::SumPath::Avx512:
        return "avx512";
    case rebin_mass::SumPath::Avx2:
        return "avx2";
    case rebin_mass::SumPath::Sse2:
        break;
    }
    return "sse2";
}

double Seconds(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `operation` on a fresh block each iteration, and the summing pass.
void RunAgainstSum(benchmark::State& state, const std::function<void(CVamasBlock&)>& operation)
{
    state.SetLabel(RebinPath());
    const std::vector<double> y = Spectrum();
    double operation_time = 0.0, sum_time = 0.0;
    for (auto _ : state) {
        CVamasBlock block;
        MakeBlock(block, y);
        block.SetToFMassCalibration(1.0 / (190000.0 * 190000.0), -2e-9, 1e-12);
        const double t = Seconds([&] { operation(block); });
        state.SetIterationTime(t);
        operation_time += t;
        sum_time += Seconds([&] {
            const double* v = nullptr;
            int n = 0;
            block.GetOrdinateArray(0, n, v);
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += v[i];
            benchmark::DoNotOptimize(sum);
        });
    }
    state.counters["x_sum"] = operation_time / sum_time;
    state.SetItemsProcessed(state.iterations() * kBins);
}

void BM_SumPass(benchmark::State& state)
{
    const std::vector<double> y = Spectrum();
    for (auto _ : state) {
        double sum = 0.0;
        for (double v : y)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBins);
}
BENCHMARK(BM_SumPass)->Unit(benchmark::kMillisecond);

void BM_AutoCalibrate(benchmark::State& state)
{
    RunAgainstSum(state, [](CVamasBlock& b) { benchmark::DoNotOptimize(AutoCalibrateToFMass(b)); });
}
BENCHMARK(BM_AutoCalibrate)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RebinInPlace(benchmark::State& state)
{
    RunAgainstSum(state, [](CVamasBlock& b) { benchmark::DoNotOptimize(CProcessing().RebinTimeToMassInPlace(&b)); });
}
BENCHMARK(BM_RebinInPlace)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CalibrateAndRebin(benchmark::State& state)
{
    RunAgainstSum(state, [](CVamasBlock& b) {
        AutoCalibrateToFMass(b);
        benchmark::DoNotOptimize(CProcessing().RebinTimeToMassInPlace(&b));
    });
}
BENCHMARK(BM_CalibrateAndRebin)->UseManualTime()->Unit(benchmark::kMillisecond);

// The three forms into a new file, over the default 250000 mass bins.
void BM_RebinThreeForms(benchmark::State& state)
{
    const CVamasFile file;
    RunAgainstSum(state, [&file](CVamasBlock& b) {
        std::unique_ptr<CVamasFile> made;
        benchmark::DoNotOptimize(CProcessing().RebinTimeToMass("bench.vms", &file, &b, made, 250000));
    });
}
BENCHMARK(BM_RebinThreeForms)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
