// Levenberg-Marquardt fit of 10 overlapping GL(30) peaks to 5,000 points:
// time per iteration, time of a whole fit from a perturbed start, and the
// allocations an iteration makes (those of the SVD wrapper counted apart).
#include "app/QuorXPSApp.h"
#include "fit/Component.h"
#include "fit/LMautofit.h"
#include "fit/Simplex.h"
#include "multivariate/SVDecom.h"

#include "AllocationCounter.h"
#include "TenPeaksProblem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {

using bench::kPeaks;
using bench::kPoints;
using bench::Problem;
using bench::TenPeaks;

CQuorXPSApp& App()
{
    static CQuorXPSApp app;
    return app;
}

// One iteration on the fit already under way (the damping kept moderate so
// every iteration is a full solve and evaluation).
void BM_LMIteration(benchmark::State& state)
{
    App();
    const Problem& p = TenPeaks();
    CLMautofit fit;
    if (!fit.Initialise(p.start, 1.0, kPoints, p.y.data(), p.x.data(), p.s.data(), 0, 0, p.largest)) {
        state.SkipWithError("set-up failed");
        return;
    }
    int converged = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        fit.Iterate(converged);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs_per_iter"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    // The SVD wrapper allocates its arrays once and reuses them.
    std::vector<double> identity(3 * kPeaks * 3 * kPeaks, 0.0);
    for (int j = 0; j < 3 * kPeaks; ++j)
        identity[static_cast<std::size_t>(j) * 3 * kPeaks + j] = 1.0 + j;
    CSVDecom svd(3 * kPeaks, 3 * kPeaks);
    svd.Decompose(identity.data(), 0);
    const long long before = g_allocations.load(std::memory_order_relaxed);
    svd.Decompose(identity.data(), 0);
    state.counters["svd_allocs_per_decompose"] =
        benchmark::Counter(static_cast<double>(g_allocations.load(std::memory_order_relaxed) - before));
}
BENCHMARK(BM_LMIteration)->Unit(benchmark::kMillisecond);

// A whole fit from the perturbed start: set-up, iterations to convergence
// (at most 200) and the result applied.
void BM_LMFit(benchmark::State& state)
{
    App();
    const Problem& p = TenPeaks();
    int iterations = 0;
    for (auto _ : state) {
        std::vector<CComponent> components = p.start;
        CLMautofit fit;
        fit.Initialise(components, 1.0, kPoints, p.y.data(), p.x.data(), p.s.data(), 0, 0, p.largest);
        int converged = 0;
        iterations = 0;
        while (!converged && iterations < 200) {
            fit.Iterate(converged);
            ++iterations;
        }
        double chi_square = 0.0;
        fit.ApplyBest(components, chi_square);
        benchmark::DoNotOptimize(chi_square);
    }
    state.counters["iterations"] = iterations;
}
BENCHMARK(BM_LMFit)->Unit(benchmark::kMillisecond);

// One simplex step over the same problem, for comparison.
void BM_SimplexStep(benchmark::State& state)
{
    App();
    const Problem& p = TenPeaks();
    CSimplex simplex;
    if (!simplex.Initialise(p.start, 1.0, kPoints, p.y.data(), p.x.data(), p.s.data())) {
        state.SkipWithError("set-up failed");
        return;
    }
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        simplex.Step();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
}
BENCHMARK(BM_SimplexStep)->Unit(benchmark::kMillisecond);

}  // namespace
