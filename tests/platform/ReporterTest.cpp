/*
 * Runs two implementations of one reporting interface. The recording one keeps each text in memory
 * and answers by itself, or through a function given to it; the desktop one passes each text on as
 * a message box. Callers use both alike, for messages, questions and progress.
 */
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/RecordingReporter.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

namespace {

TEST(Reporter, RecordingKeepsEveryTextAndAnswersWhatDoesLeast)
{
    qx::CRecordingReporter reporter;
    reporter.Warn("first");
    EXPECT_FALSE(reporter.Confirm("Overwrite?"));
    EXPECT_EQ(reporter.Show("Save?", qx::MsgButtons::YesNoCancel, qx::MsgIcon::Question), qx::MsgAnswer::Cancel);
    EXPECT_EQ(reporter.Show("Stop?", qx::MsgButtons::AbortRetryIgnore, qx::MsgIcon::Error), qx::MsgAnswer::Abort);
    EXPECT_EQ(reporter.Texts(), (std::vector<std::string>{"first", "Overwrite?", "Save?", "Stop?"}));
    // Progress returns an object even where nothing is displayed, so callers can set the range and
    // step without a null check.
    auto progress = reporter.Progress({});
    ASSERT_NE(progress, nullptr);
    progress->SetRange(0, 10);
    progress->StepIt();
    EXPECT_FALSE(progress->IsCancelled());

    // The function replaces the cautious default answer, and the question is still recorded.
    qx::CRecordingReporter agreeing([](const std::string&, qx::MsgButtons) { return qx::MsgAnswer::Yes; });
    EXPECT_TRUE(agreeing.Confirm("Go on?"));
    EXPECT_EQ(agreeing.Texts(), std::vector<std::string>{"Go on?"});
}

TEST(Reporter, DesktopReporterShowsTheSameTextAsAMessageBox)
{
    qx::CHeadlessDesktopScope desktop;
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    qx::CDesktopReporter reporter;
    reporter.Warn("The file ends early.", qx::MsgIcon::Warning);
    EXPECT_TRUE(reporter.Confirm("Replace it?"));
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"The file ends early.", "Replace it?"}));
    EXPECT_NE(reporter.Progress({}), nullptr);
    {
        // Busy scopes are counted, not switched: two give a depth of 2, and the wait ends when
        // both are gone.
        qx::BusyScope busy(reporter);
        qx::BusyScope nested(reporter);
        EXPECT_EQ(desktop->WaitCursorDepth(), 2);
    }
    EXPECT_EQ(desktop->WaitCursorDepth(), 0);
}

}  // namespace
