// Converting a 50 MB x-y text file and a 50 MB JCAMP-DX file (DIFDUP) into
// VAMAS, each beside reading the same bytes into memory in the same run.
// Goal: plain columns convert at >= 150 MB/s of input; both converters
// scale linearly (no quadratic step). A SPECS xy export of 400 to 3,200
// curves is converted at each doubling of its size: the fitted complexity
// should be N, and 1,600 curves take under 100 ms. The doubling checks
// convert an input and one twice its size in each round ("x_2n": 2 when
// linear).
#include "app/QuorXPSApp.h"
#include "convert/InputFilter.h"
#include "SizeDoubling.h"
#include "support/ShownReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// 52,428,800 bytes; the generators treat it as an approximate size.
constexpr std::size_t kTargetBytes = 50u << 20;

// Owns a generated input and the output named after it: pairs.txt and pairs.txt.vms are both
// removed when the object goes. Don't copy one, since the first copy destroyed would delete the
// file the other still names.
struct CGeneratedFile {
    std::string path;
    ~CGeneratedFile()
    {
        // The error_code overloads report a missing file, such as the output of a conversion that
        // failed, without throwing from the destructor.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::remove(path + ".vms", ignored);
    }
};

std::string TempName(const char* name)
{
    // The process id keeps two runs of the program at the same time from writing to each other's
    // files.
    return (std::filesystem::temp_directory_path() / ("quorxps-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

// An x-y text file of about `bytes` bytes at `path`.
void WritePairs(const std::string& path, std::size_t bytes)
{
    std::string text = "# Energy Mode KE\n";
    char line[64];
    // Stops at the first line that reaches the wanted size, so the text is over by less than one
    // line. The first data line is "100.0000 10000.000".
    for (long i = 0; text.size() < bytes; ++i) {
        const int n =
            std::snprintf(line, sizeof line, "%.4f %.3f\n", 100.0 + i * 0.001, 10000.0 + 5000.0 * std::sin(i * 0.01));
        text.append(line, static_cast<std::size_t>(n));
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // caller asks for its size.
    std::ofstream(path, std::ios::binary) << text;
}

const std::string& PairsFile()
{
    // Generated on the first call and kept for all later ones, then removed at program exit.
    // Benchmarks make that first call before their timed loop, so that writing 50 MB is not
    // measured.
    static const CGeneratedFile generated{[] {
        const std::string path = TempName("pairs.txt");
        WritePairs(path, kTargetBytes);
        return path;
    }()};
    return generated.path;
}

// ASDF characters of one value: SQZ for absolute values, DIF for differences.
void AppendCoded(std::string& out, long value, bool difference)
{
    // Sign and first digit merge into one letter and the other digits follow as they are. Absolute
    // 20000 becomes B0000, a difference of 12 becomes J2, and a difference of -4 becomes m.
    const std::string digits = std::to_string(std::labs(value));
    const int first = digits[0] - '0';
    // Zero has no sign, so it has a character of its own in each form.
    if (first == 0)
        out += difference ? '%' : '@';
    else if (value > 0)
        out += static_cast<char>((difference ? 'J' : 'A') + first - 1);
    else
        out += static_cast<char>((difference ? 'j' : 'a') + first - 1);
    // For a one-digit value this appends nothing.
    out.append(digits, 1, std::string::npos);
}

// A JCAMP-DX file (DIFDUP) of about `bytes` bytes at `path`.
void WriteJcamp(const std::string& path, std::size_t bytes)
{
    std::string body;
    long points = 0;
    long previous = 0;
    constexpr int kPerLine = 12;
    // The 1000 bytes leave room for the header, which is written last. The subtraction is
    // unsigned, so bytes must be at least 1000.
    while (body.size() < bytes - 1000) {
        body += std::to_string(points);
        // Thirteen values go on a line but points advances by 12, so the last ordinate of a line
        // comes again, as an absolute value, at the start of the next. Line one covers points 0 to
        // 12 and line two starts at 12. A reader of differences uses the repeat as a check.
        for (int k = 0; k <= kPerLine; ++k) {
            // Plateaus give DUP runs.
            const long i = points + k;
            // The integer division and multiplication cut the sine term to a multiple of 4: at i =
            // 1 it is 23, then 20, so y is 20020. Neighbours that fall on the same multiple give a
            // difference of 0.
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
    // The closing line repeats the last ordinate as an absolute value, so that the last line of
    // differences has its check too. previous already belongs to the point numbered points.
    body += std::to_string(points);
    AppendCoded(body, previous, false);
    body += '\n';
    // From last index to count: after a single full line the last index is 12 and there are 13
    // points.
    ++points;
    // The header comes after the body because LASTX and NPOINTS are known only now.
    std::string head = "##TITLE=bench\n##JCAMP-DX=4.24\n##DATA TYPE=INFRARED SPECTRUM\n##XUNITS=1/CM\n";
    head += "##FIRSTX=0\n##LASTX=" + std::to_string(points - 1) + "\n##YFACTOR=1\n##NPOINTS=" +
            std::to_string(points) + "\n##XYDATA=(X++(Y..Y))\n";
    std::ofstream(path, std::ios::binary) << head << body << "##END=\n";
}

const std::string& JcampFile()
{
    static const CGeneratedFile generated{[] {
        const std::string path = TempName("spectrum.dx");
        WriteJcamp(path, kTargetBytes);
        return path;
    }()};
    return generated.path;
}

void ReadBytes(benchmark::State& state, const std::string& path)
{
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        // A new buffer is allocated and zeroed in each pass, so the baseline includes the cost of
        // getting the memory as well as of reading.
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.read(bytes.data(), size);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// Each call builds its own settings and filter, so no filter state carries over from one timed
// conversion to the next. Any result other than kConverted counts as failure.
bool ConvertText(const std::string& path)
{
    CInputFilterSettings settings;
    CInputFilter filter(settings, ShownReporter());
    std::string p = path;
    return filter.ConvertSniffedTextFile(p, 0) == CInputFilter::kConverted;
}

bool ConvertPairs(const std::string& path)
{
    // The x-y converter takes plain columns from the pairs entry.
    CInputFilterSettings settings;
    CInputFilter filter(settings, ShownReporter());
    std::string p = path;
    return filter.ConvertSniffedPairsFile(p) == CInputFilter::kConverted;
}

void Convert(benchmark::State& state, const std::string& path)
{
    CQuorXPSApp app;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state)
        if (!ConvertText(path))
            state.SkipWithError("not converted");
    // Counts input bytes, as ReadBytes does, so the two rates can be set side by side.
    state.SetBytesProcessed(state.iterations() * size);
}

// A SPECS xy export of `curves` regions of one curve of 100 values each.
std::string SpecsXyFile(int curves)
{
    // The curve count in the name lets files of different sizes exist together. The caller must
    // remove the file, which the benchmarks do by wrapping the path in a CGeneratedFile.
    const std::string path = TempName(("specs-" + std::to_string(curves) + ".xy").c_str());
    std::string text = "# Created by:        SpecsLab2, Version 2.79-r33432\n# \n"
                       "# XY-Serializer Export Settings: as follows\n#   Comment Prefix:           #\n"
                       "#   Counts Per Second:        yes\n# \n# values in binding energy\n";
    char line[64];
    for (int c = 0; c < curves; ++c) {
        // Every curve carries the full region heading, so headings grow with the curve count as
        // the data does, and a step that searched all earlier regions would show in the timing.
        text += "# Region:            R" + std::to_string(c) +
                "\n# Analysis Method:   XPS\n# Scan Mode:         FixedAnalyzerTransmission\n"
                "# Number of Scans:   1\n# Curves/Scan:       1\n# Values/Curve:      100\n"
                "# Dwell Time:        0.1\n# Excitation Energy: 1486.61\n# Binding Energy:    139.87\n"
                "# Pass Energy:       20\n# Eff. Workfunction: 4.425\n#\n# Cycle: 0\n#\n"
                "# Cycle: 0, Curve: 0\n#\n# ColumnLabels: energy counts/s\n#\n";
        for (int i = 0; i < 100; ++i) {
            // Energies fall from 139.87 to 134.92 in steps of 0.05, while the values rise from 600
            // to 699.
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
    // The curve count is the N against which the times of the four sizes are fitted.
    state.SetComplexityN(state.range(0));
}

void BM_ReadBytesPairs(benchmark::State& state) { ReadBytes(state, PairsFile()); }
void BM_ConvertPairs(benchmark::State& state)
{
    CQuorXPSApp app;
    // Asking for the size also generates the file, ahead of the timed loop.
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(PairsFile()));
    for (auto _ : state)
        if (!ConvertPairs(PairsFile()))
            state.SkipWithError("not converted");
    state.SetBytesProcessed(state.iterations() * size);
}
void BM_ReadBytesJcamp(benchmark::State& state) { ReadBytes(state, JcampFile()); }
void BM_ConvertJcamp(benchmark::State& state) { Convert(state, JcampFile()); }

// Size doubling: inputs of n and 2n megabytes (x-y pairs, JCAMP-DX) or
// curves (SPECS xy), converted one after the other in every round.
void BM_PairsDoubling(benchmark::State& state)
{
    CQuorXPSApp app;
    const long mb = state.range(0);
    // The names are owned before anything is written, so even a partly written file is removed
    // when the benchmark ends.
    CGeneratedFile small{TempName("pairs-n.txt")}, large{TempName("pairs-2n.txt")};
    WritePairs(small.path, static_cast<std::size_t>(mb) << 20);
    WritePairs(large.path, static_cast<std::size_t>(2 * mb) << 20);
    // The callback is given the size to convert, and any size other than n selects the large file.
    // Both files exist before the timing starts.
    benchdoubling::TimeDoubling(state, mb, [&](long size) { return ConvertPairs(size == mb ? small.path : large.path); });
}
void BM_JcampDoubling(benchmark::State& state)
{
    CQuorXPSApp app;
    const long mb = state.range(0);
    CGeneratedFile small{TempName("jcamp-n.dx")}, large{TempName("jcamp-2n.dx")};
    WriteJcamp(small.path, static_cast<std::size_t>(mb) << 20);
    WriteJcamp(large.path, static_cast<std::size_t>(2 * mb) << 20);
    benchdoubling::TimeDoubling(state, mb, [&](long size) { return ConvertText(size == mb ? small.path : large.path); });
}
void BM_SpecsXyDoubling(benchmark::State& state)
{
    CQuorXPSApp app;
    const int curves = static_cast<int>(state.range(0));
    // The two names differ by their curve counts, 800 and 1600 for the registered argument.
    CGeneratedFile small{SpecsXyFile(curves)}, large{SpecsXyFile(2 * curves)};
    benchdoubling::TimeDoubling(state, curves,
                                [&](long size) { return ConvertText(size == curves ? small.path : large.path); });
}

// With manual time the reported figure is the one the benchmark sets itself for each iteration,
// not the clock around the loop body.
BENCHMARK(BM_PairsDoubling)->Arg(8)->ArgName("MB")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JcampDoubling)->Arg(2)->ArgName("MB")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SpecsXyDoubling)
    ->Arg(800)
    ->ArgName("curves")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Three passes are fixed because each handles 50 MB. Each read stands next to its conversion so
// that both run under like conditions.
BENCHMARK(BM_ReadBytesPairs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertPairs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadBytesJcamp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertJcamp)->Unit(benchmark::kMillisecond)->Iterations(3);
// Each size doubles the one before, and Complexity() without an argument picks the best-fitting
// growth law itself, so a step that is not linear shows up as something other than N.
BENCHMARK(BM_ConvertSpecsXyCurves)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Arg(3200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
