// The file browser listing a folder of 5,000 VAMAS files: names sorted and
// the description columns read from the head of every file, against
// reading every file whole (what a listing that ignored the head limit
// would cost) and against listing the names alone. Counter: time per file.
#include "browser/dialogs/FileInfoListing.h"
#include "platform/FolderListing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kListingBenchFiles = 5000;

// A folder of files with a 20-line VAMAS head and a 12 KB body, removed at exit.
struct BenchFolder {
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorxps-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        path = pattern;
        std::string body;
        for (int i = 0; i < 1200; ++i)
            body += "123456789\n";
        for (int f = 0; f < kListingBenchFiles; ++f) {
            std::ofstream out(path + "/sample" + std::to_string(f) + ".vms", std::ios::binary);
            out << "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\n"
                << "Not Specified\nNot Specified\nNot Specified\nNot Specified\n4\n"
                << "FileDesc: sputter series " << f << "\nSpatialAreaDesc: 1 Centre of sample\n"
                << "PlatenDesc: plate 1\nSpectralRegDef: 1 1 C1s 6 0 1\n";
            for (int line = 0; line < 10; ++line)
                out << "NORM\n";
            out << body;
        }
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

void BM_FileBrowserListing(benchmark::State& state)
{
    CFileInfoListing listing;
    for (auto _ : state) {
        listing.ListFolder(Folder().path, {"*.vms"});
        benchmark::DoNotOptimize(listing.m_file_descs.data());
    }
    state.counters["files"] = listing.GetRowCount();
    state.counters["per_file"] = benchmark::Counter(static_cast<double>(kListingBenchFiles),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_FileBrowserListing)->Unit(benchmark::kMillisecond);

void BM_FileBrowserBaselineReadWholeFiles(benchmark::State& state)
{
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        size_t total = 0;
        for (const auto& entry : qx::ListFolder(Folder().path)) {
            std::FILE* file = std::fopen((Folder().path + "/" + entry.name).c_str(), "rb");
            if (file == nullptr)
                continue;
            while (const size_t got = std::fread(buffer.data(), 1, buffer.size(), file))
                total += got;
            std::fclose(file);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FileBrowserBaselineReadWholeFiles)->Unit(benchmark::kMillisecond);

void BM_FileBrowserBaselineNamesOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qx::ListFolder(Folder().path).size());
}
BENCHMARK(BM_FileBrowserBaselineNamesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
