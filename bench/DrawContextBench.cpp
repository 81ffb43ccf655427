// The drawing context against plain QPainter calls, both antialiased, in the
// same run: a spectrum of 100,000 points with a symbol at every point drawn
// into a 1,600 x 1,000 image, and a 512 x 512 RGB image stretched into a
// tile. The context should cost no more than 10 % over plain QPainter.
// Also the drag of a tile outline over a view showing 100 blocks: each move
// replaces the outline on the overlay and repaints what it covered, which
// should take at most 2 ms (against repainting the view, the baseline).
#include "platform/ImageBuffer.h"
#include "platform/View.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtViewHost.h"
#include "platform/qt/QtViewWidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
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
        painter.setRenderHint(QPainter::Antialiasing);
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
            image.Row(y)[x] = qx::CImageBuffer::ToPixel(qx::RGB(x / 2, y / 2, (x + y) / 4));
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
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(kTile, view);
    }
    void Context()
    {
        QPainter painter(&image);
        qx::DeviceCaps caps;
        caps.dpi_x = caps.dpi_y = 96.0;
        caps.size = qx::CSize(image.width(), image.height());
        qx::qt::CQtDrawContext dc(painter, caps);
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

// A view showing 100 blocks of 1,000 points each in a 1,600 x 1,000 window.
class CHundredBlocksView : public qx::CView {
public:
    CHundredBlocksView()
    {
        for (int b = 0; b < 100; ++b) {
            std::vector<qx::CPoint> block;
            for (int i = 0; i < 1000; ++i) {
                const double x = 20 + 1560.0 * i / 999;
                block.emplace_back(static_cast<int>(x),
                                   900 - static_cast<int>(8 * b + 400 * std::exp(-std::pow((x - 300 - 10 * b) / 40, 2))));
            }
            m_blocks.push_back(std::move(block));
        }
    }
    void OnDraw(qx::CDrawContext& dc) override
    {
        ++draws;
        dc.FillSolidRect(dc.GetClipBox(), qx::RGB(255, 255, 255));
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 0, qx::RGB(static_cast<int>(b * 2), 0, 200)});
            dc.Polyline(m_blocks[b]);
        }
    }
    int draws = 0;

private:
    std::vector<std::vector<qx::CPoint>> m_blocks;
};

struct DragScene {
    DragScene()
    {
        top.resize(kWidth, kHeight);
        host = std::make_unique<qx::qt::CQtViewHost>(view, &top);
        view.AttachHost(host.get());
        host->Widget()->setGeometry(0, 0, kWidth, kHeight);
        top.show();
        for (int i = 0; i < 10 && view.draws == 0; ++i)
            QApplication::processEvents();
        widget = static_cast<qx::qt::CQtViewWidget*>(host->Widget());
        widget->viewport()->repaint();
    }
    bool Painting() const { return view.draws > 0; }
    ~DragScene()
    {
        view.AttachHost(nullptr);
        host->Detach();
    }
    // One mouse move of the drag: the outline of a 600 x 400 tile moves by 3 pixels.
    void Overlay()
    {
        x = x >= 900 ? 100 : x + 3;
        {
            auto dc = view.GetOverlayDC();
            dc->SelectPen(qx::Pen{qx::PenStyle::Dot, 0, qx::RGB(0, 0, 0)});
            dc->SelectBrush(qx::kNullBrush);
            dc->Rectangle(qx::CRect(x, 200, x + 600, 600));
        }
        widget->viewport()->repaint();
    }
    // The same move when the picture itself must be redrawn.
    void Redraw()
    {
        x = x >= 900 ? 100 : x + 3;
        view.InvalidateRect(qx::CRect(x - 3, 200, x + 600, 600));
        widget->viewport()->repaint();
    }
    QWidget top;
    CHundredBlocksView view;
    std::unique_ptr<qx::qt::CQtViewHost> host;
    qx::qt::CQtViewWidget* widget = nullptr;
    int x = 100;
};

void BM_OverlayDrag(benchmark::State& state)
{
    DragScene scene;
    if (!scene.Painting())
        state.SkipWithError("the window does not paint");
    const int draws = scene.view.draws;
    for (auto _ : state)
        scene.Overlay();
    if (scene.view.draws != draws)
        state.SkipWithError("the overlay drag redrew the view");
}

void BM_DragByRedraw(benchmark::State& state)
{
    DragScene scene;
    if (!scene.Painting())
        state.SkipWithError("the window does not paint");
    for (auto _ : state)
        scene.Redraw();
}

BENCHMARK(BM_OverlayDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragByRedraw)->Unit(benchmark::kMillisecond);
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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
