// Exporting 1,000 blocks of 4,000 points as one TAB table (column of
// tables) into a file, against a baseline that writes the same numbers with
// snprintf("%e") and fwrite in the same run. Bytes per second are reported;
// the target is 200 MB/s or more for the export.
#include "exports/ExportStream.h"
#include "exports/SpectraTableWriter.h"
#include "platform/AtomicFileWriter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Times two ways of writing the same synthetic spectra as tab-separated text, and reports bytes of
// text per second. The export path feeds a table writer into a stream and the stream into an
// atomic file writer; the baseline formats each line with snprintf and counts the bytes itself.
// Both read one static file, write to the same temporary path and remove the output after their
// last iteration.
constexpr int kBlocks = 1000;
constexpr int kPoints = 4000;

CVamasFile& File()
{
    static CVamasFile file;
    static bool made = false;
    if (!made) {
        made = true;
        file.SetNumberOfBlocks(kBlocks);
        for (int b = 0; b < kBlocks; ++b) {
            CVamasBlock& block = *file.GetBlock(b);
            block.SetBlockIdentifier("C 1s");
            block.SetTechnique(kTechniqueXPS);
            block.SetSourceEnergy(1486.6);
            block.SetAbscissaStart(1180.0 + b * 0.01);
            block.SetAbscissaIncrement(0.05);
            block.SetNumberOfScans(3);
            block.SetSignalCollectionTime(0.2);
            block.SetNumberOfCorrespondingVariables(1);
            block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
            block.AllocateOrdinates(kPoints);
            double* y = nullptr;
            int n = 0;
            block.GetOrdinateArray(0, n, y);
            // Scatters multiples of 37 between 1000 and 37963: point 1 of block 0 gets 1000 + 37 *
            // 919 = 35003. The largest product, 3999 * 7919, still fits an int.
            for (int i = 0; i < n; ++i)
                y[i] = 1000.0 + 37.0 * ((i * 7919 + b) % 1000);
        }
    }
    return file;
}

std::string OutputPath() { return (std::filesystem::temp_directory_path() / "quorxps_export_bench.txt").string(); }

void BM_ExportColumnOfTables(benchmark::State& state)
{
    CVamasFile& file = File();
    std::vector<int> blocks(kBlocks);
    std::iota(blocks.begin(), blocks.end(), 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Declared before the stream that is given its address, so it is destroyed after that
        // stream.
        qx::CAtomicFileWriter writer(OutputPath());
        if (!writer.Open()) {
            state.SkipWithError("cannot open the output file");
            return;
        }
        CExportStream out('\t');
        out.SetWriter(&writer);
        CSpectraTableWriter tables(file, CBlockTransform(), out);
        tables.WriteColumnOfTables(1, blocks);
        // Text still held by the stream has to reach the writer before the commit, and the size is
        // read only once the file is in place.
        out.Flush();
        writer.Commit();
        bytes = std::filesystem::file_size(OutputPath());
    }
    // Each iteration writes the same blocks, so the last file's size times the iteration count
    // gives the total.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    std::filesystem::remove(OutputPath());
}
// Wall-clock time makes waiting for the disk count in the rate; CPU time would leave it out.
BENCHMARK(BM_ExportColumnOfTables)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same data lines (K.E., counts, B.E., CPS) with snprintf and fwrite.
void BM_BaselineSnprintf(benchmark::State& state)
{
    CVamasFile& file = File();
    std::size_t bytes = 0;
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        std::FILE* out = std::fopen(OutputPath().c_str(), "wb");
        if (out == nullptr) {
            state.SkipWithError("cannot open the output file");
            return;
        }
        // Restarted for each file, so that the total after the loop does not count earlier
        // iterations twice.
        bytes = 0;
        for (int b = 0; b < kBlocks; ++b) {
            const CVamasBlock& block = *file.GetBlock(b);
            const double* y = nullptr;
            int n = 0;
            block.GetOrdinateArray(0, n, y);
            const double start = block.GetDisplayAbscissaStart();
            const double step = block.GetDisplayAbscissaStep();
            for (int i = 0; i < n; ++i) {
                // The doubled tab leaves an empty column. 1486.6 is the source energy set in
                // File(), and 0.6 is its 3 scans times 0.2 s, so 1000 counts become about 1666.7
                // per second.
                const double x = start + i * step;
                const int length = std::snprintf(buffer.data(), buffer.size(), "%e\t%e\t\t%e\t%e\r\n", x, y[i],
                                                 1486.6 - x, y[i] / 0.6);
                // The length from snprintf excludes the terminating null, so none ends up in the
                // file.
                std::fwrite(buffer.data(), 1, static_cast<std::size_t>(length), out);
                bytes += static_cast<std::size_t>(length);
            }
        }
        std::fclose(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    std::filesystem::remove(OutputPath());
}
BENCHMARK(BM_BaselineSnprintf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
