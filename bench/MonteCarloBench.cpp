// The Monte Carlo error analysis of a block's regions, as the batch runs it
// for each block (200 replicas; a 400-channel C 1s block with one Shirley
// region), against the same replicas done step by step as the analysis is
// defined: each replica the smoothed reference with Poisson noise drawn one
// deviate at a time, its regions taken from the reference, the backgrounds
// and areas computed as the step optimiser does first and then again.
// Both sides are timed on one thread in each of 7 rounds (which goes first
// alternates); counters: the medians "analysis_ms" and "plain_ms" (and
// "analysis_cpu_ms", the thread's processor time of the analysis), the
// median and range of "plain_over_analysis" (goal: at least 3), the same
// in processor time ("cpu_plain_over_analysis"), the mean
// area standard deviation of the analysis ("area_sd") and its relative
// difference from the plain replicas' ("area_sd_difference"). The plain
// replicas draw from a generator in the state the analysis's noise starts
// from (this thread's first user of it), so both meet the same deviates and
// the difference shows the rounding of the faster noise only.
//     taskset -c 2 bench_MonteCarloBench --benchmark_filter='Replicas/'
//     taskset -c 6,7 bench_MonteCarloBench --benchmark_filter=AllCores
// bench/versus.py compares these times with another build's.
#include "app/QuorXPSApp.h"
#include "fit/blocks/BlockFit.h"
#include "multivariate/Random.h"
#include "processing/BlockPropagation.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 400;
constexpr int kRounds = 7;

std::unique_ptr<CVamasFile> MakeFile()
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(1);
    CVamasBlock* block = file->GetBlock(0);
    block->SetBlockIdentifier("C 1s");
    block->SetNumberOfCorrespondingVariables(1);
    block->InitialiseOrdinates(kChannels);
    double* values = nullptr;
    int count = 0;
    block->GetOrdinateArray(0, count, values);
    for (int i = 0; i < kChannels; ++i) {
        const double u = (i - 200.0) / 12.0;
        values[i] = std::round(500.0 + 8000.0 * std::exp(-u * u) + 0.5 * i + ((i * 7919 + 104729) % 53));
    }
    block->SetAbscissaStart(1180.0);
    block->SetAbscissaIncrement(0.1);
    block->SetNumberOfScans(1);
    block->SetSignalCollectionTime(0.1);
    block->SetSourceEnergy(1486.6);
    CQuantRegion region(CQuantRegion::BG_SHIRLEY);
    region.SetName("C 1s");
    region.SetParameter(CQuantRegion::PARAM_START, 1190.0);
    region.SetParameter(CQuantRegion::PARAM_END, 1210.0);
    block->AddRegion(region);
    RecalculateRegionResults(*block);
    return file;
}

// The cores this process may run on (taskset narrows them).
int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

double StandardDeviation(const std::vector<double>& v)
{
    double mean = 0.0;
    for (double x : v)
        mean += x;
    mean /= static_cast<double>(v.size());
    double s = 0.0;
    for (double x : v)
        s += (x - mean) * (x - mean);
    return std::sqrt(s / static_cast<double>(v.size() - 1));
}

// The replicas of the analysis step by step: the reference of the analysis
// (the processed data smoothed, its regions recomputed) in Q, each replica
// in P. The region's area of every replica goes to `areas`.
void PlainReplicas(const CVamasFile& file, CVamasBlock& block, CRandom& random, std::vector<double>& areas)
{
    const CVamasExp& header = file.GetExperiment();
    CVamasBlock p, q;
    p.CopyFrom(block, header, 0, 0, 1, 0);
    PropagateFrom(p, &block, {.processing = true, .regions = true, .fit = true, .iterate = true, .prefit = true});
    q.CopyFrom(p, header, 0, 0, 1, 0);
    PropagateFrom(q, &p, {.processing = true, .regions = true, .fit = true, .iterate = true, .prefit = true});
    CProcessing smoothing;
    smoothing.SmoothSavitzkyGolay(&q, 2, 5, 1);
    PropagateFrom(q, &q, {.regions = true, .fit = true, .iterate = true, .prefit = true});
    const double* reference = nullptr;
    int n = 0;
    q.GetOrdinateArray(0, n, reference);
    const std::vector<double> model(reference, reference + n);
    areas.clear();
    for (int j = 0; j < 200; ++j) {
        double* v = nullptr;
        int count = 0;
        p.GetOrdinateArray(0, count, v);
        std::copy(model.begin(), model.end(), v);
        for (int i = 0; i < count; ++i)
            v[i] += std::sqrt(std::fabs(v[i])) * random.GaussianDeviate(0);
        // The regions taken and computed, and computed once more as the
        // step optimiser does before it looks for adjustable regions.
        PropagateFrom(p, &q, {.regions = true, .fit = true, .iterate = true, .prefit = true});
        OptimiseRegionBackgrounds(p, 200, 0);
        areas.push_back(p.GetRegion(0)->GetArea());
    }
}

void BM_MonteCarloRegionsAgainstPlainReplicas(benchmark::State& state)
{
    CQuorXPSApp app;
    const std::unique_ptr<CVamasFile> file = MakeFile();
    CVamasBlock& block = *file->GetBlock(0);
    CRandom random;
    std::vector<double> areas;
    // Wall time, and this thread's processor time (which a busy machine's
    // other work does not lengthen) in `cpu`.
    const auto thread_seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    const auto seconds = [&](auto&& run, double& cpu) {
        const double cpu_start = thread_seconds();
        const auto start = std::chrono::steady_clock::now();
        run();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = thread_seconds() - cpu_start;
        return wall;
    };
    // Each side once first, untimed; the analysis's spreads over the rounds.
    {
        CProcessing engine;
        engine.MonteCarloRegions(file.get(), &block);
        PlainReplicas(*file, block, random, areas);
    }
    std::vector<double> analysis_s, plain_s, analysis_cpu_s, ratio, cpu_ratio, analysis_sd, plain_sd;
    int round = 0;
    for (auto _ : state) {
        double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
        const auto analysis = [&] {
            CProcessing engine;
            engine.MonteCarloRegions(file.get(), &block);
            block.GetRegion(0)->GetParameterErrors(area_sd, position_sd, fwhm_sd);
        };
        const auto plain = [&] { PlainReplicas(*file, block, random, areas); };
        double a = 0.0, b = 0.0, a_cpu = 0.0, b_cpu = 0.0;
        if (round++ % 2 == 0) {
            a = seconds(analysis, a_cpu);
            b = seconds(plain, b_cpu);
        } else {
            b = seconds(plain, b_cpu);
            a = seconds(analysis, a_cpu);
        }
        cpu_ratio.push_back(b_cpu / a_cpu);
        analysis_cpu_s.push_back(a_cpu);
        state.SetIterationTime(a + b);
        analysis_s.push_back(a);
        plain_s.push_back(b);
        ratio.push_back(b / a);
        analysis_sd.push_back(area_sd);
        plain_sd.push_back(StandardDeviation(areas));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["analysis_ms"] = 1e3 * median(analysis_s);
    state.counters["plain_ms"] = 1e3 * median(plain_s);
    state.counters["analysis_cpu_ms"] = 1e3 * median(analysis_cpu_s);
    state.counters["plain_over_analysis"] = median(ratio);
    state.counters["plain_over_analysis_min"] = *std::min_element(ratio.begin(), ratio.end());
    state.counters["plain_over_analysis_max"] = *std::max_element(ratio.begin(), ratio.end());
    state.counters["cpu_plain_over_analysis"] = median(cpu_ratio);
    state.counters["cpu_plain_over_analysis_min"] = *std::min_element(cpu_ratio.begin(), cpu_ratio.end());
    state.counters["cpu_plain_over_analysis_max"] = *std::max_element(cpu_ratio.begin(), cpu_ratio.end());
    double a_sd = 0.0, p_sd = 0.0;
    for (std::size_t i = 0; i < analysis_sd.size(); ++i) {
        a_sd += analysis_sd[i];
        p_sd += plain_sd[i];
    }
    state.counters["area_sd"] = a_sd / static_cast<double>(analysis_sd.size());
    state.counters["area_sd_difference"] = std::fabs(a_sd - p_sd) / p_sd;
}

// The same on every core the process may use: a thread a core, each runs
// the analysis of its own file 5 times, and then (or first: it alternates)
// the plain replicas 5 times; counters: the median and range of the
// wall-time ratio "plain_over_analysis" over the rounds, the medians of
// the two sides' wall times ("analysis_ms", "plain_ms"), and the thread
// count.
void BM_MonteCarloRegionsAgainstPlainReplicasAllCores(benchmark::State& state)
{
    CQuorXPSApp app;
    const int threads = UsableCores();
    constexpr int kRepeats = 5;
    std::vector<std::unique_ptr<CVamasFile>> files;
    for (int t = 0; t < threads; ++t)
        files.push_back(MakeFile());
    std::vector<CRandom> randoms(static_cast<std::size_t>(threads));
    const auto on_all = [&](bool analysis) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                CVamasFile& file = *files[static_cast<std::size_t>(t)];
                std::vector<double> areas;
                for (int k = 0; k < kRepeats; ++k) {
                    if (analysis) {
                        CProcessing engine;
                        engine.MonteCarloRegions(&file, file.GetBlock(0));
                    } else {
                        PlainReplicas(file, *file.GetBlock(0), randoms[static_cast<std::size_t>(t)], areas);
                    }
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    on_all(true);
    on_all(false);
    std::vector<double> ratio, analysis_s, plain_s;
    int round = 0;
    for (auto _ : state) {
        double a = 0.0, b = 0.0;
        if (round++ % 2 == 0) {
            a = on_all(true);
            b = on_all(false);
        } else {
            b = on_all(false);
            a = on_all(true);
        }
        state.SetIterationTime(a + b);
        ratio.push_back(b / a);
        analysis_s.push_back(a);
        plain_s.push_back(b);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> sorted = ratio;
    std::sort(sorted.begin(), sorted.end());
    state.counters["threads"] = threads;
    state.counters["analysis_ms"] = 1e3 * median(analysis_s);
    state.counters["plain_ms"] = 1e3 * median(plain_s);
    state.counters["plain_over_analysis"] = sorted[sorted.size() / 2];
    state.counters["plain_over_analysis_min"] = sorted.front();
    state.counters["plain_over_analysis_max"] = sorted.back();
}

}  // namespace

BENCHMARK(BM_MonteCarloRegionsAgainstPlainReplicas)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_MonteCarloRegionsAgainstPlainReplicasAllCores)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
