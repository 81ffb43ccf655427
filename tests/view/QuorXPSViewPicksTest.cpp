// What the mouse hands to the rest of the program besides zooming and
// dragging: the cursor markers of the second file and of the dynamic SIMS
// calibration page, the calibration line, the element pages' bands, the
// spectrum picked with Shift+Ctrl, the right button's propagation and the
// normalisation marker.
#include "../support/ViewMouse.h"
#include "ViewTestSupport.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Two tiles of one block each, the first active, on the headless host.
struct PickView {
    PickView()
    {
        view.SetViewDocument(&document);
        view.SetSelectionSource(&browser);
        view.SetViewSheets(&sheets);
        view.AttachHost(&host);
        view_test::OneBlockPerTile(view, 2);
    }
    ~PickView() { view.AttachHost(nullptr); }
    CTileDisplay& Tile() { return view.m_tiles[0]; }
    // The stored values at fractions of the active tile's window.
    double X(double f) { return Tile().m_min_abscissa + f * (Tile().m_max_abscissa - Tile().m_min_abscissa); }
    double Y(double f) { return Tile().m_min_ordinate + f * (Tile().m_max_ordinate - Tile().m_min_ordinate); }
    qx::CPoint At(double x, double y) { return view_test::DevicePointAt(view, x, y); }
    // The stored abscissa and ordinate the view reads at device point `p`.
    void Values(qx::CPoint p, double& x, double& y)
    {
        CBlockTransform t;
        view.GetActiveTileTransform(t);
        auto dc = view.GetClientDC();
        view.OnPrepareDC(*dc, nullptr);
        const qx::CPoint l = dc->DPtoLP(p);
        x = t.ClientToX(l.x);
        y = t.ClientToY(l.y);
    }
    void Mouse(qx::MouseKind kind, qx::CPoint p, bool shift = false, bool ctrl = false)
    {
        qxtest::SendMouse(view, kind, p, shift, ctrl);
    }
    view_test::CTestDocument document{2};
    view_test::CTestBrowser browser;
    view_test::CTestSheets sheets;
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};
};

TEST(QuorXPSViewPicks, MarkersOfTheSecondFileAndTheDynamicSimsBox)
{
    PickView v;
    const qx::CPoint press = v.At(v.X(0.3), v.Y(0.2)), release = v.At(v.X(0.6), v.Y(0.7));
    double px = 0, py = 0, rx = 0, ry = 0;
    v.Values(press, px, py);
    v.Values(release, rx, ry);

    // The main file and no page that takes a box: a drag leaves no marker.
    // (Each drag leaves a pending zoom box, dropped here so that the next
    // click does not zoom.)
    qxtest::DragMouse(v.view, press, release);
    EXPECT_EQ(v.view.m_marker_x1, CQuorXPSView::kUnsetMarker);
    v.Tile().m_zoomed = 0;

    // In the second file a click marks one label-variable value, a Shift
    // drag the range between press and release.
    v.document.file_index = 1;
    v.Mouse(qx::MouseKind::LeftDown, release);
    v.Mouse(qx::MouseKind::LeftUp, release);
    EXPECT_DOUBLE_EQ(v.view.m_marker_x1, rx);
    EXPECT_DOUBLE_EQ(v.view.m_marker_x2, rx);
    qxtest::DragMouse(v.view, press, release, true);
    v.Tile().m_zoomed = 0;
    EXPECT_DOUBLE_EQ(v.view.m_marker_x1, rx);
    EXPECT_DOUBLE_EQ(v.view.m_marker_x2, px);
    EXPECT_EQ(v.view.m_marker_y1, CQuorXPSView::kUnsetMarker);
    v.document.file_index = 0;

    // The dynamic SIMS calibration page: a Shift drag marks the box, which
    // the page receives as press and release abscissae and ordinates when the
    // view paints; every release selects the cycles under the cursor.
    v.sheets.sims = true;
    qxtest::DragMouse(v.view, press, release, true);
    v.Tile().m_zoomed = 0;
    ASSERT_FALSE(v.sheets.cycles.empty());
    EXPECT_EQ(v.sheets.cycles.back(), (std::vector<double>{rx, px, rx}));
    v.host.Paint();
    ASSERT_FALSE(v.sheets.boxes.empty());
    EXPECT_EQ(v.sheets.boxes.back(), (std::vector<double>{px, rx, py, ry}));
    // Without Shift: the point alone, the range start 1e200.
    v.Mouse(qx::MouseKind::LeftDown, release);
    v.Mouse(qx::MouseKind::LeftUp, release);
    EXPECT_EQ(v.sheets.cycles.back(), (std::vector<double>{rx, 1e200, rx}));
    v.host.Paint();
    EXPECT_EQ(v.sheets.boxes.back(),
              (std::vector<double>{CQuorXPSView::kUnsetMarker, rx, CQuorXPSView::kUnsetMarker,
                                   CQuorXPSView::kUnsetMarker}));
}

TEST(QuorXPSViewPicks, TheCalibrationLineFollowsACtrlDragAndSendsPressAndRelease)
{
    PickView v;
    v.sheets.calibration = true;
    const qx::CPoint press = v.At(v.X(0.4), v.Y(0.5)), release = v.At(v.X(0.55), v.Y(0.5));
    double px = 0, py = 0, rx = 0, ry = 0;
    v.Values(press, px, py);
    v.Values(release, rx, ry);
    const auto xor_curves = [](const std::vector<qx::DrawCall>& calls) {
        int n = 0;
        for (const qx::DrawCall& c : calls)
            n += c.op == "Polyline" && c.rop == qx::RasterOp::XorPen && c.points.size() > 10;
        return n;
    };
    v.Mouse(qx::MouseKind::LeftDown, press, false, true);
    EXPECT_EQ(v.view.m_calibration_drag, 1);
    EXPECT_EQ(xor_curves(v.host.Paint()), 1) << "the block's curve drawn again over the tile";
    v.Mouse(qx::MouseKind::Move, release, false, true);
    EXPECT_DOUBLE_EQ(v.view.m_calibration_offset, rx - px);
    v.Mouse(qx::MouseKind::LeftUp, release, false, true);
    CBlockTransform t;
    v.view.GetActiveTileTransform(t);
    ASSERT_EQ(v.sheets.calibrations.size(), 1u);
    EXPECT_EQ(v.sheets.calibrations[0], (std::vector<double>{t.ToDataX(px), t.ToDataX(rx), 1.0}))
        << "the line measured at the press moved to the release";
    EXPECT_EQ(xor_curves(v.host.Paint()), 0);

    // A plain click still sends the release as the measured energy.
    v.Mouse(qx::MouseKind::LeftDown, release);
    v.Mouse(qx::MouseKind::LeftUp, release);
    EXPECT_EQ(v.sheets.calibrations.back(), (std::vector<double>{t.ToDataX(rx), t.ToDataX(rx), 0.0}));
}

TEST(QuorXPSViewPicks, ElementBandsAndTheSpectrumPickedWithShiftCtrl)
{
    PickView v;
    CBlockTransform t;
    v.view.GetActiveTileTransform(t);
    const qx::CPoint press = v.At(v.X(0.4), v.Y(0.5)), there = v.At(v.X(0.6), v.Y(0.3));
    v.sheets.elements = true;
    // Ctrl: an 8-pixel strip under the cursor from the press height down to the plot's foot.
    v.Mouse(qx::MouseKind::LeftDown, press, false, true);
    v.Mouse(qx::MouseKind::Move, there, false, true);
    EXPECT_EQ(v.view.m_band_start, qx::CPoint(there.x - 4, press.y));
    const int foot = v.view.m_band_end.y;
    EXPECT_EQ(v.view.m_band_end.x, there.x + 4);
    v.Mouse(qx::MouseKind::LeftUp, there, false, true);
    // Shift+Ctrl: the plot's whole width.
    v.Mouse(qx::MouseKind::LeftDown, press, true, true);
    v.Mouse(qx::MouseKind::Move, there, true, true);
    EXPECT_EQ(v.view.m_band_end.y, foot);
    EXPECT_LT(v.view.m_band_start.x, v.At(t.GetDataXMin(), v.Y(0.5)).x + 1);
    EXPECT_GT(v.view.m_band_end.x, v.At(t.GetDataXMax(), v.Y(0.5)).x - 1);
    v.Mouse(qx::MouseKind::LeftUp, there, true, true);
    EXPECT_TRUE(v.browser.toggled.empty()) << "an element page takes Shift+Ctrl for its band";

    // Without an element page Shift+Ctrl on the curve toggles that block in the browser.
    v.sheets.elements = false;
    const CVamasBlock& block = v.document.file->m_blocks[0];
    const double x = v.X(0.5);
    const qx::CPoint on_curve = v.At(x, block.GetOrdinateAt(x));
    v.Mouse(qx::MouseKind::LeftDown, on_curve, true, true);
    v.Mouse(qx::MouseKind::LeftUp, on_curve, true, true);
    EXPECT_EQ(v.browser.toggled, (std::vector<int>{0}));
    const qx::CPoint off_curve = v.At(x, v.Y(0.98));
    v.Mouse(qx::MouseKind::LeftDown, off_curve, true, true);
    v.Mouse(qx::MouseKind::LeftUp, off_curve, true, true);
    EXPECT_EQ(v.browser.toggled.size(), 1u);
}

TEST(QuorXPSViewPicks, TheRightButtonPropagatesAndAsksForSeveralLabels)
{
    qx::CHeadlessDesktopScope desktop;
    PickView v;
    for (int b = 0; b < 2; ++b)
        v.document.file->m_blocks[b].SetSpeciesLabel(b == 0 ? "C" : "O");
    v.browser.selected = {1};
    std::vector<std::string> sources;
    int match_option = -1;
    CQuorXPSView::ChoosePropagation = [&](CQuorXPSView::PropagationChoice& c) {
        sources.push_back(c.source_text);
        match_option = c.options[6];
        return false;
    };
    const qx::CPoint p = v.At(v.X(0.5), v.Y(0.5));
    // One label: straight to the propagation dialog.
    v.Mouse(qx::MouseKind::RightDown, p);
    v.Mouse(qx::MouseKind::RightUp, p);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0], "Source: Block 0");
    EXPECT_TRUE(desktop->Calls().empty());
    // With Ctrl or Shift the release does nothing.
    v.Mouse(qx::MouseKind::RightUp, p, false, true);
    EXPECT_EQ(sources.size(), 1u);

    // Two labels: the question; No propagates and matches from each label.
    v.Tile().SetBlockIndices({0, 1});
    desktop->QueueAnswer(qx::MsgAnswer::No);
    v.Mouse(qx::MouseKind::RightUp, p);
    ASSERT_EQ(desktop->Calls().size(), 1u);
    EXPECT_NE(desktop->Calls()[0].text.find("Propagate and Match Elememt Transition Fields using 2 VAMAS blocks"),
              std::string::npos);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[1], "Source: Block 0; Block 1; ");
    EXPECT_EQ(match_option, 1);
    EXPECT_EQ(v.view.m_propagate_options[6], 0) << "the match option goes back after the release";
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    v.Mouse(qx::MouseKind::RightUp, p);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[2], "Source: Block 0");
    CQuorXPSView::ChoosePropagation = nullptr;
}

TEST(QuorXPSViewPicks, ShiftMovesTheNormalisationMarkerOfANormalisedTile)
{
    view_test::DefaultTileGuard defaults;
    PickView v;
    CTileDisplay& tile = v.Tile();
    tile.m_normalise_display = 1;
    const double marker = tile.m_normalise_marker_energy;
    const qx::CPoint p = v.At(v.X(0.7), v.Y(0.4));
    v.Mouse(qx::MouseKind::LeftDown, p);
    v.Mouse(qx::MouseKind::LeftUp, p);
    EXPECT_DOUBLE_EQ(tile.m_normalise_marker_energy, marker) << "without Shift the marker stays";
    double x = 0, y = 0;
    v.Values(p, x, y);
    v.Mouse(qx::MouseKind::LeftDown, p, true);
    v.Mouse(qx::MouseKind::LeftUp, p, true);
    EXPECT_DOUBLE_EQ(tile.m_normalise_marker_energy, x);
    EXPECT_DOUBLE_EQ(CQuorXPSView::DefaultTileDisplay.m_normalise_marker_energy, x) << "new tiles take it";
}

TEST(QuorXPSViewPicks, TheReadoutBoxFitsItsTextAtTheSameCorner)
{
    PickView v;
    const qx::CPoint press = v.At(v.X(0.3), v.Y(0.4));
    v.Mouse(qx::MouseKind::LeftDown, press);
    const qx::CChildEdit* box = v.view.GetChildEdit(CQuorXPSView::kReadoutEditId);
    ASSERT_TRUE(box);
    const qx::CRect first = box->Rect();
    v.Mouse(qx::MouseKind::Move, v.At(v.X(0.5), v.Y(0.6)));
    ASSERT_EQ(v.view.GetChildEdit(CQuorXPSView::kReadoutEditId), box);
    EXPECT_GT(box->Rect().Width(), first.Width()) << "the distances from the press lengthen the text";
    EXPECT_EQ(box->Rect().right, first.right);
    EXPECT_EQ(box->Rect().bottom, first.bottom);
    v.Mouse(qx::MouseKind::LeftUp, v.At(v.X(0.5), v.Y(0.6)));
}

// While dragging over a time-of-flight spectrum the read-out gives masses:
// the cursor's and its distance from the press.
TEST(QuorXPSViewPicks, TheReadoutOfAToFSpectrumIsInMasses)
{
    PickView v;
    CVamasBlock& block = *v.document.file->GetBlock(0);
    block.SetTechnique(kTechniqueSIMS);
    block.SetAbscissaLabel("Time Bin");
    block.SetToFMassCalibration(1e-5, 1e-4, 1e-6);
    ASSERT_TRUE(block.IsToFTimeBinSpectrum());
    const qx::CPoint press = v.At(v.X(0.3), v.Y(0.4)), cursor = v.At(v.X(0.6), v.Y(0.5));
    v.Mouse(qx::MouseKind::LeftDown, press);
    v.Mouse(qx::MouseKind::Move, cursor);
    double px = 0, py = 0, cx = 0, cy = 0;
    v.Values(press, px, py);
    v.Values(cursor, cx, cy);
    CBlockTransform t;
    ASSERT_TRUE(v.view.GetActiveTileTransform(t));
    const double mass = block.TimeBinToMass(t.ToDataX(cx)), press_mass = block.TimeBinToMass(t.ToDataX(px));
    ASSERT_GT(std::fabs(mass - t.ToDataX(cx)), 1.0) << "masses and flight times differ here";
    EXPECT_EQ(v.view.GetReadoutText(),
              CQuorXPSView::FormatReadoutWithDelta(mass, t.ToDataY(cy), std::fabs(mass - press_mass),
                                                   std::fabs(t.ToDataY(cy) - t.ToDataY(py))));
    v.Mouse(qx::MouseKind::LeftUp, cursor);
}

}  // namespace
