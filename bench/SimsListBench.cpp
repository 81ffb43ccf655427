// Summing a ToF SIMS event list (".lst", 4-byte words) into a sum spectrum
// and into a 256 x 256 region image (raster code 6), for 10 million and
// 100 million events (40 MB and 400 MB files). Reported in events per
// second and as a ratio ("x_read") to reading the same bytes into memory
// in 1 MB chunks, timed in the same iterations. "maxrss_MB" is the
// process's peak resident memory after the run: the smaller list runs
// first, so equal figures show memory independent of the event count.
#include "formats/sims/TRIFTFile.h"

#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "support/ShownReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

std::string ScratchPath(long long events)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/quorxps-bench-" + std::to_string(getpid()) + "-" +
           std::to_string(events) + ".lst";
}

// A list of `events` words: a cycle marker after every 16 ions, ions in
// eight peaks of the time axis; written in 1 MB pieces.
std::string WriteList(long long events)
{
    const std::string path = ScratchPath(events);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return {};
    const std::string header = "Kore list\n#cmline0=SIMS Map (vs 1.00): Raster code 6\n"
                               "#cmline1=Cycles per pixel 1, Frames requested 1\n[DATA]\n";
    std::fwrite(header.data(), 1, header.size(), f);
    std::vector<std::int32_t> chunk;
    chunk.reserve(1 << 18);
    std::uint32_t state = 12345;
    for (long long i = 0; i < events; ++i) {
        state = state * 1664525u + 1013904223u;
        if (i % 17 == 16)
            chunk.push_back(0);
        else
            chunk.push_back(static_cast<std::int32_t>(1000 + 20000 * ((state >> 28) & 7) + ((state >> 8) & 255)));
        if (chunk.size() == chunk.capacity()) {
            std::fwrite(chunk.data(), 4, chunk.size(), f);
            chunk.clear();
        }
    }
    std::fwrite(chunk.data(), 4, chunk.size(), f);
    std::fclose(f);
    return path;
}

std::uint64_t ReadIntoMemory(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return 0;
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<unsigned char> buffer(1 << 20);
    std::uint64_t check = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
        if (got == 0)
            break;
        check += buffer[got - 1];
    }
    std::fclose(f);
    return check;
}

double MaxRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Run(benchmark::State& state, bool image)
{
    qx::CHeadlessDesktopScope desktop;
    const long long events = state.range(0);
    const std::string list = WriteList(events);
    CVamasBlock source;
    CTRIFTFile::InitWideBlock(source);
    CQuantRegion region;
    region.SetName("all");
    region.SetParameter(CQuantRegion::PARAM_START, 1);
    region.SetParameter(CQuantRegion::PARAM_END, 200000);
    source.AddRegion(region);
    double seconds = 0.0, read_seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::string path = list;
        CTRIFTFile reader(ShownReporter());
        const int ok = image ? reader.KoreRegionsToImages(path, &source) : reader.ConvertLst(path);
        if (ok != 1)
            state.SkipWithError("list not converted");
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadIntoMemory(list));
        const auto t2 = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>(t1 - t0).count();
        read_seconds += std::chrono::duration<double>(t2 - t1).count();
        std::filesystem::remove(path);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["events_per_s"] = static_cast<double>(events) * n / seconds;
    state.counters["read_MB_per_s"] = static_cast<double>(events) * 4.0 * n / read_seconds / 1e6;
    state.counters["x_read"] = seconds / read_seconds;
    state.counters["maxrss_MB"] = MaxRssMB();
    std::filesystem::remove(list);
}

void BM_LstSumSpectrum(benchmark::State& state)
{
    Run(state, false);
}

void BM_LstRegionImage256(benchmark::State& state)
{
    Run(state, true);
}

BENCHMARK(BM_LstSumSpectrum)->Arg(10000000)->Arg(100000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LstRegionImage256)->Arg(10000000)->Arg(100000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
