// The view's selection and block commands: the browser's commands go to the
// browser beside the view, its display options keep the tiles, and the
// block comment is edited through its dialog.
#include "ViewTestSupport.h"

#include "browser/dialogs/EditBlockCommentDlg.h"
#include "commands/CommandIds.h"
#include "browser/dialogs/EditVamasFields.h"
#include "platform/CommandTarget.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/ToFProfileReaders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using view_test::CTestBrowser;
using view_test::HostedView;

// A browser that serves commands: it records them, and its display option
// rebuild throws the spectrum view's tiles away as a grid rebuild may.
class CCommandBrowser : public CTestBrowser, public qx::CCommandTarget {
public:
    // The handlers keep this and a reference to the view, so the browser must not be moved while
    // it serves commands, and the view must outlive it. In the test below HostedView is declared
    // first and therefore destroyed last.
    explicit CCommandBrowser(CQuorXPSView& view)
    {
        // These ids also get an update handler that checks their menu item; 32977 below is
        // registered with a run handler alone.
        for (const int id : {32846, 32903, 32948})
            AddCommand(id, [this, id] { run.push_back(id); }, [](qx::CCmdUI& ui) { ui.SetCheck(1); });
        AddCommand(32977, [this, &view] {
            run.push_back(32977);
            // Empties the view's own vector from inside the command, so the view has to lay its
            // tiles out again once the handler returns.
            view.m_tiles.clear();
        });
    }
    // Ids in the order they ran; a command run twice appears twice.
    std::vector<int> run;
};

TEST(QuorXPSViewBlockCommands, CommentTextSplitsIntoLinesAndKeepsThemAll)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(CQuorXPSView::SplitCommentText("one\r\n\r\nthree"), (Lines{"one", "", "three"}));
    // A break ends a line rather than opening the next one, so the final break adds no empty third
    // line, while the lone break below still ends one empty line.
    EXPECT_EQ(CQuorXPSView::SplitCommentText("one\r\ntwo\r\n"), (Lines{"one", "two"}));
    EXPECT_EQ(CQuorXPSView::SplitCommentText(""), Lines{});
    EXPECT_EQ(CQuorXPSView::SplitCommentText("\r\n"), Lines{""});
    // The multi-line edits of this platform end lines in LF; no line keeps a break.
    EXPECT_EQ(CQuorXPSView::SplitCommentText("one\ntwo\r\nthree\rx"), (Lines{"one", "two", "threex"}));
    std::string many;
    // The text closes with a break, so 120 breaks must give 120 lines and not 121.
    for (int i = 0; i < 120; ++i)
        many += "line " + std::to_string(i) + "\r\n";
    const Lines kept = CQuorXPSView::SplitCommentText(many);
    ASSERT_EQ(kept.size(), 120u) << "no typed line is dropped";
    EXPECT_EQ(kept.back(), "line 119");
}

TEST(QuorXPSViewBlockCommands, TheBrowsersCommandsRunInTheBrowserAndItsRebuildsKeepTheTiles)
{
    HostedView h(3, {0, 1, 2});
    CCommandBrowser browser(h.view);
    browser.selected = {0, 1, 2};
    h.view.SetSelectionSource(&browser);
    // Counted before any command runs and required to be above zero: with no tiles at the start,
    // the comparison after the rebuild would hold even if nothing came back.
    const int tiles = h.view.GetTileCount();
    ASSERT_GT(tiles, 0);

    EXPECT_TRUE(h.view.OnCmdMsg(32846));
    EXPECT_TRUE(h.view.OnCmdMsg(32977));
    // Compared as a whole, so a command run twice or passed on in the wrong order fails too.
    EXPECT_EQ(browser.run, (std::vector<int>{32846, 32977}));
    EXPECT_EQ(h.view.GetTileCount(), tiles) << "the tiles come back after the browser's rebuild";

    // The browser's check marks show in the view; a command it does not serve is greyed.
    qx::CCmdUI check(32948);
    h.view.OnUpdateCmdUI(check);
    EXPECT_EQ(check.GetCheck(), 1);
    // The browser registers no handler for 32911, so the view has to disable the item itself.
    qx::CCmdUI unserved(32911);
    h.view.OnUpdateCmdUI(unserved);
    EXPECT_FALSE(unserved.IsEnabled());

    // A browser without commands: nothing happens.
    h.view.SetSelectionSource(&h.browser);
    // The command still counts as handled although nothing runs it. The earlier browser is alive
    // but detached, so its list staying at two entries shows that the view no longer reaches it.
    EXPECT_TRUE(h.view.OnCmdMsg(32846));
    EXPECT_EQ(browser.run.size(), 2u);
}

TEST(QuorXPSViewBlockCommands, EditBlockCommentRewritesTheFirstBlocksCommentLines)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(2, {1, 0});
    std::vector<int> blocks;
    ASSERT_TRUE(h.view.GetActiveTileBlockIndices(blocks));
    CVamasBlock* block = h.document.file->GetBlock(blocks.front());
    ASSERT_NE(block, nullptr);
    // The block gets one known line, so that the dialog's opening text can be compared exactly.
    block->ClearCommentLines();
    block->AddCommentLine("old comment");

    // Queued before the command, because the dialog opens and closes within OnCmdMsg and the
    // driver has to be waiting to answer it.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        // Each stored line is shown with CRLF after it, the last included. SplitCommentText turns
        // such text back into one line, without an empty one behind it.
        EXPECT_EQ(d.Text(CEditBlockCommentDlg::kTextId), "old comment\r\n");
        d.SetText(CEditBlockCommentDlg::kTextId, "first\r\n\r\nthird");
        d.Click(qx::IDOK);
    });
    ASSERT_TRUE(h.view.OnCmdMsg(32830));
    std::vector<std::string> lines;
    h.document.file->GetBlockComments(blocks.front(), lines, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "third"}));
    EXPECT_TRUE(h.document.modified);

    // Cancel changes nothing.
    h.document.modified = false;
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    // Called directly because the outcome of the edit is wanted: false stands for a cancelled
    // dialog, while OnCmdMsg tells whether the command was handled.
    EXPECT_FALSE(h.view.OnEditBlockComment());
    // Emptied so that the three lines counted below come from this read and not from the earlier
    // one.
    lines.clear();
    h.document.file->GetBlockComments(blocks.front(), lines, 0);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_FALSE(h.document.modified);
}

TEST(QuorXPSViewBlockCommands, EditBlockInfoWritesTheFieldsBackToTheFirstBlock)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(2, {1, 0});
    std::vector<int> blocks;
    ASSERT_TRUE(h.view.GetActiveTileBlockIndices(blocks));
    CVamasBlock* block = h.document.file->GetBlock(blocks.front());
    ASSERT_NE(block, nullptr);
    block->SetSpeciesLabel("C");
    block->SetNumberOfScans(4);
    block->SetAbscissaStart(1000.0);
    std::string technique;
    block->GetTechniqueName(technique);

    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CEditVAMASFields::kSpeciesId), "C");
        EXPECT_EQ(d.Text(CEditVAMASFields::kScansId), "4");
        d.SetText(CEditVAMASFields::kSpeciesId, "O");
        d.SetText(CEditVAMASFields::kScansId, "12");
        d.SetText(CEditVAMASFields::kAbscissaStartId, "1200.5");
        // The unmatched name must not hold back the other fields: species, scans and abscissa
        // start are still written, and the document is marked modified.
        d.SetText(CEditVAMASFields::kTechniqueId, "no such technique");
        d.Click(qx::IDOK);
    });
    ASSERT_TRUE(h.view.OnCmdMsg(32829));
    std::string species, after;
    block->GetSpeciesLabel(species);
    block->GetTechniqueName(after);
    EXPECT_EQ(species, "O");
    EXPECT_EQ(block->GetNumberOfScans(), 12);
    EXPECT_DOUBLE_EQ(block->GetAbscissaStart(), 1200.5);
    EXPECT_EQ(after, technique) << "an unknown technique name leaves the technique";
    EXPECT_TRUE(h.document.modified);

    h.document.modified = false;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        // A field is changed before Cancel, since an untouched dialog would leave "O" in the block
        // even if Cancel wrote the fields back.
        d.SetText(CEditVAMASFields::kSpeciesId, "N");
        d.Click(qx::IDCANCEL);
    });
    EXPECT_FALSE(h.view.OnEditBlockInfo());
    block->GetSpeciesLabel(species);
    EXPECT_EQ(species, "O");
    EXPECT_FALSE(h.document.modified);
}

// Whatever a reader of the directory merge throws ends the command quietly.
TEST(QuorXPSViewToFMerge, AFailingReaderEndsTheMergeWithoutAMessage)
{
    struct ThrowingReaders : IToFProfileReaders {
        int ProfileFromFiles(std::string&, const CVamasBlock*, double) override { return 0; }
        int ProfileFromXytFiles(std::string&, const CVamasBlock*, double, int) override { return 0; }
        int ProfileReportFromFiles(std::string&, CVamasFile*) override { return 0; }
        int ProfileReportFromTrfFiles(std::string&, CVamasFile*) override { return 0; }
        int ProfileReportFromSums(std::string&, CVamasFile*) override { return 0; }
        int ProfileReportFromComponents(std::string&) override { return 0; }
        int ConvertFolderToLutSpectra(std::string&) override { return 0; }
        int ConvertFolderToImage(std::string&, const CVamasBlock*) override { return 0; }
        int ConvertMergeFolder(std::string& path) override
        {
            // Recorded before the throw, so that the test can tell a failure that was caught from
            // a reader that was never called.
            calls.push_back(path);
            // The extension picks the kind of exception: a std::runtime_error for .ion, a plain
            // int for the other path, which a handler for std::exception alone would let through.
            if (path.ends_with(".ion"))
                throw std::runtime_error("damaged report");
            throw 7;  // not a standard exception
        }
        std::vector<std::string> calls;
    };
    qx::CHeadlessDesktopScope desktop;
    ThrowingReaders readers;
    // The pointer is static and so shared by all views. It is put back at the end, because readers
    // is a local object and the pointer would otherwise dangle.
    IToFProfileReaders* const installed = CQuorXPSView::ToFProfileReaders;
    CQuorXPSView::ToFProfileReaders = &readers;
    CQuorXPSView view;
    for (const char* chosen : {"/data/run.ion", "/data/run.xyt"}) {
        desktop->QueueOpenFiles({chosen});
        EXPECT_NO_THROW(view.OnCmdMsg(cmd::kConvertMergeDirectory)) << chosen;
    }
    CQuorXPSView::ToFProfileReaders = installed;
    EXPECT_EQ(readers.calls, (std::vector<std::string>{"/data/run.ion", "/data/run.xyt"}));
    EXPECT_TRUE(desktop->Messages().empty());
    // A wait cursor begun for the merge must also be ended when the reader throws.
    EXPECT_EQ(desktop->WaitCursorDepth(), 0);
}

}  // namespace
