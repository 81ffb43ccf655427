/*
 * Drives a slow worker run behind a modal stop dialog and checks that stopping leaves work undone
 * and no worker busy. Run blocks the test body, so each test sets up a timer first; its callback
 * runs while the dialog is up and acts as the user. The outcome is read from the run object after
 * Run returns.
 */
#include "platform/WorkerThread.h"
#include "platform/qt/QtDialogHost.h"

#include "QtTestDesktop.h"
#include "support/StopDialog.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(QtWorker, StoppedMidwayWithNothingLeftRunning)
{
    test::CQtTestDesktopScope desktop;
    test::CWorkerRun run(50);
    run.m_slow = true;
    run.m_hold_after = 2;
    QTimer watcher;
    bool clicked = false;
    int bar_at_click = -1;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks every 5 ms; waits until two items are reported and the dialog is modal, and clicks
        // only once.
        if (clicked || run.m_progress < 2 || !modal)
            return;
        auto* bar = modal->findChild<QProgressBar*>();
        auto* stop = modal->findChild<QPushButton*>();
        ASSERT_TRUE(bar && stop);
        EXPECT_EQ(stop->text(), "Stop Now");
        EXPECT_EQ(bar->maximum(), 50);
        bar_at_click = bar->value();
        clicked = true;
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    watcher.start(5);
    run.Run();
    watcher.stop();
    EXPECT_TRUE(clicked);
    EXPECT_GE(bar_at_click, 2) << "progress was posted to the bar";
    EXPECT_LT(run.m_done_items.load(), 50);
    EXPECT_EQ(run.m_progress, run.m_done_items.load());
    EXPECT_TRUE(run.m_closed);
    EXPECT_FALSE(qx::IsWorkerBusy());
}

TEST(QtWorker, EscapeAndTheCloseBoxDoNotEndTheStopDialog)
{
    test::CQtTestDesktopScope desktop;
    test::CWorkerRun run(5);
    run.m_slow = true;
    run.m_hold_after = 1;
    // Queued before Run, so it fires once events are processed, when the dialog must already be
    // modal.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        QTest::keyClick(modal, Qt::Key_Escape);  // taken as Stop Now
        modal->close();
        EXPECT_TRUE(modal->isVisible());
    });
    run.Run();
    EXPECT_TRUE(run.m_closed);
    EXPECT_LT(run.m_done_items.load(), 5);
    EXPECT_FALSE(qx::IsWorkerBusy());
}

}  // namespace
