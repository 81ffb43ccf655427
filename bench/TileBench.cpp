// Tile drawing against plain QPainter, in the same run.
// - A tile of 100 blocks x 4,000 points drawn into a 1,600 x 1,000 image
//   through the tile code (layout of the blocks' transforms, frame, axes,
//   key, spectra) against plain QPainter polylines (antialiased, as the
//   drawing context draws) of the device points of the spectra the tile
//   draws (counter "tile_over_plain"; target at most 1.5). Dense one-pixel
//   curves reach the image as pixel-column runs, so the tile can come out
//   well under its baseline.
// - A page of 16 tiles of the 70 MB benchmark file (2,000 blocks of 4,000
//   points, 125 blocks a tile) redrawn into a 1,600 x 1,000 image (counter
//   "page_ms", milliseconds of work on one core; target under 50).
#include "BenchC1sFile.h"
#include "app/QuorXPSApp.h"
#include "platform/qt/QtDrawContext.h"
#include "tiles/TileDisplay.h"
#include "tiles/TileFormat.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kPoints = bench::kC1sPoints;

std::unique_ptr<CVamasFile> MakeFile(int blocks) { return bench::MakeC1sFile(blocks); }

qx::DeviceCaps ImageCaps()
{
    qx::DeviceCaps caps;
    caps.dpi_x = caps.dpi_y = 96.0;
    caps.size = qx::CSize(kWidth, kHeight);
    return caps;
}

// Logical size (0.1 mm) of `pixels` at 96 dpi.
int Logical(int pixels) { return static_cast<int>(std::lround(pixels / 96.0 * 254.0)); }

std::vector<int> Range(int first, int count)
{
    std::vector<int> list;
    for (int i = 0; i < count; ++i)
        list.push_back(first + i);
    return list;
}

void LayOut(CTileDisplay& tile, qx::CDrawContext& dc, CVamasFile& file, const std::vector<int>& blocks,
            const qx::CRect& rect)
{
    tile.m_tile_rect = rect;
    tile.SetBlocks(0, &dc, &file, blocks, 1);
    tile.UpdateHeaderAndAbscissaLabels(&dc, &file, blocks);
    tile.CalcLayout(&dc);
    tile.CalcRanges(0, &dc, &file, 1);
}

// A context that keeps the device points of every polyline it draws.
struct PolylineRecorder : qx::qt::CQtDrawContext {
    using CQtDrawContext::CQtDrawContext;
    using CDrawContext::Polyline;
    std::vector<std::vector<QPoint>> curves;
    void Polyline(const qx::CPoint* points, int count) override
    {
        std::vector<QPoint> curve;
        for (int i = 0; i < count; ++i) {
            const qx::CPoint d = LPtoDP(points[i]);
            curve.emplace_back(d.x, d.y);
        }
        if (count > 1000)  // the spectra, not the frame and ticks
            curves.push_back(std::move(curve));
        CQtDrawContext::Polyline(points, count);
    }
};

struct OneTile {
    CQuorXPSApp app;
    std::unique_ptr<CVamasFile> file = MakeFile(100);
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    CTileDisplay tile;
    std::vector<std::vector<QPoint>> curves;  // the device points of the spectra the tile draws

    OneTile()
    {
        tile.m_draw_tile_key = 1;
        QPainter painter(&image);
        PolylineRecorder dc(painter, ImageCaps());
        dc.SetMapMode(qx::MapMode::LoMetric);
        LayOut(tile, dc, *file, Range(0, 100), qx::CRect(0, -Logical(kHeight), Logical(kWidth), 0));
        tile.Draw(&dc, file.get(), 0, TileDrawSwitches{});
        curves = std::move(dc.curves);
    }
    void Plain()
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);  // as the drawing context draws
        painter.setPen(QPen(QColor(200, 0, 0), 0));
        for (const auto& c : curves)
            painter.drawPolyline(c.data(), static_cast<int>(c.size()));
    }
    void Tile()
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        qx::qt::CQtDrawContext dc(painter, ImageCaps());
        dc.SetMapMode(qx::MapMode::LoMetric);
        tile.PrepareBlockTransforms(&dc, file.get());
        tile.Draw(&dc, file.get(), 0, TileDrawSwitches{});
    }
};

// CPU time of this thread: the work of one core, whatever else the machine runs.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_TilePlainPolylines(benchmark::State& state)
{
    OneTile scene;
    for (auto _ : state)
        scene.Plain();
}

void BM_TileDraw(benchmark::State& state)
{
    OneTile scene;
    for (auto _ : state)
        scene.Tile();
}

// Both in every iteration, in alternating order, so a busy machine slows both.
void BM_TileOverPlain(benchmark::State& state)
{
    OneTile scene;
    double plain = 0.0, tile = 0.0;
    bool flip = false;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        flip ? scene.Tile() : scene.Plain();
        const double first = Seconds(a);
        const auto b = std::chrono::steady_clock::now();
        flip ? scene.Plain() : scene.Tile();
        const double second = Seconds(b);
        (flip ? tile : plain) += first;
        (flip ? plain : tile) += second;
        flip = !flip;
    }
    state.counters["tile_over_plain"] = tile / plain;
}

struct Page {
    CQuorXPSApp app;
    std::unique_ptr<CVamasFile> file = MakeFile(2000);
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    std::vector<CTileDisplay> tiles{16};

    Page()
    {
        QPainter painter(&image);
        qx::qt::CQtDrawContext dc(painter, ImageCaps());
        dc.SetMapMode(qx::MapMode::LoMetric);
        const CTileFormat format(16);
        for (int t = 0; t < 16; ++t) {
            qx::CRect rect;
            format.GetTileRect(t, Logical(kWidth), Logical(kHeight), rect, 1, 1);
            LayOut(tiles[static_cast<std::size_t>(t)], dc, *file, Range(t * 125, 125), rect);
        }
    }
    void Redraw()
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        qx::qt::CQtDrawContext dc(painter, ImageCaps());
        dc.SetMapMode(qx::MapMode::LoMetric);
        for (CTileDisplay& tile : tiles) {
            tile.PrepareBlockTransforms(&dc, file.get());
            tile.Draw(&dc, file.get(), 0, TileDrawSwitches{});
        }
    }
};

void BM_PageOf16Tiles(benchmark::State& state)
{
    Page page;
    double total = 0.0;
    long long n = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        page.Redraw();
        total += ThreadSeconds() - t0;
        ++n;
    }
    state.counters["page_ms"] = 1000.0 * total / static_cast<double>(n);
}

BENCHMARK(BM_TilePlainPolylines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileOverPlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PageOf16Tiles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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
