// Batch processing with a template file: 200 files of 50 blocks and a
// template of 10 regions and 10 components (one of each on blocks 0 to 9),
// read, applied and written back; against applying the same template to
// the same blocks already in memory, in the same run. The ratio of the two
// times is the cost of reading and writing.
//
// BM_BatchWorkers/N: the same 200 files with the Monte Carlo error analysis
// and a report row each, as the Batch Process command runs them, on N
// worker threads; /0 takes the count the command takes (one per processor
// the process may run on, its "workers" counter), /1 is the one-worker
// baseline of the same run. The target is /0 at most a quarter of /1 on 8
// free cores, and /0 no slower than /1 on one (taskset -c 0):
//     bench_BatchBench --benchmark_filter=BatchWorkers
//     bench/batch_workers.sh build/release 5
#include "app/QuorXPSApp.h"
#include "quant/blocks/BlockQuantification.h"
#include "shell/BatchProcessor.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 200;
constexpr int kBlocks = 50;
constexpr int kAnalysed = 10;  // blocks with one region and one component
constexpr int kChannels = 400;

namespace fs = std::filesystem;

std::unique_ptr<CVamasFile> MakeFile(bool analysed, int seed)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(kBlocks);
    for (int k = 0; k < kBlocks; ++k) {
        CVamasBlock* block = file->GetBlock(k);
        block->SetBlockIdentifier("C 1s");
        block->SetNumberOfCorrespondingVariables(1);
        block->InitialiseOrdinates(kChannels);
        double* values = nullptr;
        int count = 0;
        block->GetOrdinateArray(0, count, values);
        for (int i = 0; i < kChannels; ++i) {
            const double u = (i - 200.0) / 12.0;
            values[i] = std::round(500.0 + 8000.0 * std::exp(-u * u) + 0.5 * i + ((i * 7919 + seed * 104729) % 53));
        }
        block->SetAbscissaStart(1180.0);
        block->SetAbscissaIncrement(0.1);
        block->SetNumberOfScans(1);
        block->SetSignalCollectionTime(0.1);
        block->SetSourceEnergy(1486.6);
        if (!analysed || k >= kAnalysed)
            continue;
        CQuantRegion region(CQuantRegion::BG_SHIRLEY);
        region.SetName("C 1s");
        region.SetParameter(CQuantRegion::PARAM_START, 1190.0);
        region.SetParameter(CQuantRegion::PARAM_END, 1210.0);
        block->AddRegion(region);
        block->SetNumberOfComponents(1);
        CComponent* c = block->GetComponent(0);
        c->SetName("C-C");
        c->SetParameter(CComponent::PARAM_AREA, 20000.0, 0.0);
        c->SetParameter(CComponent::PARAM_FWHM, 2.0, 0.0);
        c->SetParameter(CComponent::PARAM_POSITION, 1200.0, 0.0);
        RecalculateRegionResults(*block);
    }
    return file;
}

// A file the benchmarks need that cannot be written ends the run: the
// timings would be of nothing.
void MustWrite(CVamasFile& file, const std::string& path)
{
    if (const qx::CFileResult saved = file.Write(path); !saved.Ok()) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), saved.reason.c_str());
        std::exit(1);
    }
}

struct Batch {
    Batch()
    {
        folder = fs::temp_directory_path() / ("quorxps-batch-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        MustWrite(*MakeFile(true, 0), (folder / "template.vms").string());
        const std::unique_ptr<CVamasFile> bare = MakeFile(false, 1);
        for (int f = 0; f < kFiles; ++f) {
            const std::string path = (folder / ("t" + std::to_string(f) + ".vms")).string();
            MustWrite(*bare, path);
            targets.push_back(path);
        }
        processor.SetEstimateErrors(false);
        processor.LoadTemplate((folder / "template.vms").string());
    }
    ~Batch()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    CQuorXPSApp app;
    fs::path folder;
    std::vector<std::string> targets;
    CBatchProcessor processor;
};

Batch& Files()
{
    static Batch batch;
    return batch;
}

void BM_ApplyInMemory(benchmark::State& state)
{
    Batch& batch = Files();
    std::vector<std::unique_ptr<CVamasFile>> files;
    for (auto _ : state) {
        state.PauseTiming();
        files.clear();
        for (int f = 0; f < kFiles; ++f)
            files.push_back(MakeFile(false, 1));
        state.ResumeTiming();
        for (auto& file : files)
            benchmark::DoNotOptimize(batch.processor.ApplyTemplate(*file));
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFiles,
                                                   benchmark::Counter::kIsRate);
}

void BM_BatchProcessFiles(benchmark::State& state)
{
    Batch& batch = Files();
    for (auto _ : state) {
        state.PauseTiming();
        // Every run starts from unprocessed targets.
        const std::unique_ptr<CVamasFile> bare = MakeFile(false, 1);
        for (const std::string& path : batch.targets)
            MustWrite(*bare, path);
        state.ResumeTiming();
        for (const std::string& path : batch.targets)
            benchmark::DoNotOptimize(batch.processor.ProcessFiles({path}, 1));
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFiles,
                                                   benchmark::Counter::kIsRate);
}

void BM_BatchWorkers(benchmark::State& state)
{
    Batch& batch = Files();
    const int workers = static_cast<int>(state.range(0));
    const std::string rpt = (batch.folder / "template.rpt").string();
    std::ofstream(rpt) << "vf;vmsfile\nvb0;RAW_AREA;r0\nvb9;RAW_AREA;r0\n";
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<CVamasFile> bare = MakeFile(false, 1);
        for (const std::string& path : batch.targets)
            MustWrite(*bare, path);
        CBatchProcessor processor;
        processor.LoadTemplate((batch.folder / "template.vms").string());
        state.ResumeTiming();
        benchmark::DoNotOptimize(processor.ProcessFiles(batch.targets, workers));
    }
    std::filesystem::remove(rpt);
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFiles,
                                                   benchmark::Counter::kIsRate);
    state.counters["workers"] = workers > 0 ? workers : CBatchProcessor::DefaultWorkers();
}

} // namespace

BENCHMARK(BM_BatchWorkers)->Arg(1)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ApplyInMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BatchProcessFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
