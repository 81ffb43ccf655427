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
//   write_over_warm_read  write to a real file over the warm read (goal <= 1.5)
// and the medians of the times they come from; ours_minor_faults counts the
// page faults of our read process.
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

}  // namespace
