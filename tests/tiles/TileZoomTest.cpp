// The zoom stack, stepping and expanding the abscissa window, autoscale,
// the zoom box and its XOR mark.
#include "TileTestSupport.h"

#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

namespace {

using tile_test::MetricContext;

// A tile over block 0 with counts 0..100 (a ramp) on KE 0..1000, shown as
// stored (kinetic energy, counts).
struct RampTile {
    CVamasFile file;
    MetricContext dc;
    CTileDisplay tile;
    RampTile()
    {
        std::vector<double> counts;
        for (int i = 0; i <= 1000; ++i)
            counts.push_back(i * 0.1);
        tile_test::AddXpsBlock(file, counts, 0.0, 1.0, "ramp");
        file.m_blocks[0].SetTechnique(kTechniqueAESDir);  // shown as stored
        tile.m_tile_rect = qx::CRect(0, -1000, 1600, 0);
        tile.CalcLayout(&dc);
        tile.SetBlocks(0, &dc, &file, {0}, 1);
        tile.SetBlocks(0, &dc, &file, {0}, 1);  // the types set by the first call now hold
    }
    void Window(double x1, double x2)
    {
        tile.m_min_abscissa = x1;
        tile.m_max_abscissa = x2;
    }
};

TEST(TileZoom, StepAndExpandStayInsideTheFullRange)
{
    RampTile r;
    ASSERT_EQ(r.tile.m_abscissa_type, 1);
    ASSERT_NEAR(r.tile.m_min_abscissa, 0.0, 1e-9);
    ASSERT_NEAR(r.tile.m_max_abscissa, 1000.0, 1e-9);
    struct Case {
        double x1, x2;
        bool expand;
        double amount;
        double want1, want2;
    };
    const Case cases[] = {
        {400, 600, false, 0.5, 500, 700},
        {800, 1000, false, 0.5, 800, 1000},
        {0, 200, false, -0.5, 0, 200},
        {400, 600, true, 1.2, 380, 620},
        {0, 1000, true, 1.2, 0, 1000},
    };
    for (const Case& c : cases) {
        r.Window(c.x1, c.x2);
        if (c.expand)
            r.tile.ExpandAbscissa(&r.file, &r.dc, c.amount, 0, 1, 0);
        else
            r.tile.StepAbscissa(&r.file, &r.dc, c.amount, 0, 1, 0.0, 0, 0, 0);
        EXPECT_NEAR(r.tile.m_min_abscissa, c.want1, 1e-9) << c.x1 << ".." << c.x2;
        EXPECT_NEAR(r.tile.m_max_abscissa, c.want2, 1e-9);
    }
}

// A time-of-flight spectrum steps its window in mass; a window pushed back
// against the end of the full range keeps the time-bin width it had.
TEST(TileZoom, TimeOfFlightStepsKeepTheWindowWidthAtTheEnd)
{
    RampTile r;
    CVamasBlock& block = r.file.m_blocks[0];
    block.SetTechnique(kTechniqueSIMS);
    block.SetAbscissaLabel("Time Bin");
    block.SetToFMassCalibration(1e-4, 0.5, 0.1);
    ASSERT_TRUE(block.IsToFTimeBinSpectrum());
    r.tile.SetBlocks(0, &r.dc, &r.file, {0}, 1);
    ASSERT_NEAR(r.tile.m_max_abscissa, 1000.0, 1e-9);
    struct Case {
        bool mass;
        double step;
    };
    // Stepped in mass, 800 .. 900 ends beyond bin 1000 with a narrower window.
    for (const Case& c : {Case{false, 1.5}, Case{true, 70.0}}) {
        r.Window(800, 900);
        if (c.mass)
            r.tile.StepMass(&r.file, &r.dc, c.step, 0, 1, 0.0);
        else
            r.tile.StepAbscissa(&r.file, &r.dc, c.step, 0, 1, 0.0, 0, 0, 0);
        EXPECT_NEAR(r.tile.m_max_abscissa, 1000.0, 1e-9) << c.mass;
        EXPECT_NEAR(r.tile.m_min_abscissa, 900.0, 1e-9) << c.mass;
    }
}

TEST(TileZoom, AutoscaleMargins)
{
    RampTile r;
    struct Case {
        int residual, no_lower, log, zero;
        double lo, hi;
    };
    // Data 0 .. 100 over the whole range.
    const Case cases[] = {{0, 0, 0, 0, -5, 115}, {1, 0, 0, 0, -5, 130}, {0, 1, 0, 0, 0, 115},
                          {0, 0, 1, 0, 0, 200}, {0, 0, 0, 1, 0, 115}};
    for (const Case& c : cases) {
        r.tile.m_draw_residual = c.residual;
        r.tile.m_use_log_scale = c.log;
        r.tile.m_zero_baseline = c.zero;
        r.tile.ZoomTo(&r.file, &r.dc, 0.0, 1000.0, 1, 0, 0.0, c.no_lower, 0, 0);
        EXPECT_NEAR(r.tile.m_min_ordinate, c.lo, 1e-9);
        EXPECT_NEAR(r.tile.m_max_ordinate, c.hi, 1e-9);
    }
}

TEST(TileZoom, SetAbscissaIntervalRoundsToSteps)
{
    RampTile r;
    r.Window(203, 297);
    r.tile.SetAbscissaInterval(&r.file, &r.dc, 50.0, 1, 0, 1.0);
    EXPECT_NEAR(r.tile.m_min_abscissa, 200.0, 1e-9);
    EXPECT_NEAR(r.tile.m_max_abscissa, 300.0, 1e-9);

    // A binding-energy tile over 297 .. 203 eV steps by -10 inwards: 290 .. 210 eV.
    auto file = tile_test::MakeXpsFile(1, 201);
    MetricContext dc;
    CTileDisplay be;
    tile_test::LayOut(be, dc, *file, {0});
    ASSERT_EQ(be.m_abscissa_type, 0);
    be.m_min_abscissa = 1486.6 - 297.0;
    be.m_max_abscissa = 1486.6 - 203.0;
    be.SetAbscissaInterval(file.get(), &dc, 50.0, 1, 0, 1.0);
    EXPECT_NEAR(be.m_min_abscissa, 1486.6 - 290.0, 1e-6);
    EXPECT_NEAR(be.m_max_abscissa, 1486.6 - 210.0, 1e-6);
}

TEST(TileZoom, RegionsFillTheStackAndZoomOutCycles)
{
    RampTile r;
    for (auto [a, b] : {std::pair{280.0, 290.0}, std::pair{530.0, 535.0}}) {
        CQuantRegion region;
        region.m_start = a;
        region.m_end = b;
        r.file.m_blocks[0].m_regions.push_back(region);
    }
    r.tile.ResetZoomToRegions(&r.file, &r.dc);
    ASSERT_EQ(r.tile.m_zoom_stack.size(), 3u);
    EXPECT_NEAR(r.tile.m_zoom_stack[1].GetDataXMin(), 270.0, 1e-9);
    EXPECT_NEAR(r.tile.m_zoom_stack[2].GetDataXMax(), 545.0, 1e-9);
    EXPECT_EQ(r.tile.m_zoom_position, 2);
    const double expected[][2] = {{520, 545}, {270, 300}, {0, 1000}, {520, 545}};
    for (const auto& e : expected) {
        r.tile.ZoomOut(&r.file, &r.dc);
        EXPECT_NEAR(r.tile.m_min_abscissa, e[0], 1e-9);
        EXPECT_NEAR(r.tile.m_max_abscissa, e[1], 1e-9);
    }
}

TEST(TileZoom, ZoomBoxPushesAndMarks)
{
    RampTile r;
    const CWinPosition g = r.tile.m_graph_position;
    const int xa = g.m_corner1.x + (g.m_corner2.x - g.m_corner1.x) / 4;
    const int xb = g.m_corner1.x + (g.m_corner2.x - g.m_corner1.x) / 2;
    // Dragged right to left and top to bottom: the same box.
    ASSERT_EQ(r.tile.SetZoomBox(qx::CRect(xb, g.m_corner2.y - 10, xa, g.m_corner1.y + 10), {}, {}), 1);
    EXPECT_TRUE(r.tile.IsInZoomBox(qx::CPoint((xa + xb) / 2, (g.m_corner1.y + g.m_corner2.y) / 2)));
    EXPECT_FALSE(r.tile.IsInZoomBox(qx::CPoint(xb + 5, g.m_corner1.y + 20)));
    r.dc.ClearCalls();
    r.tile.DrawZoomBoxMark(&r.dc);
    const auto marks = r.dc.CallsOf("Polyline");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].rop, qx::RasterOp::XorPen);
    EXPECT_EQ(marks[0].points.size(), 5u);
    EXPECT_EQ(r.dc.GetROP2(), qx::RasterOp::CopyPen);

    ASSERT_EQ(r.tile.SetRangesFromTransform(&r.file, &r.dc), 1);
    r.tile.PushZoom();
    EXPECT_NEAR(r.tile.m_min_abscissa, 250.0, 2.0);
    EXPECT_NEAR(r.tile.m_max_abscissa, 500.0, 2.0);
    ASSERT_EQ(r.tile.m_zoom_stack.size(), 2u);
    r.tile.ZoomOut(&r.file, &r.dc);  // back to the full range below the new entry
    EXPECT_NEAR(r.tile.m_max_abscissa, 1000.0, 1e-9);
    EXPECT_EQ(r.tile.SetZoomBox(qx::CRect(5, 5, 5, 9), {}, {}), 0);
}

}  // namespace

namespace {

TEST(TileZoom, InsetsTakeTheirPlaceFromTheParentsZoomBox)
{
    // The box's corners as fractions of the parent's data rectangle, in
    // either drag direction; a sibling inset keeps its model's size.
    RampTile r;
    const CWinPosition g = r.tile.m_graph_position;
    const int w = g.m_corner2.x - g.m_corner1.x, h = g.m_corner2.y - g.m_corner1.y;
    const int x1 = g.m_corner1.x + w / 4, x2 = g.m_corner1.x + w / 2;
    const int y1 = g.m_corner1.y + h / 5, y2 = g.m_corner1.y + h / 2;
    CTileDisplay forward, backward;
    ASSERT_EQ(r.tile.SetZoomBox(qx::CRect(x1, y1, x2, y2), {}, {}), 1);
    ASSERT_EQ(forward.SetInsetFromZoomBox(r.tile), 1);
    ASSERT_EQ(r.tile.SetZoomBox(qx::CRect(x2, y2, x1, y1), {}, {}), 1);
    ASSERT_EQ(backward.SetInsetFromZoomBox(r.tile), 1);
    EXPECT_NEAR(forward.m_parent_x1, 0.25, 0.01);
    EXPECT_NEAR(forward.m_parent_x2, 0.5, 0.01);
    EXPECT_NEAR(forward.m_parent_y1, 0.2, 0.01);
    EXPECT_NEAR(forward.m_parent_y2, 0.5, 0.01);
    EXPECT_EQ(backward.m_parent_x1, forward.m_parent_x1);
    EXPECT_EQ(backward.m_parent_y2, forward.m_parent_y2);
    EXPECT_EQ(forward.m_tile_rect, backward.m_tile_rect);

    CTileDisplay sibling;
    ASSERT_EQ(sibling.SetInsetAtZoomBoxWithSizeOf(r.tile, forward), 1);
    EXPECT_NEAR(sibling.m_parent_x2 - sibling.m_parent_x1, forward.m_parent_x2 - forward.m_parent_x1, 1e-12);
    EXPECT_NEAR(sibling.m_parent_y2 - sibling.m_parent_y1, forward.m_parent_y2 - forward.m_parent_y1, 1e-12);

    // Placed again after the parent moved; an ordinary tile is not placed.
    forward.m_parent_tile_index = 0;
    EXPECT_EQ(forward.PlaceInParentTile(r.tile), 1);
    EXPECT_EQ(forward.m_tile_rect, backward.m_tile_rect);
    CTileDisplay ordinary;
    EXPECT_EQ(ordinary.PlaceInParentTile(r.tile), 0);
    r.tile.PushZoom();  // the box is used up
    CTileDisplay late;
    EXPECT_EQ(late.SetInsetFromZoomBox(r.tile), 0);
}

}  // namespace
