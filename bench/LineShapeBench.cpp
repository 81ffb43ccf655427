// Line shapes in a fit: evaluating a shape at every point of a spectrum
// (which must not allocate), tabulating a shape again after one of its
// width parameters changed, and tabulating a formula shape (one calculator
// evaluation at each of the 24001 work-grid points).
#include "app/QuorXPSApp.h"
#include "fit/LineShape.h"
#include "platform/StringUtil.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

CQuorXPSApp g_app;

const char* const kShapes[] = {"GL(30)", "LA(1.53,243)", "DS(0.1,50)GL(30)", "VGT(1,0.5)", "PGL(0.5,0.5)"};
constexpr int kPoints = 10000;

CLineShape ShapeFor(const benchmark::State& state)
{
    CLineShape shape;
    const char* text = kShapes[state.range(0)];
    if (!shape.SetFromText(text))
        std::abort();
    return shape;
}

// The shape of range(0) evaluated by `evaluate` at every point of a spectrum,
// with the allocations each pass made.
template <class Evaluate>
void EvaluateOverSpectrum(benchmark::State& state, Evaluate evaluate)
{
    const CLineShape shape = ShapeFor(state);
    state.SetLabel(kShapes[state.range(0)]);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        double sum = 0.0;
        for (int i = 0; i < kPoints; ++i)
            sum += evaluate(shape, 280.0 + i * 0.001);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["allocs_per_pass"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_EvaluateScaled(benchmark::State& state)
{
    EvaluateOverSpectrum(state, [](const CLineShape& shape, double x) {
        return shape.EvaluateScaled(x, 285.0, 1.2, 1000.0);
    });
}
BENCHMARK(BM_EvaluateScaled)->DenseRange(0, 4);

void BM_EvaluateDerivativeScaled(benchmark::State& state)
{
    EvaluateOverSpectrum(state, [](const CLineShape& shape, double x) {
        return shape.EvaluateDerivativeScaled(x, 285.0, 1.2, 1000.0);
    });
}
BENCHMARK(BM_EvaluateDerivativeScaled)->DenseRange(0, 1);

// A width parameter that changes at every iteration: the Gaussian width of
// a Voigt shape, the mixing of a Gaussian-Lorentzian and the window of an
// asymmetric Lorentzian; the list is not used, so every pass tabulates.
void BM_RetabulateAfterWidthChange(benchmark::State& state)
{
    const int family = static_cast<int>(state.range(0));
    static const char* const labels[] = {"VGT(1,b)", "GL(m)", "LA(1.53,m)", "DS(0.1,m)GL(30)"};
    state.SetLabel(labels[family]);
    CLineShape shape;
    int k = 0;
    for (auto _ : state) {
        ++k;
        std::string text;
        switch (family) {
        case 0: text = qx::Format("VGT(1,%lg)", 0.3 + 0.01 * (k % 50)); break;
        case 1: text = qx::Format("GL(%d)", 10 + k % 50); break;
        case 2: text = qx::Format("LA(1.53,%d)", 100 + 2 * (k % 50)); break;
        default: text = qx::Format("DS(0.1,%d)GL(30)", 20 + 2 * (k % 50)); break;
        }
        if (!shape.SetFromText(text))
            std::abort();
        benchmark::DoNotOptimize(shape.m_table.data());
    }
}
BENCHMARK(BM_RetabulateAfterWidthChange)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_TabulateFormula(benchmark::State& state)
{
    static const char* const formulas[] = {"CF(0)EXP(-2.772588722239781*$X*$X)", "CF(5) 1/(1 + 4*$X*$X)"};
    const char* text = formulas[state.range(0)];
    state.SetLabel(text);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        CLineShape shape;
        if (!shape.SetFromText(text))
            std::abort();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(shape.m_table.data());
    }
    state.counters["allocs_per_shape"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TabulateFormula)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
