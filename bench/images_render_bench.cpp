// Image tile rendering against a plain QImage fill of the same pixels, in
// the same run.
// - A 1,024 x 1,024 false-colour picture (contrast-stretch histogram,
//   palette, colour bar) built by the tile, against filling a QImage with
//   the grey of each value scaled over the image's range (counter
//   "false_colour_over_fill"; target at most 2).
// - The RGB overlay of three 512 x 512 images (per-channel histograms and
//   levels, key bars) against filling a QImage with the three scaled
//   values as red, green and blue (counter "overlay_over_fill"; target at
//   most 2).
#include "app/QuorXPSApp.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Images of side x side pixels: a few smooth blobs on a noisy background.
std::unique_ptr<CVamasFile> MakeImages(int count, int side)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetScanMode(kScanMapping);
    file->GetExperiment().SetExperimentMode(kModeMAPSV);
    file->SetNumberOfBlocks(count);
    std::mt19937 random(7);
    std::poisson_distribution<int> noise(40);
    for (int k = 0; k < count; ++k) {
        CVamasBlock& block = *file->GetBlock(k);
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(side * side);
        int n = 0;
        double* v = nullptr;
        block.GetOrdinateArray(0, n, v);
        const double cx = side * (0.3 + 0.2 * k), cy = side * (0.6 - 0.1 * k), r = side * 0.2;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r);
                v[y * side + x] = noise(random) + 400.0 * std::exp(-d2);
            }
        block.SetImageDimensions(side, side);
    }
    return file;
}

// Grey of each value over the image's range, written into a QImage.
void PlainFill(QImage& image, const double* const* channels, int count, int side)
{
    double lo[3], hi[3];
    for (int c = 0; c < count; ++c) {
        const auto [mn, mx] = std::minmax_element(channels[c], channels[c] + side * side);
        lo[c] = *mn;
        hi[c] = *mx > *mn ? *mx : *mn + 1.0;
    }
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            int level[3] = {0, 0, 0};
            for (int c = 0; c < count; ++c)
                level[c] = static_cast<int>(255.0 * (channels[c][y * side + x] - lo[c]) / (hi[c] - lo[c]));
            row[x] = count == 1 ? qRgb(level[0], level[0], level[0]) : qRgb(level[0], level[1], level[2]);
        }
    }
}

const double* Values(CVamasFile& file, int k)
{
    int n = 0;
    const double* v = nullptr;
    static_cast<const CVamasBlock*>(file.GetBlock(k))->GetOrdinateArray(0, n, v);
    return v;
}

// Seconds per call of `work`, the best of a few rounds.
template <class F>
double Seconds(F&& work, int calls)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / calls);
    }
    return best;
}

void BM_FalseColourTile(benchmark::State& state)
{
    CQuorXPSApp app;
    constexpr int kSide = 1024;
    auto file = MakeImages(1, kSide);
    CTileDisplay tile;
    tile.SetBlockIndices({0});
    QImage image(kSide, kSide, QImage::Format_RGB32);
    const double* channels[1] = {Values(*file, 0)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(tile.BuildImageBitmap(file.get(), 0, nullptr, 0, 1, 0));
    }
    const double ours = Seconds([&] { tile.BuildImageBitmap(file.get(), 0, nullptr, 0, 1, 0); }, 5);
    const double plain = Seconds([&] { PlainFill(image, channels, 1, kSide); }, 5);
    state.counters["false_colour_ms"] = ours * 1e3;
    state.counters["fill_ms"] = plain * 1e3;
    state.counters["false_colour_over_fill"] = ours / plain;
}
BENCHMARK(BM_FalseColourTile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OverlayTile(benchmark::State& state)
{
    CQuorXPSApp app;
    constexpr int kSide = 512;
    auto file = MakeImages(3, kSide);
    CTileDisplay tile;
    tile.SetBlockIndices({0, 1, 2});
    QImage image(kSide, kSide, QImage::Format_RGB32);
    const double* channels[3] = {Values(*file, 0), Values(*file, 1), Values(*file, 2)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(tile.BuildOverlayBitmap(file.get()));
    }
    const double ours = Seconds([&] { tile.BuildOverlayBitmap(file.get()); }, 5);
    const double plain = Seconds([&] { PlainFill(image, channels, 3, kSide); }, 5);
    state.counters["overlay_ms"] = ours * 1e3;
    state.counters["fill_ms"] = plain * 1e3;
    state.counters["overlay_over_fill"] = ours / plain;
}
BENCHMARK(BM_OverlayTile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
