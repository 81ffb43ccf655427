// Backgrounds: a Shirley and a Tougaard background over a 2,000-point region,
// and recomputing the backgrounds and areas of every region of a 100-block file.
#include "app/QuorXPSApp.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A peak on a step over n channels from 1000 eV at 0.05 eV.
std::vector<double> PeakOnStep(int n)
{
    // The same n gives the same curve on each call, so timings of different background types are
    // taken over identical data.
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = 1000.0 + 0.05 * i;
        // u is 0 at the middle channel: for n = 2000 the centre is 1000 + 50 = 1050 eV, at i =
        // 1000. It follows n, so a shorter spectrum still holds the whole peak.
        const double u = (x - 1000.0 - 0.025 * n) / 1.5;
        // erfc runs from 2 down to 0, so the step falls from 500 to 200 as x rises. The Gaussian
        // is at half height where u is 0.5 either way, a full width of 1.5 eV. The centre channel
        // is 200 + 150 + 5000 = 5350.
        y[static_cast<std::size_t>(i)] = 200.0 + 150.0 * std::erfc(u) + 5000.0 * std::exp(-4.0 * std::log(2.0) * u * u);
    }
    return y;
}

CQuantRegion RegionOver(int type, int n)
{
    CQuantRegion r(type);
    r.SetParameter(CQuantRegion::PARAM_START, 1000.0);
    // n channels span n - 1 steps, so the region ends on the last one: 1099.95 eV for n = 2000.
    r.SetParameter(CQuantRegion::PARAM_END, 1000.0 + 0.05 * (n - 1));
    r.SetAverageWidth(3);
    r.SetAverageWidthMode(0);
    return r;
}

void RunRegion(benchmark::State& state, int type)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> y = PeakOnStep(n);
    // A second buffer of the same length takes the result, so y stays as the unchanged input of
    // every pass.
    std::vector<double> b = y;
    CQuantRegion r = RegionOver(type, n);
    for (auto _ : state) {
        // Refilling b makes each pass start from the same contents, whatever the call before left
        // there. The copy is inside the timed loop and so part of the figure.
        std::copy(y.begin(), y.end(), b.begin());
        r.CalculateBackground(y.data(), n, 1000.0, 0.05, b.data(), false, false);
        benchmark::DoNotOptimize(b.data());
    }
    // Items are channels here, so rates for different n can be compared.
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Shirley(benchmark::State& state)
{
    RunRegion(state, CQuantRegion::BG_SHIRLEY);
}

void BM_IteratedShirley(benchmark::State& state)
{
    RunRegion(state, CQuantRegion::BG_ITERATED_SHIRLEY);
}

void BM_TougaardFitted(benchmark::State& state)
{
    RunRegion(state, CQuantRegion::BG_TOUGAARD);
}

void BM_TougaardCrossSection(benchmark::State& state)
{
    RunRegion(state, CQuantRegion::BG_U4_TOUGAARD);
}

// 100 blocks of 1,000 channels, each with a Shirley, a Tougaard and a linear region.
void BM_RecalculateFile(benchmark::State& state)
{
    CQuorXPSApp app;
    CVamasFile file;
    file.SetNumberOfBlocks(100);
    const int n = 1000;
    const std::vector<double> y = PeakOnStep(n);
    for (int k = 0; k < 100; ++k) {
        CVamasBlock* block = file.GetBlock(k);
        // The block gets its one ordinate array before the pointer to it is fetched; the spectrum
        // is then written straight through that pointer.
        block->SetNumberOfCorrespondingVariables(1);
        block->InitialiseOrdinates(n);
        double* values = nullptr;
        int count = 0;
        block->GetOrdinateArray(0, count, values);
        std::copy(y.begin(), y.end(), values);
        block->SetAbscissaStart(1000.0);
        block->SetAbscissaIncrement(0.05);
        block->SetNumberOfScans(1);
        block->SetSignalCollectionTime(0.1);
        for (int type : {CQuantRegion::BG_SHIRLEY, CQuantRegion::BG_TOUGAARD, CQuantRegion::BG_LINEAR}) {
            CQuantRegion r = RegionOver(type, n);
            // Replaces the full-range limits of RegionOver with a window 40 eV wide, shifted by 5
            // eV per remainder: a remainder of 1 gives 1005 to 1045 eV. The peak of 1,000 channels
            // sits at 1025 eV, inside the window for each remainder.
            r.SetParameter(CQuantRegion::PARAM_START, 1000.0 + 5.0 * (type % 3));
            r.SetParameter(CQuantRegion::PARAM_END, 1000.0 + 5.0 * (type % 3) + 40.0);
            block->AddRegion(r);
        }
    }
    // The file is built once, outside the timing; every pass recalculates the same 300 regions in
    // place.
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k)
            benchmark::DoNotOptimize(RecalculateRegionResults(*file.GetBlock(k)));
    }
    // Items are blocks, not regions or channels: 100 a pass.
    state.SetItemsProcessed(state.iterations() * 100);
}

}  // namespace

BENCHMARK(BM_Shirley)->Arg(2000);
BENCHMARK(BM_IteratedShirley)->Arg(2000);
BENCHMARK(BM_TougaardFitted)->Arg(2000);
BENCHMARK(BM_TougaardCrossSection)->Arg(2000);
BENCHMARK(BM_RecalculateFile)->Unit(benchmark::kMillisecond);
