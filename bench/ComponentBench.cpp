// Evaluating components over a spectrum, as a fit does at every iteration:
// values, slopes and clamps over 10,000 points. The counter "allocations"
// is the number of heap allocations per pass; a fit needs it to be 0.
#include "app/QuorXPSApp.h"
#include "fit/Component.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

CComponent MakeComponent(const char* shape)
{
    CComponent c;
    std::string text = shape;
    c.m_lineshape.SetFromText(text, true, false);
    // The text is taken from the parsed line shape, not from the argument, so that Evaluate
    // compares the requested shape with what parsing produced.
    c.m_lineshape_text = c.m_lineshape.m_text;
    c.SetParameter(CComponent::PARAM_AREA, 1000.0, 0.0);
    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 1e6);
    c.SetParameter(CComponent::PARAM_FWHM, 1.2, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.5, 3.0);
    c.SetParameter(CComponent::PARAM_POSITION, 285.0, 0.0);
    // Lower limit, then upper. The position set above, 285, lies in the middle of them.
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 280.0, 290.0);
    return c;
}

void Evaluate(benchmark::State& state, const char* shape)
{
    CQuorXPSApp app;
    const CComponent c = MakeComponent(shape);
    // An error set before the loop keeps the loop from running, so no time is reported for a shape
    // other than the one asked for.
    if (c.GetLineShapeText() != shape)
        state.SkipWithError("line shape did not parse");
    constexpr int kPoints = 10000;
    // The arrays get their full size before counting starts; growing them in the loop would show
    // up as allocations of the component.
    std::vector<double> x(kPoints), y(kPoints), dy(kPoints);
    // x runs from 270 to 299.997, with the peak position, 285, at index 5000.
    for (int i = 0; i < kPoints; ++i)
        x[static_cast<std::size_t>(i)] = 270.0 + i * 0.003;
    long long allocations = 0;
    for (auto _ : state) {
        // The counter is program-wide and never reset, so each pass takes the difference of two
        // readings. Relaxed order is enough for a plain count read on the thread that does the
        // work.
        const long long before = g_allocations.load(std::memory_order_relaxed);
        for (int i = 0; i < kPoints; ++i) {
            const auto k = static_cast<std::size_t>(i);
            y[k] = c.GetPeakValue(x[k]);
            dy[k] = c.GetPeakDerivative(x[k]);
        }
        double clamped = 0.0;
        // x[5000] is about 285, within the limits of 280 to 290.
        c.ClampPosition(x[kPoints / 2], clamped);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(y.data());
        benchmark::DoNotOptimize(dy.data());
        benchmark::DoNotOptimize(clamped);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    // The total over all passes is divided by the number of iterations, which gives allocations
    // per pass.
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_ComponentGL(benchmark::State& state) { Evaluate(state, "GL(30)"); }
void BM_ComponentLA(benchmark::State& state) { Evaluate(state, "LA(1.53,243)"); }

// Resolving link chains of a 20-component model, once per fit iteration.
void BM_ComponentLinkWalk(benchmark::State& state)
{
    CQuorXPSApp app;
    std::vector<CComponent> list(20, MakeComponent("GL(30)"));
    // Every component but the first is linked to the one before it, which makes the longest chain
    // 20 components can form: 19 leads back to 0 through all the others.
    for (int i = 1; i < 20; ++i)
        list[static_cast<std::size_t>(i)].SetLink(7, 0.5, i - 1);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        double total = 0.0;
        for (int i = 0; i < 20; ++i) {
            double acc = 0.0;
            int v = i;
            // The walk ends when no further component is named, next being reset to -1 before each
            // call. The limit of 20 steps, one per component, ends it even if links form a ring.
            // Following each link to its predecessor, component i takes i + 1 steps, 210 in all
            // for a pass.
            for (int step = 0; step < 20 && v >= 0; ++step) {
                int next = -1;
                list[static_cast<std::size_t>(v)].AccumulatePositionLink(i, acc, next);
                v = next;
            }
            total += acc;
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(total);
    }
    // Averaged per pass, as in Evaluate.
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_ComponentGL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComponentLA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComponentLinkWalk);
