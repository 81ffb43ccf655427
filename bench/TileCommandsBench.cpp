// What a person waits for in the spectrum view of the program (Qt's offscreen
// platform, main window 1600 x 1000) on the large file (2,000 blocks x 4,000
// points), each from the command to the painted window, with 100 and with
// 1,000 blocks selected in the browser:
// - Overlay (F2): the selected blocks into the active tile;
// - zoom in to a box over the middle of the data area (a unit further right
//   each time, a view not drawn before), and back (reset zoom);
// - a repaint of the view as it stands (the overlaid spectra drawn again).
// BM_ViewCommands/<blocks> takes them in turn, 7 rounds; its counters are the
// medians in ms ("f2_ms", "zoom_in_ms", "zoom_back_ms", "repaint_ms"), each
// over the 16 ms frame budget ("*_over_budget"; targets: F2 and zoom at 100
// blocks at most 1, at 1,000 at most 70/16, the repaint of 1,000 at most
// 25/16) and the commands over the repaint of the same view ("*_over_repaint":
// near 1 when a command draws the view once).
#include "LargeVamasFile.h"

#include "ProgramBench.h"
#include "app/QuorXPSApp.h"
#include "browser/BrowserView.h"
#include "commands/CommandIds.h"
#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "platform/qt/QtDesktop.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "shell/SpectrumPane.h"
#include "tiles/TileDisplay.h"

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kBudgetMs = 16.0;

struct CBenchFile {
    std::string path;
    bool ok = false;
    CBenchFile()
    {
        path = (std::filesystem::temp_directory_path() / ("quorxps-view-" + std::to_string(getpid()) + ".vms")).string();
        ok = bench::WriteLargeVamasFile(path);
    }
    ~CBenchFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

// The Qt desktop with every message box answered at once (a box would wait for a person).
class CAnsweringDesktop : public qx::qt::CQtDesktop {
public:
    qx::MsgAnswer MessageBox(const std::string&, const std::string&, qx::MsgButtons buttons, qx::MsgIcon) override
    {
        return buttons == qx::MsgButtons::YesNo || buttons == qx::MsgButtons::YesNoCancel ? qx::MsgAnswer::Yes
                                                                                          : qx::MsgAnswer::Ok;
    }
};

struct CAnsweringDesktopScope {
    CAnsweringDesktopScope() : previous(&qx::Desktop()) { qx::SetDesktop(&desktop); }
    ~CAnsweringDesktopScope() { qx::SetDesktop(previous); }
    CAnsweringDesktop desktop;
    qx::IDesktopServices* previous;
};

// The program's windows with the large file open, its start-up finished.
struct CProgram {
    CAnsweringDesktopScope desktop;
    CQuorXPSApp app;
    CQuorXPSShell shell{app};
    CBenchFile file;
    CSpectrumPane* pane = nullptr;
    CBrowserPane* browser = nullptr;
    bool ready = false;
    int zooms = 0;  // zoom boxes drawn so far

    CProgram()
    {
        CQuorXPSShell::StartupOptions options = BenchStartupOptions("quorxps-view-bench.ini");
        options.when_ready = [this] { ready = true; };
        if (!file.ok || !shell.InitInstance(options))
            return;
        const auto t0 = std::chrono::steady_clock::now();
        while (!ready && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<QMainWindow*>(w))
                main->resize(1600, 1000);
        QApplication::processEvents();
        if (!shell.OpenVamasDocument(file.path))
            return;
        QApplication::processEvents();
        qx::CFrameWnd* frame = shell.GetMainFrame()->GetActiveFrame();
        pane = frame ? dynamic_cast<CSpectrumPane*>(frame->GetPane(0)) : nullptr;
        browser = frame ? dynamic_cast<CBrowserPane*>(frame->GetPane(1)) : nullptr;
    }
    bool Ok() const { return pane && browser; }

    void Select(int blocks)
    {
        std::vector<int> list(static_cast<std::size_t>(blocks));
        std::iota(list.begin(), list.end(), 0);
        browser->Browser().SelectAll(false);
        browser->Browser().SelectBlocks(list, false);
    }
    // Milliseconds from `command` to the painted window.
    template <class F>
    static double Painted(F&& command)
    {
        const auto t0 = std::chrono::steady_clock::now();
        command();
        QApplication::processEvents();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    double Overlay()
    {
        return Painted([&] { shell.GetMainFrame()->RouteCommand(cmd::kDisplayManyPerTile); });
    }
    double ZoomIn()
    {
        CTileDisplay* tile = pane->GetActiveTile();
        if (!tile)
            return 0.0;
        // A box one unit further right each time: a new zoom, not one the
        // view has drawn before.
        const qx::CRect area = tile->m_data_area_rect;
        const int shift = zooms++ % std::max(1, area.Width() / 8);
        const qx::CRect box(area.left + area.Width() / 4 + shift, area.top + area.Height() / 4,
                            area.right - area.Width() / 4 + shift, area.bottom - area.Height() / 4);
        tile->SetZoomBox(box, box.TopLeft(), box.BottomRight());
        return Painted([&] { pane->OnCmdMsg(cmd::kZoomIn); });
    }
    double ZoomBack()
    {
        return Painted([&] { pane->OnCmdMsg(cmd::kResetZoom); });
    }
    double Repaint()
    {
        return Painted([&] { pane->Invalidate(); });
    }
};

std::unique_ptr<CProgram> g_program;

CProgram& Program()
{
    if (!g_program)
        g_program = std::make_unique<CProgram>();
    return *g_program;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_ViewCommands(benchmark::State& state)
{
    CProgram& program = Program();
    if (!program.Ok()) {
        state.SkipWithError("the large file did not open in the program");
        return;
    }
    const int blocks = static_cast<int>(state.range(0));
    program.Select(blocks);
    program.Overlay();  // the tile holds the blocks from here on
    program.Repaint();
    std::vector<double> f2, zoom_in, zoom_back, repaint;
    for (auto _ : state) {
        f2.push_back(program.Overlay());
        zoom_in.push_back(program.ZoomIn());
        zoom_back.push_back(program.ZoomBack());
        repaint.push_back(program.Repaint());
    }
    const double r = Median(repaint);
    const std::pair<const char*, double> rows[] = {
        {"f2", Median(f2)}, {"zoom_in", Median(zoom_in)}, {"zoom_back", Median(zoom_back)}, {"repaint", r}};
    for (const auto& [name, ms] : rows) {
        state.counters[std::string(name) + "_ms"] = ms;
        state.counters[std::string(name) + "_over_budget"] = ms / kBudgetMs;
        if (std::string(name) != "repaint")
            state.counters[std::string(name) + "_over_repaint"] = r > 0.0 ? ms / r : 0.0;
    }
}

BENCHMARK(BM_ViewCommands)->Arg(100)->Arg(1000)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchmarks(argc, argv, [] { g_program.reset(); });
}
