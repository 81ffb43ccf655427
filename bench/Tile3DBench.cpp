// The 3D stack against the 2D tile of the same blocks, in the same run.
// A depth profile of 200 blocks x 4,000 points (etch times 0, 10, ... s)
// drawn into a 1,600 x 1,000 image as one tile: in the 3D geometry (back
// wall and floor, every spectrum filled and outlined, back to front, the
// axes of the front spectrum) and in the 2D geometry (the spectra overlaid,
// frame, axes). Counter "three_d_over_two_d": target at most 3.
#include "BenchC1sFile.h"
#include "app/QuorXPSApp.h"
#include "platform/qt/QtDrawContext.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kBlocks = 200;

qx::DeviceCaps ImageCaps()
{
    qx::DeviceCaps caps;
    caps.dpi_x = caps.dpi_y = 96.0;
    caps.size = qx::CSize(kWidth, kHeight);
    return caps;
}

int Logical(int pixels) { return static_cast<int>(std::lround(pixels / 96.0 * 254.0)); }

std::unique_ptr<CVamasFile> MakeDepthProfile()
{
    auto file = bench::MakeC1sFile(kBlocks);
    file->GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    for (int b = 0; b < kBlocks; ++b)
        file->GetBlock(b)->SetExperimentalVariableValue(10.0 * b);
    return file;
}

struct Scene {
    CQuorXPSApp app;
    std::unique_ptr<CVamasFile> file = MakeDepthProfile();
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    CTileDisplay tile_2d, tile_3d;

    Scene()
    {
        std::vector<int> blocks;
        for (int b = 0; b < kBlocks; ++b)
            blocks.push_back(b);
        QPainter painter(&image);
        qx::qt::CQtDrawContext dc(painter, ImageCaps());
        dc.SetMapMode(qx::MapMode::LoMetric);
        tile_3d.m_tile_geometry = 1;
        for (CTileDisplay* tile : {&tile_2d, &tile_3d}) {
            tile->m_tile_rect = qx::CRect(0, -Logical(kHeight), Logical(kWidth), 0);
            tile->SetBlocks(0, &dc, file.get(), blocks, 1);
            tile->UpdateHeaderAndAbscissaLabels(&dc, file.get(), blocks);
            tile->CalcLayout(&dc);
            tile->CalcRanges(0, &dc, file.get(), 1);
        }
    }
    void Draw(CTileDisplay& tile)
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        qx::qt::CQtDrawContext dc(painter, ImageCaps());
        dc.SetMapMode(qx::MapMode::LoMetric);
        tile.PrepareBlockTransforms(&dc, file.get());
        tile.Draw(&dc, file.get(), 0, TileDrawSwitches{});
    }
};

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Tile2D(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.Draw(scene.tile_2d);
}

void BM_Tile3D(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.Draw(scene.tile_3d);
}

// Both in every iteration, in alternating order, so a busy machine slows both.
void BM_Tile3DOver2D(benchmark::State& state)
{
    Scene scene;
    double flat = 0.0, stack = 0.0;
    bool flip = false;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        scene.Draw(flip ? scene.tile_3d : scene.tile_2d);
        const double first = Seconds(a);
        const auto b = std::chrono::steady_clock::now();
        scene.Draw(flip ? scene.tile_2d : scene.tile_3d);
        const double second = Seconds(b);
        (flip ? stack : flat) += first;
        (flip ? flat : stack) += second;
        flip = !flip;
    }
    state.counters["three_d_over_two_d"] = stack / flat;
}

BENCHMARK(BM_Tile2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tile3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tile3DOver2D)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
