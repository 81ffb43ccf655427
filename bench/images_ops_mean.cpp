// The 3 x 3 mean filter of a 1,024 x 1,024 image, the pass that
// bench/images_ops_mean.py times against scipy.ndimage.uniform_filter on
// the same image.
#include "images/ImageKernels.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSide = 1024;

// ((7919 x + 104729 y) mod 1009) / 2, row after row (as the script makes it).
std::vector<double> Image()
{
    std::vector<double> v(static_cast<std::size_t>(kSide) * kSide);
    for (long long y = 0; y < kSide; ++y)
        for (long long x = 0; x < kSide; ++x)
            v[static_cast<std::size_t>(y * kSide + x)] = static_cast<double>((7919 * x + 104729 * y) % 1009) * 0.5;
    return v;
}

void BM_ImageMean3x3(benchmark::State& state)
{
    const std::vector<double> source = Image();
    std::vector<double> v = source;
    for (auto _ : state) {
        state.PauseTiming();
        v = source;
        state.ResumeTiming();
        images::Mean3x3(v.data(), kSide, kSide);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ImageMean3x3)->Unit(benchmark::kMillisecond);

}  // namespace
