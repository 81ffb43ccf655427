// Rebuilding the block browser's grid for a file of 99,999 blocks (the most
// a file may hold) in three spectral regions, against formatting the row
// label of every block, the least a rebuild must do per block (goal: a
// rebuild within 50 ms, about 2.5 times the baseline).
#include "app/QuorXPSApp.h"
#include "browser/BrowserGridView.h"
#include "browser/BrowserView.h"
#include "platform/headless/RecordingDrawContext.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kBrowserBenchBlocks = 99999;

struct BenchDocument : IBrowserDocument {
    CVamasFile file;
    CVamasFile* GetVamasFile() override { return &file; }
};

BenchDocument& MakeDocument()
{
    static BenchDocument document;
    if (document.file.GetNumberOfBlocks() == 0) {
        CVamasFile& file = document.file;
        file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
        file.SetNumberOfBlocks(kBrowserBenchBlocks);
        const char* species[] = {"C", "O", "N"};
        for (int i = 0; i < kBrowserBenchBlocks; ++i) {
            CVamasBlock& b = *file.GetBlock(i);
            b.SetSpeciesLabel(species[i % 3]);
            b.SetTransitionLabel("1s");
            b.SetBlockIdentifier(std::string(species[i % 3]) + " 1s");
            b.SetSampleIdentifier("sample");
            b.SetExperimentalVariableValue(i / 3);
        }
    }
    return document;
}

void BM_BrowserRebuild(benchmark::State& state)
{
    CQuorXPSApp app;
    BenchDocument& document = MakeDocument();
    CBrowserView view(&document);
    for (auto _ : state) {
        view.Rebuild();
        benchmark::DoNotOptimize(view.GetNumberOfRows());
    }
    state.counters["rows"] = view.GetNumberOfRows();
}
BENCHMARK(BM_BrowserRebuild)->Unit(benchmark::kMillisecond);

// What the window does on a document update: the rebuild, the grid's
// columns and virtual rows, and painting one page (40 rows) of the list.
void BM_BrowserRebuildAndDrawPage(benchmark::State& state)
{
    CQuorXPSApp app;
    BenchDocument& document = MakeDocument();
    CBrowserGridView view(&document);
    const std::vector<int> widths = {100, 64, 64, 64};
    for (auto _ : state) {
        view.OnUpdate(nullptr, 0);
        qx::CRecordingDrawContext dc;
        for (int row = 0; row < 40; ++row)
            view.DrawGridRow(dc, row, qx::CRect(0, row * 20, 292, row * 20 + 20), widths);
        benchmark::DoNotOptimize(dc.Calls().size());
    }
}
BENCHMARK(BM_BrowserRebuildAndDrawPage)->Unit(benchmark::kMillisecond);

// The part of a rebuild that names the spectral regions of the file.
void BM_BrowserApplyDisplayOptions(benchmark::State& state)
{
    CQuorXPSApp app;
    BenchDocument& document = MakeDocument();
    CBrowserView view(&document);
    for (auto _ : state)
        view.ApplyDisplayOptions();
}
BENCHMARK(BM_BrowserApplyDisplayOptions)->Unit(benchmark::kMillisecond);

void BM_BrowserBaselineFormatLabels(benchmark::State& state)
{
    CQuorXPSApp app;
    BenchDocument& document = MakeDocument();
    std::string text;
    for (auto _ : state) {
        size_t total = 0;
        for (int i = 0; i < kBrowserBenchBlocks; ++i) {
            double value = 0.0;
            document.file.FormatBlockLabelVariableValue(i, &value, text);
            total += text.size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BrowserBaselineFormatLabels)->Unit(benchmark::kMillisecond);

}  // namespace
