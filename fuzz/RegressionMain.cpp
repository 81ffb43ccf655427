// Plain driver of a fuzz target, without libFuzzer: every file named on the
// command line, and every file of every folder named there, goes once to
// LLVMFuzzerTestOneInput, in name order. A target fails an input by
// trapping; the sanitizers fail it on a fault or a leak. Here an input also
// fails when it runs longer than kSecondsPerInput or leaves the process
// larger than kMostMegabytes, the limits `make fuzz` gives libFuzzer.
#include "FuzzScratch.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr unsigned kSecondsPerInput = 10;
constexpr long kMostMegabytes = 2048;

// The input running, for the message of a time-out.
char g_current[4096];

extern "C" void OnTimeOut(int)
{
    static const char text[] = "fuzz input ran too long: ";
    ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    ignored = write(STDERR_FILENO, g_current, std::char_traits<char>::length(g_current));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(1);
}

// The files an argument names: itself, or the files of the folder, sorted.
bool Collect(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        inputs.push_back(path);
        return true;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        std::fprintf(stderr, "no such file or folder: %s\n", path.c_str());
        return false;
    }
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    if (ec) {
        std::fprintf(stderr, "cannot list %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
    return true;
}

// Removes what the target left under the scratch names of this process.
void RemoveScratch()
{
    const std::filesystem::path probe = FuzzScratchPath("");
    const std::string prefix = probe.filename().string();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(probe.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "quorxps-fuzz-<pid>-<name>" files and the folder "quorxps-fuzz-<pid>"
        if (name.rfind(prefix, 0) == 0 || name + "-" == prefix) {
            std::error_code ignored;
            std::filesystem::remove_all(it->path(), ignored);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!Collect(argv[i], inputs))
            return 2;
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 2;
    }
    std::signal(SIGALRM, OnTimeOut);
    int failed = 0;
    for (const std::filesystem::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 2;
        }
        std::snprintf(g_current, sizeof g_current, "%s", path.c_str());
        std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), bytes.size());
        alarm(kSecondsPerInput);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        alarm(0);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        if (usage.ru_maxrss / 1024 > kMostMegabytes) {
            std::fprintf(stderr, "fuzz input grew the process to %ld MB: %s\n", usage.ru_maxrss / 1024, path.c_str());
            ++failed;
            break;
        }
    }
    RemoveScratch();
    std::fprintf(stderr, "%zu inputs\n", inputs.size());
    return failed == 0 ? 0 : 1;
}
