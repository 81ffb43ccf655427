// The size-doubling check of the converter benchmarks: one conversion of an
// input of size n and one of size 2n in every iteration, one after the
// other, and the ratio of their median times ("x_2n"): 2 for a conversion
// that grows linearly, 4 for one that grows with the square of its input.
// "growth" is its base-2 logarithm, the exponent of the growth (1: linear).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace benchdoubling {

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// convert(size) converts the input of that size, prepared beforehand, and
// returns false when it fails; prepare(size), untimed, runs before each
// conversion. Run with UseManualTime(): an iteration's time is that of
// both conversions.
template <class Prepare, class Convert>
void TimeDoubling(benchmark::State& state, long n, Prepare&& prepare, Convert&& convert)
{
    std::vector<double> small, large;
    const auto seconds = [&](long size) {
        prepare(size);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = convert(size);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok)
            state.SkipWithError("not converted");
        return s;
    };
    for (auto _ : state) {
        const double a = seconds(n);
        const double b = seconds(2 * n);
        small.push_back(a);
        large.push_back(b);
        state.SetIterationTime(a + b);
    }
    const double ratio = Median(large) / Median(small);
    state.counters["ms_n"] = 1e3 * Median(small);
    state.counters["ms_2n"] = 1e3 * Median(large);
    state.counters["x_2n"] = ratio;
    state.counters["growth"] = std::log2(ratio);
}

template <class Convert>
void TimeDoubling(benchmark::State& state, long n, Convert&& convert)
{
    TimeDoubling(state, n, [](long) {}, convert);
}

}  // namespace benchdoubling
