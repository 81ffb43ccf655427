// The drawing context against plain QPainter calls, in the same run: a
// spectrum of 100,000 points with a symbol at every point drawn into a
// 1,600 x 1,000 image, and a 512 x 512 RGB image stretched into a tile.
// The context should cost no more than 10 % over plain QPainter.
#include "platform/ImageBuffer.h"
#include "platform/qt/QtDrawContext.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 100000;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// A noisy spectrum across the image, in device pixels.
std::vector<QPoint> DevicePoints()
{
    std::vector<QPoint> points(kPoints);
    unsigned seed = 12345;
    for (int i = 0; i < kPoints; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double noise = ((seed >> 16) % 1000) / 1000.0 - 0.5;
        const double x = 20.0 + (kWidth - 40.0) * i / (kPoints - 1);
        const double peak = 600.0 * std::exp(-std::pow((x - 800.0) / 60.0, 2));
        points[static_cast<std::size_t>(i)] = QPoint(static_cast<int>(x), static_cast<int>(900 - peak - 40 * noise));
    }
    return points;
}

// The same points in logical units of 0.1 mm with y up, at 254 dots per inch
// (one unit per pixel), as a tile would hand them to the context.
std::vector<qx::CPoint> LogicalPoints(const std::vector<QPoint>& device)
{
    std::vector<qx::CPoint> points;
    points.reserve(device.size());
    for (const QPoint& p : device)
        points.emplace_back(p.x(), -p.y());
    return points;
}

struct SpectrumScene {
    std::vector<QPoint> device = DevicePoints();
    std::vector<qx::CPoint> logical = LogicalPoints(device);
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    qx::DeviceCaps caps = [] {
        qx::DeviceCaps c;
        c.dpi_x = c.dpi_y = 254.0;
        c.size = qx::CSize(kWidth, kHeight);
        return c;
    }();

    void Plain()
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        const QBrush symbol(QColor(200, 30, 30));
        painter.setPen(QPen(QColor(0, 0, 200), 0));
        painter.drawPolyline(device.data(), static_cast<int>(device.size()));
        for (const QPoint& p : device)
            painter.fillRect(QRect(p.x() - 2, p.y() - 2, 5, 5), symbol);
    }
    void Context()
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        qx::qt::CQtDrawContext dc(painter, caps);
        dc.SetMapMode(qx::MapMode::LoMetric);
        dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 0, qx::RGB(0, 0, 200)});
        dc.Polyline(logical);
        dc.SelectPen(qx::kNullPen);
        dc.SelectBrush(qx::SolidBrush(qx::RGB(200, 30, 30)));
        for (const qx::CPoint& p : logical)
            dc.Rectangle(qx::CRect(p.x - 2, p.y + 2, p.x + 3, p.y - 3));
    }
};

qx::CImageBuffer Picture512()
{
    qx::CImageBuffer image(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            image.SetPixel(x, y, qx::RGB(x / 2, y / 2, (x + y) / 4));
    return image;
}

struct StretchScene {
    static constexpr QRect kTile{100, 80, 1300, 850};
    qx::CImageBuffer source = Picture512();
    QImage view{reinterpret_cast<const uchar*>(source.Data()), 512, 512, 512 * 4, QImage::Format_RGB32};
    QImage image{kWidth, kHeight, QImage::Format_RGB32};

    void Plain()
    {
        QPainter painter(&image);
        painter.drawImage(kTile, view);
    }
    void Context()
    {
        QPainter painter(&image);
        qx::qt::CQtDrawContext dc(painter, qx::qt::CQtDrawContext::ImageCaps(image));
        dc.StretchImage(source, qx::CRect(kTile.left(), kTile.top(), kTile.left() + kTile.width(),
                                          kTile.top() + kTile.height()));
    }
};

template <typename Scene>
void BM_Plain(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.Plain();
}

template <typename Scene>
void BM_Context(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.Context();
}

// Both in every iteration, in alternating order, so that a busy machine
// slows both alike; the counter is the context's time over plain QPainter's
// (best runs of each).
template <typename Scene>
void BM_ContextOverPlain(benchmark::State& state)
{
    Scene scene;
    double best_plain = 1e30, best_context = 1e30;
    bool plain_first = true;
    auto timed = [](auto&& draw) {
        const auto t0 = std::chrono::steady_clock::now();
        draw();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        if (plain_first) {
            best_plain = std::min(best_plain, timed([&] { scene.Plain(); }));
            best_context = std::min(best_context, timed([&] { scene.Context(); }));
        } else {
            best_context = std::min(best_context, timed([&] { scene.Context(); }));
            best_plain = std::min(best_plain, timed([&] { scene.Plain(); }));
        }
        plain_first = !plain_first;
    }
    state.counters["context_over_plain"] = best_context / best_plain;
}

BENCHMARK_TEMPLATE(BM_Plain, SpectrumScene)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Context, SpectrumScene)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ContextOverPlain, SpectrumScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_TEMPLATE(BM_Plain, StretchScene)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Context, StretchScene)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ContextOverPlain, StretchScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
