// The quantification report over 100 open files of 100 blocks with 10
// regions each: collecting the rows of every file (one browser line per ten
// blocks) and formatting its compact report, against the bare
// quantification (recomputing every region's background and area) of the
// same files in the same run. Also the report over every block of the large
// file (2,000 blocks of 4,000 points, ten of them with a region) against the
// 100 ms an analyst waits without noticing: "of_budget" below 1 is in time.
#include "LargeVamasFile.h"
#include "app/QuorXPSApp.h"
#include "geometry/BlockTransform.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockQuantification.h"
#include "quant_report/QuantRowCollector.h"
#include "quant_report/ReportText.h"
#include "quant_report/StandardReportColumns.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Together these give 10,000 blocks and 100,000 regions per pass. The channel count must leave
// room for the last region, which ends at channel 32 + 38 * 9 = 374.
constexpr int kFiles = 100;
constexpr int kBlocks = 100;
constexpr int kRegions = 10;
constexpr int kChannels = 400;

// The data shared by the benchmarks over open files, built once in the constructor. It owns the
// files, while the selections only point into them.
struct OpenFiles {
    OpenFiles()
    {
        app.m_order_by_position = true;
        // One spectrum is computed here and copied into every block, so the exponentials are
        // evaluated only once during set-up.
        std::vector<double> y(kChannels);
        for (int i = 0; i < kChannels; ++i) {
            double value = 100.0;
            for (int r = 0; r < kRegions; ++r) {
                // Peak r is centred on channel 20 + 38r, from 20 to 362. With a 1/e half-width of
                // 3 channels, neighbouring peaks barely overlap.
                const double u = (i - (20.0 + 38.0 * r)) / 3.0;
                value += 2000.0 * std::exp(-u * u);
            }
            y[static_cast<std::size_t>(i)] = value;
        }
        for (int f = 0; f < kFiles; ++f) {
            auto file = std::make_unique<CVamasFile>();
            file->SetNumberOfBlocks(kBlocks);
            for (int k = 0; k < kBlocks; ++k) {
                CVamasBlock* block = file->GetBlock(k);
                block->SetNumberOfCorrespondingVariables(1);
                block->InitialiseOrdinates(kChannels);
                double* values = nullptr;
                int count = 0;
                block->GetOrdinateArray(0, count, values);
                // Copies all 400 values, relying on the block having just been sized to kChannels.
                std::copy(y.begin(), y.end(), values);
                block->SetAbscissaStart(1000.0);
                block->SetAbscissaIncrement(0.1);
                block->SetNumberOfScans(1);
                block->SetSignalCollectionTime(0.1);
                for (int r = 0; r < kRegions; ++r) {
                    CQuantRegion region(CQuantRegion::BG_SHIRLEY);
                    region.SetName("R" + std::to_string(r));
                    region.SetParameter(CQuantRegion::PARAM_RSF, 1.0 + 0.1 * r);
                    // The limits lie 12 channels either side of the peak, converted to axis units.
                    // Region 0 covers channels 8 to 32, or 1000.8 to 1003.2, around its peak at
                    // 1002.0; the next begins at channel 46, so regions never overlap.
                    region.SetParameter(CQuantRegion::PARAM_START, 1000.0 + 0.1 * (8.0 + 38.0 * r));
                    region.SetParameter(CQuantRegion::PARAM_END, 1000.0 + 0.1 * (32.0 + 38.0 * r));
                    region.SetAverageWidth(3);
                    block->AddRegion(region);
                }
                // Runs once all ten regions are in place, so every block already has results
                // before any timing starts.
                RecalculateRegionResults(*block);
            }
            file->RenumberBlocks();
            QuantSelection selection;
            selection.file = file.get();
            for (int line = 0; line < kBlocks / 10; ++line) {
                QuantSelectionLine cells;
                for (int k = 0; k < 10; ++k)
                    cells.cells.push_back({10 * line + k, line, std::to_string(line)});
                selection.lines.push_back(cells);
            }
            selections.push_back(selection);
            // Moving the pointer leaves the file object where it is, so the address stored in the
            // selection stays valid.
            files.push_back(std::move(file));
        }
    }
    // Declared first so that it is constructed before the files and destroyed after them.
    CQuorXPSApp app;
    std::vector<std::unique_ptr<CVamasFile>> files;
    std::vector<QuantSelection> selections;
};

// The first caller pays for building the data, so benchmarks call this before their timed loop;
// later ones reuse the same files.
OpenFiles& Files()
{
    static OpenFiles files;
    return files;
}

// The baseline: recomputes the regions of every block and formats nothing. DoNotOptimize keeps the
// compiler from dropping the result.
void BM_BareQuantification(benchmark::State& state)
{
    OpenFiles& open = Files();
    for (auto _ : state)
        for (auto& file : open.files)
            for (int k = 0; k < kBlocks; ++k)
                benchmark::DoNotOptimize(RecalculateRegionResults(*file->GetBlock(k)));
    state.SetItemsProcessed(state.iterations() * kFiles * kBlocks * kRegions);
}

// Times collecting and formatting together. All the files append to one string, which starts empty
// in each iteration, so its growth is part of the cost.
void BM_ReportOverOpenFiles(benchmark::State& state)
{
    OpenFiles& open = Files();
    const std::vector<ReportColumn> columns = {{"Variable", VARIABLE}, {"Name", NAME}, {"Position", POSITION},
                                               {"Area", AREA},         {"% Conc.", CONCENTRATION}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        for (const QuantSelection& selection : open.selections) {
            const CQuantRowCollector collector(selection);
            // A new list for each file keeps one file's rows out of the next file's report. The
            // text source below holds its address, so it must live until the report is appended.
            QuantRows rows;
            collector.CollectQuantRows(true, 1, CBlockTransform(), rows, true);
            ReportTextSource source{selection.file->GetFileName(), "", "Etch Time", columns, &rows, REPORT_REGIONS};
            qx::report::AppendCompactReport(text, source, true);
        }
        // Kept outside the loop so that the size of the last report can be shown as a counter.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // Counts regions, 100,000 per iteration, as the baseline does, so the rates compare directly.
    state.SetItemsProcessed(state.iterations() * kFiles * kBlocks * kRegions);
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_BareQuantification)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportOverOpenFiles)->Unit(benchmark::kMillisecond);

namespace {

// The collection alone, without formatting the text.
void BM_CollectOverOpenFiles(benchmark::State& state)
{
    // Uses the same files and collector arguments as the full report, so the difference between
    // the two times is roughly the cost of formatting.
    OpenFiles& open = Files();
    for (auto _ : state) {
        for (const QuantSelection& selection : open.selections) {
            const CQuantRowCollector collector(selection);
            QuantRows rows;
            collector.CollectQuantRows(true, 1, CBlockTransform(), rows, true);
            benchmark::DoNotOptimize(rows.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles * kBlocks * kRegions);
}

}  // namespace

BENCHMARK(BM_CollectOverOpenFiles)->Unit(benchmark::kMillisecond);

namespace {

void BM_ReportOverLargeFile(benchmark::State& state)
{
    CQuorXPSApp app;
    CVamasFile file;
    bench::FillLargeVamasFile(file);
    // Steps through the file in tenths: with 2,000 blocks the stride is 200, so blocks 0, 200 and
    // so on up to 1800 get a region.
    for (int k = 0; k < bench::kLargeFileBlocks; k += bench::kLargeFileBlocks / 10) {
        CVamasBlock* block = file.GetBlock(k);
        CQuantRegion region(CQuantRegion::BG_SHIRLEY);
        region.SetName("C 1s");
        region.SetParameter(CQuantRegion::PARAM_RSF, 1.0);
        region.SetParameter(CQuantRegion::PARAM_START, 1080.0);
        region.SetParameter(CQuantRegion::PARAM_END, 1120.0);
        block->AddRegion(region);
        // Done in set-up, so this call is not part of the timed report.
        RecalculateRegionResults(*block);
    }
    file.RenumberBlocks();
    QuantSelection selection;
    selection.file = &file;
    // One line with one cell per block, so the selection also names the many blocks that have no
    // region.
    for (int k = 0; k < bench::kLargeFileBlocks; ++k)
        selection.lines.push_back({{{k, k, std::to_string(k)}}});
    const std::vector<ReportColumn> columns = {{"Name", NAME}, {"Area", AREA}, {"% Conc.", CONCENTRATION}};
    for (auto _ : state) {
        std::string text;
        const CQuantRowCollector collector(selection);
        QuantRows rows;
        collector.CollectQuantRows(true, 1, CBlockTransform(), rows, true);
        ReportTextSource source{file.GetFileName(), "", "Etch Time", columns, &rows, REPORT_REGIONS};
        qx::report::AppendCompactReport(text, source, true);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["of_budget"] = benchmark::Counter(static_cast<double>(state.iterations()) / 0.1,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Wall time is used because the figure of interest is how long someone waits for the report.
BENCHMARK(BM_ReportOverLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
