// A block's spectrum of 2,000,000 points drawn through the block display
// (decimated to one point per pixel column) against plain QPainter drawing
// the same thinned polyline (both antialiased), in the same run, and against one bare pass over
// the data (nothing
// drawn: one read of every ordinate). Beyond that one pass the block display should cost at most twice
// plain QPainter (counter beyond_pass_over_plain); BM_BlockSpectrum at 2M
// and 4M points shows the cost growing with the count only through the pass.
#include "display/BlockDisplay.h"
#include "platform/headless/RecordingDrawContext.h"
#include "platform/qt/QtDrawContext.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

struct SpectrumScene {
    CVamasFile file;
    CBlockDisplay display;
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    qx::DeviceCaps caps = [] {
        qx::DeviceCaps c;
        c.dpi_x = c.dpi_y = 254.0;  // one 0.1 mm unit per pixel
        c.size = qx::CSize(kWidth, kHeight);
        return c;
    }();
    std::vector<QPoint> thinned;  // the polyline the block display draws, in device pixels

    explicit SpectrumScene(int points)
    {
        file.m_blocks.emplace_back();
        CVamasBlock& block = file.m_blocks.back();
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(points);
        double* y = nullptr;
        int n = 0;
        block.GetOrdinateArray(0, n, y);
        unsigned seed = 12345;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            const double x = static_cast<double>(i) / n;
            y[i] = 100.0 + 800.0 * std::exp(-std::pow((x - 0.5) / 0.03, 2)) + ((seed >> 16) % 100);
        }
        block.SetAbscissaStart(0.0);
        block.SetAbscissaIncrement(1.0 / n);
        display.SetBlockIndex(0);
        display.SetTransform(nullptr, qx::CPoint(20, -980), qx::CPoint(1580, -20), CDataPoint(0.0, 0.0),
                             CDataPoint(1.0, 1100.0));
        display.SetRescaleXAxis(0);
        display.SetDataMapping(0, 0.0, 0, 1.0);
        display.SetSymbolStyle(qx::RGB(0, 0, 200), 0, 0);

        qx::CRecordingDrawContext recorder(caps);
        recorder.SetMapMode(qx::MapMode::LoMetric);
        display.DrawSpectrum(&file, &recorder, 0, 0, 0, 1, 0, 0, 0, 0);
        for (const qx::DrawCall& c : recorder.CallsOf("Polyline"))
            for (const qx::CPoint& p : c.points)
                thinned.emplace_back(p.x, -p.y);
    }

    // The bare pass: one read of every ordinate (a sum in four accumulators).
    double Pass()
    {
        const CVamasBlock& block = file.m_blocks[0];
        const double* y = nullptr;
        int n = 0;
        block.GetOrdinateArray(0, n, y);
        double sum[4] = {0.0, 0.0, 0.0, 0.0};
        int i = 0;
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; ++k)
                sum[k] += y[i + k];
        for (; i < n; ++i)
            sum[0] += y[i];
        return sum[0] + sum[1] + sum[2] + sum[3];
    }

    void Plain()
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);  // as the drawing context draws
        painter.setPen(QPen(QColor(0, 0, 200), 0));
        painter.drawPolyline(thinned.data(), static_cast<int>(thinned.size()));
    }
    void Context()
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        qx::qt::CQtDrawContext dc(painter, caps);
        dc.SetMapMode(qx::MapMode::LoMetric);
        display.DrawSpectrum(&file, &dc, 0, 0, 0, 1, 0, 0, 0, 0);
    }
};

void BM_PlainThinned(benchmark::State& state)
{
    SpectrumScene scene(2000000);
    for (auto _ : state)
        scene.Plain();
    state.counters["points_drawn"] = static_cast<double>(scene.thinned.size());
}

void BM_BlockSpectrum(benchmark::State& state)
{
    SpectrumScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        scene.Context();
}

void BM_DataPass(benchmark::State& state)
{
    SpectrumScene scene(2000000);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Pass());
}

// All three in every iteration, in rotating order; the counters are the
// block display's best time over plain QPainter's, and what it costs beyond
// the bare pass over plain QPainter's.
void BM_BlockOverPlain(benchmark::State& state)
{
    SpectrumScene scene(2000000);
    double best_plain = 1e30, best_block = 1e30, best_pass = 1e30;
    bool plain_first = true;
    auto timed = [](auto&& draw) {
        const auto t0 = std::chrono::steady_clock::now();
        draw();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        if (plain_first) {
            best_plain = std::min(best_plain, timed([&] { scene.Plain(); }));
            best_block = std::min(best_block, timed([&] { scene.Context(); }));
        } else {
            best_block = std::min(best_block, timed([&] { scene.Context(); }));
            best_plain = std::min(best_plain, timed([&] { scene.Plain(); }));
        }
        best_pass = std::min(best_pass, timed([&] { benchmark::DoNotOptimize(scene.Pass()); }));
        plain_first = !plain_first;
    }
    state.counters["block_over_plain"] = best_block / best_plain;
    state.counters["beyond_pass_over_plain"] = std::max(0.0, best_block - best_pass) / best_plain;
}

BENCHMARK(BM_PlainThinned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockSpectrum)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockOverPlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
