// Converting a 100 MB MultiPak depth profile (two regions of 2,500 cycles
// of 5,000 single-precision points), generated once. Target: the reader at
// >= 300 MB/s of file. Baselines in the same run: reading the file's bytes
// into memory, and allocating the VAMAS blocks the reader fills. The whole
// conversion, which writes the VAMAS text, is measured as well, and for
// profiles of n and 2n cycles in each round ("x_2n": 2 when linear).
#include "app/QuorXPSApp.h"
#include "formats/ByteReader.h"
#include "formats/phi/PHIBinaryFile.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "SizeDoubling.h"
#include "support/ShownReporter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr int kPoints = 5000;
constexpr int kCycles = 2500;

struct CGeneratedFile {
    std::string path;
    std::size_t size = 0;
    ~CGeneratedFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::remove(path.substr(0, path.size() - 4) + ".vms", ignored);
    }
};

// The profile file of `cycles` cycles per region at f.path.
void WriteProfile(CGeneratedFile& f, int cycles)
{
    std::string text =
        "SOFH\nPlatform: PC\nTechnique: XPS\nFileType: PROFILE\nXraySource: Al 1486.6 mono\n"
        "IntensityCalCoeff: 38.627 0.239\nNoSpectralReg: 2\n"
        "SpectralRegDef: 1 1 C1s 6 5000 -0.1 790 290.1 0 0 0.05 23.5 AREA\n"
        "SpectralRegDef: 2 2 O1s 8 5000 -0.1 1035 535.1 0 0 0.05 23.5 AREA\nEOFH\n";
    for (int region = 0; region < 2; ++region) {
        unsigned char record[96] = {};
        qx::StoreUInt32(record + 4, region == 0 ? 2 : 0, false);
        qx::StoreUInt32(record + 28, static_cast<std::uint32_t>(region + 1), false);
        qx::StoreUInt32(record + 32, 1, false);
        qx::StoreUInt32(record + 36, kPoints, false);
        qx::StoreUInt32(record + 40, static_cast<std::uint32_t>(cycles), false);
        std::memcpy(record + 88, "f4", 2);
        text.append(reinterpret_cast<const char*>(record), 96);
    }
    text.append(16, '\0');
    std::string data(2 * static_cast<std::size_t>(cycles) * kPoints * 4, '\0');
    for (std::size_t i = 0; i < data.size() / 4; ++i) {
        const float v = static_cast<float>(1000.0 + (i % 977));
        std::memcpy(data.data() + 4 * i, &v, 4);
    }
    text += data;
    std::ofstream(f.path, std::ios::binary) << text;
    f.size = text.size();
}

std::string ProfilePath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("quorxps-bench-" + std::to_string(getpid()) + name + ".pro"))
        .string();
}

const CGeneratedFile& GeneratedFile()
{
    static CGeneratedFile file = [] {
        CGeneratedFile f;
        f.path = ProfilePath("");
        WriteProfile(f, kCycles);
        return f;
    }();
    return file;
}

void BM_ReadFileBytes(benchmark::State& state)
{
    const CGeneratedFile& file = GeneratedFile();
    for (auto _ : state) {
        std::ifstream in(file.path, std::ios::binary);
        std::string bytes(file.size, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(file.size));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}

// The floor the VAMAS model sets: the blocks and their zeroed arrays of
// intensity and transmission that the reader fills.
void BM_AllocateProfileBlocks(benchmark::State& state)
{
    const CGeneratedFile& file = GeneratedFile();
    for (auto _ : state) {
        std::vector<CVamasBlock> blocks(2 * kCycles);
        for (CVamasBlock& block : blocks) {
            block.SetNumberOfCorrespondingVariables(2);
            block.AllocateOrdinates(kPoints);
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}

void BM_ReadMultiPakProfile(benchmark::State& state)
{
    CQuorXPSApp app;
    const CGeneratedFile& file = GeneratedFile();
    CPHIBinaryFile reader(ShownReporter());
    for (auto _ : state) {
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        if (reader.ReadMultiPak(file.path, header, blocks) != 1 || blocks.size() != 2 * kCycles)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}

void BM_ConvertMultiPakProfile(benchmark::State& state)
{
    CQuorXPSApp app;
    const CGeneratedFile& file = GeneratedFile();
    for (auto _ : state) {
        CPHIBinaryFile converter(ShownReporter());
        std::string path = file.path;
        if (converter.ConvertMultiPak(path) != 1)
            state.SkipWithError("conversion failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}

}  // namespace

// Size doubling: profiles of n and 2n cycles, converted one after the
// other in every round.
void BM_ConvertMultiPakDoubling(benchmark::State& state)
{
    CQuorXPSApp app;
    const int cycles = static_cast<int>(state.range(0));
    CGeneratedFile small{ProfilePath("-n")}, large{ProfilePath("-2n")};
    WriteProfile(small, cycles);
    WriteProfile(large, 2 * cycles);
    benchdoubling::TimeDoubling(state, cycles, [&](long size) {
        std::string path = size == cycles ? small.path : large.path;
        return CPHIBinaryFile(ShownReporter()).ConvertMultiPak(path) == 1;
    });
}

BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AllocateProfileBlocks)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadMultiPakProfile)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ConvertMultiPakProfile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConvertMultiPakDoubling)
    ->Arg(250)
    ->ArgName("cycles")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
