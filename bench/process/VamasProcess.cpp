// One VAMAS read or write in a process of its own, for the whole-process
// benchmarks (bench/VamasProcessBench.cpp, bench/headline.py):
//   bench_vamas_process generate FILE [BLOCKS]
//                                        writes the large benchmark file (2,000
//                                        blocks, about 72 MB, unless BLOCKS says)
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
//                                        second read's seconds and the write's,
//                                        then the processor seconds of both
//   bench_vamas_process save FILE OUT    reads FILE, then saves it to OUT as
//                                        the program saves (the text to a
//                                        temporary file, flushed to the disk,
//                                        renamed over OUT); prints the save's
//                                        seconds. Before the clock starts the
//                                        file system commits what it holds
//                                        pending, here and in "disk".
//   bench_vamas_process disk FILE OUT    the disk's own time for the same
//                                        bytes: FILE's bytes read into memory,
//                                        then written to OUT (made anew) in
//                                        pieces of 1 MB, handed to the disk
//                                        every 8 MB and flushed; prints
//                                        those seconds
#include "platform/AtomicFileWriter.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasSave.h"

#include "../LargeVamasFile.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The processor time of the calling thread.
double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The file read, or null; the read's seconds in `seconds`.
std::unique_ptr<CVamasFile> Read(const char* path, double& seconds)
{
    const double start = Now();
    auto file = std::make_unique<CVamasFile>();
    const bool ok = ReadVamasFile(*file, path) != 0;
    seconds = Now() - start;
    if (!ok)
        std::fprintf(stderr, "cannot read %s\n", path);
    return ok ? std::move(file) : nullptr;
}

// Commits what the file system holds pending (freed blocks, and their
// discards on a disk mounted with them) to the disk before a timed write,
// so that the write and its flush wait for nothing done before them.
void SettleFileSystem(const char* path)
{
    std::string folder = path;
    const std::size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

int Usage()
{
    std::fprintf(stderr, "usage: bench_vamas_process generate FILE [BLOCKS] | read FILE | bytes FILE | read-twice FILE | "
                         "write FILE OUT | save FILE OUT | disk FILE OUT\n");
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
        return bench::WriteLargeVamasFile(path, argc > 3 ? std::atoi(argv[3]) : bench::kLargeFileBlocks) ? 0 : 1;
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
        const double read_cpu = ProcessorSeconds();
        const std::unique_ptr<CVamasFile> file = Read(path, second);
        if (!file)
            return 1;
        const double start = Now(), start_cpu = ProcessorSeconds();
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
        const double write = Now() - start, write_cpu = ProcessorSeconds() - start_cpu;
        out.Discard();
        std::printf("%.6f %.6f %.6f %.6f\n", second, write, start_cpu - read_cpu, write_cpu);
        return 0;
    }
    if (command == "save" && argc == 4) {
        const std::unique_ptr<CVamasFile> file = Read(path, first);
        if (!file)
            return 1;
        SettleFileSystem(argv[3]);
        const double start = Now();
        if (!file->Write(argv[3])) {
            std::fprintf(stderr, "%s\n", file->GetLastError().c_str());
            return 1;
        }
        std::printf("%.6f\n", Now() - start);
        return 0;
    }
    if (command == "disk" && argc == 4) {
        std::vector<char> bytes;
        {
            std::FILE* in = std::fopen(path, "rb");
            if (in == nullptr)
                return 1;
            char buffer[1 << 16];
            std::size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + got);
            std::fclose(in);
        }
        // A new file, as a save's temporary one is; the old one's blocks
        // freed before the clock starts.
        unlink(argv[3]);
        SettleFileSystem(argv[3]);
        const double start = Now();
        const int fd = open(argv[3], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return 1;
        // Written in pieces of 1 MB, every 8 MB handed to the disk as it
        // comes, so that the final flush waits only for the last of them:
        // the fastest way to the disk a save could take.
        std::size_t done = 0, handed = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = write(fd, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 1 << 20));
            if (wrote <= 0) {
                close(fd);
                return 1;
            }
            done += static_cast<std::size_t>(wrote);
            if (done - handed >= (std::size_t{8} << 20)) {
                sync_file_range(fd, static_cast<off_t>(handed), static_cast<off_t>(done - handed), SYNC_FILE_RANGE_WRITE);
                handed = done;
            }
        }
        const bool ok = fsync(fd) == 0;
        close(fd);
        std::printf("%.6f\n", Now() - start);
        return ok ? 0 : 1;
    }
    return Usage();
}
