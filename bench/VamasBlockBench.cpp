// Copying blocks and computing their abscissa: both linear in the points.
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

namespace {

// Fills variable v with i * 0.5 + v, so point 10 of variable 1 holds 6.0. The values rise
// steadily, which lets BM_AbscissaToIndexIrregular use variable 0 as an abscissa.
void MakeBlock(CVamasBlock& b, int variables, int points)
{
    b.SetNumberOfCorrespondingVariables(variables);
    b.InitialiseOrdinates(points);
    for (int v = 0; v < variables; ++v) {
        double* y = nullptr;
        int n = 0;
        b.GetOrdinateArray(v, n, y);
        for (int i = 0; i < n; ++i)
            y[i] = i * 0.5 + v;
    }
    b.SetSourceEnergy(1486.6);
    // A regular axis falling by 0.05 a point: point 100 lies at 281.6 before any shift.
    b.SetAbscissaStart(286.6);
    b.SetAbscissaIncrement(-0.05);
    b.SetBindingEnergyDisplay(1);
    b.m_calibration_shift = 0.3;
}

void BM_CopyFrom(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    CVamasBlock source;
    MakeBlock(source, 2, points);
    const CVamasExp header;
    // Kept across iterations, so after the first one each copy lands on a block that already holds
    // data of the same size.
    CVamasBlock target;
    for (auto _ : state) {
        target.CopyFrom(source, header, 0, 1, 0, 0);
        benchmark::DoNotOptimize(target.GetPointsPerOrdinate());
    }
    state.SetItemsProcessed(state.iterations() * points * 2);
    state.SetComplexityN(points);
}
// The sizes run are 1024, 4096, 32768, 262144 and 524288: both ends and the powers of 8 between
// them.
BENCHMARK(BM_CopyFrom)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Complexity(benchmark::oN);

void BM_AppendBlockCopy(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Building the one-block file stays out of the time. A new file each iteration keeps the
        // growth the same, from 1 block to 17; its destruction at the end of the body is timed.
        state.PauseTiming();
        CVamasFile file;
        file.SetNumberOfBlocks(1);
        MakeBlock(*file.GetBlock(0), 1, points);
        state.ResumeTiming();
        // Block 0 is looked up again for every append, so no reference to it is held while the
        // file grows.
        for (int i = 0; i < 16; ++i)
            file.AppendBlockCopy(*file.GetBlock(0), 0);
        benchmark::DoNotOptimize(file.GetNumberOfBlocks());
    }
    state.SetItemsProcessed(state.iterations() * points * 16);
}
BENCHMARK(BM_AppendBlockCopy)->RangeMultiplier(8)->Range(1 << 10, 1 << 16);

void BM_AbscissaValues(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    CVamasBlock block;
    MakeBlock(block, 1, points);
    std::vector<double> x;
    block.GetAbscissaValues(x);  // sized once: later calls allocate nothing
    for (auto _ : state) {
        block.GetAbscissaValues(x);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetComplexityN(points);
}
BENCHMARK(BM_AbscissaValues)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Complexity(benchmark::oN);

void BM_AbscissaToIndexIrregular(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    CVamasBlock block;
    MakeBlock(block, 2, points);
    block.SetAbscissaFromVariable(1);
    block.SetAbscissaVariableIndex(0);
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(block.AbscissaToIndex(x));
        // The step is smaller than the 0.5 spacing, so lookups fall on and between points. With
        // 1024 points x sweeps from 0 to 512, just past the last value of 511.5, then starts
        // again.
        x += 0.37;
        if (x > points * 0.5)
            x = 0.0;
    }
}
BENCHMARK(BM_AbscissaToIndexIrregular)->RangeMultiplier(8)->Range(1 << 10, 1 << 19);

}  // namespace
