// What views and the shell ask of their windows, under the headless
// backend: the overlay for drag outlines and XOR figures, partial repaints,
// cursors, context menus, tool tips, progress dialogs, the Window menu and
// the lock-key panes.
#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "platform/View.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessFrameHost.h"
#include "platform/headless/HeadlessMainWindowHost.h"
#include "platform/headless/HeadlessViewHost.h"

#include <gtest/gtest.h>

#include "support/WindowFixtures.h"

#include <string>
#include <vector>

namespace {

using qx::CPoint;
using qx::CRect;

// A view that keeps the clip box of its latest drawing, so a test can compare it after the context
// is gone, and that offers a tool tip only left of x = 100.
class CMenuView : public qx::CView {
public:
    void OnDraw(qx::CDrawContext& dc) override { clip = dc.GetClipBox(); }
    std::string OnToolTip(CPoint p) override { return p.x < 100 ? "C 1s: 284.8 eV" : ""; }
    CRect clip;
};

// Ties a view to a headless host for one test. The view is declared first because the host is
// built with a reference to it; the destructor detaches the host while both objects still exist.
struct Hosted {
    Hosted() { view.AttachHost(&host); }
    ~Hosted() { view.AttachHost(nullptr); }
    CMenuView view;
    qx::CHeadlessViewHost host{view};
};

TEST(ViewServices, XorOutlinesToggleOnTheOverlayAndOverlayContextsReplaceIt)
{
    Hosted h;
    // Each call draws through a fresh client context that is released when the lambda returns, as
    // separate mouse moves would do.
    auto band = [&](CRect r) {
        auto dc = h.view.GetClientDC();
        dc->SetROP2(qx::RasterOp::NotXorPen);
        // Without a brush only the outline is drawn.
        dc->SelectBrush(qx::kNullBrush);
        dc->Rectangle(r);
    };
    band(CRect(10, 10, 50, 40));
    ASSERT_EQ(h.host.Overlay().Figures().size(), 1u);
    EXPECT_EQ(h.host.Overlay().Figures()[0].rop, qx::RasterOp::NotXorPen);
    band(CRect(10, 10, 50, 40));
    EXPECT_TRUE(h.host.Overlay().IsEmpty()) << "the same figure drawn twice is gone";
    // One repaint for drawing the outline and one for taking it away.
    EXPECT_EQ(h.host.OverlayRepaints().size(), 2u);

    // Overlay contexts work in the view's mapping and replace the figures.
    for (int x : {0, 20, 40}) {
        auto dc = h.view.GetOverlayDC();
        // In LoMetric the y axis points up, so y = -254 lies one inch down, at pixel 96.
        dc->SetMapMode(qx::MapMode::LoMetric);  // 96 dpi: 254 units per inch
        dc->MoveTo(x, 0);
        dc->LineTo(x + 254, -254);
    }
    // Three contexts drew, yet only the last line is left: x = 40 becomes 40 * 96 / 254 = 15
    // pixels, and 294 becomes 111.
    ASSERT_EQ(h.host.Overlay().Figures().size(), 1u);
    const qx::OverlayFigure& line = h.host.Overlay().Figures()[0];
    EXPECT_EQ(line.points, (std::vector<CPoint>{CPoint(15, 0), CPoint(111, 96)}));
    // The line before began at x = 20, which is pixel 8, so the repaint must reach from there to
    // the new end at 111 or remains of the old line would stay on screen.
    const CRect last = h.host.OverlayRepaints().back();
    EXPECT_TRUE(last.left <= 8 && last.right >= 111) << "old and new outline repainted";
    h.view.ClearOverlay();
    EXPECT_TRUE(h.host.Overlay().IsEmpty());
    EXPECT_TRUE(h.host.PaintInvalid().empty()) << "outlines never repaint the view";
}

TEST(ViewServices, InvalidatedRectanglesRepaintWithTheirUnionAsClip)
{
    Hosted h;
    // The union takes the outermost edge on each side: left 10 and bottom 40 from the first
    // rectangle, top 5 and right 60 from the second.
    h.view.InvalidateRect(CRect(10, 20, 30, 40));
    h.view.InvalidateRect(CRect(50, 5, 60, 25));
    h.host.PaintInvalid();
    EXPECT_EQ(h.view.clip, CRect(10, 5, 60, 40));
    EXPECT_EQ(h.host.LastPaintClip(), CRect(10, 5, 60, 40));
    h.view.InvalidateRect(CRect(0, 0, 5, 5));
    h.view.Invalidate();
    h.host.PaintInvalid();
    EXPECT_EQ(h.view.clip, CRect(0, 0, 600, 700)) << "a whole invalidation wins";
    // An empty rectangle stands for a paint without a partial clip; the view itself then sees its
    // full 600 by 700 area.
    EXPECT_TRUE(h.host.LastPaintClip().IsRectEmpty());
}

TEST(ViewServices, ToolTipsComeFromTheView)
{
    Hosted h;
    EXPECT_EQ(h.host.ToolTipAt(CPoint(10, 10)), "C 1s: 284.8 eV");
    EXPECT_EQ(h.host.ToolTipAt(CPoint(300, 10)), "");
}

}  // namespace

namespace {

TEST(ShellServices, ProgressDialogsRecordTheirTextAndAnswerCancel)
{
    qx::CHeadlessDesktopScope desktop;
    auto progress = qx::Desktop().CreateProgressDialog("Reading 12 files");
    progress->SetText("Reading run7.vms");
    EXPECT_FALSE(progress->IsCancelled());
    // Cancelling goes through the desktop but is seen by the dialog object handed out earlier.
    desktop->CancelProgress();
    EXPECT_TRUE(progress->IsCancelled());
    const std::vector<qx::DesktopCall> calls = desktop->Calls();
    // Must be an ASSERT, because the lines below index the first two calls.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "ProgressDialog");
    EXPECT_EQ(calls[0].text, "Reading 12 files");
    EXPECT_EQ(calls[0].b, 1) << "with Cancel";
    EXPECT_EQ(calls[1].kind, "ProgressText");
    EXPECT_EQ(calls[1].text, "Reading run7.vms");
}

TEST(ShellServices, WindowListLockStatesAndArrangement)
{
    qx::CHeadlessDesktopScope desktop;
    test::CLog log;
    qx::CMainWindow main;
    main.SetStatusPanes({{0, qx::PaneKind::Message, ""}, {59137, qx::PaneKind::CapsLock, "CAP"}});
    ASSERT_TRUE(main.Create());
    qx::CFrameWnd* frames[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto& doc = main.AddDocument(std::make_unique<test::CTestDoc>(log));
        doc.SetTitle(i == 0 ? "/data/run1.vms" : "/data/run2.vms");
        auto frame = std::make_unique<test::CSplitFrame>(log);
        frames[i] = main.OpenFrame(std::move(frame), doc);
        ASSERT_TRUE(frames[i]);
    }
    const std::vector<qx::MenuItem> list = main.WindowListItems();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].caption, "&1 /data/run1.vms");
    // Command ids follow the order of the list from kFirstWindowCommand on, while the captions
    // count from 1.
    EXPECT_EQ(list[1].id, qx::CMainWindow::kFirstWindowCommand + 1);
    // The frame opened last is the active one, so the second entry carries the check mark.
    EXPECT_EQ(main.UpdateCommand(list[1].id).GetCheck(), 1) << "the active frame";
    EXPECT_EQ(main.UpdateCommand(list[0].id).GetCheck(), 0);
    // With two frames open, the sixth window command has no frame to stand for and is disabled.
    EXPECT_FALSE(main.UpdateCommand(qx::CMainWindow::kFirstWindowCommand + 5).IsEnabled());
    // Running a window command activates its frame, which moves the focus from the second frame
    // back to the first.
    EXPECT_TRUE(main.RouteCommand(list[0].id));
    EXPECT_EQ(main.GetActiveFrame(), frames[0]);

    // The state is an optional: empty until a state has been set, so unknown can be told from off.
    EXPECT_FALSE(main.GetKeyLockState(qx::PaneKind::CapsLock).has_value());
    main.SetKeyLockState(qx::PaneKind::CapsLock, true);
    EXPECT_EQ(main.GetKeyLockState(qx::PaneKind::CapsLock), std::optional<bool>(true));

    main.ArrangeFrames(qx::FrameArrangement::Cascade);
    main.ArrangeFrames(qx::FrameArrangement::TileVertical);
    auto* host = dynamic_cast<qx::CHeadlessMainWindowHost*>(main.Host());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Arrangements(),
              (std::vector<qx::FrameArrangement>{qx::FrameArrangement::Cascade, qx::FrameArrangement::TileVertical}));
}

TEST(ShellServices, FramesFollowTheirDocumentsTitle)
{
    qx::CHeadlessDesktopScope desktop;
    test::CLog log;
    qx::CMainWindow main;
    ASSERT_TRUE(main.Create());
    auto& doc = main.AddDocument(std::make_unique<test::CTestDoc>(log));
    doc.SetTitle("QuorXP1");
    qx::CFrameWnd* first = main.OpenFrame(std::make_unique<test::CSplitFrame>(log), doc);
    ASSERT_TRUE(first);
    // The title is read from the host, to see what the window shows and not just what the frame
    // holds.
    auto* shown = dynamic_cast<qx::CHeadlessFrameHost*>(first->Host());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->ShownTitle(), "QuorXP1");
    doc.SetTitle("run_Norm");
    EXPECT_EQ(shown->ShownTitle(), "run_Norm") << "the window follows a title given after it opened";
    // A second frame on the same document numbers both: the one already open turns into ":1" and
    // the new one gets ":2".
    qx::CFrameWnd* second = main.OpenFrame(std::make_unique<test::CSplitFrame>(log), doc);
    ASSERT_TRUE(second);
    EXPECT_EQ(shown->ShownTitle(), "run_Norm:1");
    EXPECT_EQ(second->GetTitle(), "run_Norm:2");
    // With one frame left the number is no longer needed, and it goes from the title and from the
    // window list alike.
    ASSERT_TRUE(first->Close());
    EXPECT_EQ(second->GetTitle(), "run_Norm");
    ASSERT_EQ(main.WindowListItems().size(), 1u);
    EXPECT_EQ(main.WindowListItems()[0].caption, "&1 run_Norm");
}

}  // namespace
