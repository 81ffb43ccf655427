/*
 * Runs the report text dialog on a headless desktop and checks what reaches the clipboard, the
 * file and the user. One test plays a queued script of button clicks through Show, the other calls
 * SaveTextFile directly on paths and sizes that make it fail. Scripts and chooser answers must be
 * queued before the dialog asks for them, since the desktop hands them out as it is called.
 */
#include "reports/ReportClipBoardSelection.h"

#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ClipBoardSelectionReadFile(const std::string& path)
{
    // Binary mode keeps \r and \n as they were written; a file that cannot be opened reads as "".
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ClipBoardSelection, CopyAllAndSave)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const std::string path = dir.Path("report.TXT");
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CReportClipBoardSelection::kText), "a\tb\t\r\nlone\rc\t\r\n");
        d.Click(CReportClipBoardSelection::kCopyAll);
        d.Click(CReportClipBoardSelection::kSave);  // cancelled: nothing written
        d.Click(CReportClipBoardSelection::kSave);
        d.Click(qx::IDOK);
    });
    // The two Save clicks use up these answers in the order queued: the first meets the cancel,
    // the second gets the path.
    desktop->QueueCancel();
    desktop->QueueSaveFile(path);
    CReportClipBoardSelection::Show("a\tb\t\r\nlone\rc\t\r\n");
    EXPECT_EQ(desktop->ClipboardText().value_or(""), "a\tb\t\r\nlone\rc\t\r\n");
    // Unlike the clipboard, the file loses the lone \r, so "lone\rc" becomes "lonec", while the
    // \r\n pairs stay.
    EXPECT_EQ(ClipBoardSelectionReadFile(path), "a\tb\t\r\nlonec\t\r\n");
    // The save dialog is the one the report texts have always had.
    std::vector<qx::DesktopCall> saves;
    for (const qx::DesktopCall& call : desktop->Calls())
        if (call.kind == "SaveFile")
            saves.push_back(call);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].text, "Save Tab Spaced Spectra");
    EXPECT_EQ(saves[0].caption, "Text (*.TXT)|*.TXT|All Files (*.*)|*.*||");
}

TEST(ClipBoardSelection, SaveFailuresKeepTheOldFile)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    CReportClipBoardSelection dialog;
    EXPECT_EQ(dialog.SaveTextFile(dir.Path("empty.txt")), 1);
    EXPECT_EQ(ClipBoardSelectionReadFile(dir.Path("empty.txt")), "");
    dialog.m_text = "x";
    EXPECT_EQ(dialog.SaveTextFile(dir.Path("missing/dir/r.txt")), 0);
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_EQ(desktop->Messages().back(), "Failed to Open File. Data Not Saved.");
    // A write that fails is told and the earlier file stays.
    dialog.m_text = std::string(64, 'y');
    {
        // The 64 characters do not fit in 16 bytes, so opening succeeds and writing fails.
        qxtest::CFileSizeLimit limit(16);
        ASSERT_TRUE(limit.Active());
        EXPECT_EQ(dialog.SaveTextFile(dir.Path("empty.txt")), 0);
    }
    EXPECT_EQ(desktop->Messages().back(), "File : Input format error");
    EXPECT_EQ(ClipBoardSelectionReadFile(dir.Path("empty.txt")), "");
}
