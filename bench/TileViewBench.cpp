// The spectrum view, in the same run:
// - a drag over a tile of 100 blocks x 4,000 points: one mouse move (the XOR
//   band moved and the read-out updated) against a full repaint of the view
//   (counters "move_ms", target at most 2, and "move_over_repaint");
// - ten pages printed into a PDF file through the Qt backend against the
//   same ten pages drawn through the same page loop into A4 images at 150 dpi
//   (counter "pdf_over_images").
#include "BenchC1sFile.h"
#include "support/TestEnvironment.h"
#include "app/QuorXPSApp.h"
#include "platform/Printing.h"
#include "platform/headless/HeadlessViewHost.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtDrawContext.h"
#include "view/QuorXPSView.h"
#include "view/ViewDocument.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CVamasFile> MakeFile(int blocks)
{
    auto file = bench::MakeC1sFile(blocks);
    // The same path GetPathName reports, so the file and its document agree on where they come
    // from.
    file->SetPath("/data/bench.vms");
    return file;
}

// A minimal document for the view to draw from. Its modified flag is never kept and UpdateAllViews
// does nothing, so neither adds work to the timings.
class CBenchDocument : public IViewDocument {
public:
    explicit CBenchDocument(int blocks) : file(MakeFile(blocks)) {}
    CVamasFile* GetVamasFile() override { return file.get(); }
    std::string GetErrorText() const override { return {}; }
    std::string GetPathName() const override { return "/data/bench.vms"; }
    bool IsModified() const override { return false; }
    void SetModified(bool) override {}
    void UpdateAllViews() override {}
    // Owned here; GetVamasFile lends a raw pointer that lasts only as long as the document.
    std::unique_ptr<CVamasFile> file;
};

// A view on the headless host with `tiles` tiles of `per_tile` blocks each, one tile a page.
struct BenchView {
    // The tiles come first, since the page count, the layout and the scaling that follow are
    // worked out over them.
    BenchView(int tiles, int per_tile) : document(tiles * per_tile)
    {
        view.SetViewDocument(&document);
        view.AttachHost(&host);
        host.Resize(qx::CSize(1200, 800));
        for (int t = 0; t < tiles; ++t) {
            // Blocks go to tiles in consecutive runs from 0: with 10 blocks a tile, tile 3 shows
            // blocks 30 to 39. The document was made with exactly tiles * per_tile blocks, so no
            // index runs past the end.
            std::vector<int> blocks;
            for (int b = 0; b < per_tile; ++b)
                blocks.push_back(t * per_tile + b);
            view.m_tiles.emplace_back();
            view.m_tiles.back().SetBlockIndices(blocks);
        }
        view.UpdatePageCountForTiles();
        view.RelayoutTiles();
        view.RescaleAllTiles(true);
        view.SetActiveTile(0, 0, 0);
    }
    // Members are destroyed in reverse order, the host before the view, so the view lets go of its
    // host while that still exists.
    ~BenchView() { view.AttachHost(nullptr); }
    void Mouse(qx::MouseKind kind, qx::CPoint p)
    {
        qx::MouseEvent e;
        e.kind = kind;
        e.point = p;
        // A move reports the button as held, which makes it part of a drag; only the release
        // reports it up.
        e.left_down = kind != qx::MouseKind::LeftUp;
        view.OnMouse(e);
    }
    // The order of these three matters: the host is built on the view, and the document must
    // outlive the view that points to it.
    CBenchDocument document;
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};
};

// Each iteration overwrites these, so the counters show the last iteration and not a mean over all
// of them.
double g_move_ms = 0.0;
double g_repaint_ms = 0.0;
double g_pdf_ms = 0.0;
double g_images_ms = 0.0;

void BM_DragMove(benchmark::State& state)
{
    BenchView b(1, 100);
    b.Mouse(qx::MouseKind::LeftDown, qx::CPoint(300, 300));
    int x = 300;
    for (auto _ : state) {
        // Alternates between 300 and 600, starting with 600, so no move repeats the previous point
        // and each has a band to change.
        x = x == 300 ? 600 : 300;
        b.Mouse(qx::MouseKind::Move, qx::CPoint(x, 500));
    }
    b.Mouse(qx::MouseKind::LeftUp, qx::CPoint(x, 500));
}

void BM_FullRepaint(benchmark::State& state)
{
    BenchView b(1, 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.host.Paint());
}

// Mean wall time of one call in milliseconds. The clock is read only around the whole loop, so its
// cost is spread over the runs; `runs` must be above zero.
template <class F>
double MeanMs(int runs, F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_MoveOverRepaint(benchmark::State& state)
{
    BenchView b(1, 100);
    for (auto _ : state) {
        // Repaints are timed before the button goes down, so no drag is in progress while they
        // run.
        g_repaint_ms = MeanMs(5, [&] { benchmark::DoNotOptimize(b.host.Paint()); });
        b.Mouse(qx::MouseKind::LeftDown, qx::CPoint(300, 300));
        int x = 300;
        // An even number of moves brings x back to 300, so every iteration ends its drag at the
        // same point.
        g_move_ms = MeanMs(200, [&] {
            x = x == 300 ? 600 : 300;
            b.Mouse(qx::MouseKind::Move, qx::CPoint(x, 500));
        });
        b.Mouse(qx::MouseKind::LeftUp, qx::CPoint(x, 500));
    }
    state.counters["move_ms"] = g_move_ms;
    state.counters["move_over_repaint"] = g_move_ms / g_repaint_ms;
}

// The page loop of a print job over A4 images at 150 dpi.
double DrawPagesToImages(CQuorXPSView& view)
{
    // A single run, so the time covers preparing the job and allocating the image as well as
    // drawing the pages.
    return MeanMs(1, [&] {
        qx::CPrintInfo info;
        // Must come before the loop, which takes its last page from info.max_page.
        view.OnPreparePrinting(info);
        qx::DeviceCaps caps;
        caps.dpi_x = caps.dpi_y = 150.0;
        // A4 is 210 x 297 mm: 210 / 25.4 * 150 gives 1240 pixels and 297 / 25.4 * 150 gives 1754.
        caps.size = qx::CSize(1240, 1754);
        caps.printing = true;
        QImage image(caps.size.cx, caps.size.cy, QImage::Format_RGB32);
        for (int page = 1; page <= info.max_page; ++page) {
            // One image serves all pages. It starts uninitialised and later holds the previous
            // page, so it is cleared before each painter opens on it.
            image.fill(Qt::white);
            QPainter painter(&image);
            qx::qt::CQtDrawContext dc(painter, caps);
            info.current_page = page;
            // Begin and end each run once, inside the first and last page, because both need a
            // live drawing context. A job of one page gets both in the same pass.
            if (page == 1)
                view.OnBeginPrinting(dc, info);
            view.OnPrepareDC(dc, &info);
            view.OnPrint(dc, info);
            if (page == info.max_page)
                view.OnEndPrinting(dc, info);
        }
    });
}

void BM_PdfOverImages(benchmark::State& state)
{
    // Ten tiles at one a page make the ten pages, 100 blocks in all.
    BenchView b(10, 10);
    qx::qt::CQtDesktop desktop;
    qx::SetDesktop(&desktop);
    // Deletes itself with the PDF inside when the function returns; each iteration writes to the
    // same path.
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/pages.pdf";
    for (auto _ : state) {
        g_images_ms = DrawPagesToImages(b.view);
        g_pdf_ms = MeanMs(1, [&] { benchmark::DoNotOptimize(b.view.PrintToPdf(path)); });
    }
    // The installed desktop is a local variable, so the environment's own goes back before this
    // one is destroyed.
    test::RestoreEnvironmentDesktop();
    state.counters["pdf_ms"] = g_pdf_ms;
    state.counters["images_ms"] = g_images_ms;
    state.counters["pdf_over_images"] = g_pdf_ms / g_images_ms;
}

}  // namespace

BENCHMARK(BM_DragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);
// Few iterations are enough, as each already holds 5 repaints and 200 moves.
BENCHMARK(BM_MoveOverRepaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfOverImages)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks the platform then. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CQuorXPSApp quorxps;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
