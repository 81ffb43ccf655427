// Summing 10,000 selected blocks of 1,000 points in one browser column into
// a new file (the column sums of the data operations), against a plain loop
// that adds the same 10,000 arrays into one: bytes of ordinate data per second.
#include "dataops/BlockGrid.h"
#include "dataops/SpectrumSums.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times two ways of adding up the same synthetic spectra, which both benchmarks take from one
// static file filled on first use. The first hands that file and a stub grid selecting every block
// to dataops::SumSpectraByColumn, and reports an error if the result tests false. The second
// collects the ordinate pointers beforehand and times only the additions. Both count the same
// bytes per iteration, so their rates compare directly.
constexpr int kBlocks = 10000;
constexpr int kPoints = 1000;

// One column holding every block, all selected.
class CColumnGrid : public IBlockGrid {
public:
    explicit CColumnGrid(int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            m_column.push_back(b);
    }
    std::vector<int> GetSelectedBlocks() const override { return m_column; }
    // A -1 follows the indices of the single column: three blocks would give 0, 1, 2, -1.
    // GetSelectedBlocks returns the same indices without it.
    std::vector<int> GetSelectedBlocksByColumn() const override
    {
        std::vector<int> out = m_column;
        out.push_back(-1);
        return out;
    }
    // With one column, a row holds just the block asked for, so the index is passed back without a
    // range check.
    bool GetRowBlocks(int block, std::vector<int>& blocks) const override
    {
        blocks.assign(1, block);
        return true;
    }
    bool GetColumnBlocks(int, std::vector<int>& blocks) const override
    {
        blocks = m_column;
        return true;
    }
    bool GetSelectedBlocksInRow(int block, std::vector<int>& blocks) const override
    {
        return GetRowBlocks(block, blocks);
    }
    bool GetSelectedBlocksInColumn(int block, std::vector<int>& blocks) const override
    {
        return GetColumnBlocks(block, blocks);
    }

private:
    std::vector<int> m_column;
};

// The block count doubles as the filled flag. The file is static, so the ordinate pointers
// BM_PlainArraySum keeps outlive the call that fetched them.
CVamasFile& SharedFile()
{
    static CVamasFile file;
    if (file.GetNumberOfBlocks() == 0) {
        file.SetNumberOfBlocks(kBlocks);
        for (int b = 0; b < kBlocks; ++b) {
            CVamasBlock* block = file.GetBlock(b);
            block->SetNumberOfCorrespondingVariables(1);
            block->InitialiseOrdinates(kPoints);
            double* y = nullptr;
            int n = 0;
            block->GetOrdinateArray(0, n, y);
            // Gives whole numbers from 100 to 112, shifted from block to block: point 3 of block 2
            // gets 100 + 23 mod 13 = 110.
            for (int i = 0; i < n; ++i)
                y[i] = 100.0 + std::fmod(i * 7.0 + b, 13.0);
            block->SetSampleIdentifier("Sample 1");
            block->SetNumberOfScans(1);
            block->SetSignalCollectionTime(0.1);
        }
    }
    return file;
}

void BM_SumColumnOfSelectedBlocks(benchmark::State& state)
{
    const CVamasFile& file = SharedFile();
    const CColumnGrid grid(kBlocks);
    for (auto _ : state) {
        // The result lives inside the loop, so destroying it is timed along with the sum.
        CNewFileResult result = dataops::SumSpectraByColumn(file, grid, 0, "bench.vms", true, false);
        benchmark::DoNotOptimize(result.file.get());
        if (!result)
            state.SkipWithError("no sum");
    }
    // One iteration counts 10,000 * 1,000 * 8 = 80,000,000 bytes, at 8 bytes per double.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBlocks) * kPoints * 8);
}
BENCHMARK(BM_SumColumnOfSelectedBlocks)->Unit(benchmark::kMillisecond);

// Baseline: the same arrays added into one vector, nothing else.
void BM_PlainArraySum(benchmark::State& state)
{
    const CVamasFile& file = SharedFile();
    std::vector<const double*> arrays;
    for (int b = 0; b < kBlocks; ++b) {
        const double* y = nullptr;
        int n = 0;
        file.GetBlock(b)->GetOrdinateArray(0, n, y);
        arrays.push_back(y);
    }
    std::vector<double> sum(kPoints);
    for (auto _ : state) {
        // Copying block 0 overwrites the previous iteration's sum, which is why the additions
        // start at block 1.
        std::copy(arrays[0], arrays[0] + kPoints, sum.begin());
        for (int b = 1; b < kBlocks; ++b) {
            const double* y = arrays[static_cast<std::size_t>(b)];
            for (int j = 0; j < kPoints; ++j)
                sum[static_cast<std::size_t>(j)] += y[j];
        }
        benchmark::DoNotOptimize(sum.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBlocks) * kPoints * 8);
}
BENCHMARK(BM_PlainArraySum)->Unit(benchmark::kMillisecond);

}  // namespace
