// What a person waits for in the program's window (Qt's offscreen platform,
// main window 1600 x 1000), each as a ratio to its budget:
// - BM_OpenLarge: a 70 MB file (2,000 blocks of 4,000 points in 40 rows of
//   50 regions) opened to its first painted page of 50 tiles; budget 200 ms
//   (counter "open_over_budget");
// - BM_OpenManyBlocks: a file of 10,000 blocks of 200 points (200 rows of 50
//   regions) opened the same way; budget 100 ms;
// - BM_RegionChange: on the large file's page of 50 tiles, a region of the
//   active tile dragged to a new place with the regions page in front (its
//   background and areas computed again) to the painted window; budget 8 ms
//   (counter "change_over_budget").
// Each time is the median of the iterations (counter "*_ms"). The files are
// written once into the temporary folder and kept there for the next run.
#include "LargeVamasFile.h"
#include "ProgramBench.h"
#include "app/QuorXPSApp.h"
#include "quant/QuantRegion.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "shell/SpectrumPane.h"
#include "platform/FrameWnd.h"
#include "platform/qt/QtDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/ViewSheets.h"

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRegions = bench::kRegionsPerRow;
constexpr double kOpenLargeBudget = 0.200;
constexpr double kOpenManyBudget = 0.100;
constexpr double kChangeBudget = 0.008;

// A file of `rows` x 50 blocks of `points` counts at the temporary folder,
// written when it is not there yet.
std::string BenchFile(int rows, int points)
{
    namespace fs = std::filesystem;
    const fs::path path =
        fs::temp_directory_path() / ("quorxps-interaction-" + std::to_string(rows) + "x" + std::to_string(points) + ".vms");
    std::error_code error;
    if (fs::exists(path, error))
        return path.string();
    CVamasFile file;
    bench::FillRegionRowsFile(file, rows, points);
    // Written beside and renamed: a run that stops half-way leaves no partial file.
    const fs::path partial = path.string() + "." + std::to_string(getpid());
    // A file that cannot be written ends the run: the timings would be of nothing.
    if (const qx::CFileResult saved = file.Write(partial.string()); !saved.Ok()) {
        std::fprintf(stderr, "cannot write %s: %s\n", partial.c_str(), saved.reason.c_str());
        std::exit(1);
    }
    fs::rename(partial, path, error);
    return path.string();
}

// The view's sheets with the regions page in front, which makes a press on a
// region drag it.
class CRegionsInFront : public IViewSheets {
public:
    bool IsRegionsPageActive() const override { return true; }
    bool IsComponentsPageActive() const override { return false; }
    bool IsAnnotationHistoryPageActive() const override { return false; }
    void SelectQuantificationRows(int, int, bool) override {}
    void UpdateSheets() override {}
    bool TakeDifferentDocumentActivated() override { return false; }
};

// The program's windows on the offscreen platform, started once.
struct CProgram {
    qx::qt::CQtDesktopScope desktop;
    CQuorXPSApp app;
    CQuorXPSShell shell{app};
    bool ok = false, ready = false;
    // The last open's two parts: the document opened, and its window laid out and painted.
    double opened = 0.0, painted = 0.0;

    CProgram()
    {
        CQuorXPSShell::StartupOptions options = BenchStartupOptions("quorxps-interaction-bench.ini");
        options.when_ready = [this] { ready = true; };
        ok = shell.InitInstance(options);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<QMainWindow*>(widget)) {
                main->showNormal();
                main->resize(1600, 1000);
            }
        // The first paint, then the new document and the libraries.
        const auto t0 = std::chrono::steady_clock::now();
        while (ok && !ready && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ok = ok && ready;
    }

    CSpectrumPane* View()
    {
        qx::CFrameWnd* frame = shell.GetMainFrame()->GetActiveFrame();
        return frame ? dynamic_cast<CSpectrumPane*>(frame->GetPane(0)) : nullptr;
    }

    // Opens the file and paints it: the document, null when it did not open to a page of 50 tiles.
    CQuorXPSDoc* OpenAndPaint(const std::string& path)
    {
        const auto t0 = std::chrono::steady_clock::now();
        CQuorXPSDoc* doc = shell.OpenVamasDocument(path);
        if (!doc || !doc->GetVamasFile())
            return nullptr;
        const auto t1 = std::chrono::steady_clock::now();
        QApplication::processEvents();  // the frame's layout and paint
        opened = std::chrono::duration<double>(t1 - t0).count();
        painted = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        const CSpectrumPane* view = View();
        return view && view->GetTileCount() == kRegions ? doc : nullptr;
    }

    void Close(CQuorXPSDoc* doc)
    {
        shell.GetMainFrame()->CloseDocument(doc);
        // The closed frame's widgets go now, as the program's event loop takes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

// Made at first use, gone before the application object.
std::unique_ptr<CProgram> g_program;

CProgram& Program()
{
    if (!g_program)
        g_program = std::make_unique<CProgram>();
    return *g_program;
}

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void Open(benchmark::State& state, const std::string& path, double budget)
{
    CProgram& program = Program();
    std::vector<double> times, opened, painted;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CQuorXPSDoc* doc = program.ok ? program.OpenAndPaint(path) : nullptr;
        const double t = Seconds(t0);
        state.SetIterationTime(t);
        times.push_back(t);
        opened.push_back(program.opened);
        painted.push_back(program.painted);
        if (!doc) {
            state.SkipWithError("the file did not open to a painted page of 50 tiles");
            break;
        }
        program.Close(doc);
    }
    state.counters["open_ms"] = 1e3 * Median(times);
    state.counters["document_ms"] = 1e3 * Median(opened);
    state.counters["paint_ms"] = 1e3 * Median(painted);
    state.counters["open_over_budget"] = Median(times) / budget;
}

void BM_OpenLarge(benchmark::State& state) { Open(state, BenchFile(40, 4000), kOpenLargeBudget); }

void BM_OpenManyBlocks(benchmark::State& state) { Open(state, BenchFile(200, 200), kOpenManyBudget); }

void SendMouse(qx::CView& view, qx::MouseKind kind, qx::CPoint point)
{
    qx::MouseEvent e;
    e.kind = kind;
    e.point = point;
    e.left_down = kind != qx::MouseKind::LeftUp;
    view.OnMouse(e);
}

void BM_RegionChange(benchmark::State& state)
{
    CProgram& program = Program();
    CQuorXPSDoc* doc = program.ok ? program.OpenAndPaint(BenchFile(40, 4000)) : nullptr;
    CSpectrumPane* view = doc ? program.View() : nullptr;
    CVamasBlock* block = nullptr;
    if (!view || !view->GetActiveBlock(block) || !block) {
        state.SkipWithError("the file did not open to a page of 50 tiles");
        return;
    }
    // A region over the middle fifth of the active tile's block.
    const CTileDisplay& tile = *view->GetActiveTile();
    const double x0 = tile.m_min_abscissa, w = tile.m_max_abscissa - tile.m_min_abscissa;
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, x0 + 0.4 * w);
    region.SetParameter(CQuantRegion::PARAM_END, x0 + 0.6 * w);
    block->AddRegion(region);
    CRegionsInFront sheets;
    view->SetViewSheets(&sheets);
    view->Invalidate();
    QApplication::processEvents();

    CBlockTransform transform;
    view->GetActiveTileTransform(transform);
    const auto at = [&](double x) {
        auto dc = view->GetClientDC();
        view->OnPrepareDC(*dc, nullptr);
        return dc->LPtoDP(qx::CPoint(transform.XToClient(x), transform.YToClient(0.5 * (tile.m_min_ordinate + tile.m_max_ordinate))));
    };
    // The region's middle dragged a tenth of the tile to the right and back again, in turns.
    const qx::CPoint left = at(x0 + 0.5 * w), right = at(x0 + 0.6 * w);
    std::vector<double> times;
    bool forth = true;
    for (auto _ : state) {
        const qx::CPoint from = forth ? left : right, to = forth ? right : left;
        forth = !forth;
        const auto t0 = std::chrono::steady_clock::now();
        SendMouse(*view, qx::MouseKind::LeftDown, from);
        SendMouse(*view, qx::MouseKind::Move, to);
        SendMouse(*view, qx::MouseKind::LeftUp, to);
        QApplication::processEvents();  // the paint
        const double t = Seconds(t0);
        state.SetIterationTime(t);
        times.push_back(t);
    }
    const double moved = block->GetRegion(0)->GetStart() - (x0 + 0.4 * w);
    if (std::fabs(moved) > 0.02 * w && std::fabs(moved - 0.1 * w) > 0.02 * w)
        state.SkipWithError("the drag did not move the region");
    view->SetViewSheets(&program.shell.GetMainFrame()->ViewSheets());
    doc->SetModifiedFlag(false);  // closed without asking to save
    program.Close(doc);
    state.counters["change_ms"] = 1e3 * Median(times);
    state.counters["change_over_budget"] = Median(times) / kChangeBudget;
}

BENCHMARK(BM_OpenLarge)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_OpenManyBlocks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RegionChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchmarks(argc, argv, [] { g_program.reset(); });
}
