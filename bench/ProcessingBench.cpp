// Replaying a 10-step processing history on every block of a 100-block file,
// also by opening the saved file, and one Savitzky-Golay smoothing step on a 100,000-point block.
#include "processing/Processing.h"
#include "fit/LineShape.h"
#include "processing/BlockReplay.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Writes one synthetic spectrum and its acquisition settings into a block. The seed only shifts
// the phase of the sine ripple, so blocks differ slightly while every run gets the same data.
void FillBlock(CVamasBlock& block, int points, int seed)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.InitialiseOrdinates(points);
    double* y = nullptr;
    int n = 0;
    // Sets y to the block's own buffer and n to its length, so the loop writes the ordinates in
    // place.
    block.GetOrdinateArray(0, n, y);
    for (int i = 0; i < n; ++i) {
        // The peak sits at the middle channel and widens with the block: at 1,000 points it is
        // centred on 500 and drops to 1/e 25 channels away, at 10,000 points 250 away.
        const double u = (i - n / 2.0) / (n / 40.0);
        y[i] = 500.0 + 8000.0 * std::exp(-u * u) + 40.0 * std::sin(i * 12.9898 + seed);
    }
    block.SetAbscissaStart(1186.6);
    block.SetAbscissaIncrement(0.05);
    block.SetSourceEnergy(1486.6);
    block.SetSignalCollectionTime(0.1);
    block.SetNumberOfScans(4);
}

const char* const kHistory[] = {
    "Sm SG D(2) P(7)", "Sm GC P(9)",  "Calib M = 290 A = 285", "InCalib 0.6 -2", "Sm Outlier P(50)",
    "Sm MA P(5)",      "KECalib 0.1", "Diff SG D(3) P(9)",      "Int",            "Normalise",
};

void BM_ReplayTenStepHistory(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    CVamasFile file;
    file.SetNumberOfBlocks(100);
    for (int b = 0; b < 100; ++b) {
        CVamasBlock* block = file.GetBlock(b);
        FillBlock(*block, points, b);
        for (const char* line : kHistory)
            block->InsertHistoryEntry(-1, line);
    }
    std::vector<CLineShape> line_shapes;
    for (auto _ : state) {
        for (int b = 0; b < 100; ++b) {
            CVamasBlock* block = file.GetBlock(b);
            // Without the restore, each pass after the first would process the previous pass's
            // output. It runs inside the timed loop, so its cost counts.
            block->RestoreOriginalData();
            ReplayHistory(*block, CElementLibraries(), line_shapes);
        }
        benchmark::ClobberMemory();
    }
    // Items are blocks, so the reported rate is blocks replayed per second.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ReplayTenStepHistory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same history saved in a 100-block file and replayed by opening it.
void BM_OpenFileReplayingTenStepHistory(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    // The process id in the name keeps two benchmark runs at the same time from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("quorxps-bench-replay-" + std::to_string(::getpid()) + ".vms"))
            .string();
    {
        // The inner scope destroys this file object before timing starts, leaving only the saved
        // copy.
        CVamasFile file;
        file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
        file.SetNumberOfBlocks(100);
        for (int b = 0; b < 100; ++b) {
            CVamasBlock* block = file.GetBlock(b);
            FillBlock(*block, points, b);
            block->SetExperimentalVariableValue(b);
            for (const char* line : kHistory)
                block->InsertHistoryEntry(-1, line);
        }
        // With nothing to open the timings would mean nothing, so the run is marked as failed and
        // the loop is not entered.
        if (!file.Write(path).Ok()) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    for (auto _ : state) {
        // A new object for each iteration, so every open starts from an empty file; its
        // construction and destruction are timed too.
        CVamasFile file;
        benchmark::DoNotOptimize(ReadVamasFile(file, path));
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_OpenFileReplayingTenStepHistory)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SmoothStep100k(benchmark::State& state)
{
    CVamasBlock block;
    FillBlock(block, 100000, 1);
    CProcessing engine;
    for (auto _ : state) {
        block.RestoreOriginalData();
        // The engine gets a fresh string each time, so no change to the text can carry over into
        // the next iteration.
        std::string text = "Sm SG D(2) P(11)";
        engine.ApplyHistoryEntry(text, &block);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SmoothStep100k)->Unit(benchmark::kMicrosecond);

}  // namespace
