// The Components page's fits through its command on a worker thread against
// the bare fits of the same blocks, and a 200-replica Monte Carlo analysis
// of a 10-component fit (time, and the allocations of a replica after the
// first).
//
// Blocks: 5,000 points from 0 by 0.004, ten GL(30) peaks 1.5 apart with
// Poisson-sized noise from a fixed seed, one linear region over the peaks;
// every fit starts from areas 15 % off, positions 0.1 and widths 10 % off.
// The fits are compared by process CPU time (the page fits on a thread of
// its own), which a loaded machine disturbs less than wall time.
#include "app/QuorXPSApp.h"
#include "fit/Component.h"
#include "fit/blocks/BlockFit.h"
#include "pages/quant/ComponentPage.h"
#include "pages/quant/QuantContext.h"
#include "geometry/BlockTransform.h"
#include "platform/headless/HeadlessDesktop.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include "AllocationCounter.h"
#include "TenPeaksProblem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::kPeaks;
using bench::kPoints;
using bench::Peak;
constexpr int kBlocks = 100;

std::vector<CComponent> StartModel()
{
    std::vector<CComponent> start;
    for (int i = 0; i < kPeaks; ++i) {
        const double area = 1000.0 * (1.0 + 0.3 * (i % 3));
        start.push_back(Peak(area * (i % 2 ? 0.85 : 1.15), 3.0 + 1.5 * i + (i % 2 ? 0.1 : -0.1),
                             (1.1 + 0.05 * i) * 1.1));
    }
    return start;
}

// A file of `blocks` blocks, each with its own noise, its region and the start model.
std::unique_ptr<CVamasFile> MakeFile(int blocks)
{
    auto file = std::make_unique<CVamasFile>();
    std::mt19937_64 generator(20261214);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int b = 0; b < blocks; ++b) {
        file->m_blocks.emplace_back();
        CVamasBlock& block = file->m_blocks.back();
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(kPoints);
        double* y = nullptr;
        int n = 0;
        block.GetOrdinateArray(0, n, y);
        for (int k = 0; k < kPoints; ++k) {
            const double x = k * 0.004;
            double f = 100.0;
            for (int i = 0; i < kPeaks; ++i)
                f += Peak(1000.0 * (1.0 + 0.3 * (i % 3)), 3.0 + 1.5 * i, 1.1 + 0.05 * i).GetPeakValue(x);
            y[k] = f + std::sqrt(f) * normal(generator);
        }
        block.SetAbscissaStart(0.0);
        block.SetAbscissaIncrement(0.004);
        block.SetNumberOfScans(1);
        block.SetSignalCollectionTime(1.0);
        block.SetTechnique(kTechniqueXPS);
        CQuantRegion region(1);
        region.SetParameter(CQuantRegion::PARAM_START, 0.2);
        region.SetParameter(CQuantRegion::PARAM_END, 19.8);
        region.SetAverageWidthMode(0);
        block.AddRegion(region);
        block.AppendComponents(StartModel());
        CalculateBackground(block);
        CalculateRegionAreas(block);
    }
    return file;
}

CQuorXPSApp& App()
{
    static CQuorXPSApp app;
    return app;
}

// The window around the page: block 0 active, every block in the active
// tile, worker items run on a thread of their own as the view runs them.
class CBenchContext : public IQuantContext {
public:
    explicit CBenchContext(CVamasFile* file) : m_file(file) {}
    CVamasBlock* GetActiveBlock() override { return m_file->GetBlock(0); }
    bool GetActiveTransform(CBlockTransform& transform) override
    {
        transform.SetRescaleXAxis(0);
        transform.SetDataMapping(0, 0.0, 0, 1.0);
        return true;
    }
    bool GetActiveTileAbscissaRange(double& a, double& b) override { a = 0.0; b = 20.0; return true; }
    bool GetActiveTileOrdinateRange(double& a, double& b) override { a = 0.0; b = 2000.0; return true; }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override
    {
        blocks.clear();
        for (int i = 0; i < m_file->GetNumberOfBlocks(); ++i)
            blocks.push_back(i);
        return true;
    }
    bool GetComponentColours(qx::COLORREF*, int, qx::COLORREF&, int&) override { return false; }
    bool GetRegionLimitColours(qx::COLORREF*, int) override { return false; }
    void SetActiveTileLastRegionMarker(int) override {}
    void SetActiveTileAvWidthMarkers(int) override {}
    void SetActiveTileRange(double, double) override {}
    CVamasFile* GetCurrentFile() override { return m_file; }
    bool GetLeadBlockIndices(std::vector<int>& blocks) override { return GetActiveTileBlockIndices(blocks); }
    // One tile per block, as Copy and Fit pastes into the first block of each tile.
    bool GetTilesBlockIndices(std::vector<std::vector<int>>& tiles) override
    {
        tiles.clear();
        for (int i = 0; i < m_file->GetNumberOfBlocks(); ++i)
            tiles.push_back({i});
        return true;
    }
    void InvalidateView(bool) override {}
    void SetModified() override {}
    bool IsWorkerRunning() const override { return m_running; }
    int RunWorker(int items, const std::function<void(int item)>& step) override
    {
        m_running = true;
        std::thread worker([&] {
            for (int i = 0; i < items; ++i)
                step(i);
        });
        worker.join();
        m_running = false;
        return items;
    }

private:
    CVamasFile* m_file;
    bool m_running = false;
};

// Baseline: the 99 target blocks take the start model and are fitted directly.
void BM_BareFits(benchmark::State& state)
{
    App();
    auto file = MakeFile(kBlocks);
    const std::vector<CComponent> start = StartModel();
    for (auto _ : state) {
        for (int b = 1; b < kBlocks; ++b) {
            CVamasBlock& block = *file->GetBlock(b);
            block.ClearComponents();
            block.AppendComponents(start);
            FitComponents(block, 1, nullptr, 0, 1);
        }
    }
    state.counters["blocks"] = kBlocks - 1;
}
BENCHMARK(BM_BareFits)->Unit(benchmark::kSecond)->Iterations(2)->MeasureProcessCPUTime();

// The page's "Copy and Fit": block 0's model to the other 99 blocks, one
// per tile, each refitted on the worker.
void BM_PageCopyAndFit(benchmark::State& state)
{
    App();
    qx::CHeadlessDesktopScope desktop;  // answers "Continue with the Fit?" with Yes
    auto file = MakeFile(kBlocks);
    CBenchContext context(file.get());
    CComponentPage page(&context);
    for (auto _ : state)
        page.UserClick(CComponentPage::IDC_COPY_AND_FIT);
    state.counters["blocks"] = kBlocks - 1;
}
BENCHMARK(BM_PageCopyAndFit)->Unit(benchmark::kSecond)->Iterations(2)->MeasureProcessCPUTime();

// The two above alternately, once each a round on files of their own: the
// page's time over the bare fits' (median of the rounds, with _min and
// _max; goal at most 1.1), by wall time (run it on one core).
void BM_CopyAndFitAgainstBareFits(benchmark::State& state)
{
    App();
    qx::CHeadlessDesktopScope desktop;
    auto bare = MakeFile(kBlocks);
    auto paged = MakeFile(kBlocks);
    CBenchContext context(paged.get());
    CComponentPage page(&context);
    const std::vector<CComponent> start = StartModel();
    const auto seconds = [](auto&& run) {
        const auto begin = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    std::vector<double> bare_s, page_s, ratio;
    for (auto _ : state) {
        const double t0 = seconds([&] {
            for (int b = 1; b < kBlocks; ++b) {
                CVamasBlock& block = *bare->GetBlock(b);
                block.ClearComponents();
                block.AppendComponents(start);
                FitComponents(block, 1, nullptr, 0, 1);
            }
        });
        const double t1 = seconds([&] { page.UserClick(CComponentPage::IDC_COPY_AND_FIT); });
        state.SetIterationTime(t0 + t1);
        bare_s.push_back(t0);
        page_s.push_back(t1);
        ratio.push_back(t1 / t0);
    }
    const auto report = [&](const std::string& name, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        state.counters[name] = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
        state.counters[name + "_min"] = v.front();
        state.counters[name + "_max"] = v.back();
    };
    report("bare_s", bare_s);
    report("page_s", page_s);
    report("page_over_bare", ratio);
}
BENCHMARK(BM_CopyAndFitAgainstBareFits)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(7);

// 200 replicas of the 10-component fit of one block.
void BM_MonteCarlo200(benchmark::State& state)
{
    App();
    auto file = MakeFile(1);
    CVamasBlock& block = *file->GetBlock(0);
    FitComponents(block, 1, nullptr, 0, 1);
    long long later = 0;
    int replicas = 0;
    for (auto _ : state) {
        CProcessing engine;
        engine.BeginMonteCarloComponents(file.get(), &block);
        engine.MonteCarloReplica();
        const long long before = g_allocations.load(std::memory_order_relaxed);
        replicas = 1;
        while (engine.MonteCarloReplica())
            ++replicas;
        later = g_allocations.load(std::memory_order_relaxed) - before;
        engine.EndMonteCarlo(nullptr);
    }
    state.counters["replicas"] = replicas;
    state.counters["allocs_per_later_replica"] = static_cast<double>(later) / std::max(replicas - 1, 1);
}
BENCHMARK(BM_MonteCarlo200)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
