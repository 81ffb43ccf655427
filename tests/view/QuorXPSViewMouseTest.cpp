// Mouse sequences driven through the headless view host (the zoom box, the
// region, component and background drags, the read-out box), the zoom and
// toggle commands and the tile-format files of the spectrum view.
#include "../support/TempDir.h"
#include "../support/ViewMouse.h"
#include "ViewTestSupport.h"
#include "app/QuorXPSApp.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "commands/CommandIds.h"
#include "platform/ListCtrl.h"
#include "platform/Overlay.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessViewHost.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "view/QuorXPSView.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class CMouseSheets : public IViewSheets {
public:
    bool IsRegionsPageActive() const override { return regions; }
    bool IsComponentsPageActive() const override { return components; }
    bool IsAnnotationHistoryPageActive() const override { return false; }
    void SelectQuantificationRows(int region, int component, bool refresh) override
    {
        selected_region = region;
        selected_component = component;
    }
    void UpdateSheets() override { ++updates; }
    bool TakeDifferentDocumentActivated() override { return false; }
    bool IsCalibrationPageActive() const override { return page == 1; }
    bool IsTestDataPageActive() const override { return page == 2; }
    bool IsCalculatorPageActive() const override { return page == 3; }
    void SetCalibrationFromView(double measured, double cursor, bool ask) override
    {
        picks.push_back({measured, cursor, ask ? 1.0 : 0.0});
    }
    void SetTestDataFromView(double value, double second, int flag) override { picks.push_back({value, second, 1.0 * flag}); }
    void SetCalculatorFromView(double x1, double x2, double y1, double y2) override { picks.push_back({x1, x2, y1, y2}); }
    bool IsDataEditorPageActive() const override { return page == 4; }
    void SetDataEditorPoint(double x, double y, bool raw) override { picks.push_back({x, y, raw ? 1.0 : 0.0}); }
    void SelectDataEditorPoint(double x) override { picks.push_back({x}); }
    int page = 0;  // page in front: 1 calibration, 2 test data, 3 calculator, 4 data editor
    std::vector<std::vector<double>> picks;
    bool regions = false;
    bool components = false;
    int selected_region = -2;
    int selected_component = -2;
    int updates = 0;
};

// The XOR outlines (pending zoom boxes) a paint drew.
int XorOutlines(const std::vector<qx::DrawCall>& calls)
{
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const qx::DrawCall& c) {
        return c.op == "Polyline" && c.rop == qx::RasterOp::XorPen && c.points.size() == 5;
    }));
}

// One tile per block, the first active, on the headless host.
struct MouseView {
    MouseView()
    {
        view.SetViewDocument(&document);
        view.SetViewSheets(&sheets);
        view.AttachHost(&host);
        view_test::OneBlockPerTile(view, 2);
    }
    ~MouseView() { view.AttachHost(nullptr); }
    // The device point of display values (x, y) in the active tile.
    qx::CPoint At(double x, double y) { return view_test::DevicePointAt(view, x, y); }
    void Mouse(qx::MouseKind kind, qx::CPoint p, bool shift = false, bool ctrl = false)
    {
        qxtest::SendMouse(view, kind, p, shift, ctrl);
    }
    void Drag(qx::CPoint from, qx::CPoint to, bool shift = false) { qxtest::DragMouse(view, from, to, shift); }
    view_test::CTestDocument document{2};
    CMouseSheets sheets;
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};
};

TEST(QuorXPSViewMouse, ADragLeavesAPendingBoxThatAClickInsideApplies)
{
    MouseView m;
    CTileDisplay& tile = m.view.m_tiles[0];
    const double x0 = tile.m_min_abscissa, x1 = tile.m_max_abscissa;
    const double ylo = tile.m_min_ordinate, yhi = tile.m_max_ordinate;
    const double a = x0 + 0.3 * (x1 - x0), b = x0 + 0.6 * (x1 - x0);
    const double y = ylo + 0.5 * (yhi - ylo), y2 = ylo + 0.9 * (yhi - ylo);

    m.host.PaintInvalid();
    m.Drag(m.At(a, y), m.At(b, y2));
    EXPECT_FALSE(m.view.HasCapture());
    ASSERT_EQ(tile.m_zoomed, 1) << "a drag stores the box without zooming";
    EXPECT_DOUBLE_EQ(tile.m_min_abscissa, x0);
    EXPECT_TRUE(m.host.Overlay().IsEmpty()) << "the band is gone";
    EXPECT_EQ(XorOutlines(m.host.PaintInvalid()), 1) << "the box is painted as an XOR outline";
    EXPECT_EQ(m.view.ChildEdits().size(), 0u) << "the read-out closes at the release";

    // A click outside the box cancels it.
    const qx::CPoint outside = m.At(x0 + 0.9 * (x1 - x0), y);
    m.Mouse(qx::MouseKind::LeftDown, outside);
    m.Mouse(qx::MouseKind::LeftUp, outside);
    EXPECT_EQ(tile.m_zoomed, 0);
    EXPECT_TRUE(m.host.Overlay().IsEmpty());
    const std::vector<qx::DrawCall> repainted = m.host.PaintInvalid();
    EXPECT_FALSE(repainted.empty()) << "where the box was repaints";
    EXPECT_EQ(XorOutlines(repainted), 0);

    // Drag again and click inside: the tile zooms to the box.
    m.Drag(m.At(a, y), m.At(b, y2));
    const qx::CPoint inside = m.At(0.5 * (a + b), 0.5 * (y + y2));
    m.Mouse(qx::MouseKind::LeftDown, inside);
    m.Mouse(qx::MouseKind::LeftUp, inside);
    EXPECT_EQ(tile.m_zoomed, 0);
    EXPECT_NEAR(tile.m_min_abscissa, a, 0.01 * (x1 - x0));
    EXPECT_NEAR(tile.m_max_abscissa, b, 0.01 * (x1 - x0));

    // Right press with Ctrl on the active tile zooms out to the previous level.
    m.Mouse(qx::MouseKind::RightDown, inside, false, true);
    EXPECT_NEAR(tile.m_min_abscissa, x0, 1e-9);
}

// A pending box ends with every command that changes the tile's ranges and
// with new blocks in the tile: the next paint draws no box.
TEST(QuorXPSViewMouse, CommandsAndNewBlocksEndThePendingBox)
{
    MouseView m;
    CTileDisplay& tile = m.view.m_tiles[0];
    const double x0 = tile.m_min_abscissa, x1 = tile.m_max_abscissa;
    const double y = tile.m_min_ordinate + 0.5 * (tile.m_max_ordinate - tile.m_min_ordinate);
    const qx::CPoint from = m.At(x0 + 0.3 * (x1 - x0), y), to = m.At(x0 + 0.6 * (x1 - x0), 0.9 * y);
    const auto box_then = [&](const std::function<void()>& action) {
        m.Drag(from, to);
        EXPECT_EQ(XorOutlines(m.host.PaintInvalid()), 1);
        action();
        EXPECT_EQ(m.view.m_tiles[0].m_zoomed, 0);
        EXPECT_TRUE(m.host.Overlay().IsEmpty());
        const std::vector<qx::DrawCall> calls = m.host.PaintInvalid();
        EXPECT_FALSE(calls.empty()) << "the tile repaints";
        return XorOutlines(calls);
    };
    EXPECT_EQ(box_then([&] { m.view.OnCmdMsg(32787); }), 0) << "Zoom In";
    EXPECT_NEAR(tile.m_min_abscissa, x0 + 0.3 * (x1 - x0), 0.01 * (x1 - x0)) << "Zoom In used the box";
    EXPECT_EQ(box_then([&] { m.view.OnCmdMsg(32789); }), 0) << "Reset Zoom (F4)";
    EXPECT_EQ(box_then([&] { m.view.OnCmdMsg(32815); }), 0) << "Step Right";
    EXPECT_EQ(box_then([&] { m.view.DisplayBlocksOnePerTile({1, 0}); }), 0) << "other blocks";
}

TEST(QuorXPSViewMouse, AFirstPressOnAnotherTileOnlyActivatesIt)
{
    MouseView m;
    CTileDisplay& second = m.view.m_tiles[1];
    qx::CRect r = second.m_tile_rect;
    r.NormalizeRect();
    auto dc = m.view.GetClientDC();
    m.view.OnPrepareDC(*dc, nullptr);
    const qx::CPoint p = dc->LPtoDP(r.CenterPoint());
    m.Mouse(qx::MouseKind::LeftDown, p);
    EXPECT_EQ(m.view.m_active_tile, 1);
    EXPECT_FALSE(m.view.HasCapture());
    EXPECT_EQ(m.sheets.updates, 1);
    m.Mouse(qx::MouseKind::LeftDown, p);
    EXPECT_TRUE(m.view.HasCapture()) << "the second press starts a drag";
    ASSERT_EQ(m.view.ChildEdits().size(), 1u);
    EXPECT_FALSE(m.view.GetReadoutText().empty());
    m.Mouse(qx::MouseKind::LeftUp, p);
}

TEST(QuorXPSViewMouse, RightPressesRefreshTheSheetsAsLeftPressesDo)
{
    MouseView m;
    auto dc = m.view.GetClientDC();
    m.view.OnPrepareDC(*dc, nullptr);
    const auto centre = [&](int i) {
        qx::CRect r = m.view.m_tiles[static_cast<std::size_t>(i)].m_tile_rect;
        r.NormalizeRect();
        return dc->LPtoDP(r.CenterPoint());
    };
    // On the active tile: only the quantification rows are let go.
    m.Mouse(qx::MouseKind::RightDown, centre(0));
    EXPECT_EQ(m.view.m_active_tile, 0);
    EXPECT_EQ(m.sheets.updates, 0);
    EXPECT_EQ(m.sheets.selected_region, -1);
    EXPECT_EQ(m.sheets.selected_component, -1);
    // On another tile: it becomes active and the sheets follow it.
    m.Mouse(qx::MouseKind::RightDown, centre(1));
    EXPECT_EQ(m.view.m_active_tile, 1);
    EXPECT_EQ(m.sheets.updates, 1);
}

TEST(QuorXPSViewMouse, PicksReachTheProcessingSheetsPageInFront)
{
    qx::CHeadlessDesktopScope desktop;
    MouseView m;
    const CTileDisplay& tile = m.view.m_tiles[0];
    const double x0 = tile.m_min_abscissa, x1 = tile.m_max_abscissa;
    const double y = tile.m_min_ordinate + 0.5 * (tile.m_max_ordinate - tile.m_min_ordinate);
    const double a = x0 + 0.3 * (x1 - x0), b = x0 + 0.6 * (x1 - x0);
    const double step = 0.01 * (x1 - x0);

    m.Drag(m.At(a, y), m.At(b, y));
    EXPECT_TRUE(m.sheets.picks.empty()) << "no page in front";

    // Calibration: the release is the measured energy, the press the cursor's,
    // both as the tile shows them (binding energies here); Shift asks before
    // the cursor energy becomes the true energy.
    m.sheets.page = 1;
    m.Drag(m.At(a, y), m.At(b, y), true);
    ASSERT_EQ(m.sheets.picks.size(), 1u);
    CBlockTransform shown;
    ASSERT_TRUE(m.view.GetActiveTileTransform(shown) && shown.IsReversed());
    EXPECT_NEAR(m.sheets.picks[0][0], 1486.6 - b, step);
    EXPECT_NEAR(m.sheets.picks[0][1], 1486.6 - a, step);
    EXPECT_EQ(m.sheets.picks[0][2], 1.0);

    // Test data: only with Shift or Ctrl, and only after Yes.
    m.sheets.page = 2;
    m.sheets.picks.clear();
    m.Drag(m.At(a, y), m.At(b, y));
    desktop->QueueAnswer(qx::MsgAnswer::No);
    m.Drag(m.At(a, y), m.At(b, y), true);
    EXPECT_TRUE(m.sheets.picks.empty());
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    m.Drag(m.At(a, y), m.At(b, y), true);
    ASSERT_EQ(m.sheets.picks.size(), 1u);
    EXPECT_EQ(m.sheets.picks[0][2], 1.0);

    // Calculator: a Shift drag hands over the box.
    m.sheets.page = 3;
    m.sheets.picks.clear();
    m.Drag(m.At(a, y), m.At(b, y), true);
    ASSERT_EQ(m.sheets.picks.size(), 1u);
    EXPECT_NEAR(m.sheets.picks[0][0], a, step);
    EXPECT_NEAR(m.sheets.picks[0][1], b, step);

    // Data editor: every release selects the nearest point; Shift sets the
    // value there, Shift and Ctrl the unprocessed copy too.
    m.sheets.page = 4;
    m.sheets.picks.clear();
    const qx::CPoint at = m.At(b, y);
    for (const auto& [shift, ctrl] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        m.Mouse(qx::MouseKind::LeftDown, at, shift, ctrl);
        m.Mouse(qx::MouseKind::LeftUp, at, shift, ctrl);
    }
    ASSERT_EQ(m.sheets.picks.size(), 5u);
    EXPECT_EQ(m.sheets.picks[0].size(), 1u);
    EXPECT_NEAR(m.sheets.picks[0][0], b, step);
    EXPECT_NEAR(m.sheets.picks[1][1], y, 0.01 * (tile.m_max_ordinate - tile.m_min_ordinate));
    EXPECT_EQ(m.sheets.picks[1][2], 0.0);
    EXPECT_EQ(m.sheets.picks[3][2], 1.0);
}

TEST(QuorXPSViewMouse, RegionDragsMoveTheRegionAndStopItsLimitsAtTheData)
{
    MouseView m;
    m.sheets.regions = true;
    CVamasBlock* block = m.document.file->GetBlock(0);
    CTileDisplay& tile = m.view.m_tiles[0];
    const double x0 = tile.m_min_abscissa, x1 = tile.m_max_abscissa;
    const double w = x1 - x0;
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, x0 + 0.4 * w);
    region.SetParameter(CQuantRegion::PARAM_END, x0 + 0.6 * w);
    block->AddRegion(region);
    const double y = tile.m_min_ordinate + 0.5 * (tile.m_max_ordinate - tile.m_min_ordinate);
    CQuantRegion* r = block->GetRegion(0);

    // Pressing in the middle moves the whole region.
    m.Drag(m.At(x0 + 0.5 * w, y), m.At(x0 + 0.6 * w, y));
    EXPECT_NEAR(r->GetStart(), x0 + 0.5 * w, 0.01 * w);
    EXPECT_NEAR(r->GetEnd(), x0 + 0.7 * w, 0.01 * w);
    EXPECT_TRUE(m.document.modified);
    EXPECT_EQ(m.sheets.selected_region, 0);

    // A limit dragged past the end of the data stops at the last abscissa value.
    const double start = r->GetStart();
    double first = 0, step = 0;
    int count = 0;
    ASSERT_TRUE(block->GetAbscissa(first, step, count, 0));
    const double last = first + (count - 1) * step;
    const qx::CPoint limit = m.At(r->GetEnd() - 0.01 * w, y);
    const bool reversed = m.At(x1, y).x < m.At(x0, y).x;
    m.Drag(limit, qx::CPoint(reversed ? 0 : 2000, limit.y));
    ASSERT_FALSE(reversed) << "kinetic energy runs left to right";
    EXPECT_DOUBLE_EQ(r->GetStart(), start) << "the other limit keeps its value";
    EXPECT_DOUBLE_EQ(r->GetEnd(), last);

    // With Shift the release height sets the end offset as a fraction of the
    // data at the channel nearest the limit, also at the last channel.
    int n = 0;
    const double* data = nullptr;
    ASSERT_TRUE(block->GetOrdinateArray(block->GetActiveVariableIndex(), n, data) && data && n > 0);
    const qx::CPoint end = m.At(r->GetEnd() - 0.01 * w, 0.5 * data[n - 1]);
    m.Drag(end, qx::CPoint(2000, end.y), true);
    EXPECT_DOUBLE_EQ(r->GetEnd(), last);
    EXPECT_NEAR(r->GetEndOffset(), 50.0, 3.0);
}

// A press near a limit drags the limit drawn there, in either direction of
// the abscissa; the limit on the other side keeps its value.
TEST(QuorXPSViewMouse, ALimitDragMovesTheLimitUnderThePressWhicheverWayTheAbscissaRuns)
{
    for (const int reversed : {0, 1}) {
        for (const bool left : {true, false}) {
            MouseView m;
            m.sheets.regions = true;
            CVamasBlock* block = m.document.file->GetBlock(0);
            CTileDisplay& tile = m.view.m_tiles[0];
            const double x0 = tile.m_min_abscissa, w = tile.m_max_abscissa - x0;
            const double start = x0 + 0.3 * w, end = x0 + 0.7 * w;
            CQuantRegion region;
            region.SetParameter(CQuantRegion::PARAM_START, start);
            region.SetParameter(CQuantRegion::PARAM_END, end);
            block->AddRegion(region);
            tile.m_switch_abscissa_plot = reversed;
            m.view.RescaleAllTiles(true);
            const double y = tile.m_min_ordinate + 0.5 * (tile.m_max_ordinate - tile.m_min_ordinate);
            ASSERT_EQ(m.At(start, y).x > m.At(end, y).x, reversed != 0);
            // The limit drawn on the pressed side and the one facing it.
            const double near = (left != (reversed != 0)) ? start : end;
            const double other = near == start ? end : start;
            const qx::CPoint press = m.At(near + 0.05 * (other - near), y);
            const qx::CPoint to(press.x + (left ? -30 : 30), press.y);
            m.Drag(press, to);
            const CQuantRegion* r = block->GetRegion(0);
            const double moved = near == start ? r->GetStart() : r->GetEnd();
            const double kept = near == start ? r->GetEnd() : r->GetStart();
            SCOPED_TRACE(testing::Message() << "reversed " << reversed << ", left " << left);
            EXPECT_DOUBLE_EQ(kept, other);
            EXPECT_GT(std::fabs(moved - near), 0.01 * w);
            EXPECT_LT(std::fabs(moved - near), 0.2 * w);
            EXPECT_LT(r->GetStart(), r->GetEnd());
        }
    }
}

TEST(QuorXPSViewMouse, ReadoutFormatsFollowTheIntensity)
{
    EXPECT_EQ(CQuorXPSView::FormatReadout(284.8, 1234.56), "284.8000 , 1234.6");
    EXPECT_EQ(CQuorXPSView::FormatReadout(284.8, 1.5e7), "284.8000 , 1.5e+07");
    EXPECT_EQ(CQuorXPSView::FormatReadoutWithDelta(1.0, 5.0, 0.5, 0.25), "1.0000, 5.0000 [0.5000, 0.25000]");
    EXPECT_EQ(CQuorXPSView::FormatReadoutWithDelta(1.0, 0.5, 0.5, 0.25), "1.0000, 0.50000 [0.5000, 0.250000]");
    EXPECT_EQ(CQuorXPSView::FormatReadoutWithDelta(1.0, 1e7, 0.5, 2e6), "1.0000, 1e+07 [0.5000, 2e+06]");
}

}  // namespace

namespace {

TEST(QuorXPSViewCommands, ZoomStepAndTogglesActOnTheActiveTile)
{
    MouseView m;
    CTileDisplay& tile = m.view.m_tiles[0];
    const double x0 = tile.m_min_abscissa, x1 = tile.m_max_abscissa;
    const double w = x1 - x0;
    ASSERT_TRUE(m.view.ZoomActiveTile(x0 + 0.2 * w, x0 + 0.4 * w));
    tile.PushZoom();

    // Step Right moves by half the interval and keeps its width.
    ASSERT_TRUE(m.view.OnCmdMsg(32815));
    EXPECT_NEAR(tile.m_min_abscissa, x0 + 0.3 * w, 1e-6 * w);
    EXPECT_NEAR(tile.m_max_abscissa, x0 + 0.5 * w, 1e-6 * w);
    // Step Left twice; the interval stops at the start of the data.
    m.view.OnCmdMsg(32817);
    m.view.OnCmdMsg(32817);
    m.view.OnCmdMsg(32817);
    EXPECT_NEAR(tile.m_min_abscissa, x0, 1e-6 * w);
    EXPECT_NEAR(tile.m_max_abscissa - tile.m_min_abscissa, 0.2 * w, 1e-6 * w);

    // Zoom Out walks back to the full range.
    m.view.OnCmdMsg(32788);
    EXPECT_NEAR(tile.m_max_abscissa - tile.m_min_abscissa, w, 1e-6 * w);

    // Toggles flip the tile's switches and leave the other tile alone.
    const int components = tile.m_draw_components;
    ASSERT_TRUE(m.view.OnCmdMsg(32807));
    EXPECT_NE(tile.m_draw_components, components);
    EXPECT_EQ(m.view.m_tiles[1].m_draw_components, components);
    const int log = tile.m_use_log_scale;
    m.view.OnCmdMsg(32878);
    EXPECT_NE(tile.m_use_log_scale, log);

    qx::CCmdUI ui(32788);
    EXPECT_TRUE(m.view.OnUpdateCmdUI(ui));
    EXPECT_TRUE(ui.IsEnabled());

    // Without an active tile the commands do nothing.
    m.view.m_active_tile = 7;
    const int invalidations = m.host.Invalidations();
    m.view.OnCmdMsg(32815);
    EXPECT_EQ(m.host.Invalidations(), invalidations);
}

// Zoom Out walks the levels backwards from the zoom index and wraps to the
// newest; it marks the last region, Zoom In and Reset take the mark away.
TEST(QuorXPSViewCommands, ZoomOutWrapsAndOnlyItMarksTheLastRegion)
{
    MouseView m;
    CTileDisplay& tile = m.view.m_tiles[0];
    tile.m_last_region_marker_auto = 1;
    const double x0 = tile.m_min_abscissa, w = tile.m_max_abscissa - x0;
    ASSERT_TRUE(m.view.ZoomActiveTile(x0 + 0.1 * w, x0 + 0.5 * w));
    ASSERT_TRUE(tile.PushZoom());
    ASSERT_TRUE(m.view.ZoomActiveTile(x0 + 0.2 * w, x0 + 0.3 * w));
    ASSERT_TRUE(tile.PushZoom());
    ASSERT_EQ(tile.m_zoom_stack.size(), 3u);
    tile.m_zoom_position = 1;
    const std::pair<double, double> shown[] = {{0.1, 0.5}, {0.0, 1.0}, {0.2, 0.3}, {0.1, 0.5}};
    for (const auto& [lo, hi] : shown) {
        ASSERT_TRUE(m.view.OnCmdMsg(cmd::kZoomOut));
        EXPECT_NEAR(tile.m_min_abscissa, x0 + lo * w, 1e-9 * w);
        EXPECT_NEAR(tile.m_max_abscissa, x0 + hi * w, 1e-9 * w);
        EXPECT_EQ(tile.m_draw_last_region_marker, 1);
    }
    // Zoom In without a box keeps the range and drops the mark.
    ASSERT_TRUE(m.view.OnCmdMsg(cmd::kZoomIn));
    EXPECT_NEAR(tile.m_min_abscissa, x0 + 0.1 * w, 1e-9 * w);
    EXPECT_EQ(tile.m_zoom_stack.size(), 3u);
    EXPECT_EQ(tile.m_draw_last_region_marker, 0);
    m.view.OnCmdMsg(cmd::kZoomOut);
    ASSERT_EQ(tile.m_draw_last_region_marker, 1);
    ASSERT_TRUE(m.view.OnCmdMsg(cmd::kResetZoom));
    EXPECT_NEAR(tile.m_max_abscissa - tile.m_min_abscissa, w, 1e-9 * w);
    EXPECT_EQ(tile.m_zoom_stack.size(), 1u) << "no regions: the full range only";
    EXPECT_EQ(tile.m_draw_last_region_marker, 0);
}

}  // namespace

namespace {

TEST(QuorXPSViewTileFormat, ASavedPageReadsBackAndBadFilesChangeNothing)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    MouseView m;
    m.view.m_tiles[1].SetBlockIndices({1, 0});
    m.view.m_tiles[1].m_draw_residual = 1;
    m.view.m_tiles[1].m_only_display_block_comment_in_first_tile = 1;
    const std::string path = dir.Path("page.tff");
    ASSERT_TRUE(m.view.WriteTileFormatFile(path));
    EXPECT_FALSE(m.view.WriteTileFormatFile(""));
    EXPECT_FALSE(m.view.WriteTileFormatFile(dir.Path("missing/folder/page.tff")));

    m.view.m_tiles.resize(1);
    m.view.m_page_format = CTileFormat(1);
    ASSERT_TRUE(m.view.ReadTileFormatFile(path, true, false, false));
    ASSERT_EQ(m.view.GetTileCount(), 2);
    std::vector<int> blocks;
    ASSERT_TRUE(m.view.GetTileBlockIndices(1, blocks));
    EXPECT_EQ(blocks, (std::vector<int>{1, 0}));
    EXPECT_EQ(m.view.m_tiles[1].m_draw_residual, 1);
    EXPECT_EQ(m.view.m_page_format.GetTileCount(), 2);
    const std::vector<std::string>& first_lines = m.view.m_tiles[0].m_describe_lines;
    EXPECT_EQ(m.view.m_tiles[1].m_describe_lines, std::vector<std::string>(first_lines.size(), " "))
        << "the second tile leaves its block comment to the first";
    EXPECT_TRUE(desktop->Messages().empty()) << "saved for this file: no question";

    // Saved for another VAMAS file: the rescale question.
    m.document.path = "/data/other.vms";
    desktop->QueueAnswer(qx::MsgAnswer::No);
    ASSERT_TRUE(m.view.ReadTileFormatFile(path, true, false, false));
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_NE(desktop->Messages()[0].find("Would you like to rescale the Intensity Scale?"), std::string::npos);

    // Text that is not a tile-format file, or no file: nothing changes.
    const std::string bad = dir.Write("bad.tff", "BEGIN VAMAS\nno tiles here\n");
    std::vector<std::string> messages;
    EXPECT_FALSE(m.view.ReadTileFormatFile(bad, false, false, false, &messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(m.view.ReadTileFormatFile(dir.Path("none.tff"), false, false, false));
    EXPECT_FALSE(m.view.LoadPageLayoutFile(bad));
    EXPECT_EQ(m.view.GetTileCount(), 2);

    // As a page layout the page tiles take the blocks in turn.
    ASSERT_TRUE(m.view.LoadPageLayoutFile(path));
    ASSERT_TRUE(m.view.GetTileBlockIndices(1, blocks));
    EXPECT_EQ(blocks, std::vector<int>{1});

    // Two tiles saved one to a page read back as two pages, the second one
    // within the scroll range.
    m.view.m_page_format = CTileFormat(1);
    const std::string two_pages = dir.Path("two-pages.tff");
    ASSERT_TRUE(m.view.WriteTileFormatFile(two_pages));
    m.view.m_page_format = CTileFormat(2);
    m.view.SetPageCount(1);
    const int one_page = m.host.ScrollTotal().cy;
    ASSERT_TRUE(m.view.ReadTileFormatFile(two_pages, false, false, false));
    EXPECT_EQ(m.view.m_page_count, 2);
    EXPECT_EQ(m.host.ScrollTotal().cy, 2 * one_page);
}

// "Load Page Layout File ..." picks a file of the page-layout folder in the
// file browser and spreads the blocks over its page tiles, an inset showing
// what its parent shows. Cancelling loads nothing; a file that is no
// tile-format file changes nothing.
TEST(QuorXPSViewTileFormat, LoadPageLayoutFileTakesAFileOfThePageLayoutFolder)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    CQuorXPSApp app;
    app.SetInstallDirectory(dir.Path(""));
    const std::string folder = dir.Path("QuorXPS.PTF");
    std::filesystem::create_directory(folder);
    const int saved_mode = CFileInfoBrowserDlg::FileBrowserMode();
    CFileInfoBrowserDlg::FileBrowserMode() = 0;
    MouseView m;
    // Three page tiles and an inset of the third.
    m.view.m_tiles.push_back(m.view.m_tiles[0]);
    m.view.m_tiles.push_back(m.view.m_tiles[0]);
    m.view.m_tiles[3].m_parent_tile_index = 2;
    m.view.m_page_format = CTileFormat(3);
    ASSERT_TRUE(m.view.WriteTileFormatFile(folder + "/three.tff"));
    dir.Write("QuorXPS.PTF/bad.tff", "BEGIN VAMAS\nno tiles here\n");
    dir.Write("QuorXPS.PTF/other.txt", "");
    m.view.m_tiles.resize(1);
    m.view.m_page_format = CTileFormat(1);

    const auto choose_row = [&](int row) {
        desktop->QueueDialog([row, &folder](qx::CDialogDriver& d) {
            EXPECT_EQ(d.Dialog().GetCaption(), "Select the Page Layout TFF File");
            EXPECT_EQ(d.Text(CFileInfoBrowserDlg::kFolderId), folder);
            qx::CListCtrl& list = d.List(CFileInfoBrowserDlg::kListId);
            EXPECT_EQ(list.GetItemCount(), 2) << "the tile-format files only";
            if (row < 0) {
                d.Close();
                return;
            }
            list.ClickRow(row);
            d.Click(CFileInfoBrowserDlg::kSelectId);
        });
        m.view.OnCmdMsg(cmd::kLoadPageLayout);
    };
    choose_row(-1);
    EXPECT_EQ(m.view.GetTileCount(), 1) << "cancelled";
    choose_row(0);  // bad.tff
    EXPECT_EQ(m.view.GetTileCount(), 1);
    EXPECT_TRUE(desktop->Messages().empty()) << "the command says nothing of its own";

    choose_row(1);  // three.tff
    ASSERT_EQ(m.view.GetTileCount(), 4);
    EXPECT_TRUE(desktop->Messages().empty()) << "no question about the intensity scales";
    EXPECT_EQ(m.view.m_page_format.GetTileCount(), 3);
    for (const auto& [tile, block] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0}, std::pair{3, 0}}) {
        std::vector<int> blocks;
        ASSERT_TRUE(m.view.GetTileBlockIndices(tile, blocks));
        EXPECT_EQ(blocks, std::vector<int>{block}) << tile;
    }
    CFileInfoBrowserDlg::FileBrowserMode() = saved_mode;
}

// The name proposed for saving a page: the document's file name with its
// ".vms", or else its last extension, replaced; folders end at "/" or "\\".
TEST(QuorXPSViewTileFormat, TheProposedNameFollowsTheDocumentsFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/data/survey.vms", "survey.tff"},     {"C:\\data\\survey.vms", "survey.tff"},
        {"/data/run.2.vms.bak", "run.2.tff"},   {"/data/spectra.txt", "spectra.tff"},
        {"/data/plain", "/data/plain.tff"},     {"survey", "survey.tff"},
    };
    for (const auto& [document, name] : cases)
        EXPECT_EQ(CQuorXPSView::DefaultTileFormatFileName(document), name) << document;
}

// An older file is read over the view's tiles: rows its version lacks and
// members outside the section keep the values the tiles had.
TEST(QuorXPSViewTileFormat, AnOlderFileReadsOverTheViewsTiles)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    MouseView m;
    const std::string path = dir.Path("page.tff");
    m.view.m_tiles[0].m_draw_residual = 1;
    ASSERT_TRUE(m.view.WriteTileFormatFile(path));
    // Version 1 ends after the block lines: cut each section there.
    std::vector<std::string> lines;
    {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        bool skipping = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "53") {
                lines.push_back("1");
                skipping = false;
                continue;
            }
            if (line.rfind("m_autoscale_flag", 0) == 0)
                skipping = true;
            if (line == "1" || line.rfind("m_major_direction", 0) == 0 || line.rfind("m_num_in_m", 0) == 0)
                skipping = false;
            if (!skipping)
                lines.push_back(line);
        }
    }
    std::string old_text;
    for (const std::string& line : lines)
        old_text += line + "\n";
    const std::string old_path = dir.Write("old.tff", old_text);

    m.view.m_tiles[0].m_draw_residual = 0;
    m.view.m_tiles[0].m_tile_key_both_sides = 1;
    m.view.m_tiles[1].m_flip_direction = 1;
    ASSERT_TRUE(m.view.ReadTileFormatFile(old_path, false, false, false));
    ASSERT_EQ(m.view.GetTileCount(), 2);
    EXPECT_EQ(m.view.m_tiles[0].m_draw_residual, 1) << "rows of version 1 are read";
    EXPECT_EQ(m.view.m_tiles[0].m_tile_key_both_sides, 1) << "a row after version 1 keeps its value";
    EXPECT_EQ(m.view.m_tiles[1].m_flip_direction, 1) << "a member outside the section keeps its value";
}

// A region over most of the first tile and a peak in its middle (position
// within 0.3 of the width either side, FWHM limits 0.3 to 4); `top` becomes
// the highest ordinate at the centre that picks the peak to move.
void AddDraggablePeak(MouseView& m, double& centre, double& top)
{
    CVamasBlock* block = m.document.file->GetBlock(0);
    CTileDisplay& tile = m.view.m_tiles[0];
    const double x0 = tile.m_min_abscissa, w = tile.m_max_abscissa - x0;
    block->AddRegion(vamas_test::FitRegion(0, x0 + 0.05 * w, x0 + 0.95 * w));
    CalculateBackground(*block);
    centre = x0 + 0.5 * w;
    block->m_components.push_back(vamas_test::FitPeak(600.0, centre, 1.5, 0.3 * w));
    CalculateComponentConcentrations(*block);
    m.view.RescaleAllTiles(true);
    top = 0.0;
    for (int k = 400; k >= 0 && top == 0.0; --k) {
        const double y = tile.m_min_ordinate + k * 0.005 * (tile.m_max_ordinate - tile.m_min_ordinate);
        CComponent* c = nullptr;
        int hit = 0, index = -1;
        tile.HitTestComponent(m.document.file.get(), c, hit, index, centre, y, 0);
        if (hit == 1)
            top = y;
    }
}

TEST(QuorXPSViewMouse, ComponentDragsMoveThePeakAndChangeItsWidth)
{
    CScopedSettings settings;  // the line shapes
    MouseView m;
    m.sheets.components = true;
    CVamasBlock* block = m.document.file->GetBlock(0);
    CTileDisplay& tile = m.view.m_tiles[0];
    const double w = tile.m_max_abscissa - tile.m_min_abscissa;
    double centre = 0.0, top = 0.0;
    AddDraggablePeak(m, centre, top);
    ASSERT_NE(top, 0.0) << "the peak can be picked";
    const CComponent& c = block->m_components[0];

    // Move: the position follows the cursor, the press height keeps the area.
    m.Drag(m.At(centre, top), m.At(centre + 0.1 * w, top));
    EXPECT_NEAR(c.GetPosition(), centre + 0.1 * w, 0.01 * w);
    EXPECT_NEAR(c.GetArea(), 600.0, 90.0);
    EXPECT_EQ(tile.m_zoomed, 0) << "a component drag leaves no zoom box";
    EXPECT_EQ(m.sheets.selected_component, 0);
    EXPECT_TRUE(m.document.modified);

    // A move past the position limits keeps the last accepted position.
    const double before = c.GetPosition();
    m.Drag(m.At(before, top), m.At(before + 0.5 * w, top));
    EXPECT_LE(c.GetPosition(), centre + 0.3 * w + 1e-9);

    // Width: pressing lower on the flank and pulling outwards widens the peak.
    const double fwhm = c.GetFwhm();
    const double p = c.GetPosition();
    // Half way down the flank: the middle of the ordinates that pick it for its width.
    const double flank = p + 0.5 * fwhm;
    std::vector<double> widening;
    for (int j = 400; j >= 0; --j) {
        const double y = tile.m_min_ordinate + j * 0.005 * (tile.m_max_ordinate - tile.m_min_ordinate);
        CComponent* hitc = nullptr;
        int hit = 0, index = -1;
        tile.HitTestComponent(m.document.file.get(), hitc, hit, index, flank, y, 0);
        if (hit == 2)
            widening.push_back(y);
    }
    ASSERT_FALSE(widening.empty()) << "the flank can be picked";
    const double y_flank = widening[widening.size() / 2];
    m.Drag(m.At(flank, y_flank), m.At(p + 2.0 * (flank - p), y_flank));
    // Twice as far from the position: twice the width, within a pixel of the press.
    EXPECT_GT(c.GetFwhm(), 1.6 * fwhm);
    EXPECT_LT(c.GetFwhm(), 2.4 * fwhm);
    EXPECT_DOUBLE_EQ(c.GetPosition(), p) << "a width drag keeps the position";
}

// While a component is dragged the tile's picture stays as it is: each move
// replaces XOR outlines of the moved peak on the overlay. The release clears
// them and repaints the tile as a paint of the moved peak draws it.
TEST(QuorXPSViewMouse, AComponentDragDrawsOutlinesOverTheStillTileUntilTheRelease)
{
    CScopedSettings settings;
    const auto make = [](MouseView& m, double& centre, double& top) {
        m.sheets.components = true;
        m.view.m_tiles[0].m_draw_residual = 0;
        AddDraggablePeak(m, centre, top);
        m.host.Paint();
        m.host.PaintInvalid();
    };
    MouseView m;
    double centre = 0.0, top = 0.0;
    make(m, centre, top);
    ASSERT_NE(top, 0.0);
    const CTileDisplay& tile = m.view.m_tiles[0];
    const double w = tile.m_max_abscissa - tile.m_min_abscissa;
    // The device x of the highest point of every curve on the overlay.
    const auto curve_tops = [&m] {
        std::vector<int> tops;
        for (const qx::OverlayFigure& f : m.host.Overlay().Figures()) {
            EXPECT_EQ(f.rop, qx::RasterOp::XorPen);
            if (f.kind == qx::OverlayKind::Polyline && f.points.size() > 10)
                tops.push_back(std::min_element(f.points.begin(), f.points.end(), [](qx::CPoint a, qx::CPoint b) {
                                   return a.y < b.y;
                               })->x);
        }
        return tops;
    };

    const int invalidations = m.host.Invalidations();
    m.Mouse(qx::MouseKind::LeftDown, m.At(centre, top));
    std::vector<int> tops = curve_tops();
    ASSERT_FALSE(tops.empty()) << "the press shows the outlines";
    for (const double shift : {0.05, 0.1, 0.02}) {
        const qx::CPoint to = m.At(centre + shift * w, top);
        const std::size_t overlay_repaints = m.host.OverlayRepaints().size();
        m.Mouse(qx::MouseKind::Move, to);
        EXPECT_GT(m.host.OverlayRepaints().size(), overlay_repaints) << shift;
        EXPECT_EQ(m.host.Invalidations(), invalidations) << "the tile is not repainted while dragging";
        tops = curve_tops();
        ASSERT_FALSE(tops.empty()) << shift;
        for (const int x : tops)
            EXPECT_NEAR(x, to.x, 4) << "only the moved peak's outlines, under the cursor: " << shift;
    }
    m.Mouse(qx::MouseKind::LeftUp, m.At(centre + 0.02 * w, top));
    EXPECT_TRUE(m.host.Overlay().IsEmpty());
    EXPECT_GT(m.host.Invalidations(), invalidations);
    const std::vector<qx::DrawCall> after = m.host.PaintInvalid();
    EXPECT_TRUE(m.host.LastPaintClip().IsRectEmpty()) << "the whole view";

    // The same peak placed there without a drag.
    MouseView placed;
    double placed_centre = 0.0, placed_top = 0.0;
    make(placed, placed_centre, placed_top);
    placed.document.file->GetBlock(0)->m_components[0] = m.document.file->GetBlock(0)->m_components[0];
    CalculateComponentConcentrations(*placed.document.file->GetBlock(0));
    const std::vector<qx::DrawCall> fresh = placed.host.Paint();
    ASSERT_EQ(after.size(), fresh.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].op, fresh[i].op) << i;
        EXPECT_EQ(after[i].points, fresh[i].points) << i << " " << after[i].op;
        EXPECT_EQ(after[i].rect, fresh[i].rect) << i;
        EXPECT_EQ(after[i].text, fresh[i].text) << i;
        EXPECT_EQ(after[i].pen, fresh[i].pen) << i;
        EXPECT_EQ(after[i].rop, fresh[i].rop) << i;
    }
}

// The background layer rides on a component drag's overlay in XOR: drawn
// twice at the press and once each time a move takes the overlay off and puts
// it on, so what the drag leaves as it was cancels, and a change shows the
// layer of the press and the layer now.
TEST(QuorXPSViewMouse, AComponentDragShowsTheBackgroundLayerOnlyWhereItChanged)
{
    CScopedSettings settings;
    MouseView m;
    m.sheets.components = true;
    m.view.m_tiles[0].m_draw_residual = 0;
    double centre = 0.0, top = 0.0;
    AddDraggablePeak(m, centre, top);
    ASSERT_NE(top, 0.0);
    m.host.Paint();
    CTileDisplay& tile = m.view.m_tiles[0];
    CVamasBlock* block = m.document.file->GetBlock(0);
    const double w = tile.m_max_abscissa - tile.m_min_abscissa;
    const auto layer = [&] {
        qx::COverlay recorded;
        {
            qx::COverlayDrawContext dc(recorded, m.view.GetCaps(), {});
            m.view.OnPrepareDC(dc, nullptr);
            dc.SelectPen(qx::kWhitePen);
            dc.SetROP2(qx::RasterOp::XorPen);
            tile.DrawBackgroundLayer(&dc, m.document.file.get());
        }
        return recorded.Figures();
    };
    const auto on_overlay = [&m](const std::vector<qx::OverlayFigure>& figures) {
        std::size_t n = 0;
        for (const qx::OverlayFigure& f : figures)
            n += static_cast<std::size_t>(
                std::count(m.host.Overlay().Figures().begin(), m.host.Overlay().Figures().end(), f));
        return n;
    };
    const std::vector<qx::OverlayFigure> pressed = layer();
    ASSERT_FALSE(pressed.empty());

    m.Mouse(qx::MouseKind::LeftDown, m.At(centre, top));
    EXPECT_FALSE(m.host.Overlay().IsEmpty()) << "the outlines";
    EXPECT_EQ(on_overlay(pressed), 0u) << "twice at the press";
    m.Mouse(qx::MouseKind::Move, m.At(centre + 0.05 * w, top));
    EXPECT_EQ(on_overlay(pressed), 0u) << "the drag left the background as it was";

    // A background that changes while the drag lasts.
    for (double& v : *block->m_background)
        v *= 0.5;
    const std::vector<qx::OverlayFigure> changed = layer();
    m.Mouse(qx::MouseKind::Move, m.At(centre + 0.1 * w, top));
    EXPECT_EQ(on_overlay(pressed), pressed.size()) << "the layer of the press";
    EXPECT_EQ(on_overlay(changed), changed.size()) << "the layer now";

    // Nothing of it over background-subtracted data.
    tile.m_draw_bg_subtracted = 1;
    m.Mouse(qx::MouseKind::Move, m.At(centre + 0.12 * w, top));
    EXPECT_EQ(on_overlay(pressed) + on_overlay(changed), 0u);
    m.Mouse(qx::MouseKind::LeftUp, m.At(centre + 0.12 * w, top));
    EXPECT_TRUE(m.host.Overlay().IsEmpty());
}

}  // namespace

namespace {

TEST(QuorXPSViewMouse, BackgroundDragsPullTheRegionsEndDown)
{
    CScopedSettings settings;
    MouseView m;
    m.sheets.components = true;
    CVamasBlock* block = m.document.file->GetBlock(0);
    CTileDisplay& tile = m.view.m_tiles[0];
    const double x0 = tile.m_min_abscissa, w = tile.m_max_abscissa - x0;
    block->AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, x0 + 0.05 * w, x0 + 0.95 * w));
    CalculateBackground(*block);
    CalculateRegionAreas(*block);
    m.view.RescaleAllTiles(true);
    const CQuantRegion& region = *block->GetRegion(0);
    const double area = region.GetArea();

    // Pressed on the background near the region's start, pulled down by a
    // fifth of the intensity there: the start offset becomes about 20 %.
    const double x = x0 + 0.07 * w;
    const double b = block->GetBackgroundAt(x);
    const double intensity = block->GetDataAtNearestChannel(region.GetStart());
    m.Drag(m.At(x, b), m.At(x, b - 0.2 * intensity));
    EXPECT_NEAR(region.GetStartOffset(), 20.0, 2.0);
    EXPECT_DOUBLE_EQ(region.GetEndOffset(), 0.0);
    EXPECT_LT(block->GetBackgroundAt(x), b - 0.1 * intensity) << "the background follows";
    EXPECT_GT(block->GetRegion(0)->GetArea(), area) << "the area is recomputed";
    EXPECT_EQ(tile.m_zoomed, 0) << "a background drag leaves no zoom box";
    EXPECT_EQ(m.sheets.selected_region, 0);
    EXPECT_TRUE(m.document.modified);

    // A press away from the background is a zoom box and changes nothing.
    const double offset = region.GetStartOffset();
    const double top = tile.m_max_ordinate;
    m.Drag(m.At(x, 0.9 * top), m.At(x + 0.1 * w, 0.7 * top));
    EXPECT_DOUBLE_EQ(region.GetStartOffset(), offset);
    EXPECT_EQ(tile.m_zoomed, 1);
}

}  // namespace

// A region dragged, or its background pulled, changes the active tile's
// block: the tiles that show that block repaint, the others keep their
// picture. A quantification table on the page repaints it all.
TEST(QuorXPSViewMouse, RegionDragsRepaintTheTilesOfTheirBlock)
{
    MouseView m;
    m.sheets.regions = true;
    // Four tiles: block 0, blocks 1 and 0 overlaid, block 1 twice.
    m.view.m_tiles.resize(4);
    m.view.m_tiles[0].SetBlockIndices({0});
    m.view.m_tiles[1].SetBlockIndices({1, 0});
    m.view.m_tiles[2].SetBlockIndices({1});
    m.view.m_tiles[3].SetBlockIndices({1});
    m.view.m_page_format = CTileFormat(4);
    m.view.RelayoutTiles();
    m.view.RescaleAllTiles(true);
    m.view.SetActiveTile(0, 0, 0);
    CVamasBlock* block = m.document.file->GetBlock(0);
    const CTileDisplay& tile = m.view.m_tiles[0];
    const double x0 = tile.m_min_abscissa, w = tile.m_max_abscissa - x0;
    block->AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, x0 + 0.3 * w, x0 + 0.5 * w));
    CalculateBackground(*block);
    const double y = tile.m_min_ordinate + 0.5 * (tile.m_max_ordinate - tile.m_min_ordinate);
    const auto device_rect = [&m](int index) {
        auto dc = m.view.GetClientDC();
        m.view.OnPrepareDC(*dc, nullptr);
        qx::CRect r = dc->LPtoDP(m.view.m_tiles[static_cast<std::size_t>(index)].m_tile_rect);
        r.NormalizeRect();
        return r;
    };
    const auto covers = [](const qx::CRect& outer, const qx::CRect& inner) {
        return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
               outer.bottom >= inner.bottom;
    };
    const auto meets = [](const qx::CRect& a, const qx::CRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };

    for (const bool annotated : {false, true}) {
        SCOPED_TRACE(annotated ? "a quantification table on the page" : "no table");
        if (annotated)
            m.document.file->GetBlock(1)->InsertAnnotation(-1, "annot quant basic Data 0.1 0.9", "");
        ASSERT_EQ(annotated, m.document.file->GetBlock(1)->HasQuantAnnotation() != 0);
        m.host.PaintInvalid();
        const double start = block->GetRegion(0)->GetStart();
        m.Drag(m.At(x0 + 0.4 * w, y), m.At(x0 + 0.45 * w, y));
        ASSERT_NE(block->GetRegion(0)->GetStart(), start) << "the region moved";
        const std::vector<qx::DrawCall> calls = m.host.PaintInvalid();
        EXPECT_FALSE(calls.empty());
        const qx::CRect clip = m.host.LastPaintClip();
        if (annotated) {
            EXPECT_TRUE(clip.IsRectEmpty()) << "the whole view repaints";
            continue;
        }
        ASSERT_FALSE(clip.IsRectEmpty()) << "not the whole view";
        EXPECT_TRUE(covers(clip, device_rect(0)));
        EXPECT_TRUE(covers(clip, device_rect(1))) << "the overlay shows the block too";
        EXPECT_FALSE(meets(clip, device_rect(2))) << "a tile of another block keeps its picture";
        EXPECT_FALSE(meets(clip, device_rect(3)));
    }
}
