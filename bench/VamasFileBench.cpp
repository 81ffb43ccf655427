// Reading and writing a large VAMAS file: 2,000 blocks of 4,000 points
// (about 70 MB of text), generated once. Targets: read >= 300 MB/s, write
// >= 200 MB/s, memory held < 3x the ordinate data (counter "memory_ratio":
// heap in use after the read over the bytes of the values; the reader's
// only other allocation is its 256 KB line buffer).
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBlocks = 2000;
constexpr int kPoints = 4000;

// Heap bytes in use (allocated blocks, mapped or not).
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The generated file, removed when the program ends.
struct CGeneratedFile {
    std::string path;
    ~CGeneratedFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::remove(path + ".out.vms", ignored);
    }
};

const std::string& GeneratedFile()
{
    static const CGeneratedFile generated{[] {
        const std::string p = (std::filesystem::temp_directory_path() / ("quorxps-bench-" + std::to_string(getpid()) + ".vms")).string();
        CVamasFile file;
        file.GetExperiment().SetExperimentMode(kModeNORM);
        file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
        file.SetNumberOfBlocks(kBlocks);
        for (int b = 0; b < kBlocks; ++b) {
            CVamasBlock& block = *file.GetBlock(b);
            block.SetBlockIdentifier("Block " + std::to_string(b));
            block.SetSpeciesLabel("C");
            block.SetTransitionLabel("1s");
            block.SetAbscissaLabel("Kinetic Energy");
            block.SetAbscissaUnits(kUnitsEV);
            block.SetAbscissaStart(1000.0);
            block.SetAbscissaIncrement(0.05);
            block.SetSourceEnergy(1486.6);
            block.SetSignalCollectionTime(0.1);
            block.SetExperimentalVariableValue(b * 10.0);
            block.SetNumberOfCorrespondingVariables(1);
            block.InitialiseOrdinates(kPoints);
            int count = 0;
            double* values = nullptr;
            block.GetOrdinateArray(0, count, values);
            for (int i = 0; i < kPoints; ++i) {
                const double u = (i - 2000.0) / 300.0;
                // Pulse counts: whole numbers, written exactly.
                values[i] = std::round(10000.0 + 90000.0 * std::exp(-u * u) + 37.0 * ((i * 7919 + b * 104729) % 997));
            }
        }
        file.Write(p);
        return p;
    }()};
    return generated.path;
}

void BM_ReadVamasFile(benchmark::State& state)
{
    const std::string& path = GeneratedFile();
    const auto size = static_cast<long long>(std::filesystem::file_size(path));
    const double data = 8.0 * kBlocks * kPoints;
    double memory_ratio = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = HeapInUse();
        state.ResumeTiming();
        {
            CVamasFile file;
            if (!file.Read(path, 0) || file.GetNumberOfBlocks() != kBlocks)
                state.SkipWithError("the generated file did not read");
            state.PauseTiming();
            memory_ratio = (HeapInUse() - before) / data;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_MB"] = size / 1e6;
    state.counters["memory_ratio"] = memory_ratio;
}
BENCHMARK(BM_ReadVamasFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_WriteVamasFile(benchmark::State& state)
{
    const std::string& path = GeneratedFile();
    CVamasFile file;
    if (!file.Read(path, 0)) {
        state.SkipWithError("the generated file did not read");
        return;
    }
    const std::string out = path + ".out.vms";
    for (auto _ : state) {
        if (!file.Write(out))
            state.SkipWithError("write failed");
    }
    const auto size = static_cast<long long>(std::filesystem::file_size(out));
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_MB"] = size / 1e6;
}
BENCHMARK(BM_WriteVamasFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
