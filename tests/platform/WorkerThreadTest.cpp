/*
 * Exercises the event primitive, then the modal dialog that runs beside a worker thread, on a
 * headless desktop. The worker tests open a desktop scope, set up a CWorkerRun and call Run, which
 * returns once the dialog is over. A dialog script acts while Run is still in progress, so it is
 * queued beforehand; the final counts are checked afterwards.
 */
#include "platform/Dialog.h"
#include "platform/Event.h"
#include "platform/WorkerThread.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/StopDialog.h"

namespace {

using namespace std::chrono_literals;

TEST(Event, AutomaticResetReleasesOneWaitOrPoll)
{
    qx::CEvent automatic;
    EXPECT_FALSE(automatic.Poll());
    automatic.Set();
    automatic.Set();  // twice before a poll: the same as once
    EXPECT_TRUE(automatic.Poll());
    EXPECT_FALSE(automatic.Poll());
    // With true the reset is manual: a successful Poll leaves the event set, so the zero-length
    // Wait succeeds too.
    qx::CEvent manual(true);
    manual.Set();
    EXPECT_TRUE(manual.Poll());
    EXPECT_TRUE(manual.Wait(0ms));
}

TEST(WorkerThread, StopMidwayLeavesNothingRunning)
{
    qx::CHeadlessDesktopScope desktop;
    test::CWorkerRun run(10);
    run.m_hold_after = 2;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        // Waiting for progress 2 before the click is what backs the lower bound of 2 finished
        // items below.
        EXPECT_TRUE(d.PumpUntil([&] { return run.m_progress >= 2; }));
        d.Click(test::kStopNow);
        d.Click(test::kStopNow);  // twice: one request
        EXPECT_TRUE(d.PumpUntilEnded());
    });
    run.Run();
    EXPECT_FALSE(qx::IsWorkerBusy());
    EXPECT_GE(run.m_done_items.load(), 2);
    EXPECT_LT(run.m_done_items.load(), 10) << "the worker stopped after the item in hand";
    EXPECT_EQ(run.m_progress, run.m_done_items.load()) << "every posted progress was shown before the close";
    EXPECT_TRUE(run.m_closed);
}

TEST(WorkerThread, ACompleteRunFillsTheBarAndAWorkerWithNoItemsClosesAtOnce)
{
    for (int items : {5, 0}) {
        qx::CHeadlessDesktopScope desktop;
        test::CWorkerRun run(items);
        run.Run();  // no script: the modal loop runs until the worker closes it
        EXPECT_EQ(run.m_done_items.load(), items);
        EXPECT_EQ(run.m_progress, items);
        EXPECT_TRUE(run.m_closed);
        EXPECT_FALSE(qx::IsWorkerBusy());
        for (const auto& call : desktop->Calls())
            EXPECT_NE(call.kind, "DialogForcedClose");
    }
}

TEST(WorkerThread, EscapeCannotEndTheStopDialog)
{
    qx::CHeadlessDesktopScope desktop;
    test::CWorkerRun run(3);
    run.m_slow = true;
    run.m_hold_after = 1;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        d.Close();  // Escape: taken as Stop Now
        // Close only asks for the stop; the dialog ends during the pumping that follows, so this
        // check must come first.
        EXPECT_FALSE(d.Ended());
        EXPECT_TRUE(d.PumpUntilEnded());
    });
    run.Run();
    // All 3 items done would mean the request did not cut the run short.
    EXPECT_LT(run.m_done_items.load(), 3);
    EXPECT_FALSE(qx::IsWorkerBusy());
}

}  // namespace
