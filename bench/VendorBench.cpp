// Reading a 100 MB SES Igor wave (1000 energies x 12,500 slices of
// doubles) into VAMAS blocks, reported in bytes per second and as a ratio
// ("x_sum") to one pass summing the same doubles, timed in the same run.
#include "formats/vendor/ScientaIgor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kPoints = 1000;
constexpr std::int32_t kSlices = 12500;

template <typename T>
void Put(std::vector<unsigned char>& out, std::size_t at, T v)
{
    std::memcpy(out.data() + at, &v, sizeof(T));
}

// A little-endian version-5 binary wave with an SES note.
std::vector<unsigned char> Wave()
{
    const std::string note =
        "[SES]\rVersion=1.2.5\rRegion Name=Ag3d\rLens Mode=Transmission\rPass Energy=50\rNumber of Sweeps=2\r"
        "Excitation Energy=1486.6\rEnergy Scale=Kinetic\rLow Energy=1100\rEnergy Step=0.05\rStep Time=203\r"
        "Detector First X-Channel=43\rDetector Last X-Channel=659\rDetector First Y-Channel=91\r"
        "Detector Last Y-Channel=398\rDate=2023-03-08\rTime=15:24:35\r";
    const std::size_t points = static_cast<std::size_t>(kPoints) * kSlices;
    std::vector<unsigned char> out(64 + 320 + points * 8 + note.size(), 0);
    Put<std::int16_t>(out, 0, 5);
    Put<std::int32_t>(out, 4, static_cast<std::int32_t>(320 + points * 8));
    Put<std::int32_t>(out, 12, static_cast<std::int32_t>(note.size()));
    Put<std::int32_t>(out, 64 + 12, static_cast<std::int32_t>(points));
    Put<std::int16_t>(out, 64 + 16, 4);
    Put<std::int32_t>(out, 64 + 68, kPoints);
    Put<std::int32_t>(out, 64 + 72, kSlices);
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
        const auto t0 = std::chrono::steady_clock::now();
        CScientaIgor reader;
        reader.SetInput(bytes);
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

}  // namespace
