// Reading and writing a large VAMAS file: 2,000 blocks of 4,000 points
// (about 75 MB of text), generated once. Baseline: xylib's load_file on the
// same file (when libxy-dev is installed). Targets: the read at least 4x as
// fast as xylib's (counter "xylib_over_ours" of BM_ReadAgainstXylib, runs
// alternating); the write of the text, without the flush to disk, within
// 1.5x of the read (counter "write_over_read" of BM_WriteAgainstRead); memory
// held < 3x the ordinate data (counter "memory_ratio": heap in use after the
// read over the bytes of the values; the reader's only other allocation is
// its 256 KB line buffer).
#include "vamas/VamasFile.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasTextStream.h"

#include "LargeVamasFile.h"

#include <benchmark/benchmark.h>
#ifdef QUORXPS_HAVE_XYLIB
#include <xylib/xylib.h>
#endif

#include <chrono>
#include <functional>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBlocks = bench::kLargeFileBlocks;
constexpr int kPoints = bench::kLargeFilePoints;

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
        bench::WriteLargeVamasFile(p);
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
            if (!ReadVamasFile(file, path) || file.GetNumberOfBlocks() != kBlocks)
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
    if (!ReadVamasFile(file, path)) {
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

// A stream that counts what it is given and keeps nothing: the writer's own
// work, without the disk.
class CCountingBuffer : public std::streambuf {
public:
    long long Count() const { return m_count; }

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        m_count += n;
        return n;
    }
    int_type overflow(int_type c) override
    {
        ++m_count;
        return traits_type::not_eof(c);
    }

private:
    long long m_count = 0;
};

long long WriteText(CVamasFile& file)
{
    CCountingBuffer buffer;
    std::ostream stream(&buffer);
    file.WriteText(stream);
    return buffer.Count();
}

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `first` and `second` alternately, once each an iteration; the
// seconds each took in all, also reported as counters under their names.
void Alternate(benchmark::State& state, const char* first_name, const std::function<void()>& first,
               const char* second_name, const std::function<void()>& second, const char* ratio_name)
{
    double a = 0.0;
    double b = 0.0;
    for (auto _ : state) {
        const double ta = Seconds(first);
        const double tb = Seconds(second);
        a += ta;
        b += tb;
        state.SetIterationTime(ta + tb);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters[first_name] = a / n;
    state.counters[second_name] = b / n;
    state.counters[ratio_name] = b / a;
}

// Our read and our write without the flush, alternating; the write's time
// over the read's.
void BM_WriteAgainstRead(benchmark::State& state)
{
    const std::string& path = GeneratedFile();
    std::unique_ptr<CVamasFile> file;
    Alternate(
        state, "read_s",
        [&] {
            file = std::make_unique<CVamasFile>();
            ReadVamasFile(*file, path);
        },
        "write_s", [&] { benchmark::DoNotOptimize(WriteText(*file)); }, "write_over_read");
}
BENCHMARK(BM_WriteAgainstRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

#ifdef QUORXPS_HAVE_XYLIB
void BM_XylibLoadFile(benchmark::State& state)
{
    const std::string& path = GeneratedFile();
    for (auto _ : state) {
        std::unique_ptr<xylib::DataSet> data(xylib::load_file(path, "vamas"));
        if (!data || data->get_block_count() != kBlocks)
            state.SkipWithError("xylib did not read the generated file");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_XylibLoadFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Our read and xylib's, alternating; xylib's time over ours.
void BM_ReadAgainstXylib(benchmark::State& state)
{
    const std::string& path = GeneratedFile();
    Alternate(
        state, "ours_s",
        [&] {
            CVamasFile file;
            ReadVamasFile(file, path);
        },
        "xylib_s", [&] { std::unique_ptr<xylib::DataSet> data(xylib::load_file(path, "vamas")); }, "xylib_over_ours");
}
BENCHMARK(BM_ReadAgainstXylib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
#endif

}  // namespace
