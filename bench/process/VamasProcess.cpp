// One VAMAS read or write in a process of its own, for the whole-process
// benchmarks (bench/VamasProcessBench.cpp, bench/headline.py):
//   bench_vamas_process generate FILE    writes the large benchmark file
//   bench_vamas_process read FILE        one read; prints its seconds
//   bench_vamas_process bytes FILE       the reader's floor: the file's bytes
//                                        read into one reused 256 KB buffer and
//                                        summed; prints the seconds
//   bench_vamas_process read-twice FILE  prints the first read's seconds and
//                                        a second read's in the same process
//   bench_vamas_process write FILE OUT   reads FILE twice, then writes it to
//                                        a temporary file beside OUT as a save
//                                        does, without the final flush to disk
//                                        (the text is then dropped); prints the
//                                        second read's seconds and the write's
#include "platform/AtomicFileWriter.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasSave.h"

#include "../LargeVamasFile.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The file read, or null; the read's seconds in `seconds`.
std::unique_ptr<CVamasFile> Read(const char* path, double& seconds)
{
    const double start = Now();
    auto file = std::make_unique<CVamasFile>();
    const bool ok = file->Read(path, 0) != 0;
    seconds = Now() - start;
    if (!ok)
        std::fprintf(stderr, "cannot read %s\n", path);
    return ok ? std::move(file) : nullptr;
}

int Usage()
{
    std::fprintf(stderr, "usage: bench_vamas_process generate FILE | read FILE | bytes FILE | read-twice FILE | write FILE OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const char* path = argv[2];
    if (command == "generate")
        return bench::WriteLargeVamasFile(path) ? 0 : 1;
    double first = 0.0;
    if (command == "read") {
        const bool ok = Read(path, first) != nullptr;
        std::printf("%.6f\n", first);
        return ok ? 0 : 1;
    }
    if (command == "bytes") {
        const double start = Now();
        std::FILE* in = std::fopen(path, "rb");
        if (in == nullptr)
            return 1;
        std::vector<unsigned char> buffer(std::size_t{1} << 18);
        unsigned long long sum = 0;
        std::size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
            for (std::size_t i = 0; i < got; ++i)
                sum += buffer[i];
        std::fclose(in);
        std::printf("%.6f %llu\n", Now() - start, sum);
        return 0;
    }
    double second = 0.0;
    if (command == "read-twice") {
        // The first file is freed before the second read.
        if (!Read(path, first))
            return 1;
        if (!Read(path, second))
            return 1;
        std::printf("%.6f %.6f\n", first, second);
        return 0;
    }
    if (command == "write" && argc == 4) {
        if (!Read(path, first))
            return 1;
        const std::unique_ptr<CVamasFile> file = Read(path, second);
        if (!file)
            return 1;
        const double start = Now();
        qx::CAtomicFileWriter out(argv[3]);
        if (!out.Open()) {
            std::fprintf(stderr, "%s\n", out.GetError().c_str());
            return 1;
        }
        {
            CVamasSaveBuffer buffer(out);
            std::ostream stream(&buffer);
            file->WriteText(stream);
            stream.flush();
        }
        const double write = Now() - start;
        out.Discard();
        std::printf("%.6f %.6f\n", second, write);
        return 0;
    }
    return Usage();
}
