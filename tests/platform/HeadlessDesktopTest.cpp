/*
 * Drives a desktop without a screen through the same qx::Desktop() calls that a program makes. A
 * scope object installs it, and the tests queue the answers before the calls that use them. Every
 * request goes into one log, whose kinds, texts and order are then compared. When no answer is
 * left, a message box takes its first button and a save dialog is cancelled. Scopes nest, and the
 * end of each one brings back the desktop that was there before it.
 */
#include "platform/DesktopServices.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

namespace {

using qx::MsgAnswer;
using qx::MsgButtons;

TEST(HeadlessDesktop, RecordsExactTextsAndAnswersFromTheQueue)
{
    qx::CHeadlessDesktopScope desktop;
    desktop->QueueAnswer(MsgAnswer::No);

    const std::string question = "A default SourceAnalyserAngle 54.7 d is available.\nWould you like to add this to the VAMAS file?";
    EXPECT_FALSE(qx::Desktop().Ask(question));
    // The queue is empty now: the next box takes its first button.
    EXPECT_TRUE(qx::Desktop().Ask("Continue?"));
    // The first button is Ok for a plain message and Yes for YesNoCancel, so the default depends
    // on the set of buttons.
    EXPECT_EQ(qx::Desktop().Message("File : Output format error"), MsgAnswer::Ok);
    EXPECT_EQ(qx::Desktop().MessageBox("Save?", "Caption", MsgButtons::YesNoCancel, qx::MsgIcon::Warning), MsgAnswer::Yes);

    const auto calls = desktop->Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, "MessageBox");
    EXPECT_EQ(calls[0].text, question);
    // Ask is given no caption, so the default one is logged; the fourth call keeps the caption it
    // passed.
    EXPECT_EQ(calls[0].caption, "QuorXPS");
    EXPECT_EQ(calls[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(calls[3].caption, "Caption");
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{question, "Continue?", "File : Output format error", "Save?"}));
}

TEST(HeadlessDesktop, ChoosersProgressAndWaitCursor)
{
    qx::CHeadlessDesktopScope desktop;
    desktop->QueueOpenFiles({"/data/a.vms", "/data/b.vms"});
    // The choosers below must ask in the order of the queue: files, then the cancel for the
    // folder, then the save path.
    desktop->QueueCancel();
    desktop->QueueSaveFile("/tmp/regions.vms");

    qx::FileDialogSpec open{"Open VAMAS file", "VAMAS Files (*.vms)|*.vms||", "", ".vms", "", true};
    auto chosen = qx::Desktop().ChooseOpenFiles(open);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->size(), 2u);
    EXPECT_FALSE(qx::Desktop().ChooseFolder("Select folder", "/data"));
    EXPECT_EQ(qx::Desktop().ChooseSaveFile({"Save Regions As Blocks", "", "regions.vms", ".vms", "", false}), "/tmp/regions.vms");
    EXPECT_FALSE(qx::Desktop().ChooseSaveFile({})) << "an empty queue cancels";

    {
        qx::WaitCursor busy;
        EXPECT_EQ(desktop->WaitCursorDepth(), 1);
        // Declared after the wait cursor, the progress is destroyed before it, which puts
        // ProgressDestroy ahead of WaitCursorEnd in the log.
        auto progress = qx::Desktop().CreateProgress({nullptr, 105, qx::CRect(0, 0, 300, 20)});
        progress->SetRange(0, 12);
        progress->SetPos(3);
    }
    EXPECT_EQ(desktop->WaitCursorDepth(), 0);

    std::vector<std::string> kinds;
    for (const auto& call : desktop->Calls())
        kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"OpenFiles", "Folder", "SaveFile", "SaveFile", "WaitCursorBegin",
                                               "ProgressCreate", "ProgressRange", "ProgressPos", "ProgressDestroy",
                                               "WaitCursorEnd"}));
    const auto calls = desktop->Calls();
    EXPECT_EQ(calls[0].text, "Open VAMAS file");
    // Call 5 keeps the 105 and the 20 from the progress spec, call 6 the upper limit 12 from
    // SetRange.
    EXPECT_EQ(calls[5].a, 105);
    EXPECT_EQ(calls[5].b, 20);
    EXPECT_EQ(calls[6].b, 12);
}

TEST(HeadlessDesktop, ScopeRestoresThePreviousDesktop)
{
    qx::IDesktopServices* before = &qx::Desktop();
    {
        qx::CHeadlessDesktopScope outer;
        EXPECT_EQ(&qx::Desktop(), &*outer);
        {
            qx::CHeadlessDesktopScope inner;
            EXPECT_EQ(&qx::Desktop(), &*inner);
        }
        EXPECT_EQ(&qx::Desktop(), &*outer);
    }
    EXPECT_EQ(&qx::Desktop(), before);
}

}  // namespace
