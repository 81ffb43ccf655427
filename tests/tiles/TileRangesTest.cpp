// Block lists, display ranges, the transforms of every block and the
// layout of the tile's bands and data area.
#include "TileTestSupport.h"
#include "platform/StringUtil.h"
#include "settings/Settings.h"

#include "fit/Component.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using tile_test::MetricContext;

// Follows one spectrum of 101 channels, 0.5 apart, through a fresh set of ranges: the abscissa
// fits the data exactly, while the ordinate gets room above the peak but none below the minimum.
TEST(TileRanges, OneXpsBlockRangeAndHeadroom)
{
    auto file = tile_test::MakeXpsFile(1, 101);
    MetricContext dc;
    CTileDisplay tile;
    // Deliberately far outside the data, so the marker has to be moved: 20 % into the 50 wide
    // range, to 1196.6.
    tile.m_normalise_marker_energy = 5000.0;
    // The last argument asks for new ranges; other tests pass 0 to keep the window already
    // displayed.
    ASSERT_EQ(tile.SetBlocks(0, &dc, file.get(), {0}, 1), 1);
    // Binding energies 1486.6 - KE: 250 .. 300 stored as KE 1186.6 .. 1236.6.
    EXPECT_NEAR(tile.m_min_abscissa, 1186.6, 1e-9);
    EXPECT_NEAR(tile.m_max_abscissa, 1236.6, 1e-9);
    double lo = 1e300, hi = -1e300;
    // Rebuilds the counts with the values MakeXpsFile is expected to use, so the limits are
    // derived here and not read back from the tile.
    for (double v : tile_test::PeakCounts(101, 1000.0, 0.3, 200.0)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_NEAR(tile.m_min_ordinate, lo, 1e-9);
    EXPECT_NEAR(tile.m_max_ordinate, hi + 0.15 * (hi - lo), 1e-9);
    EXPECT_NEAR(tile.m_normalise_marker_energy, 1186.6 + 0.2 * 50.0, 1e-9);
    // Fresh ranges leave exactly one entry on the zoom stack, the full view.
    ASSERT_EQ(tile.m_zoom_stack.size(), 1u);
    EXPECT_EQ(tile.m_abscissa_type, 0);
    EXPECT_EQ(tile.m_zero_baseline, 0);
}

TEST(TileRanges, FlatAndDegenerateSpectraGiveDrawableRanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // In order: no spread, a single channel, no data at all, and values that are not finite. None
    // of them may reach the ranges as NaN, infinity or a zero width.
    const std::vector<std::vector<double>> cases = {
        {7.0, 7.0, 7.0, 7.0}, {42.0}, {}, {1.0, nan, 3.0}, {1.0, inf, -inf, 2.0}};
    for (const auto& counts : cases) {
        CVamasFile file;
        if (counts.empty()) {
            // An empty list of counts is turned into a block that never had ordinates, rather than
            // one built from zero channels.
            file.m_blocks.emplace_back();  // a block without data
            file.m_blocks.back().SetTechnique(kTechniqueXPS);
        } else {
            tile_test::AddXpsBlock(file, counts, 1000.0, 1.0, "odd");
        }
        MetricContext dc;
        CTileDisplay tile;
        tile_test::LayOut(tile, dc, file, {0});
        EXPECT_TRUE(std::isfinite(tile.m_min_ordinate) && std::isfinite(tile.m_max_ordinate));
        // Strictly less, because a range of zero width cannot be scaled to the page.
        EXPECT_LT(tile.m_min_ordinate, tile.m_max_ordinate);
        EXPECT_LT(tile.m_min_abscissa, tile.m_max_abscissa);
        // There is nothing to compare here; the point is that drawing such a block comes to an
        // end.
        tile.Draw(&dc, &file, 1, TileDrawSwitches{});
    }
    CVamasFile flat;
    tile_test::AddXpsBlock(flat, {7.0, 7.0, 7.0, 7.0}, 1000.0, 1.0, "flat");
    MetricContext dc;
    CTileDisplay tile;
    tile.SetBlocks(0, &dc, &flat, {0}, 1);
    // A flat spectrum at 7 is opened by 1 to each side. The 15 % headroom adds nothing because the
    // spread it is taken from is zero.
    EXPECT_EQ(tile.m_min_ordinate, 6.0);
    EXPECT_EQ(tile.m_max_ordinate, 8.0);
}

TEST(TileRanges, SourceEnergiesLineUpInBindingEnergy)
{
    CVamasFile file;
    const auto counts = tile_test::PeakCounts(101, 500.0, 0.5, 100.0);
    // Both spectra start at a binding energy of 300: 1486.6 - 1186.6 and 1253.6 - 953.6. Their
    // kinetic energies differ by the 233 between the sources.
    tile_test::AddXpsBlock(file, counts, 1186.6, 0.5, "Al", 1486.6);
    tile_test::AddXpsBlock(file, counts, 953.6, 0.5, "Mg", 1253.6);
    MetricContext dc;
    CTileDisplay tile;
    tile_test::LayOut(tile, dc, file, {0, 1});
    const CBlockTransform al = tile.m_blocks[0].GetTransform();
    const CBlockTransform mg = tile.m_blocks[1].GetTransform();
    EXPECT_NEAR(mg.GetDataXMin() - al.GetDataXMin(), -233.0, 1e-9);
    // Equal binding energies land at equal client x.
    EXPECT_EQ(al.DataXToClient(al.ToDataX(1200.0)), mg.DataXToClient(mg.ToDataX(967.0)));
    // The binding-energy axis runs from high to low.
    EXPECT_TRUE(al.IsReversed());

    // A new reference block with the other source keeps the displayed window.
    const double width = tile.m_max_abscissa - tile.m_min_abscissa;
    // With the last argument 0 the window is kept, but its limits are kinetic energies of the
    // reference block. Changing the reference from the first source to the second moves them by
    // -233 and leaves the width alone.
    tile.SetBlocks(0, &dc, &file, {1, 0}, 0);
    EXPECT_NEAR(tile.m_max_abscissa - tile.m_min_abscissa, width, 1e-9);
    EXPECT_NEAR(tile.m_min_abscissa, 1186.6 - 233.0, 1e-6);
}

TEST(TileRanges, CountsPerSecondScalesByDwellTime)
{
    CVamasFile file;
    const auto counts = tile_test::PeakCounts(51, 500.0, 0.5, 100.0);
    // The last argument is the dwell time. Equal counts over 1 s and 4 s are different rates,
    // which is what the two transforms must bring out.
    tile_test::AddXpsBlock(file, counts, 1186.6, 1.0, "1 s", 1486.6, 1);
    tile_test::AddXpsBlock(file, counts, 1186.6, 1.0, "4 s", 1486.6, 4);
    MetricContext dc;
    CTileDisplay tile;
    tile_test::LayOut(tile, dc, file, {0, 1});
    const CBlockTransform a = tile.m_blocks[0].GetTransform();
    const CBlockTransform b = tile.m_blocks[1].GetTransform();
    // One window in counts per second covers four times as many counts in the 4 s block, so its
    // upper limit in data units is four times higher.
    EXPECT_NEAR(b.GetDataYMax(), 4.0 * a.GetDataYMax(), 1e-9 * std::fabs(a.GetDataYMax()));
}

// A new reference block keeps a counts-per-second window in counts per
// second; an XPS reference without a dwell time counts as one second.
TEST(TileRanges, NewReferenceBlockKeepsTheCountsPerSecondWindow)
{
    CVamasFile file;
    const auto counts = tile_test::PeakCounts(51, 500.0, 0.5, 100.0);
    tile_test::AddXpsBlock(file, counts, 1186.6, 1.0, "2 s", 1486.6, 2);
    tile_test::AddXpsBlock(file, counts, 1186.6, 1.0, "4 s", 1486.6, 4);
    tile_test::AddXpsBlock(file, counts, 1186.6, 1.0, "no dwell time", 1486.6, 0);
    double unused = 0.0;
    // Guards the premise of the second case: this block really reports no dwell time.
    ASSERT_FALSE(file.m_blocks[2].GetTotalDwellTime(unused));
    MetricContext dc;
    // Each pair is the old reference block and the factor expected on changing to the 4 s block: 4
    // / 2 = 2 from the first, and 4 / 1 = 4 from the one without a dwell time, so 10 .. 100
    // becomes 20 .. 200 or 40 .. 400.
    for (const auto& [previous, factor] : {std::pair{0, 2.0}, std::pair{2, 4.0}}) {
        CTileDisplay tile;
        tile_test::LayOut(tile, dc, file, {previous});
        // The conversion under test belongs to ordinate type 0, so the case would prove nothing
        // with another type.
        ASSERT_EQ(tile.m_ordinate_type, 0);
        // A window set by hand, unrelated to the data, shows that the limits are converted and not
        // worked out afresh.
        tile.m_min_ordinate = 10.0;
        tile.m_max_ordinate = 100.0;
        ASSERT_EQ(tile.SetBlocks(0, &dc, &file, {1}, 0), 1);
        EXPECT_NEAR(tile.m_min_ordinate, 10.0 * factor, 1e-9) << previous;
        EXPECT_NEAR(tile.m_max_ordinate, 100.0 * factor, 1e-9) << previous;
    }
}

TEST(TileRanges, ManyBlocksAndLayoutBands)
{
    // One, ten and a hundred blocks must give the same stacking of bands; the number of blocks may
    // change their heights but not how they join.
    for (int n : {1, 10, 100}) {
        auto file = tile_test::MakeXpsFile(n, 201);
        MetricContext dc;
        CTileDisplay tile;
        tile.m_draw_block_comments = 1;
        tile_test::LayOut(tile, dc, *file, tile_test::FirstBlocks(n));
        ASSERT_EQ(static_cast<int>(tile.m_blocks.size()), n);
        // Bands stacked: heading on top, describe under it, data area below.
        EXPECT_EQ(tile.m_heading_rect.bottom, 0);
        EXPECT_EQ(tile.m_describe_rect.bottom, tile.m_heading_rect.top);
        EXPECT_EQ(tile.m_data_area_rect.bottom, tile.m_describe_rect.top);
        EXPECT_EQ(tile.m_data_area_rect.top, -1000);
        // The graph area lies inside the data area, room taken for the axes.
        const CWinPosition& g = tile.m_graph_position;
        EXPECT_GT(g.m_corner1.x, tile.m_data_area_rect.left);
        EXPECT_GT(g.m_corner1.y, tile.m_data_area_rect.top);
        // The upper edge may touch the data area, unlike the other three, which must stay clear of
        // it.
        EXPECT_LE(g.m_corner2.y, tile.m_data_area_rect.bottom);
        EXPECT_LT(g.m_corner2.x, tile.m_data_area_rect.right);
        // Every block is drawn over the whole graph area.
        for (const CBlockDisplay& b : tile.m_blocks) {
            const CBlockTransform t = b.GetTransform();
            EXPECT_EQ(t.GetClientX1(), g.m_corner1.x);
            EXPECT_EQ(t.GetClientX2(), g.m_corner2.x);
        }
        EXPECT_EQ(tile.m_annotations.size(), static_cast<std::size_t>(n));
    }
}

TEST(TileRanges, OffsetPlanesStackBlocks)
{
    auto file = tile_test::MakeXpsFile(5, 51);
    MetricContext dc;
    CTileDisplay tile;
    tile.m_offset_enabled_flag = 1;
    tile.m_percentage_offset = 90;
    tile.SetBlocks(0, &dc, file.get(), tile_test::FirstBlocks(5), 1);
    tile.CalcPlanes(file.get(), qx::CPoint(0, 0), qx::CPoint(1000, 1000));
    // Five blocks have four gaps, and the 100 units between the first and the last are shared
    // equally: 25 each.
    const int expected[] = {0, 25, 50, 75, 100};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tile.GetBlockPosition(file.get(), tile.m_blocks[i], i).m_corner1.y, expected[i]);
    tile.m_reverse_flag = 1;
    // The planes are worked out again after the flag changes, before any position is read; the
    // first and last block have then traded places.
    tile.CalcPlanes(file.get(), qx::CPoint(0, 0), qx::CPoint(1000, 1000));
    EXPECT_EQ(tile.GetBlockPosition(file.get(), tile.m_blocks[0], 0).m_corner1.y, 100);
    EXPECT_EQ(tile.GetBlockPosition(file.get(), tile.m_blocks[4], 4).m_corner1.y, 0);
}

// In the 3D geometry blocks stand in depth by their label values; a block
// whose value is unset stays on the front plane and leaves the others'
// spacing alone.
TEST(TileRanges, DepthByLabelValuesSkipsUnsetValues)
{
    auto file = tile_test::MakeXpsFile(4, 51);
    file->GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    const double values[] = {0.0, 10.0, CVamasBlock::kUnset, 20.0};
    for (int b = 0; b < 4; ++b) {
        // Room for one value is made in the block before the value is stored.
        file->GetBlock(b)->SetNumberOfExperimentalVariables(1);
        file->SetBlockLabelVariableValue(b, values[b]);
    }
    MetricContext dc;
    CTileDisplay tile;
    // Set before SetBlocks and CalcPlanes, since depth by label value belongs to this geometry.
    tile.m_tile_geometry = 1;
    tile.SetBlocks(0, &dc, file.get(), tile_test::FirstBlocks(4), 1);
    tile.CalcPlanes(file.get(), qx::CPoint(0, 0), qx::CPoint(1000, 1000));
    const int front = tile.GetBlockPosition(file.get(), tile.m_blocks[0], 0).m_corner1.y;
    const int middle = tile.GetBlockPosition(file.get(), tile.m_blocks[1], 1).m_corner1.y;
    const int back = tile.GetBlockPosition(file.get(), tile.m_blocks[3], 3).m_corner1.y;
    EXPECT_NE(front, back);
    // The label 10 is halfway between 0 and 20, so its block stands halfway in depth, give or take
    // one unit of rounding. If depth went by position in the list, block 1 of four would stand at
    // a third.
    EXPECT_NEAR(middle, (front + back) / 2.0, 1.0);
    EXPECT_EQ(tile.GetBlockPosition(file.get(), tile.m_blocks[2], 2).m_corner1.y, front);
}

TEST(TileRanges, HalfPageAndHeaderStrip)
{
    MetricContext dc;
    CTileDisplay tile;
    tile.m_tile_rect = qx::CRect(0, 100, 500, 400);
    // With every title switched off the heading still keeps a strip of at least 4 units.
    tile.m_draw_title = tile.m_draw_title_using_sampleid = tile.m_draw_title_from_text = 0;
    tile.m_half_page = 1;
    EXPECT_EQ(tile.CalcLayout(&dc), 1);
    const int h = tile.m_heading_rect.Height();
    EXPECT_GE(h, 4);
    // The room under the heading is halved and the data area keeps the upper part: for a strip of
    // 4 its lower edge would be at 100 + 296 / 2 = 248.
    EXPECT_EQ(tile.m_data_area_rect.top, 100 + (400 - h - 100) / 2);
    // Without a context nothing changes.
    const qx::CRect data = tile.m_data_area_rect;
    // The flag is changed first so that a layout carried out by mistake would move the data area
    // and be noticed.
    tile.m_half_page = 0;
    EXPECT_EQ(tile.CalcLayout(nullptr), 0);
    EXPECT_EQ(tile.m_data_area_rect, data);

    tile.m_half_page = 0;
    tile.m_parent_x1 = 0.25;
    tile.m_parent_y1 = 0.5;
    tile.m_parent_x2 = 0.75;
    tile.m_parent_y2 = 1.0;
    // The four fractions are applied to the parent's 400 by 200: x from 100 + 0.25 * 400 = 200 to
    // 400, y from 200 + 0.5 * 200 = 300 to 400.
    tile.SetRectInParent(qx::CRect(100, 200, 500, 400));
    EXPECT_EQ(tile.m_tile_rect, qx::CRect(200, 300, 400, 400));
}

TEST(TileRanges, MissingFileAndBlocksAreRefused)
{
    MetricContext dc;
    CTileDisplay tile;
    EXPECT_EQ(tile.SetBlocks(0, &dc, nullptr, {0}, 1), 0);
    EXPECT_EQ(tile.CalcRanges(0, &dc, nullptr, 1), 0);
    auto file = tile_test::MakeXpsFile(2, 21);
    // Gives the tile a valid list first, so the next call tests a refused change of reference
    // block and not an empty tile.
    tile.SetBlocks(0, &dc, file.get(), {0, 1}, 1);
    EXPECT_EQ(tile.SetBlocks(0, &dc, file.get(), {7}, 0), 0);  // a new first block that does not exist
    // An index that stops resolving is skipped by drawing.
    tile.SetBlockIndices({0, 9});
    EXPECT_EQ(tile.Draw(&dc, file.get(), 0, TileDrawSwitches{}), 1);
    EXPECT_EQ(tile.GetCurrentSourceEnergy(nullptr), 0.0);
}

}  // namespace

namespace {

// The current block's source energy and dwell time, the abscissa shift by
// source energy, and peak labels from the first block's components.
TEST(TileRanges, CurrentBlockValuesAndPeakLabels)
{
    // Declared first and so destroyed last: the peaks below are evaluated while these settings are
    // in force.
    CScopedSettings settings;  // line shapes
    MetricContext dc;
    auto file = tile_test::MakeXpsFile(2, 101);
    file->m_blocks[1].SetSourceEnergy(1253.6);
    CTileDisplay tile;
    // The marker entries show whether a refused call leaves the lists alone; a successful one
    // later replaces them.
    std::vector<std::string> commands{"keep"}, texts{"keep"};
    EXPECT_EQ(tile.GetCurrentSourceEnergy(file.get()), 0.0);
    EXPECT_EQ(tile.BuildPeakLabelAnnotations(file.get(), commands, texts), 0);
    EXPECT_EQ(commands, std::vector<std::string>{"keep"});

    // Block 1 of the file is listed first, so position 0 in the tile and index 0 in the file are
    // different blocks. The 1253.6 below can come only from going through the tile's list.
    tile_test::LayOut(tile, dc, *file, {1, 0});
    EXPECT_DOUBLE_EQ(tile.GetCurrentSourceEnergy(file.get()), 1253.6);
    EXPECT_GT(tile.GetCurrentDwellTime(file.get()), 0.0);

    struct Case {
        int abscissa_type;
        double reference, shift;
    };
    // Type 1 is left unshifted even with a different source; type 0 moves by the block's energy
    // minus the reference: 0 for equal sources and 1253.6 - 1486.6 = -233 otherwise.
    for (const Case& c : {Case{1, 1486.6, 0.0}, Case{0, 1253.6, 0.0}, Case{0, 1486.6, -233.0}}) {
        tile.m_abscissa_type = c.abscissa_type;
        // The window is set again in each pass, as the shift changes it in place.
        tile.m_min_abscissa = 10.0;
        tile.m_max_abscissa = 20.0;
        EXPECT_EQ(tile.ShiftAbscissaBySourceEnergy(file.get(), c.reference), 1);
        EXPECT_NEAR(tile.m_min_abscissa, 10.0 + c.shift, 1e-9);
        EXPECT_NEAR(tile.m_max_abscissa, 20.0 + c.shift, 1e-9);
    }
    EXPECT_EQ(tile.ShiftAbscissaBySourceEnergy(nullptr, 0.0), 0);

    // Another technique, or a current block the file no longer holds: 0.
    file->m_blocks[1].SetTechnique(kTechniqueSIMS);
    EXPECT_EQ(tile.GetCurrentSourceEnergy(file.get()), 0.0);
    EXPECT_EQ(tile.GetCurrentDwellTime(file.get()), 0.0);
    file->m_blocks[1].SetTechnique(kTechniqueXPS);
    tile.m_current_block = 5;
    EXPECT_EQ(tile.GetCurrentSourceEnergy(file.get()), 0.0);
    // Put back to a valid position for the label checks that follow.
    tile.m_current_block = 0;

    // Labels at the peak above the background; one outside the data is left out.
    CVamasBlock& block = file->m_blocks[1];
    double start = 0.0, step = 0.0;
    int count = 0;
    block.GetAbscissa(start, step, count, 0);
    // The middle channel, 50 steps from the start for 101 channels; the other position is 21 steps
    // beyond the last channel.
    const double inside = start + 0.5 * (count - 1) * step;
    const double outside = start + (count + 20) * step;
    CComponent peak = vamas_test::FitPeak(1000.0, inside, 1.5, 2.0);
    peak.SetName("C 1s");
    CComponent far = vamas_test::FitPeak(1000.0, outside, 1.5, 2.0);
    far.SetName("Far");
    block.AppendComponents({peak, far});
    // The result is the number of labels made. The seeded entries are gone and the peak outside
    // the data has left no gap in the list.
    ASSERT_EQ(tile.BuildPeakLabelAnnotations(file.get(), commands, texts), 1);
    ASSERT_EQ(texts, std::vector<std::string>{"C 1s"});
    double x = 0.0, y = 0.0;
    // The command carries the position as text in data coordinates, so it is parsed back before
    // comparing, with tolerances that allow for the digits lost in printing.
    ASSERT_EQ(std::sscanf(commands[0].c_str(), "annot text peak Data %lg %lg", &x, &y), 2) << commands[0];
    EXPECT_NEAR(x, inside, 1e-3);
    EXPECT_NEAR(y, peak.GetPeakValue(inside) + block.GetBackgroundAt(inside), 1e-3 * std::abs(y));
}

}  // namespace

namespace {

TEST(TileRanges, AutoscaleOverPeakLabelsMarkerAndPerSecondRange)
{
    CScopedSettings settings;
    MetricContext dc;
    auto file = tile_test::MakeXpsFile(2, 101);
    CTileDisplay tile;
    tile_test::LayOut(tile, dc, *file, {0, 1});
    const double top = tile.m_max_ordinate;

    // No peak label: nothing to change.
    EXPECT_EQ(tile.AutoscaleOrdinateStep(file.get(), &dc), 1);
    EXPECT_EQ(tile.m_max_ordinate, top);

    // A vertical label standing on the top of the range raises it until the
    // label fits; one outside the abscissa range is not looked at.
    const double mid = 0.5 * (tile.m_min_abscissa + tile.m_max_abscissa);
    // Placed 50 beyond the right limit and at the full height, so the label would raise the range
    // if its abscissa were ignored.
    const double outside = tile.m_max_abscissa + 50.0;
    CVamasBlock& block = file->m_blocks[1];
    const std::string font = " RGB(0,0,0) Font(12,0,400,0,Arial) Vertical";
    block.InsertAnnotation(0, qx::Format("annot text peak Data %g %g", outside, top) + font, "Far away label");
    tile.AutoscaleOrdinate(file.get(), &dc);
    EXPECT_EQ(tile.m_max_ordinate, top);
    block.InsertAnnotation(1, qx::Format("annot text peak Data %g %g", mid, 0.95 * top) + font, "C 1s C-C");
    tile.AutoscaleOrdinate(file.get(), &dc);
    EXPECT_GT(tile.m_max_ordinate, top);
    // Starts as an inverted interval, so any label extent replaces both limits.
    double lo = 1e9, hi = -1e9;
    ASSERT_EQ(tile.GetPeakLabelExtent(file.get(), &dc, {0, 1}, lo, hi, tile.m_min_abscissa, tile.m_max_abscissa, 1), 1);
    // The extent is in client units with y growing upwards, so the highest label edge must not
    // exceed the client position of the range's maximum; 1 is allowed for rounding.
    EXPECT_LE(hi, tile.m_blocks[0].GetTransform().YToClient(tile.m_max_ordinate) + 1);
    EXPECT_EQ(tile.AutoscaleOrdinateStep(file.get(), &dc), 1);

    // The marker moves 20 % into the first block whose data it misses.
    tile.m_normalise_display = 1;
    // Far outside both spectra, which forces the marker to be moved.
    tile.m_normalise_marker_energy = 1e5;
    ASSERT_EQ(tile.CheckNormaliseMarker(file.get(), {0, 1}), 1);
    std::vector<double> x;
    ASSERT_TRUE(file->m_blocks[0].GetAbscissaValues(x));
    // The abscissa may run either way, so its ends are sorted before the 20 % are taken from the
    // lower one.
    const double lo_x = std::min(x.front(), x.back()), hi_x = std::max(x.front(), x.back());
    EXPECT_NEAR(tile.m_normalise_marker_energy, lo_x + 0.2 * (hi_x - lo_x), 1e-9);

    // Per-second range: read at one block, written back scaled by another's
    // dwell time; counts tiles are left alone.
    double per_lo = 0.0, per_hi = 0.0;
    ASSERT_EQ(tile.GetOrdinateRangePerSecond(file.get(), per_lo, per_hi, 0), 1);
    double t = 0.0;
    ASSERT_TRUE(file->GetBlockTotalDwellTime(0, t));
    // The rate is the limit in counts divided by the dwell time, so multiplying by t gives back
    // the tile's own maximum.
    EXPECT_NEAR(per_hi * t, tile.m_max_ordinate, 1e-9 * tile.m_max_ordinate);
    EXPECT_EQ(tile.SetOrdinateRangePerSecond(file.get(), 2.0, 20.0, 0), 1);
    EXPECT_NEAR(tile.m_max_ordinate, 20.0 * t, 1e-9);
    tile.m_ordinate_type = 1;
    // The call still returns 1 with ordinate type 1, but the limit stays at the 20 * t set before.
    EXPECT_EQ(tile.SetOrdinateRangePerSecond(file.get(), 5.0, 50.0, 0), 1);
    EXPECT_NEAR(tile.m_max_ordinate, 20.0 * t, 1e-9);
    // The tile has two blocks, so position 7 is refused with 0.
    EXPECT_EQ(tile.GetOrdinateRangePerSecond(file.get(), per_lo, per_hi, 7), 0);
}

}  // namespace
