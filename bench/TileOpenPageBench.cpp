// Opening a 70 MB VAMAS file in the program to its first painted page,
// against reading the same bytes (from the page cache), in the same run (Qt's
// offscreen platform). The file holds 2,000 blocks of 4,000 points in 40
// rows of 50 regions; opening reads it, builds the browser's grid, fills the
// tiles from the first row and paints the window. Target: the open at most
// 1.3x the bare read (counter "open_over_read" of BM_OpenAgainstRead; also
// "open_over_vamas_read", against the VAMAS reader alone; the three take
// turns in every iteration, so a busy machine slows all).
#include "LargeVamasFile.h"
#include "ProgramBench.h"
#include "app/QuorXPSApp.h"
#include "processing/ReadVamasFile.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "shell/SpectrumPane.h"
#include "platform/FrameWnd.h"
#include "platform/qt/QtDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRegions = bench::kRegionsPerRow;
constexpr int kRows = 40;
constexpr int kPoints = 4000;

struct CBenchFile {
    std::string path;
    CBenchFile()
    {
        path = (std::filesystem::temp_directory_path() / ("quorxps-open-" + std::to_string(getpid()) + ".vms")).string();
        CVamasFile file;
        bench::FillRegionRowsFile(file, kRows, kPoints);
        // A file that cannot be written ends the run: the timings would be of nothing.
        if (const qx::CFileResult saved = file.Write(path); !saved.Ok()) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), saved.reason.c_str());
            std::exit(1);
        }
    }
    ~CBenchFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::string& BenchFile()
{
    static const CBenchFile file;
    return file.path;
}

// The bare read: the file's bytes through a 256 KB buffer, each byte looked at.
std::size_t ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    static std::string buffer(256 * 1024, '\0');
    std::size_t total = 0;
    unsigned sum = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i)
            sum += static_cast<unsigned char>(buffer[i]);
        total += got;
    }
    benchmark::DoNotOptimize(sum);
    return total;
}

// The program's windows on the offscreen platform, started once.
struct CProgram {
    qx::qt::CQtDesktopScope desktop;
    CQuorXPSApp app;
    CQuorXPSShell shell{app};
    bool ok = false, ready = false;

    CProgram()
    {
        CQuorXPSShell::StartupOptions options = BenchStartupOptions("quorxps-open-bench.ini");
        options.when_ready = [this] { ready = true; };
        ok = shell.InitInstance(options);
        // The first paint, then the new document and the libraries.
        const auto t0 = std::chrono::steady_clock::now();
        while (ok && !ready && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ok = ok && ready;
    }

    // Opens the file, paints it and returns whether its page has tiles; the document is closed after.
    bool OpenAndPaint(const std::string& path)
    {
        CQuorXPSDoc* doc = shell.OpenVamasDocument(path);
        if (!doc || !doc->GetVamasFile())
            return false;
        QApplication::processEvents();  // the frame's layout and paint
        qx::CFrameWnd* frame = shell.GetMainFrame()->GetActiveFrame();
        const auto* view = frame ? dynamic_cast<const CSpectrumPane*>(frame->GetPane(0)) : nullptr;
        const bool painted = view && view->GetTileCount() == kRegions;
        shell.GetMainFrame()->CloseDocument(doc);
        // The closed frame's widgets go now, as the program's event loop takes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return painted;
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

void BM_ReadBytes(benchmark::State& state)
{
    const std::string& path = BenchFile();
    for (auto _ : state)
        ReadBytes(path);
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(std::filesystem::file_size(path)));
}

void BM_OpenToFirstPaintedPage(benchmark::State& state)
{
    const std::string& path = BenchFile();
    CProgram& program = Program();
    for (auto _ : state)
        if (!program.ok || !program.OpenAndPaint(path))
            state.SkipWithError("the file did not open to a painted page");
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(std::filesystem::file_size(path)));
}

void BM_OpenAgainstRead(benchmark::State& state)
{
    const std::string& path = BenchFile();
    CProgram& program = Program();
    double read = 0.0, parse = 0.0, open = 0.0;
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            switch ((k + turn) % 3) {
            case 0:
                ReadBytes(path);
                read += Seconds(t0);
                break;
            case 1: {
                CVamasFile file;
                if (!ReadVamasFile(file, path))
                    state.SkipWithError("the file did not read");
                parse += Seconds(t0);
                break;
            }
            default:
                if (!program.OpenAndPaint(path))
                    state.SkipWithError("the file did not open to a painted page");
                open += Seconds(t0);
            }
        }
        ++turn;
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["open_over_read"] = open / read;
    // The VAMAS reader alone: what the windows add to it.
    state.counters["open_over_vamas_read"] = open / parse;
}

BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenToFirstPaintedPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenAgainstRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

}  // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchmarks(argc, argv, [] { g_program.reset(); });
}
