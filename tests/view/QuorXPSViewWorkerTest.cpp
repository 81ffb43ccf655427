// Worker runs of the spectrum view under the headless desktop: the stop
// dialog's progress, Stop Now midway, the one-worker gate and painting
// while the worker owns the blocks.
#include "ViewTestSupport.h"
#include "platform/WorkerThread.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessViewHost.h"
#include "view/PropagateStopDlg.h"
#include "view/QuorXPSView.h"
#include "view/ViewDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs RunWorker on a small hosted view while a queued callback plays the user of the stop dialog.
// The callback is queued first, because RunWorker returns only when the run is over and the dialog
// has closed. Meanwhile the items run on the worker thread, so what both sides look at during the
// run is atomic, and plain data is read after the return. RunWorker gives the number of items
// done, or -1 when refused.
struct WorkerView {
    WorkerView()
    {
        view.SetViewDocument(&document);
        view.AttachHost(&host);
        view.m_tiles.resize(1);
        view.m_tiles[0].SetBlockIndices({0});
        view.RelayoutTiles();
        view.RescaleAllTiles(true);
    }
    // Members are destroyed in reverse order, so the host goes before the view; detaching it first
    // keeps the view from holding a pointer to a dead host.
    ~WorkerView() { view.AttachHost(nullptr); }
    view_test::CTestDocument document{1};
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};
};

TEST(QuorXPSViewWorker, StopMidwayEndsAfterTheItemInHandAndLeavesNoThread)
{
    qx::CHeadlessDesktopScope desktop;
    WorkerView w;
    std::vector<int> values(20, 0);
    std::atomic<int> steps{0};
    std::vector<qx::DrawCall> painted;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        EXPECT_TRUE(w.view.IsWorkerRunning());
        // Waiting for three finished items guarantees that the stop comes midway, which the lower
        // bound on `done` relies on.
        EXPECT_TRUE(d.PumpUntil([&] { return steps.load() >= 3; }));
        painted = w.host.Paint();
        EXPECT_EQ(w.view.RunWorker(5, [](int) {}), -1) << "a second worker is refused while one runs";
        d.Click(CPropagateStopDlg::kStopNowId);
        EXPECT_TRUE(d.PumpUntilEnded());
    });
    const int done = w.view.RunWorker(20, [&](int item) {
        values[item] = item + 1;  // one whole item at a time
        ++steps;
        // Twenty items of at least 5 ms each leave time to paint and click before the run ends by
        // itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_FALSE(qx::IsWorkerBusy());
    EXPECT_FALSE(w.view.IsWorkerRunning());
    EXPECT_GE(done, 3);
    EXPECT_LT(done, 20);
    // An item stores its index plus one, so 0 means it never ran. If done is 7, entries 0 to 6
    // hold 1 to 7 and the rest hold 0.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(values[i], i < done ? i + 1 : 0) << "item " << i;
    ASSERT_EQ(painted.size(), 1u) << "painting during the run shows only the page background";
    EXPECT_EQ(painted[0].op, "FillSolidRect");
    EXPECT_GT(w.host.Paint().size(), 1u) << "the tiles again after the run";
}

TEST(QuorXPSViewWorker, ACompleteRunMovesTheBarToTheEnd)
{
    qx::CHeadlessDesktopScope desktop;
    WorkerView w;
    int position = -1;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        EXPECT_TRUE(d.PumpUntilEnded());
        // Read inside the callback, while the stop dialog can still be reached; -1 marks that it
        // was not.
        position = w.view.GetStopDialog() ? w.view.GetStopDialog()->GetPos(CPropagateStopDlg::kProgressId) : -1;
    });
    EXPECT_EQ(w.view.RunWorker(4, [&](int) {}), 4);
    EXPECT_EQ(position, 4);
    EXPECT_FALSE(qx::IsWorkerBusy());
    EXPECT_EQ(w.view.RunWorker(0, [](int) {}), 0) << "no items: the dialog closes at once";
}

// A run of more items than a 16-bit bound holds still moves the bar in step.
TEST(PropagateStopDlg, RangesBeyondSixteenBitsFillTheBarInStep)
{
    qx::CHeadlessDesktopScope desktop;
    CPropagateStopDlg dialog(nullptr, nullptr);
    // Kept in 16 bits, 70000 would wrap to 4464, and the halfway position 35000 would lie beyond
    // the end.
    dialog.SetRange(0, 70000);
    int position = -1;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        d.Dialog().SetPos(CPropagateStopDlg::kProgressId, 35000);
        position = d.Dialog().GetPos(CPropagateStopDlg::kProgressId);
        d.Dialog().EndDialog(qx::IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(position, 35000);
}

}  // namespace
