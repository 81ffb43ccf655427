// Converting a 50 MB x-y text file and a 50 MB JCAMP-DX file (DIFDUP) into
// VAMAS, each beside reading the same bytes into memory in the same run.
// Goal: plain columns convert at >= 150 MB/s of input; both converters
// scale linearly (no quadratic step). A SPECS xy export of 400 to 3,200
// curves is converted at each doubling of its size: the fitted complexity
// should be N, and 1,600 curves take under 100 ms.
#include "app/QuorXPSApp.h"
#include "convert/InputFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kTargetBytes = 50u << 20;

struct CGeneratedFile {
    std::string path;
    ~CGeneratedFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::remove(path + ".vms", ignored);
    }
};

std::string TempName(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("quorxps-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

const std::string& PairsFile()
{
    static const CGeneratedFile generated{[] {
        const std::string path = TempName("pairs.txt");
        std::string text = "# Energy Mode KE\n";
        char line[64];
        for (long i = 0; text.size() < kTargetBytes; ++i) {
            const int n = std::snprintf(line, sizeof line, "%.4f %.3f\n", 100.0 + i * 0.001,
                                        10000.0 + 5000.0 * std::sin(i * 0.01));
            text.append(line, static_cast<std::size_t>(n));
        }
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }()};
    return generated.path;
}

// ASDF characters of one value: SQZ for absolute values, DIF for differences.
void AppendCoded(std::string& out, long value, bool difference)
{
    const std::string digits = std::to_string(std::labs(value));
    const int first = digits[0] - '0';
    if (first == 0)
        out += difference ? '%' : '@';
    else if (value > 0)
        out += static_cast<char>((difference ? 'J' : 'A') + first - 1);
    else
        out += static_cast<char>((difference ? 'j' : 'a') + first - 1);
    out.append(digits, 1, std::string::npos);
}

const std::string& JcampFile()
{
    static const CGeneratedFile generated{[] {
        const std::string path = TempName("spectrum.dx");
        std::string body;
        long points = 0;
        long previous = 0;
        constexpr int kPerLine = 12;
        while (body.size() < kTargetBytes - 1000) {
            body += std::to_string(points);
            for (int k = 0; k <= kPerLine; ++k) {
                // Plateaus give DUP runs.
                const long i = points + k;
                const long y = 20000 + static_cast<long>(8000 * std::sin(i * 0.003)) / 4 * 4;
                if (k == 0) {
                    AppendCoded(body, y, false);
                } else {
                    const long d = y - previous;
                    AppendCoded(body, d, true);
                }
                previous = y;
            }
            body += '\n';
            points += kPerLine;
        }
        body += std::to_string(points);
        AppendCoded(body, previous, false);
        body += '\n';
        ++points;
        std::string head = "##TITLE=bench\n##JCAMP-DX=4.24\n##DATA TYPE=INFRARED SPECTRUM\n##XUNITS=1/CM\n";
        head += "##FIRSTX=0\n##LASTX=" + std::to_string(points - 1) + "\n##YFACTOR=1\n##NPOINTS=" +
                std::to_string(points) + "\n##XYDATA=(X++(Y..Y))\n";
        std::ofstream(path, std::ios::binary) << head << body << "##END=\n";
        return path;
    }()};
    return generated.path;
}

void ReadBytes(benchmark::State& state, const std::string& path)
{
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.read(bytes.data(), size);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void Convert(benchmark::State& state, const std::string& path)
{
    CQuorXPSApp app;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        CInputFilterSettings settings;
        CInputFilter filter(settings);
        std::string p = path;
        if (filter.ConvertSniffedTextFile(p, 0) != CInputFilter::kConverted)
            state.SkipWithError("not converted");
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// A SPECS xy export of `curves` regions of one curve of 100 values each.
std::string SpecsXyFile(int curves)
{
    const std::string path = TempName(("specs-" + std::to_string(curves) + ".xy").c_str());
    std::string text = "# Created by:        SpecsLab2, Version 2.79-r33432\n# \n"
                       "# XY-Serializer Export Settings: as follows\n#   Comment Prefix:           #\n"
                       "#   Counts Per Second:        yes\n# \n# values in binding energy\n";
    char line[64];
    for (int c = 0; c < curves; ++c) {
        text += "# Region:            R" + std::to_string(c) +
                "\n# Analysis Method:   XPS\n# Scan Mode:         FixedAnalyzerTransmission\n"
                "# Number of Scans:   1\n# Curves/Scan:       1\n# Values/Curve:      100\n"
                "# Dwell Time:        0.1\n# Excitation Energy: 1486.61\n# Binding Energy:    139.87\n"
                "# Pass Energy:       20\n# Eff. Workfunction: 4.425\n#\n# Cycle: 0\n#\n"
                "# Cycle: 0, Curve: 0\n#\n# ColumnLabels: energy counts/s\n#\n";
        for (int i = 0; i < 100; ++i) {
            const int n = std::snprintf(line, sizeof line, "%.2f  %.5f\n", 139.87 - 0.05 * i, 600.0 + i);
            text.append(line, static_cast<std::size_t>(n));
        }
        text += "\n";
    }
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void BM_ConvertSpecsXyCurves(benchmark::State& state)
{
    CGeneratedFile file{SpecsXyFile(static_cast<int>(state.range(0)))};
    Convert(state, file.path);
    state.SetComplexityN(state.range(0));
}

void BM_ReadBytesPairs(benchmark::State& state) { ReadBytes(state, PairsFile()); }
void BM_ConvertPairs(benchmark::State& state)
{
    // The x-y converter takes plain columns from the pairs entry.
    CQuorXPSApp app;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(PairsFile()));
    for (auto _ : state) {
        CInputFilterSettings settings;
        CInputFilter filter(settings);
        std::string p = PairsFile();
        if (filter.ConvertSniffedPairsFile(p) != CInputFilter::kConverted)
            state.SkipWithError("not converted");
    }
    state.SetBytesProcessed(state.iterations() * size);
}
void BM_ReadBytesJcamp(benchmark::State& state) { ReadBytes(state, JcampFile()); }
void BM_ConvertJcamp(benchmark::State& state) { Convert(state, JcampFile()); }

BENCHMARK(BM_ReadBytesPairs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertPairs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadBytesJcamp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertJcamp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertSpecsXyCurves)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Arg(3200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
