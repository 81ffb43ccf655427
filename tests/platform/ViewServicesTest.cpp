// What a view asks of its window, under the headless backend: the overlay
// for drag outlines and XOR figures, partial repaints, cursors, context
// menus and tool tips.
#include "platform/View.h"
#include "platform/headless/HeadlessViewHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qx::CPoint;
using qx::CRect;

class CMenuView : public qx::CView {
public:
    CMenuView()
    {
        AddCommand(501, [this] { chosen.push_back(501); });
    }
    void OnDraw(qx::CDrawContext& dc) override { clip = dc.GetClipBox(); }
    std::string OnToolTip(CPoint p) override { return p.x < 100 ? "C 1s: 284.8 eV" : ""; }
    std::vector<int> chosen;
    CRect clip;
};

struct Hosted {
    Hosted() { view.AttachHost(&host); }
    ~Hosted() { view.AttachHost(nullptr); }
    CMenuView view;
    qx::CHeadlessViewHost host{view};
};

TEST(ViewServices, XorOutlinesToggleOnTheOverlayAndOverlayContextsReplaceIt)
{
    Hosted h;
    auto band = [&](CRect r) {
        auto dc = h.view.GetClientDC();
        dc->SetROP2(qx::RasterOp::NotXorPen);
        dc->SelectBrush(qx::kNullBrush);
        dc->Rectangle(r);
    };
    band(CRect(10, 10, 50, 40));
    ASSERT_EQ(h.host.Overlay().Figures().size(), 1u);
    EXPECT_EQ(h.host.Overlay().Figures()[0].rop, qx::RasterOp::NotXorPen);
    band(CRect(10, 10, 50, 40));
    EXPECT_TRUE(h.host.Overlay().IsEmpty()) << "the same figure drawn twice is gone";
    EXPECT_EQ(h.host.OverlayRepaints().size(), 2u);

    // Overlay contexts work in the view's mapping and replace the figures.
    for (int x : {0, 20, 40}) {
        auto dc = h.view.GetOverlayDC();
        dc->SetMapMode(qx::MapMode::LoMetric);  // 96 dpi: 254 units per inch
        dc->MoveTo(x, 0);
        dc->LineTo(x + 254, -254);
    }
    ASSERT_EQ(h.host.Overlay().Figures().size(), 1u);
    const qx::OverlayFigure& line = h.host.Overlay().Figures()[0];
    EXPECT_EQ(line.points, (std::vector<CPoint>{CPoint(15, 0), CPoint(111, 96)}));
    const CRect last = h.host.OverlayRepaints().back();
    EXPECT_TRUE(last.left <= 8 && last.right >= 111) << "old and new outline repainted";
    h.view.ClearOverlay();
    EXPECT_TRUE(h.host.Overlay().IsEmpty());
    EXPECT_TRUE(h.host.PaintInvalid().empty()) << "outlines never repaint the view";
}

TEST(ViewServices, InvalidatedRectanglesRepaintWithTheirUnionAsClip)
{
    Hosted h;
    h.view.InvalidateRect(CRect(10, 20, 30, 40));
    h.view.InvalidateRect(CRect(50, 5, 60, 25));
    h.host.PaintInvalid();
    EXPECT_EQ(h.view.clip, CRect(10, 5, 60, 40));
    EXPECT_EQ(h.host.LastPaintClip(), CRect(10, 5, 60, 40));
    h.view.InvalidateRect(CRect(0, 0, 5, 5));
    h.view.Invalidate();
    h.host.PaintInvalid();
    EXPECT_EQ(h.view.clip, CRect(0, 0, 600, 700)) << "a whole invalidation wins";
    EXPECT_TRUE(h.host.LastPaintClip().IsRectEmpty());
}

TEST(ViewServices, ContextMenusRouteTheChoiceCursorsAndToolTips)
{
    Hosted h;
    const std::vector<qx::MenuItem> menu = {qx::MenuItem::Command("&Properties...", 501), qx::MenuItem::Separator(),
                                            qx::MenuItem::Command("&Delete", 502)};
    h.host.menu_answers = {501, 0};
    EXPECT_EQ(h.view.TrackPopupMenu(menu, CPoint(30, 40)), 501);
    EXPECT_EQ(h.view.chosen, std::vector<int>{501});
    EXPECT_EQ(h.host.LastMenu().size(), 3u);
    EXPECT_EQ(h.host.LastMenuPoint(), CPoint(30, 40));
    EXPECT_EQ(h.view.TrackPopupMenu(menu, CPoint(30, 40)), 0) << "dismissed";
    EXPECT_EQ(h.view.chosen.size(), 1u);

    h.view.SetCursor(qx::CursorShape::SizeWE);
    EXPECT_EQ(h.host.Cursor(), qx::CursorShape::SizeWE);
    EXPECT_EQ(h.host.ToolTipAt(CPoint(10, 10)), "C 1s: 284.8 eV");
    EXPECT_EQ(h.host.ToolTipAt(CPoint(300, 10)), "");
}

}  // namespace
