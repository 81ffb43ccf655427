// A 10-step history replayed on 1,000 blocks of 1,000 points through the
// processing sheet's history command ("Remove" with no row selected: every
// block rebuilt from its raw data by replaying its lines, recomputed and
// redrawn), each block made the active one in turn, against the bare engine
// replay of the same lines on the same blocks. The ratio of the two is the
// sheet's overhead (goal: at most 1.2).
#include "app/QuorXPSApp.h"
#include "geometry/BlockTransform.h"
#include "pages/processing/ProcessingContext.h"
#include "pages/processing/ProcessingPrSh.h"
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlocks = 1000;
constexpr int kPoints = 1000;

// The list is built on the first call and then shared by reference, so both benchmarks and the
// blocks' stored histories use identical lines.
const std::vector<std::string>& Steps()
{
    static const std::vector<std::string> steps = {
        "Sm SG D(2) P(7)", "Calib M = 1100 A = 1101 ADD", "Sm GC P(5)", "KECalib 0.5", "Sm MA P(3)",
        "Sm SG D(4) P(9)", "Diff SG D(2) P(5)", "Int", "Sm SA P(3)", "Int ZA"};
    return steps;
}

// Builds the same file for either benchmark, with raw data and history set but no step applied
// yet.
std::unique_ptr<CVamasFile> MakeFile()
{
    auto file = std::make_unique<CVamasFile>();
    for (int b = 0; b < kBlocks; ++b) {
        file->m_blocks.emplace_back();
        CVamasBlock& block = file->m_blocks.back();
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(kPoints);
        double* y = nullptr;
        int n = 0;
        block.GetOrdinateArray(0, n, y);
        for (int k = 0; k < kPoints; ++k) {
            // The peak moves 0.3 channels per block, from channel 300 in block 0 to 599.7 in block
            // 999, so it stays inside the 1,000 points. On the axis set below, that is 1060 to
            // 1119.94.
            const double u = (k - 300.0 - 0.3 * b) / 12.0;
            y[k] = 200.0 + 0.05 * k + 1000.0 * std::exp(-0.5 * u * u) + 7.0 * std::sin(0.9 * k);
        }
        block.SetAbscissaStart(1000.0);
        block.SetAbscissaIncrement(0.2);
        block.SetNumberOfScans(1);
        block.SetSignalCollectionTime(1.0);
        // Has to follow the loop that writes y, because these points are the original data each
        // replay starts from.
        block.UpdateOriginalData();
        for (const std::string& step : Steps())
            block.InsertHistoryEntry(-1, step);
    }
    return file;
}

// Stands in for the window around the sheet. The tile and row queries name a single block, so one
// command works on one block, and the redraw calls do nothing, so no drawing is timed.
class CBenchContext : public IProcessingContext {
public:
    CVamasBlock* GetActiveBlock() override { return file->GetBlock(active); }
    CVamasFile* GetCurrentFile() override { return file.get(); }
    bool GetActiveTransform(CBlockTransform& transform) override { return true; }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override { blocks = {active}; return true; }
    // Succeeds without touching the list, so the caller keeps whatever it passed in.
    bool GetBrowserSelection(std::vector<int>& blocks) override { return true; }
    bool GetRowBlocks(int block, std::vector<int>& blocks) override { blocks = {block}; return true; }
    void RescaleActiveTile() override {}
    void RescaleAllTiles() override {}
    void InvalidateView(bool) override {}
    void SetModified() override {}
    bool IsWorkerRunning() const override { return false; }

    std::unique_ptr<CVamasFile> file = MakeFile();
    // The benchmark loop sets this before each command; the active block and the tile list both
    // follow it.
    int active = 0;
};

void BM_SheetHistoryReplay(benchmark::State& state)
{
    CQuorXPSApp app;
    CBenchContext context;
    // The sheet is given a pointer to the context, which is declared first and therefore outlives
    // it.
    CProcessingPrSh sheet(&context);
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            context.active = b;
            // With no row selected, keeping the unselected rows keeps all ten lines, so the next
            // iteration replays the same history.
            sheet.GetHistoryPage().Rebuild(CProcessHist::Keep::Unselected);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_SheetHistoryReplay)->Unit(benchmark::kMillisecond);

void BM_EngineHistoryReplay(benchmark::State& state)
{
    CQuorXPSApp app;
    std::unique_ptr<CVamasFile> file = MakeFile();
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            CVamasBlock& block = *file->GetBlock(b);
            block.RestoreOriginalData();
            // The steps include calibrations, so the shift is set back to zero along with the
            // data; otherwise a replay could start from the shift the last one left.
            block.SetCalibrationShift(0.0, 1, 1, 0);
            CProcessing engine;
            // Each step is copied because the shared list is const and the engine is handed a
            // string of its own.
            for (std::string step : Steps())
                engine.ApplyHistoryEntry(step, &block);
        }
        benchmark::ClobberMemory();
    }
    // Counts blocks as the sheet benchmark does, so the two results compare directly.
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_EngineHistoryReplay)->Unit(benchmark::kMillisecond);

}  // namespace
