// Reading a 100 MB SES Igor wave (1000 energies x 12,500 slices of
// doubles) held in memory into VAMAS blocks, reported in MB/s and as a ratio ("x_sum") to
// one pass summing the same doubles; converting a 50 MB Scienta ".sci"
// export into a VAMAS file, as a ratio ("x_lines") to one pass counting
// its lines. Each baseline is timed in the same iterations. The doubling
// checks convert an input and one twice its size in each round ("x_2n": 2
// when linear).
#include "formats/vendor/ScientaASCII.h"
#include "formats/vendor/ScientaIgor.h"
#include "formats/vendor/VendorText.h"
#include "SizeDoubling.h"
#include "support/ShownReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int32_t kPoints = 1000;
constexpr std::int32_t kSlices = 12500;

template <typename T>
void Put(std::vector<unsigned char>& out, std::size_t at, T v)
{
    std::memcpy(out.data() + at, &v, sizeof(T));
}

// A little-endian version-5 binary wave with an SES note, of kPoints
// energies by `slices` slices.
std::vector<unsigned char> Wave(std::int32_t slices = kSlices)
{
    const std::string note =
        "[SES]\rVersion=1.2.5\rRegion Name=Ag3d\rLens Mode=Transmission\rPass Energy=50\rNumber of Sweeps=2\r"
        "Excitation Energy=1486.6\rEnergy Scale=Kinetic\rLow Energy=1100\rEnergy Step=0.05\rStep Time=203\r"
        "Detector First X-Channel=43\rDetector Last X-Channel=659\rDetector First Y-Channel=91\r"
        "Detector Last Y-Channel=398\rDate=2023-03-08\rTime=15:24:35\r";
    const std::size_t points = static_cast<std::size_t>(kPoints) * slices;
    std::vector<unsigned char> out(64 + 320 + points * 8 + note.size(), 0);
    Put<std::int16_t>(out, 0, 5);
    Put<std::int32_t>(out, 4, static_cast<std::int32_t>(320 + points * 8));
    Put<std::int32_t>(out, 12, static_cast<std::int32_t>(note.size()));
    Put<std::int32_t>(out, 64 + 12, static_cast<std::int32_t>(points));
    Put<std::int16_t>(out, 64 + 16, 4);
    Put<std::int32_t>(out, 64 + 68, kPoints);
    Put<std::int32_t>(out, 64 + 72, slices);
    // The checksum (bytes 2-3) makes the header's 16-bit words add up to 0.
    std::uint16_t sum = 0;
    for (std::size_t at = 0; at < 384; at += 2)
        sum = static_cast<std::uint16_t>(sum + (out[at] | out[at + 1] << 8));
    Put<std::uint16_t>(out, 2, static_cast<std::uint16_t>(-sum));
    for (std::size_t i = 0; i < points; ++i)
        Put<double>(out, 384 + 8 * i, static_cast<double>(i % 977));
    std::memcpy(out.data() + 384 + points * 8, note.data(), note.size());
    return out;
}

double Sum(const std::vector<unsigned char>& bytes)
{
    double sum = 0.0;
    const std::size_t n = (bytes.size() - 384) / 8;
    for (std::size_t i = 0; i < n; ++i) {
        double v;
        std::memcpy(&v, bytes.data() + 384 + 8 * i, 8);
        sum += v;
    }
    return sum;
}

void BM_IgorWave(benchmark::State& state)
{
    const auto bytes = Wave();
    double reader_seconds = 0.0, sum_seconds = 0.0;
    for (auto _ : state) {
        // The file as read into memory: reading it is not the conversion.
        std::vector<unsigned char> input = bytes;
        const auto t0 = std::chrono::steady_clock::now();
        CScientaIgor reader(ShownReporter());
        reader.SetInput(std::move(input));
        if (reader.ReadWaveHeaders(false) != 1 || reader.ReadWaveData() == 0 || reader.ParseSesNote() == 0 ||
            reader.m_block_count != kSlices)
            state.SkipWithError("wave not read");
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Sum(bytes));
        const auto t2 = std::chrono::steady_clock::now();
        reader_seconds += std::chrono::duration<double>(t1 - t0).count();
        sum_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double mb = static_cast<double>(bytes.size()) / 1e6 * static_cast<double>(state.iterations());
    state.counters["reader_MB/s"] = mb / reader_seconds;
    state.counters["sum_MB/s"] = mb / sum_seconds;
    state.counters["x_sum"] = reader_seconds / sum_seconds;
}
BENCHMARK(BM_IgorWave)->Unit(benchmark::kMillisecond)->Iterations(5);

// Regions of 125,000 points each, up to `bytes` (50 MB).
std::string SciExport(std::size_t bytes = 50000000)
{
    std::string text;
    text.reserve(bytes + 2000000);
    for (int region = 0; text.size() < bytes; ++region) {
        text += "filename run" + std::to_string(region) + ".dat, date 2005-03-04, 13:05\n";
        text += "region name Ag 3d, x\npass energy 20\nstart energy 0 end energy 0\n";
        text += "step energy 0.001 time per step 0.2\nnumber of sweeps 3, X-ray energy 1486.6\n\n";
        char line[64];
        for (int i = 0; i < 125000; ++i) {
            std::snprintf(line, sizeof(line), "%.3f %d\n", 1200.0 - 0.001 * i, 1000 + (i * 7919) % 5000);
            text += line;
        }
    }
    return text;
}

void BM_ScientaSci(benchmark::State& state)
{
    const std::string text = SciExport();
    const std::string output =
        (std::filesystem::temp_directory_path() / ("quorxps-bench-" + std::to_string(::getpid()) + ".vms")).string();
    double reader_seconds = 0.0, lines_seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CVendorText in;
        in.SetText(text);
        CScientaASCII reader(ShownReporter());
        if (reader.ParseSci(in, output) == 0)
            state.SkipWithError("export not converted");
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '\n'));
        const auto t2 = std::chrono::steady_clock::now();
        reader_seconds += std::chrono::duration<double>(t1 - t0).count();
        lines_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    std::remove(output.c_str());
    const double mb = static_cast<double>(text.size()) / 1e6 * static_cast<double>(state.iterations());
    state.counters["reader_MB/s"] = mb / reader_seconds;
    state.counters["lines_MB/s"] = mb / lines_seconds;
    state.counters["x_lines"] = reader_seconds / lines_seconds;
}
BENCHMARK(BM_ScientaSci)->Unit(benchmark::kMillisecond)->Iterations(2);

// Size doubling: waves of n and 2n slices, and exports of n and 2n
// megabytes, converted one after the other in every round.
bool ReadWave(std::vector<unsigned char> input, std::int32_t slices)
{
    CScientaIgor reader(ShownReporter());
    reader.SetInput(std::move(input));
    return reader.ReadWaveHeaders(false) == 1 && reader.ReadWaveData() != 0 && reader.ParseSesNote() != 0 &&
           reader.m_block_count == slices;
}

void BM_IgorWaveDoubling(benchmark::State& state)
{
    const auto slices = static_cast<std::int32_t>(state.range(0));
    const auto small = Wave(slices), large = Wave(2 * slices);
    // The file as read into memory, copied before the timing as above.
    std::vector<unsigned char> input;
    benchdoubling::TimeDoubling(
        state, slices, [&](long size) { input = size == slices ? small : large; },
        [&](long size) { return ReadWave(std::move(input), static_cast<std::int32_t>(size)); });
}
BENCHMARK(BM_IgorWaveDoubling)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->ArgName("slices")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ScientaSciDoubling(benchmark::State& state)
{
    const long mb = state.range(0);
    const std::string small = SciExport(static_cast<std::size_t>(mb) * 1000000),
                      large = SciExport(static_cast<std::size_t>(2 * mb) * 1000000);
    const std::string output =
        (std::filesystem::temp_directory_path() / ("quorxps-bench-" + std::to_string(::getpid()) + "-2n.vms")).string();
    benchdoubling::TimeDoubling(state, mb, [&](long size) {
        CVendorText in;
        in.SetText(size == mb ? small : large);
        return CScientaASCII(ShownReporter()).ParseSci(in, output) != 0;
    });
    std::remove(output.c_str());
}
BENCHMARK(BM_ScientaSciDoubling)->Arg(4)->Arg(8)->Arg(16)->ArgName("MB")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
