// Opening and saving the large VAMAS file (2,000 blocks x 4,000 points,
// about 72 MB) as a user meets them: each read in a fresh process, the file
// itself in the page cache. Each round starts, one after another, our read
// (bench_vamas_process read), xylib's (bench_xylib_read_process), a process
// that reads twice (the first, cold read against the second, warm one) and
// one that reads twice and then writes the file to a real file as a save
// does, without the final flush. Every program runs once before the rounds.
// Counters (median of the rounds, with _min and _max):
//   xylib_over_ours       xylib's whole process over ours (goal >= 5)
//   cold_over_warm        first read over second read (goal <= 1.3)
//   write_over_warm_read  write to a real file over the warm read (goal <= 1)
// and the medians of the times they come from; ours_minor_faults counts the
// page faults of our read process.
//
// BM_WriteAndSaveBySize/mb: files of 1 to 500 MB. Each of 7 rounds runs a
// process that reads the file twice and writes it without the final flush
// (write_over_warm_read, goal <= 1 at every size), one that saves it as the
// program does (the text to a temporary file, flushed to the disk, renamed
// over the target) and one that writes the file's bytes to a new file,
// handing them to the disk every 8 MB as a save does, and flushes them (the
// disk's own time for the same bytes): save_over_disk.
// write_over_warm_read_cpu is the same ratio in processor time, which a
// loaded machine disturbs less.
//     bench_VamasProcessBench --benchmark_filter=BySize
#include "LargeVamasFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct CProcessRun {
    bool ok = false;
    double seconds = 0.0;  // from the start of the process to its end
    long minor_faults = 0;
    std::string output;
};

// Runs `arguments` with its standard output in a pipe.
CProcessRun Run(const std::vector<std::string>& arguments)
{
    CProcessRun run;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        return run;
    }
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<std::size_t>(got));
    close(pipe_ends[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.minor_faults = usage.ru_minflt;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The two numbers a process printed.
bool TwoNumbers(const CProcessRun& run, double& a, double& b)
{
    return run.ok && std::sscanf(run.output.c_str(), "%lf %lf", &a, &b) == 2 && a > 0.0 && b > 0.0;
}

// Median, least and largest of `values` as counters `name`, `name`_min, `name`_max.
void Report(benchmark::State& state, const std::string& name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    state.counters[name] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_max"] = values.back();
}

struct CTemporaryFiles {
    std::string path;
    std::string out;
    ~CTemporaryFiles()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::remove(out, ignored);
    }
};

void BM_ReadProcessAgainstXylib(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path();
    const std::string stem = "quorxps-bench-process-" + std::to_string(getpid());
    CTemporaryFiles files{(folder / (stem + ".vms")).string(), (folder / (stem + ".out.vms")).string()};
    if (!bench::WriteLargeVamasFile(files.path)) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    const std::vector<std::string> ours{QUORXPS_VAMAS_PROCESS, "read", files.path};
    const std::vector<std::string> twice{QUORXPS_VAMAS_PROCESS, "read-twice", files.path};
    const std::vector<std::string> write{QUORXPS_VAMAS_PROCESS, "write", files.path, files.out};
#ifdef QUORXPS_XYLIB_PROCESS
    const std::vector<std::string> xylib{QUORXPS_XYLIB_PROCESS, files.path};
#else
    const std::vector<std::string> xylib;
#endif
    // Warm-up: programs and file in the page cache.
    for (const auto* command : {&ours, &twice, &write, &xylib}) {
        if (!command->empty() && !Run(*command).ok) {
            state.SkipWithError(("failed: " + command->front()).c_str());
            return;
        }
    }
    std::vector<double> ours_s, xylib_s, xylib_over_ours, cold_s, warm_s, cold_over_warm, write_s, write_over_read;
    std::vector<double> faults;
    for (auto _ : state) {
        const CProcessRun a = Run(ours);
        const CProcessRun b = xylib.empty() ? CProcessRun{} : Run(xylib);
        const CProcessRun c = Run(twice);
        const CProcessRun d = Run(write);
        double cold = 0.0, warm = 0.0, warm_again = 0.0, written = 0.0;
        if (!a.ok || (!xylib.empty() && !b.ok) || !TwoNumbers(c, cold, warm) || !TwoNumbers(d, warm_again, written)) {
            state.SkipWithError("a process failed");
            return;
        }
        state.SetIterationTime(a.seconds + b.seconds + c.seconds + d.seconds);
        ours_s.push_back(a.seconds);
        faults.push_back(static_cast<double>(a.minor_faults));
        if (b.ok) {
            xylib_s.push_back(b.seconds);
            xylib_over_ours.push_back(b.seconds / a.seconds);
        }
        cold_s.push_back(cold);
        warm_s.push_back(warm);
        cold_over_warm.push_back(cold / warm);
        write_s.push_back(written);
        write_over_read.push_back(written / warm_again);
    }
    Report(state, "ours_process_s", ours_s);
    Report(state, "xylib_process_s", xylib_s);
    Report(state, "xylib_over_ours", xylib_over_ours);
    Report(state, "cold_read_s", cold_s);
    Report(state, "warm_read_s", warm_s);
    Report(state, "cold_over_warm", cold_over_warm);
    Report(state, "write_s", write_s);
    Report(state, "write_over_warm_read", write_over_read);
    Report(state, "ours_minor_faults", faults);
}
BENCHMARK(BM_ReadProcessAgainstXylib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_WriteAndSaveBySize(benchmark::State& state)
{
    const int megabytes = static_cast<int>(state.range(0));
    // A block of the large file takes about 35.5 KB of text.
    const int blocks = std::max(1, static_cast<int>(megabytes * 1e6 / 35527.0));
    const auto folder = std::filesystem::temp_directory_path();
    const std::string stem = "quorxps-bench-size-" + std::to_string(getpid());
    CTemporaryFiles files{(folder / (stem + ".vms")).string(), (folder / (stem + ".out.vms")).string()};
    CTemporaryFiles raw{(folder / (stem + ".raw.vms")).string(), (folder / (stem + ".saved.vms")).string()};
    if (!Run({QUORXPS_VAMAS_PROCESS, "generate", files.path, std::to_string(blocks)}).ok) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    const std::vector<std::string> write{QUORXPS_VAMAS_PROCESS, "write", files.path, files.out};
    const std::vector<std::string> save{QUORXPS_VAMAS_PROCESS, "save", files.path, raw.out};
    const std::vector<std::string> disk{QUORXPS_VAMAS_PROCESS, "disk", files.path, raw.path};
    for (const auto* command : {&write, &save, &disk})
        if (!Run(*command).ok) {
            state.SkipWithError(("failed: " + command->front()).c_str());
            return;
        }
    std::vector<double> warm_s, write_s, write_over_read, cpu_ratio, save_s, disk_s, save_over_disk;
    for (auto _ : state) {
        const CProcessRun a = Run(write);
        const CProcessRun b = Run(save);
        const CProcessRun c = Run(disk);
        double warm = 0.0, written = 0.0, warm_cpu = 0.0, written_cpu = 0.0, saved = 0.0, flushed = 0.0;
        if (!a.ok ||
            std::sscanf(a.output.c_str(), "%lf %lf %lf %lf", &warm, &written, &warm_cpu, &written_cpu) != 4 ||
            !b.ok || !c.ok || std::sscanf(b.output.c_str(), "%lf", &saved) != 1 ||
            std::sscanf(c.output.c_str(), "%lf", &flushed) != 1) {
            state.SkipWithError("a process failed");
            return;
        }
        state.SetIterationTime(a.seconds + b.seconds + c.seconds);
        warm_s.push_back(warm);
        write_s.push_back(written);
        write_over_read.push_back(written / warm);
        cpu_ratio.push_back(written_cpu / warm_cpu);
        save_s.push_back(saved);
        disk_s.push_back(flushed);
        save_over_disk.push_back(saved / flushed);
    }
    std::error_code ignored;
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(files.path, ignored)) / 1e6;
    Report(state, "warm_read_s", warm_s);
    Report(state, "write_s", write_s);
    Report(state, "write_over_warm_read", write_over_read);
    Report(state, "write_over_warm_read_cpu", cpu_ratio);
    Report(state, "save_s", save_s);
    Report(state, "disk_s", disk_s);
    Report(state, "save_over_disk", save_over_disk);
}
BENCHMARK(BM_WriteAndSaveBySize)
    ->ArgName("mb")
    ->Arg(1)
    ->Arg(10)
    ->Arg(72)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

}  // namespace
