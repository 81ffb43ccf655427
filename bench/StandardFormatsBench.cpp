// Converting a 200 MB ".tdc" time spectrum (2,000,000 bins) and a stack of
// 256 TIFF images of 512 x 512 x 16 bits into VAMAS files, in MB/s of input
// and as a ratio ("x_sum") to one pass summing the same bytes held in
// memory, timed in the same iterations. For the time spectrum "read_MB_per_s"
// is the binary path alone (file read a chunk at a time, data section
// found, records summed into the block), without the VAMAS text written
// from it, and "read_x_sum" its time over the sum's. "peak_x_data" is the most heap the
// conversion held at once (beyond what the benchmark holds), over the
// bytes of the input it converts. The doubling check converts a stack and
// one of twice as many images in each round ("x_2n": 2 when linear).
#include "formats/standard/BinaryFile.h"
#include "formats/standard/NistSTDFiles.h"

#include "../tests/formats_standard/ImageFixtures.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasExp.h"
#include "SizeDoubling.h"
#include "support/ShownReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <malloc.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<long long> g_heap{0};
std::atomic<long long> g_peak{0};

void* Track(void* p)
{
    if (p != nullptr) {
        const long long now = g_heap.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                              static_cast<long long>(malloc_usable_size(p));
        long long peak = g_peak.load();
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

void Release(void* p)
{
    if (p != nullptr) {
        g_heap.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
        std::free(p);
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = Track(std::malloc(size ? size : 1)))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Track(std::malloc(size ? size : 1));
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Track(std::malloc(size ? size : 1));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

std::string ScratchFolder(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp != nullptr ? tmp : "/tmp") /
                            ("quorxps-bench-" + std::to_string(getpid()) + "-" + name);
    fs::create_directories(folder);
    return folder.string();
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::uint64_t SumBytes(const std::vector<unsigned char>& bytes)
{
    std::uint64_t sum = 0;
    for (unsigned char b : bytes)
        sum += b;
    return sum;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void Report(benchmark::State& state, double bytes, double convert_seconds, double sum_seconds, long long peak)
{
    const double mb = bytes / 1e6 * static_cast<double>(state.iterations());
    state.counters["MB_per_s"] = mb / convert_seconds;
    state.counters["sum_MB_per_s"] = mb / sum_seconds;
    state.counters["x_sum"] = convert_seconds / sum_seconds;
    state.counters["peak_x_data"] = static_cast<double>(peak) / bytes;
}

void BM_TdcTimeSpectrum(benchmark::State& state)
{
    qx::CHeadlessDesktopScope desktop;
    constexpr std::size_t kFileSize = 200000000;
    // The data section lies past the middle of the file, as a record word
    // of at most 8,000,000 requires in a 200 MB file. Its first bins step
    // by 2 across 0x8000 and 0x8080, so that the positions two and three
    // bytes earlier fail the section test; the spectrum ends at bin 1,999,999.
    std::vector<std::pair<std::int32_t, std::int32_t>> records;
    records.reserve(CBinaryFile::kTimeBins);
    auto count = [](std::int32_t bin) { return static_cast<std::int32_t>(static_cast<std::int64_t>(bin) * 7919 % 1000); };
    for (std::int32_t j = 0; j < 128; ++j)
        records.emplace_back(0x7FF0 + 2 * j, count(j));
    for (std::int32_t bin = 0x7FF0 + 256; bin < CBinaryFile::kTimeBins; ++bin)
        records.emplace_back(bin, count(bin));
    const std::size_t pad = kFileSize - 874 - 4 - 8 * records.size();
    const auto bytes =
        imagefix::Tdc("bench", "spectrum", pad, static_cast<std::int32_t>(4 * records.size()), records);
    records = {};
    const std::string folder = ScratchFolder("tdc");
    const std::string input = folder + "/run.tdc";
    WriteFile(input, bytes);
    double convert_seconds = 0.0, sum_seconds = 0.0, read_seconds = 0.0, read_sum_seconds = 0.0;
    long long peak = 0;
    for (auto _ : state) {
        const auto r0 = std::chrono::steady_clock::now();
        {
            CVamasExp header;
            CVamasBlock block;
            if (!CBinaryFile::ReadTdcSpectrumFromFile(input, header, block))
                state.SkipWithError("not read");
        }
        const auto r1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SumBytes(bytes));
        read_seconds += Seconds(r0, r1);
        read_sum_seconds += Seconds(r1, std::chrono::steady_clock::now());
        std::string path = input;
        const long long base = g_heap.load();
        g_peak.store(base);
        const auto t0 = std::chrono::steady_clock::now();
        if (CBinaryFile(ShownReporter()).ConvertTdc(path) != 1)
            state.SkipWithError("not converted");
        const auto t1 = std::chrono::steady_clock::now();
        peak = std::max(peak, g_peak.load() - base);
        benchmark::DoNotOptimize(SumBytes(bytes));
        const auto t2 = std::chrono::steady_clock::now();
        convert_seconds += Seconds(t0, t1);
        sum_seconds += Seconds(t1, t2);
    }
    Report(state, static_cast<double>(bytes.size()), convert_seconds, sum_seconds, peak);
    state.counters["read_MB_per_s"] =
        static_cast<double>(bytes.size()) / 1e6 * static_cast<double>(state.iterations()) / read_seconds;
    // The binary path over the sum of the same bytes timed right after it.
    state.counters["read_x_sum"] = read_seconds / read_sum_seconds;
    fs::remove_all(folder);
}
BENCHMARK(BM_TdcTimeSpectrum)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TiffImageStack(benchmark::State& state)
{
    qx::CHeadlessDesktopScope desktop;
    constexpr int kImages = 256, kSide = 512;
    const std::string folder = ScratchFolder("stack");
    std::vector<std::int64_t> pixels(static_cast<std::size_t>(kSide) * kSide);
    std::vector<unsigned char> all;  // every file's bytes, for the baseline
    for (int k = 0; k < kImages; ++k) {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::int64_t>((i * 37 + static_cast<std::size_t>(k) * 7919) % 65536);
        const auto tiff = imagefix::Tiff({k % 2 == 1, 16, 1, kSide, kSide, 16}, pixels);
        WriteFile(folder + "/stack_" + std::to_string(k + 1) + ".tif", tiff);
        all.insert(all.end(), tiff.begin(), tiff.end());
    }
    double convert_seconds = 0.0, sum_seconds = 0.0;
    long long peak = 0;
    for (auto _ : state) {
        std::string conversion = folder + "/stack_1.tif -cfactor " + std::to_string(state.range(0));
        const long long base = g_heap.load();
        g_peak.store(base);
        const auto t0 = std::chrono::steady_clock::now();
        if (CNistSTDFiles(ShownReporter()).ConvertTifStack(conversion) != 1)
            state.SkipWithError("not converted");
        const auto t1 = std::chrono::steady_clock::now();
        peak = std::max(peak, g_peak.load() - base);
        benchmark::DoNotOptimize(SumBytes(all));
        const auto t2 = std::chrono::steady_clock::now();
        convert_seconds += Seconds(t0, t1);
        sum_seconds += Seconds(t1, t2);
    }
    Report(state, static_cast<double>(all.size()), convert_seconds, sum_seconds, peak);
    fs::remove_all(folder);
}
BENCHMARK(BM_TiffImageStack)->Arg(4)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(3);

// Size doubling: stacks of n and 2n TIFF images of 256 x 256 x 16 bits,
// converted one after the other in every round.
void BM_TiffStackDoubling(benchmark::State& state)
{
    qx::CHeadlessDesktopScope desktop;
    constexpr int kSide = 256;
    const int images = static_cast<int>(state.range(0));
    const std::string small = ScratchFolder("stack-n"), large = ScratchFolder("stack-2n");
    std::vector<std::int64_t> pixels(static_cast<std::size_t>(kSide) * kSide);
    for (int k = 0; k < 2 * images; ++k) {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::int64_t>((i * 37 + static_cast<std::size_t>(k) * 7919) % 65536);
        const auto tiff = imagefix::Tiff({false, 16, 1, kSide, kSide, 16}, pixels);
        const std::string name = "/stack_" + std::to_string(k + 1) + ".tif";
        if (k < images)
            WriteFile(small + name, tiff);
        WriteFile(large + name, tiff);
    }
    benchdoubling::TimeDoubling(state, images, [&](long size) {
        std::string conversion = (size == images ? small : large) + "/stack_1.tif -cfactor 4";
        return CNistSTDFiles(ShownReporter()).ConvertTifStack(conversion) == 1;
    });
    fs::remove_all(small);
    fs::remove_all(large);
}
BENCHMARK(BM_TiffStackDoubling)
    ->Arg(128)
    ->ArgName("images")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
