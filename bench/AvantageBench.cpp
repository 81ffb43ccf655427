// Converting a folder of small Avantage dumps (one 64-point spectrum each)
// into one VAMAS file, for 100 and 1,000 dumps: files per second, the time
// per file (flat when no step grows with the folder), and the ratio
// ("x_read") to reading the same files into memory, timed in the same
// iterations. The doubling check converts folders of n and 2n dumps in
// each round ("x_2n": 2 when linear).
#include "formats/avantage/VGAvantage.h"
#include "SizeDoubling.h"
#include "support/ShownReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Dump(int n)
{
    std::string t = "$FORMAT=4\n;Dump of DataSpace C:\\data\\Sample A\\ds1\n$PROPERTIES=STD\n"
                    "DS_EXT_SUPROPID_TITLE='C1s " + std::to_string(n) + "'\nDS_GEPROPID_INSTRUMENT='Model B'\n"
                    "DS_EXT_SUPROPID_CREATED=14/03/2021 10:20:30\nDS_SOPROPID_ENERGY=1486.6\nDS_ANPROPID_PASS=50\n"
                    "$PROPERTIES=SUM\n$DATAAXES=2\n0 = 0 , 63, 1\n1 = 0 , 0, 0\n$SPACEAXES=1\n"
                    "0 = 280 , 0.5 , 64 , ENERGY\n$DATA=*,0\n";
    for (int i = 0; i < 64; i += 4)
        t += "LIST@ " + std::to_string(i / 4) + " = " + std::to_string(n + i) + " , " + std::to_string(n + i + 1) +
             " , " + std::to_string(n + i + 2) + " , " + std::to_string(n + i + 3) + "\n";
    return t;
}

void BM_AvantageFolder(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    const fs::path folder = fs::temp_directory_path() / ("quorxps-avantage-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "run");
    for (int n = 0; n < files; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "d%04d.avg", n);
        std::ofstream(folder / "run" / name, std::ios::binary) << Dump(n);
    }
    double convert_seconds = 0.0, read_seconds = 0.0;
    for (auto _ : state) {
        fs::remove(folder / "run" / "d0000.vms");
        const auto t0 = std::chrono::steady_clock::now();
        CVGAvantage reader(ShownReporter());
        std::string path = (folder / "run" / "d0000.avg").string();
        if (reader.ConvertFile(path, 0, "", "", 1) != 1)
            state.SkipWithError("folder not converted");
        const auto t1 = std::chrono::steady_clock::now();
        std::size_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(folder / "run")) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()).size();
        }
        benchmark::DoNotOptimize(bytes);
        const auto t2 = std::chrono::steady_clock::now();
        convert_seconds += std::chrono::duration<double>(t1 - t0).count();
        read_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double converted = static_cast<double>(files) * static_cast<double>(state.iterations());
    state.counters["files/s"] = converted / convert_seconds;
    state.counters["us/file"] = convert_seconds / converted * 1e6;
    state.counters["x_read"] = convert_seconds / read_seconds;
    fs::remove_all(folder);
}
BENCHMARK(BM_AvantageFolder)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Size doubling: folders of n and 2n dumps, converted one after the other
// in every round.
void BM_AvantageFolderDoubling(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    const fs::path folder = fs::temp_directory_path() / ("quorxps-avantage-doubling-" + std::to_string(getpid()));
    fs::remove_all(folder);
    for (const char* run : {"n", "2n"}) {
        fs::create_directories(folder / run);
        for (int n = 0; n < (run[0] == 'n' ? files : 2 * files); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "d%04d.avg", n);
            std::ofstream(folder / run / name, std::ios::binary) << Dump(n);
        }
    }
    benchdoubling::TimeDoubling(state, files, [&](long size) {
        const fs::path run = folder / (size == files ? "n" : "2n");
        fs::remove(run / "d0000.vms");
        std::string path = (run / "d0000.avg").string();
        return CVGAvantage(ShownReporter()).ConvertFile(path, 0, "", "", 1) == 1;
    });
    fs::remove_all(folder);
}
BENCHMARK(BM_AvantageFolderDoubling)
    ->Arg(500)
    ->ArgName("files")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
