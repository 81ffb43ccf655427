// The grid's right-click and background hooks as the browser serves them:
// a right click appends copies of the selection, and a host that paints the
// view gets the browser's background.
#include "app/QuorXPSApp.h"
#include "browser/BrowserGridView.h"
#include "browser/dialogs/CopyAppendDlg.h"
#include "platform/GridRowHandler.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessViewHost.h"
#include "vamas/VamasFile.h"

#include "BrowserTestFiles.h"

#include <gtest/gtest.h>

// Drives the grid view with scripted dialogs and a headless host in place of a screen. The first
// test selects two cells and right-clicks twice through the grid's row handler: a cancelled dialog
// must leave the file alone, an accepted one appends a copy per selected block. The second paints
// a view that was given no file and searches the recorded draw calls for the background fill.
TEST(BrowserGridHooks, RightClickAppendsTheSelectionAndRebuildsTheGrid)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CVamasFile file;
    browser_test::MakeGridFile(file, 18);
    browser_test::FileDocument document;
    document.file = &file;
    CBrowserGridView view(&document);
    view.OnUpdate(nullptr, 0);
    ASSERT_EQ(view.GetGridCtrl().GetRowCount(), 6);

    qx::Modifiers ctrl;
    ctrl.ctrl = true;
    view.GridLeftClick(0, 1, {});
    view.GridLeftClick(1, 1, ctrl);
    ASSERT_EQ(view.GetSelectedBlocks(), (std::vector<int>{0, 3}));

    // Cancelled: nothing appended.
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    qx::GetGridRowHandler(view.GetGridCtrl())->GridRightClick(1, 1, {});
    EXPECT_EQ(file.GetNumberOfBlocks(), 18);

    // Queued before the click, because the block count is read as soon as GridRightClick returns.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(CCopyAppendDlg::kProcessedOnlyId);
        d.Click(qx::IDOK);
    });
    qx::GetGridRowHandler(view.GetGridCtrl())->GridRightClick(1, 1, {});
    // The 18 blocks plus one copy each of blocks 0 and 3 make 20. A mismatch ends the test here,
    // since blocks 18 and 19 are read next.
    ASSERT_EQ(file.GetNumberOfBlocks(), 20);
    EXPECT_EQ(file.GetBlock(18)->GetBlockIdentifier(), "Pr:C 1s");
    EXPECT_EQ(file.GetBlock(19)->GetBlockIdentifier(), "Pr:C 1s");
    // The copies have rows of their own now.
    EXPECT_GT(view.GetGridCtrl().GetRowCount(), 6);
}

TEST(BrowserGridHooks, PaintedHostGetsTheBackgroundColour)
{
    CQuorXPSApp app;
    browser_test::FileDocument document;
    CBrowserGridView view(&document);
    qx::CHeadlessViewHost host(view);
    view.AttachHost(&host);
    view.OnUpdate(nullptr, 0);
    const std::vector<qx::DrawCall> calls = host.Paint();
    // The host is declared after the view and so destroyed first; detaching keeps the view from
    // holding a pointer to it.
    view.AttachHost(nullptr);
    qx::COLORREF background = 0;
    app.GetBrowserBackgroundColour(background);
    bool filled = false;
    for (const qx::DrawCall& c : calls)
        filled = filled || (c.op == "FillSolidRect" && c.colour == background && c.rect.Width() == 600 &&
                            c.rect.Height() == 700);
    EXPECT_TRUE(filled);
}
