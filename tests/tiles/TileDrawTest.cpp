// The 2D drawing through the recording context: the frame, the ticks and
// their labels, the axis titles, the key, the heading, the clip and the
// describe box of geometries that are not drawn; the exact-mass markers;
// and the hit tests.
#include "TileTestSupport.h"

#include "annotations/Annotate.h"
#include "platform/StringUtil.h"
#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "fit/Component.h"
#include "fit/LineShape.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "sims/BlockToFPeaks.h"
#include "vamas/AcquisitionTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

using tile_test::MetricContext;

// Leaves a finished drawing to inspect. The constructor lays out a tile over the first n blocks,
// draws it and keeps the recorded calls in dc, so a test can read them at once, or change a flag,
// clear the calls and draw again. Members are destroyed in reverse order, so the tile goes before
// the context and the file it was drawn from.
struct DrawnTile {
    std::unique_ptr<CVamasFile> file;
    MetricContext dc;
    CTileDisplay tile;
    explicit DrawnTile(int n, int points = 201)
    {
        file = tile_test::MakeXpsFile(n, points);
        // The switches are set before LayOut so that the layout is already made with the key and
        // the block comments turned on.
        tile.m_draw_tile_key = 1;
        tile.m_draw_block_comments = 1;
        tile_test::LayOut(tile, dc, *file, tile_test::FirstBlocks(n));
        // The comment line is put in after LayOut, so the layout and then the ranges are worked
        // out again before drawing. A test that changes such a field later has to repeat the same
        // steps.
        tile.m_describe_lines = {"first comment"};
        tile.CalcLayout(&dc);
        tile.CalcRanges(0, &dc, file.get(), 1);
        // Calls recorded while measuring and laying out are dropped, so what remains in dc comes
        // from the Draw below.
        dc.ClearCalls();
        tile.Draw(&dc, file.get(), 1, TileDrawSwitches{});
    }
    // Texts drawn, with markup text (drawn a character at a time) joined
    // into its runs.
    std::vector<std::string> Texts() const
    {
        // A run starts with a one-character TextOut that has a position, and further single
        // characters are added while they lie less than 20 units from the run's first y. With a
        // first character at y -500, one at -512 (a raised or lowered character) joins, while one
        // at -530 starts a new text. A longer TextOut or a DrawText ends the run. The x position
        // is not compared, so consecutive single characters on one line merge whatever the gap
        // between them.
        std::vector<std::string> texts;
        int run_y = 0;
        bool in_run = false;
        for (const qx::DrawCall& c : dc.Calls()) {
            if (c.op != "TextOut" && c.op != "DrawText")
                continue;
            const bool single = c.op == "TextOut" && c.text.size() == 1;
            if (single && in_run && !c.points.empty() && std::abs(c.points[0].y - run_y) < 20) {
                texts.back() += c.text;
                continue;
            }
            texts.push_back(c.text);
            in_run = single && !c.points.empty();
            // The height is kept from the first character and not moved by joined ones, so a
            // raised character cannot drag the run up or down the page.
            if (in_run)
                run_y = c.points[0].y;
        }
        return texts;
    }
    // Compares whole joined texts, so "Block 1" is not found in "Block 10"; the key count below
    // depends on that. The list is rebuilt from the recorded calls on each use, so it follows a
    // later ClearCalls and Draw.
    bool HasText(const std::string& t) const
    {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }
};

TEST(TileDraw, FrameTicksTitlesAndKey)
{
    // One block gives no key entries to count, ten give an ordinary key and a hundred a crowded
    // one; the frame, titles and ticks must be the same sort in each case.
    for (int n : {1, 10, 100}) {
        DrawnTile d(n);
        const CWinPosition g = d.tile.m_graph_position;
        // The graph box is the data area, closed.
        bool box = false;
        // A closed rectangle takes five points, the fifth returning to the first. Points 0 and 2
        // are therefore opposite corners, and matching them with the two graph corners fixes the
        // box whichever way round it was traced.
        for (const qx::DrawCall& c : d.dc.CallsOf("Polyline"))
            if (c.points.size() == 5 && c.points[0] == g.m_corner1 && c.points[2] == g.m_corner2)
                box = true;
        EXPECT_TRUE(box) << n;
        // Axis titles, binding energy and counts per second.
        EXPECT_TRUE(d.HasText("Binding Energy (eV)")) << n;
        EXPECT_TRUE(d.HasText("CPS")) << n;
        EXPECT_TRUE(d.HasText("first comment"));
        // Tick labels of the reversed binding-energy axis: 200 .. 300 eV,
        // higher values to the left.
        int x280 = 0, x220 = 0;
        for (const qx::DrawCall& c : d.dc.CallsOf("TextOut")) {
            // The position is the first point of the call, or the left edge of its rectangle when
            // the call recorded no points.
            if (c.text == "280")
                x280 = c.points.empty() ? c.rect.left : c.points[0].x;
            if (c.text == "220")
                x220 = c.points.empty() ? c.rect.left : c.points[0].x;
        }
        ASSERT_NE(x280, 0) << n;
        ASSERT_NE(x220, 0);
        EXPECT_LT(x280, x220);
        // Key: one entry per block when more than one block shows.
        int key_entries = 0;
        // With n = 10 the names "Block 1" to "Block 9" are looked for and 9 must be found; with n
        // = 1 the loop does not run and the count stays 0.
        for (int b = 1; b < n; ++b)  // "Block 0" is the heading as well
            key_entries += d.HasText("Block " + std::to_string(b)) ? 1 : 0;
        EXPECT_EQ(key_entries, n - 1);
        // The heading is the block identifier.
        EXPECT_TRUE(d.HasText("Block 0") || n == 1);
        EXPECT_EQ(d.tile.m_heading_text, "Block 0");
        // Spectra drawn clipped to the graph area.
        bool clipped_curve = false;
        // The spectra hold 201 points, so a limit of 100 keeps out the five-point frame and leaves
        // a curve to be checked for clipping.
        for (const qx::DrawCall& c : d.dc.CallsOf("Polyline"))
            if (c.points.size() > 100 && c.clipped)
                clipped_curve = true;
        EXPECT_TRUE(clipped_curve);
        EXPECT_EQ(d.tile.m_has_been_drawn, 1);
    }
}

TEST(TileDraw, OffsetPlotAxesStayOnTheLowestSpectrum)
{
    // The axes of an offset plot belong to its lowest spectrum (the last one
    // when reversed), whichever block is current: the tick labels and titles
    // do not move with the current block.
    auto texts = [](int current, int reverse) {
        // Returns the drawn texts with their positions for one choice of current block. The
        // fixture has already drawn once, so the ranges are worked out again after the offset
        // flags change and the earlier calls are cleared.
        DrawnTile d(3);
        d.tile.m_offset_enabled_flag = 1;
        d.tile.m_reverse_flag = reverse;
        // The key is switched off so that its entries are not among the texts compared.
        d.tile.m_draw_tile_key = 0;
        d.tile.CalcRanges(0, &d.dc, d.file.get(), 1);
        // The current block is set after CalcRanges, so the ranges are the same in the runs
        // compared and a difference in the texts can come from Draw alone.
        d.tile.m_current_block = current;
        d.dc.ClearCalls();
        d.tile.Draw(&d.dc, d.file.get(), 0, TileDrawSwitches{});
        std::vector<std::pair<std::string, qx::CPoint>> out;
        for (const qx::DrawCall& c : d.dc.CallsOf("TextOut"))
            out.emplace_back(c.text, c.points.empty() ? qx::CPoint(c.rect.left, c.rect.top) : c.points[0]);
        return out;
    };
    for (int reverse : {0, 1}) {
        // The run with block 0 current is the reference. With reverse = 1 the lowest spectrum is
        // block 2, so block 0 is then not the lowest, and the three runs agree only if the choice
        // of axes ignores the current block.
        const auto lowest = texts(0, reverse);
        ASSERT_FALSE(lowest.empty());
        EXPECT_EQ(texts(2, reverse), lowest) << reverse;
        EXPECT_EQ(texts(1, reverse), lowest) << reverse;
    }
}

TEST(TileDraw, ArbitraryUnitsTitleIsCentredAlongTheAxis)
{
    auto file = tile_test::MakeXpsFile(1, 201);
    MetricContext dc;
    CTileDisplay tile;
    tile.m_arbitrary_unit_flag = 1;
    tile_test::LayOut(tile, dc, *file, tile_test::FirstBlocks(1));
    dc.ClearCalls();
    tile.Draw(&dc, file.get(), 1, TileDrawSwitches{});
    const CWinPosition g = tile.m_graph_position;
    // The midpoint is taken from the two corners' difference, which works whether y grows or falls
    // from the first corner to the second.
    const int centre = g.m_corner1.y + (g.m_corner2.y - g.m_corner1.y) / 2;
    int found = 0;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut")) {
        // Escapement is in tenths of a degree, so -900 is a quarter turn; it picks the title of
        // the vertical axis out of the horizontal texts.
        if (c.font.escapement != -900 || c.points.empty())
            continue;
        ++found;
        // Running up the page (towards larger y) from half its length below the centre.
        dc.SelectFont(c.font);
        // The extent depends on the selected font, hence the SelectFont before it. The text starts
        // half its length below the centre: with a centre of -500 and a length of 300 the start is
        // at -650, and -650 + 150 gives -500 again. The tolerance of 1 takes up the integer
        // halving.
        const int length = dc.GetTextExtent(c.text).cx;
        EXPECT_GT(length, 0);
        EXPECT_NEAR(c.points[0].y + length / 2, centre, 1) << c.text;
        EXPECT_LT(c.points[0].x, g.m_corner1.x);
    }
    EXPECT_EQ(found, 1);
}

TEST(TileLayout, AcquisitionLinesFromTheBlockTexts)
{
    auto file = tile_test::MakeXpsFile(1, 201);
    CVamasBlock& block = *file->GetBlock(0);
    block.SetDateTime(2024, 3, 7, 14, 5, 9);
    block.SetAnalysisSourceLabel("Al");
    block.SetSourceStrength(150.0);
    block.SetAnalyserMode(0);  // fixed analyser transmission
    block.SetAnalyserPassEnergy(20.0);
    block.SetSignalCollectionTime(0.1);
    block.SetNumberOfScans(2);
    // Two of these have the "name : value" form and reappear in the expected lines with "; "
    // added. The plain note has no place among the closing lines compared below.
    block.m_comment_lines = {"Lens : Hybrid", "Charge Neutraliser : On", "plain note"};
    file->GetExperiment().SetOperatorIdentifier("Jo");
    file->GetExperiment().SetInstrumentModelIdentifier("Not Specified");

    // The expected texts come from the same functions that describe a block elsewhere, and each
    // must report 1 first. The test is thus about which lines are taken and in what order; the
    // wording is pinned just for the source and for the start of the total time.
    std::string date, source, analyser, total;
    ASSERT_EQ(acquisition_texts::AcquiredOn(block, date), 1);
    ASSERT_EQ(acquisition_texts::SourceDescription(block, source), 1);
    ASSERT_EQ(acquisition_texts::AnalyserSettings(block, file.get(), analyser), 1);
    ASSERT_EQ(acquisition_texts::TotalAcquisitionTime(block, file.get(), total), 1);
    EXPECT_EQ(source, "Source: Al (150 W)");
    EXPECT_EQ(total.rfind("Total Acqu Time ", 0), 0u);

    // Each call uses a new tile and context, so the boxed and the plain layout cannot influence
    // one another. The lines are filled in by LayOut, with no drawing needed.
    const auto lines = [&](int boxed) {
        MetricContext dc;
        CTileDisplay tile;
        tile.m_draw_box_on_header = boxed;
        tile.m_draw_acquisition_parameters = 1;
        tile_test::LayOut(tile, dc, *file, tile_test::FirstBlocks(1));
        return tile.m_acquisition_lines;
    };
    const std::vector<std::string> plain = lines(0);
    const std::vector<std::string> want_plain = {analyser, total, "Lens : Hybrid; ", "Charge Neutraliser : On; ",
                                                 date, source, "Operator: Jo"};
    // Only the last seven lines are compared, as other lines may come before them. The size is
    // asserted first because end() minus 7 on a shorter vector would point before its beginning.
    ASSERT_GE(plain.size(), want_plain.size());
    EXPECT_EQ(std::vector<std::string>(plain.end() - static_cast<long>(want_plain.size()), plain.end()), want_plain);

    // The boxed header arranges the same facts differently: the date is in the first line, source
    // and analyser share one line with six spaces between them, and the operator stands last
    // without the "Operator: " prefix. Counting from the end leaves room for further lines after
    // the first.
    const std::vector<std::string> boxed = lines(1);
    ASSERT_GE(boxed.size(), 5u);
    EXPECT_NE(boxed[0].find(date), std::string::npos);
    EXPECT_EQ(boxed[boxed.size() - 5], source + "      " + analyser);
    EXPECT_EQ(boxed[boxed.size() - 4], total);
    EXPECT_EQ(boxed[boxed.size() - 3], "Lens : Hybrid; ");
    EXPECT_EQ(boxed[boxed.size() - 2], "Charge Neutraliser : On; ");
    EXPECT_EQ(boxed.back(), "Jo");
}

TEST(TileLayout, HeadingLabelsAndFirstTileComments)
{
    CScopedSettings settings;
    auto file = tile_test::MakeXpsFile(1, 21);
    CVamasBlock& block = *file->GetBlock(0);
    // The tab is there on purpose: the headings below expect it as a space, "C 1s scan".
    block.SetBlockIdentifier("C 1s\tscan");
    block.SetSampleIdentifier("Wafer");
    struct Case {
        int title, sample_id, from_text;
        const char* heading;
    };
    // The two title switches combine: block identifier, sample identifier, or both as "Wafer : C
    // 1s scan", with "Tile Title" when neither is on. The third switch overrides both, and as no
    // title text has been stored in the block the heading becomes "Title Not Set".
    const Case cases[] = {{1, 0, 0, "C 1s scan"},
                          {0, 1, 0, "Wafer"},
                          {1, 1, 0, "Wafer : C 1s scan"},
                          {0, 0, 0, "Tile Title"},
                          {1, 1, 1, "Title Not Set"}};
    MetricContext dc;
    for (const Case& c : cases) {
        CTileDisplay tile;
        tile.m_draw_title = c.title;
        tile.m_draw_title_using_sampleid = c.sample_id;
        tile.m_draw_title_from_text = c.from_text;
        tile_test::LayOut(tile, dc, *file, {0});
        EXPECT_EQ(tile.m_heading_text, c.heading);
    }

    // Label substitution is exact; "Raman" (not "raman") copies the kinetic
    // energy label into the binding-energy one.
    std::string abscissa;
    // The label to replace is read from the block itself, so the match is exact without the test
    // having to know the wording. Either the binding or the kinetic label may be the one it
    // equals, hence the alternative in the check.
    ASSERT_TRUE(file->GetBlockAbscissaLabel(0, abscissa));
    settings.m_abscissa_input_label = abscissa;
    settings.m_abscissa_new_label = "Energy";
    CTileDisplay substituted;
    tile_test::LayOut(substituted, dc, *file, {0});
    EXPECT_TRUE(substituted.m_be_label == "Energy" || substituted.m_ke_label == "Energy");
    settings.m_abscissa_new_label.clear();
    for (const char* source : {"Raman", "raman"}) {
        block.SetAnalysisSourceLabel(source);
        CTileDisplay tile;
        tile.m_ke_label = "Raman Shift";
        tile.m_be_label = "Binding Energy (eV)";
        tile.UpdateHeaderAndAbscissaLabels(&dc, file.get(), {0});
        // One line covers both spellings: the two labels must be equal for "Raman" and must still
        // differ for "raman".
        EXPECT_EQ(tile.m_be_label == tile.m_ke_label, std::string(source) == "Raman") << source;
    }

    // Only the first tile shows the comment text; the others keep its room.
    CTileDisplay first, second;
    first.m_describe_lines = {"a", "b", "c"};
    first.m_only_display_block_comment_in_first_tile = 1;
    second.m_only_display_block_comment_in_first_tile = 1;
    // The first tile is also matched against itself and must keep its text. The second has no
    // lines of its own and receives three single spaces, one for each of a, b and c, which keeps
    // the same number of lines.
    first.MatchFirstTileComment(first);
    second.MatchFirstTileComment(first);
    EXPECT_EQ(first.m_describe_lines, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(second.m_describe_lines, (std::vector<std::string>{" ", " ", " "}));

    // The offset-plot cycle of four presses: on, order reversed, order
    // restored, off; the next press starts it again.
    CTileDisplay offset;
    // Each pair is (offset on, reversed). The pair {1, 0} occurs after the first and after the
    // third press but leads to {1, 1} in one case and {0, 0} in the other, so the cycle cannot be
    // worked out from these two flags alone.
    std::vector<std::pair<int, int>> steps;
    for (int k = 0; k < 6; ++k) {
        offset.CycleOffsetPlot();
        steps.emplace_back(offset.m_offset_enabled_flag, offset.m_reverse_flag);
    }
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 0}, {0, 0}, {1, 0}, {1, 1}}));
}

TEST(TileLayout, CountTitlesTakeTheActiveVariableLabel)
{
    // Counts-per-second variables name the c/s title, any other units the
    // per-bin title; the other title keeps its text. An exact match of the
    // ordinate input label is then replaced, per bin first.
    CScopedSettings settings;
    MetricContext dc;
    auto file = tile_test::MakeXpsFile(1, 21);
    struct Case {
        const char* label;
        e_units units;
        const char* input;
        const char* replacement;
        const char* cps;
        const char* cpbin;
    };
    // The input label is compared with the finished title, not with the variable's label:
    // "Intensity(c/s)" is replaced by "Rate", while plain "Intensity" matches neither title and
    // changes nothing. In the last row the input matches but the replacement is empty, and the
    // title stays "Counts".
    const Case cases[] = {
        {"Intensity", kUnitsCountsPerSecond, "", "", "Intensity(c/s)", "Intensity(Counts)"},
        {"Counts", kUnitsDimensionless, "", "", "CPS", "Counts"},
        {"Counts", kUnitsDimensionless, "Counts", "Signal", "CPS", "Signal"},
        {"Intensity", kUnitsCountsPerSecond, "Intensity(c/s)", "Rate", "Rate", "Intensity(Counts)"},
        {"Intensity", kUnitsCountsPerSecond, "Intensity", "Rate", "Intensity(c/s)", "Intensity(Counts)"},
        {"Counts", kUnitsDimensionless, "Counts", "", "CPS", "Counts"},
    };
    for (const Case& c : cases) {
        file->GetBlock(0)->SetCorrespondingVariable(0, c.label, c.units);
        settings.m_ordinate_input_label = c.input;
        settings.m_ordinate_new_label = c.replacement;
        // A new tile for each row, so that titles set by an earlier row are not carried into the
        // next.
        CTileDisplay tile;
        tile_test::LayOut(tile, dc, *file, {0});
        EXPECT_EQ(tile.m_cps_label, c.cps) << c.label << " " << c.input;
        EXPECT_EQ(tile.m_cpbin_label, c.cpbin) << c.label << " " << c.input;
        // The ordinate type picks between the two stored titles: 0 gives the counts-per-second one
        // and 1 the per-bin one. Both are read back for each row, so a replacement applied to the
        // wrong title would show.
        tile.m_ordinate_type = 0;
        EXPECT_EQ(tile.GetOrdinateLabel(), c.cps) << c.label << " " << c.input;
        tile.m_ordinate_type = 1;
        EXPECT_EQ(tile.GetOrdinateLabel(), c.cpbin) << c.label << " " << c.input;
    }
}

TEST(TileDraw, KeyEntriesSitInsideTheDataArea)
{
    DrawnTile d(3);
    // One annotation is made for each of the three blocks, in block order, which is what the
    // indices below rely on.
    ASSERT_EQ(d.tile.m_annotations.size(), 3u);
    EXPECT_TRUE(d.tile.m_annotations[0].IsKind("annot key Right Display"));
    // With keys on both sides the entries after the first alternate: index 1 goes to the right and
    // index 2 to the left. The annotations are rebuilt by UpdateKeyAnnotation, so changing the
    // flag without calling it would leave the old ones.
    d.tile.m_tile_key_both_sides = 1;
    d.tile.UpdateKeyAnnotation(d.file.get(), &d.dc);
    EXPECT_TRUE(d.tile.m_annotations[1].IsKind("annot key Right"));
    EXPECT_TRUE(d.tile.m_annotations[2].IsKind("annot key Left"));
    const CWinPosition g = d.tile.m_graph_position;
    for (const qx::DrawCall& c : d.dc.CallsOf("TextOut")) {
        // rfind with position 0 is a starts-with test. The heading "Block 0" has the same wording
        // as a key entry, so it is told apart by the height of its font.
        if (c.text.rfind("Block ", 0) != 0 || c.font.height == d.tile.m_heading_font.height)
            continue;
        EXPECT_GE(c.points[0].x, g.m_corner1.x - 200);
        EXPECT_LE(c.points[0].y, g.m_corner2.y);
    }
}

TEST(TileDraw, KeyInsetIsOneTickFromTheEdgeAndAtLeastAHundredth)
{
    // The key stands one tick length in from its side; a data area narrower
    // than a tick (or of no width) keeps the least inset, 0.01.
    DrawnTile d(2);
    const int t = d.tile.GetTickLength(&d.dc);
    // The case of width 5 is meant to be narrower than a tick, which holds only if the tick is
    // longer than 5.
    ASSERT_GT(t, 5);
    struct Case {
        int width;
        double x;
    };
    // For a tick of 30 the width 2000 gives 1 - 30/2000 = 0.985 for a key on the right and 0.015
    // on the left. At width 5 the same sum would be negative and at width 0 it would divide by
    // zero; both must give 0.01 on the right and 0.99 on the left.
    for (const Case& c : {Case{2000, 1.0 - t / 2000.0}, Case{5, 0.01}, Case{0, 0.01}}) {
        // The corners are written straight into the tile, without a new layout, so
        // UpdateKeyAnnotation has to work from exactly these widths.
        d.tile.m_graph_position.m_corner1 = qx::CPoint(100, -100);
        d.tile.m_graph_position.m_corner2 = qx::CPoint(100 + c.width, -900);
        for (const int left : {0, 1}) {
            d.tile.m_tile_key_left = left;
            ASSERT_EQ(d.tile.UpdateKeyAnnotation(d.file.get(), &d.dc), 1);
            const std::string expected = left ? qx::Format("annot key Left Display %g 0.01", 1.0 - c.x)
                                              : qx::Format("annot key Right Display %g 0.01", c.x);
            // The space added to the expected text ends the last number, so that 0.01 does not
            // also match a longer number such as 0.015.
            EXPECT_EQ(d.tile.m_annotations[0].GetCommand().rfind(expected + " ", 0), 0u)
                << c.width << " " << d.tile.m_annotations[0].GetCommand();
        }
    }
}

TEST(TileDraw, TheScreenLimitOfSpectraLeavesOutTheKeyButNotTheGridLines)
{
    // 600 spectra drawn 2 wide show 512 on the screen: the key, one entry
    // per block, no longer matches them and is left out; the grid lines do
    // not depend on the current block, even one beyond the 512.
    auto file = tile_test::MakeXpsFile(600, 11);
    for (const bool printing : {false, true}) {
        // Index 0 is among the 512 spectra shown and index 550 is beyond them, which is the case
        // where grid lines tied to the current block would be lost.
        for (const int current : {0, 550}) {
            qx::CRecordingDrawContext dc(printing ? qx::CRecordingDrawContext::PrinterCaps()
                                                  : qx::CRecordingDrawContext::ScreenCaps());
            // The mapping mode and the line width are set before LayOut, because sizes are
            // measured in these units and the limit of spectra depends on the width.
            dc.SetMapMode(qx::MapMode::LoMetric);
            CTileDisplay tile;
            tile.m_line_width = 2;
            tile.m_draw_tile_key = 1;
            tile.m_draw_major_axes_lines = 1;
            tile_test::LayOut(tile, dc, *file, tile_test::FirstBlocks(600));
            tile.m_current_block = current;
            dc.ClearCalls();
            tile.Draw(&dc, file.get(), 0, TileDrawSwitches{});
            // Texts are simply strung together, since marked-up text arrives one character at a
            // time. Neither "Block 0" nor "Block 550" contains "Block 1", so a heading cannot pass
            // for a key entry.
            std::string texts;
            for (const qx::DrawCall& c : dc.Calls())
                if (c.op == "TextOut" || c.op == "DrawText")
                    texts += c.text;
            EXPECT_EQ(texts.find("Block 1") != std::string::npos, printing) << printing << " " << current;
            // The grid lines are recognised by their pen colour, the tile's contrast colour, so
            // other LineTo calls in a different colour do not count.
            const qx::COLORREF grid = tile.GetContrastColour();
            EXPECT_TRUE(std::any_of(dc.Calls().begin(), dc.Calls().end(),
                                    [&](const qx::DrawCall& c) { return c.op == "LineTo" && c.pen.colour == grid; }))
                << printing << " " << current;
        }
    }
}

TEST(TileDraw, UnknownGeometriesDrawTheFrameButNoData)
{
    // A geometry number no drawing knows (a damaged tile-format file) keeps
    // the heading and describe box and draws the Factor Space frame lines.
    DrawnTile factor(2, 21);
    factor.tile.m_tile_geometry = 2;
    factor.dc.ClearCalls();
    factor.tile.Draw(&factor.dc, factor.file.get(), 0, TileDrawSwitches{});
    for (int geometry : {-1, 7}) {
        DrawnTile d(2, 21);
        d.tile.m_tile_geometry = geometry;
        d.dc.ClearCalls();
        // An unknown geometry still counts as drawn and returns 1, unlike a missing file or
        // context, which returns 0.
        EXPECT_EQ(d.tile.Draw(&d.dc, d.file.get(), 0, TileDrawSwitches{}), 1);
        EXPECT_TRUE(d.HasText(d.tile.m_heading_text)) << geometry;
        EXPECT_TRUE(d.HasText("first comment")) << geometry;
        // At least one polyline must be there, as otherwise the loop below would pass without
        // checking anything. The blocks have 21 points, so a polyline with fewer is not a whole
        // spectrum.
        EXPECT_FALSE(d.dc.CallsOf("Polyline").empty()) << geometry;
        for (const qx::DrawCall& c : d.dc.CallsOf("Polyline"))
            EXPECT_LT(c.points.size(), 21u) << geometry;  // no spectrum
        EXPECT_LE(d.dc.CallsOf("Polyline").size(), factor.dc.CallsOf("Polyline").size()) << geometry;
    }
}

TEST(TileDraw, MapScanOfNoImageDrawsNothing)
{
    // 21 values make no grid: the image tile draws neither image nor spectrum.
    DrawnTile d(1, 21);
    // The scan mode is changed after the fixture has drawn the block as a spectrum, so the calls
    // are cleared and the same tile is drawn again as a map. The result is 0 and not even the
    // frame appears among the polylines.
    d.file->GetExperiment().SetScanMode(kScanMapping);
    d.dc.ClearCalls();
    EXPECT_EQ(d.tile.Draw(&d.dc, d.file.get(), 0, TileDrawSwitches{}), 0);
    EXPECT_TRUE(d.dc.CallsOf("StretchImage").empty());
    EXPECT_TRUE(d.dc.CallsOf("Polyline").empty());
}

TEST(TileDraw, NoContextOrFileDrawsNothing)
{
    DrawnTile d(1, 21);
    // A null context and a null file are both refused with 0 rather than followed.
    EXPECT_EQ(d.tile.Draw(nullptr, d.file.get(), 0, TileDrawSwitches{}), 0);
    EXPECT_EQ(d.tile.Draw(&d.dc, nullptr, 0, TileDrawSwitches{}), 0);
}

TEST(TileHitTest, CurveUnderThePointForEveryOrientation)
{
    struct Case {
        int abscissa_type, switched;
    };
    // The cases combine both abscissa types with both axis directions; the same point must find
    // the same block in each.
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 0}, Case{1, 1}}) {
        CVamasFile file;
        const auto counts = tile_test::PeakCounts(201, 1000.0, 0.5, 200.0);
        // Sample 100 lies at 1186.6 + 100 * 0.5 = 1236.6, the middle of the 201 samples. The
        // second block is flat at 50, so at that abscissa the two curves are far apart in height
        // and a hit can belong to just one.
        tile_test::AddXpsBlock(file, counts, 1186.6, 0.5, "a");
        std::vector<double> low(counts.size(), 50.0);
        tile_test::AddXpsBlock(file, low, 1186.6, 0.5, "b");
        MetricContext dc;
        CTileDisplay tile;
        tile.m_switch_abscissa_plot = c.switched;
        tile_test::LayOut(tile, dc, file, {0, 1});
        // The type is set after LayOut, so the ranges must be worked out again before the
        // reference transform is read.
        tile.m_abscissa_type = c.abscissa_type;
        tile.CalcRanges(0, &dc, &file, 1);
        // The peak of block 0 at stored KE 1236.6 (binding energy 250).
        CBlockTransform t;
        ASSERT_EQ(tile.GetReferenceTransform(t), 1);
        const double ke = 1186.6 + 100 * 0.5;
        const double x = c.abscissa_type == 0 ? t.ToDataX(ke) : ke;  // the displayed value
        // -2 is not a result expected from the call, so a hit test that left the argument alone
        // would fail. The three probes share one abscissa and differ in height: on the peak, on
        // the flat curve, and at 5000, above both, where -1 reports no curve.
        int block = -2;
        tile.HitTestCurve(&file, block, t.ToDataX(x), counts[100]);
        EXPECT_EQ(block, 0) << c.abscissa_type << c.switched;
        tile.HitTestCurve(&file, block, t.ToDataX(x), 50.0);
        EXPECT_EQ(block, 1);
        tile.HitTestCurve(&file, block, t.ToDataX(x), 5000.0);
        EXPECT_EQ(block, -1);
    }
}

}  // namespace

namespace {

TEST(TileDraw, RegionBandsAndClipToRegions)
{
    auto file = tile_test::MakeXpsFile(1, 201);
    CQuantRegion region;
    // The limits are stored kinetic energies. On the axis of 200 to 300 eV the region covers
    // 1486.6 - 1220 = 266.6 to 1486.6 - 1200 = 286.6, that is 20 of the 100 eV.
    region.m_start = 1200.0;
    region.m_end = 1220.0;
    file->m_blocks[0].m_regions.push_back(region);
    tile_test::MetricContext dc;
    CTileDisplay tile;
    // A colour given to nothing else in this test, so a fill in it can be put down to the region
    // band.
    tile.m_colour_regions = qx::RGB(1, 200, 3);
    tile_test::LayOut(tile, dc, *file, {0});
    dc.ClearCalls();
    tile.Draw(&dc, file.get(), 0, TileDrawSwitches{});
    // The band may be painted as a solid rectangle or with a brush of that colour; either counts.
    // Text is left out, since it can be drawn while such a brush is selected.
    bool band = false;
    for (const qx::DrawCall& c : dc.Calls())
        band = band || ((c.op == "FillSolidRect" && c.colour == qx::RGB(1, 200, 3)) ||
                        (c.brush.colour == qx::RGB(1, 200, 3) && c.op != "TextOut"));
    EXPECT_TRUE(band);
    // The clip becomes the region's band, inside the graph area.
    ASSERT_EQ(tile.ClipToRegions(file.get(), &dc), 1);
    // ClipToRegions works on the context, so its effect is read back from the clip box. A band of
    // 20 eV in 100 takes about a fifth of the width, well under the half allowed, while an
    // unchanged clip over the whole graph would fail.
    const qx::CRect clip = dc.GetClipBox();
    EXPECT_GE(clip.left, tile.m_graph_position.m_corner1.x);
    EXPECT_LE(clip.right, tile.m_graph_position.m_corner2.x);
    EXPECT_LT(clip.Width(), (tile.m_graph_position.m_corner2.x - tile.m_graph_position.m_corner1.x) / 2);
}

}  // namespace

namespace {

// The energy 1210 lies inside the region and 1250 outside it but still within the spectrum. The
// pointer handed back is to the region in the file's own vector, not to a copy, so it holds only
// until that vector is changed. A miss sets it back to null even though the previous call had
// filled it.
TEST(TileHitTest, RegionUnderThePointForBothDirections)
{
    for (int switched : {0, 1}) {
        auto file = tile_test::MakeXpsFile(1, 201);
        CQuantRegion region;
        region.m_start = 1200.0;
        region.m_end = 1220.0;
        file->m_blocks[0].m_regions.push_back(region);
        tile_test::MetricContext dc;
        CTileDisplay tile;
        tile.m_switch_abscissa_plot = switched;
        tile_test::LayOut(tile, dc, *file, {0});
        CQuantRegion* hit_region = nullptr;
        qx::CRect rect;
        int hit = 0;
        EXPECT_EQ(tile.HitTestRegion(file.get(), hit_region, rect, hit, 1210.0), 1) << switched;
        EXPECT_EQ(hit_region, &file->m_blocks[0].m_regions[0]);
        EXPECT_NE(hit, 0);
        EXPECT_EQ(tile.HitTestRegion(file.get(), hit_region, rect, hit, 1250.0), 0);
        EXPECT_EQ(hit_region, nullptr);
    }
}

}  // namespace

namespace {

// One block with one GL(30) component in the middle of its displayed abscissa.
struct ComponentTile {
    CScopedSettings settings;
    std::unique_ptr<CVamasFile> file = tile_test::MakeXpsFile(1, 201);
    tile_test::MetricContext dc;
    CTileDisplay tile;
    double middle = 0.0;
    ComponentTile()
    {
        // The list of line shapes belongs to the class and outlives a test, so it is emptied
        // before the component is made and again in the destructor; shapes from one test then do
        // not reach the next.
        CLineShape::ClearList();
        CVamasBlock& block = file->m_blocks[0];
        // Sample 100 of 201 has a hundred samples on either side, so the component stands in the
        // middle whichever way the displayed abscissa runs.
        middle = block.GetDisplayAbscissaStart() + 100 * block.GetDisplayAbscissaStep();
        block.GetComponents().push_back(vamas_test::FitPeak(2000.0, middle, 4.0, 2.0));
        tile.m_draw_bg_subtracted = 1;
        tile_test::LayOut(tile, dc, *file, {0});
    }
    ~ComponentTile() { CLineShape::ClearList(); }
    // Returns a reference to the component in the file, so tests change and compare the real one.
    // It is valid until a component is added to or removed from the block.
    CComponent& Component() { return file->m_blocks[0].GetComponents()[0]; }
};

TEST(TileHitTest, ComponentUnderThePoint)
{
    ComponentTile s;
    CComponent* component = nullptr;
    int hit = 0, block = -2;
    // The point is put on the component's own curve, at its value in the middle. The result must
    // be the address of the file's component, and the block starts at -2 so that the 0 has to come
    // from the call.
    s.tile.HitTestComponent(s.file.get(), component, hit, block, s.middle, s.Component().GetPeakValue(s.middle), 0);
    EXPECT_EQ(component, &s.Component());
    EXPECT_NE(hit, 0);
    EXPECT_EQ(block, 0);
    // Far above the peak: no hit, but the block asked is reported.
    s.tile.HitTestComponent(s.file.get(), component, hit, block, s.middle + 40.0, 1e6, 0);
    // Just the hit flag tells of the miss here. The component pointer was set by the call before,
    // and a null file is what must clear it, together with the block, below.
    EXPECT_EQ(hit, 0);
    // Without a file nothing is found.
    s.tile.HitTestComponent(nullptr, component, hit, block, s.middle, 0.0, 0);
    EXPECT_EQ(component, nullptr);
    EXPECT_EQ(block, -1);
}

TEST(TileDraw, ComponentMarkerTextColourFollowsTheLabelFlag)
{
    ComponentTile s;
    s.tile.m_data_area_colour = qx::RGB(1, 2, 3);
    s.tile.m_colour_regions = qx::RGB(4, 5, 6);
    s.tile.m_colour_background = qx::RGB(7, 8, 9);
    // Draws the markers with the tile's present switches and returns the colour of each text, so
    // that the same call can be repeated after every change of flag.
    const auto label_colours = [&] {
        s.dc.ClearCalls();
        s.tile.DrawComponentMarkers(s.file.get(), &s.dc, &s.Component(), 0);
        std::vector<qx::COLORREF> colours;
        for (const qx::DrawCall& c : s.dc.Calls())
            if (c.op == "TextOut" || c.op == "DrawText")
                colours.push_back(c.text_colour);
        return colours;
    };
    const auto all = [](const std::vector<qx::COLORREF>& v, qx::COLORREF c) {
        // all_of is true for an empty list, so the list must also hold something; otherwise a
        // marker without text would pass.
        return !v.empty() && std::all_of(v.begin(), v.end(), [c](qx::COLORREF x) { return x == c; });
    };
    // Without the label flag the text takes the region colour (4, 5, 6) while regions are drawn,
    // and the background colour (7, 8, 9) when they are not. With the flag set it takes the data
    // area colour (1, 2, 3), even though the regions are still off at that point.
    EXPECT_EQ(s.Component().GetShowLabel(), 0);
    EXPECT_TRUE(all(label_colours(), qx::RGB(4, 5, 6)));
    s.tile.m_draw_regions = 0;
    EXPECT_TRUE(all(label_colours(), qx::RGB(7, 8, 9)));
    s.Component().ToggleShowLabel();
    // The flag must survive copying, since components are passed about and stored by value.
    const CComponent copy = s.Component();
    EXPECT_EQ(copy.GetShowLabel(), 1);
    EXPECT_TRUE(all(label_colours(), qx::RGB(1, 2, 3)));
}

}  // namespace

namespace {

TEST(TileDraw, StatusOverlayLine)
{
    auto file = tile_test::MakeXpsFile(1, 201);
    tile_test::MetricContext dc;
    CTileDisplay tile;
    tile_test::LayOut(tile, dc, *file, {0});
    tile.m_data_area_colour = qx::RGB(9, 8, 7);
    // Draws the overlay afresh and returns its texts. It also checks the result on each use: 1
    // when there is a document, 0 when there is none.
    const auto overlay = [&](const TileStatusSource* document, int inactive) {
        dc.ClearCalls();
        EXPECT_EQ(tile.DrawStatusOverlay(&dc, document, inactive), document ? 1 : 0);
        std::vector<qx::DrawCall> texts;
        for (const qx::DrawCall& c : dc.Calls())
            if (c.op == "TextOut")
                texts.push_back(c);
        return texts;
    };
    TileStatusSource spectra{true, 1};
    tile.m_draw_lines = 0;
    tile.m_draw_points = 0;
    auto texts = overlay(&spectra, 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Ctrl+F8 SPECTRA : TILE DISPLAY: NO LINES and NO POINTS");
    EXPECT_EQ(texts[0].text_colour, qx::RGB(9, 8, 7));
    // The smaller of left and right is the left edge, and in a mapping where y grows upwards the
    // smaller of top and bottom is the lower one. Taking the minimum avoids relying on which way
    // round the rectangle is stored.
    EXPECT_EQ(texts[0].points.at(0).x, std::min(tile.m_tile_rect.left, tile.m_tile_rect.right));
    EXPECT_GT(texts[0].points.at(0).y, std::min(tile.m_tile_rect.top, tile.m_tile_rect.bottom))
        << "the baseline on the lower edge";
    TileStatusSource profile{true, 2};
    texts = overlay(&profile, 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Ctrl+F8 PROFILE : TILE DISPLAY: NO LINES and NO POINTS : "
                             "Region INACTIVE / Annotation History ACTIVE");
    // The overlay font is 10 points in the units of the drawing mapping the
    // settings choose, truncated, then scaled by the font factor.
    struct FontCase {
        bool english;
        double factor;
        int height;
    };
    // The font factor is shared by all annotations, so it is kept here and put back after the
    // loop. The checks inside the loop use EXPECT, which carries on after a failure, so the
    // restoring line is still reached.
    const double old_factor = CAnnotate::GetFontFactor();
    // In hundredths of an inch the height is 10. In tenths of a millimetre it is 25.4, cut to 25.
    // A factor of 1.5 then gives 37.5, cut to 37; scaling before the first cut would give 38.1 and
    // so 38, which is why the order matters.
    for (const FontCase& c : {FontCase{false, 1.0, -25}, FontCase{true, 1.0, -10}, FontCase{false, 1.5, -37},
                              FontCase{true, 1.5, -15}}) {
        CScopedSettings settings;
        settings.m_english_units = c.english;
        CAnnotate::SetFontFactor(c.factor);
        dc.SetMapMode(settings.GetDrawingMapMode());
        texts = overlay(&spectra, 0);
        EXPECT_EQ(texts.empty() ? 0 : texts[0].font.height, c.height) << c.english << " x" << c.factor;
    }
    CAnnotate::SetFontFactor(old_factor);
    dc.SetMapMode(qx::MapMode::LoMetric);
    // Nothing to say: no call at all; no document: refused.
    tile.m_draw_lines = 1;
    // With lines switched on again and a default source there is nothing to report. The call still
    // returns 1, as the lambda checks, but records nothing.
    TileStatusSource single;
    overlay(&single, 0);
    EXPECT_TRUE(dc.Calls().empty());
    EXPECT_TRUE(overlay(nullptr, 1).empty());
}

TEST(TileLayout, StoreTitleTextWritesTheHeadingIntoTheHeaderBlock)
{
    auto file = tile_test::MakeXpsFile(2, 51);
    tile_test::MetricContext dc;
    CTileDisplay tile;
    // The tile lists file block 1 first. The current block 0 is therefore a position in the tile's
    // list, and the heading belongs to block 1 of the file.
    tile_test::LayOut(tile, dc, *file, {1, 0});
    tile.m_heading_text = "My heading";
    // Starts as true so that the false expected below must have been written by the call.
    bool stored = true;
    EXPECT_EQ(tile.StoreTitleText(&dc, file.get(), {1, 0}, &stored), 1);
    // The result and the flag say different things: 1 means the request was accepted, while stored
    // tells whether a title was written.
    EXPECT_FALSE(stored) << "only with the title drawn from the text";
    tile.m_draw_title_from_text = 1;
    EXPECT_EQ(tile.StoreTitleText(&dc, file.get(), {1, 0}, &stored), 1);
    EXPECT_TRUE(stored);
    std::string title;
    ASSERT_EQ(tile.m_current_block, 0);
    ASSERT_TRUE(file->m_blocks[1].GetTitleAnnotation(title)) << "the first listed block heads the tile";
    EXPECT_EQ(title, "My heading");
    // Called without the last argument, which may be left out. An empty block list is accepted
    // like an ordinary request, but has no block to write to and must set stored back to false.
    EXPECT_EQ(tile.StoreTitleText(&dc, nullptr, {1, 0}), 0);
    EXPECT_EQ(tile.StoreTitleText(&dc, file.get(), {}, &stored), 1);
    EXPECT_FALSE(stored);
}

// A key that cannot be rebuilt (here the context fails to measure text)
// leaves the header operation standing, with its heading updated.
TEST(TileLayout, AFailingKeyRebuildStillUpdatesTheHeader)
{
    // Everything works as in the ordinary context except measuring, which throws. The tile is laid
    // out with the good context first, so the failure falls in the later header call.
    struct FailingMetrics : tile_test::MetricContext {
        qx::TextMetrics GetTextMetrics() override { throw std::runtime_error("no metrics"); }
    };
    auto file = tile_test::MakeXpsFile(2, 51);
    tile_test::MetricContext dc;
    CTileDisplay tile;
    tile.m_draw_title = 1;
    tile_test::LayOut(tile, dc, *file, {0, 1});
    tile.m_heading_text = "old";
    FailingMetrics failing;
    int result = 0;
    // The order is changed to {1, 0}, so the new heading is "Block 1" and differs from both "old"
    // and the first layout's. The exception has to be dealt with inside the call, which still
    // returns 1.
    EXPECT_NO_THROW(result = tile.UpdateHeaderAndAbscissaLabels(&failing, file.get(), {1, 0}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(tile.m_heading_text, "Block 1");
}

}  // namespace

namespace {

TEST(TileLayers, PrimaryComponentsDrawEveryBlockWithTheFirstModel)
{
    // Two blocks, the first with two components, the second with one: with
    // the primary switch the second is drawn with the first block's two; when
    // the first block cannot be found the layer draws nothing at all.
    CScopedSettings settings;
    CLineShape::ClearList();
    auto file = tile_test::MakeXpsFile(2, 201);
    CVamasBlock& first = file->m_blocks[0];
    const double middle = first.GetDisplayAbscissaStart() + 100 * first.GetDisplayAbscissaStep();
    first.GetComponents().push_back(vamas_test::FitPeak(2000.0, middle, 4.0, 2.0));
    first.GetComponents().push_back(vamas_test::FitPeak(1000.0, middle + 5.0, 4.0, 2.0));
    file->m_blocks[1].GetComponents().push_back(vamas_test::FitPeak(500.0, middle, 4.0, 2.0));
    MetricContext dc;
    CTileDisplay tile;
    tile.m_draw_components = 1;
    // The envelope, planes and residual are switched off so that the number of calls measures the
    // components alone.
    tile.m_draw_envelope = 0;
    tile.m_draw_3D_planes = 0;
    tile.m_draw_residual = 0;
    tile_test::LayOut(tile, dc, *file, {0, 1});
    tile.Draw(&dc, file.get(), 0, TileDrawSwitches{});
    // Draws just the component layer and counts its calls. The count is compared with itself under
    // different switches, so its actual size does not matter.
    const auto layer_calls = [&] {
        dc.ClearCalls();
        tile.DrawComponentLayer(&dc, file.get(), 0, 0, 0);
        return dc.Calls().size();
    };
    const std::size_t own = layer_calls();
    ASSERT_GT(own, 0u);
    tile.m_draw_primary_components = 1;
    // The blocks' own models make 2 + 1 = 3 components. With the first block's two drawn on both
    // blocks there are more, so the number of calls must rise.
    EXPECT_GT(layer_calls(), own);
    // There is no block 7 in a file of two, so the tile has no first model to use. Block 1 is
    // still present, yet its own component is not drawn in its place.
    tile.SetBlockIndices({7, 1});
    EXPECT_EQ(layer_calls(), 0u);
    CLineShape::ClearList();
}

}  // namespace

namespace {

TEST(TileLayout, OrdinateTitles)
{
    CScopedSettings settings;
    // One decimal is what turns 1486.6 - 284.5 into "1202.1" in the titles below.
    settings.m_decimals_rpt_position = 1;
    MetricContext dc;
    auto file = tile_test::MakeXpsFile(2, 21);
    CTileDisplay two, one;
    tile_test::LayOut(two, dc, *file, {0, 1});
    tile_test::LayOut(one, dc, *file, {0});
    struct Case {
        int blocks, arbitrary, arbitrary_flag, independent, normalise, x10, scientific;
        const char* title;
    };
    // Read as an order of choice. With two blocks, independent ranges win over normalisation at a
    // marker, and over "Arbitrary Units" when the arbitrary label flag is on. One block gets
    // neither normalised title. The brackets and the closing space appear with the x10 switch,
    // unless scientific notation is on.
    const Case cases[] = {
        {2, 0, 0, 0, 0, 0, 0, "CPS"},
        {1, 0, 0, 0, 1, 0, 0, "CPS"},  // normalisation titles need two blocks
        {2, 0, 0, 0, 1, 0, 0, "Normalised at X = 1202.1"},
        {2, 0, 0, 0, 1, 1, 0, "[Normalised at X = 1202.1] "},
        {2, 0, 0, 0, 1, 1, 1, "Normalised at X = 1202.1"},
        {2, 0, 0, 1, 1, 0, 0, "Min to Max Normalised"},
        {2, 1, 0, 1, 0, 0, 0, "Arbitrary Units"},
        {2, 1, 1, 1, 0, 0, 0, "Min to Max Normalised"},
        {1, 1, 1, 1, 0, 0, 0, "Arbitrary Units"},
        {2, 1, 1, 0, 0, 0, 0, "Arbitrary Units"},
    };
    for (const Case& c : cases) {
        // The two tiles are reused from row to row. This works because each flag of the table is
        // assigned again for each row, so a new flag added to the table must be assigned here too.
        CTileDisplay& tile = c.blocks == 2 ? two : one;
        tile.m_arbitrary_unit_flag = c.arbitrary;
        tile.m_arbitrary_units_label_flag = c.arbitrary_flag;
        tile.m_independent_intensity_range = c.independent;
        tile.m_normalise_display = c.normalise;
        tile.m_normalise_marker_energy = 284.5;  // kinetic energy, shown as 1486.6 - 284.5
        tile.m_x10_with_y_label = c.x10;
        tile.m_scientific_notation = c.scientific;
        EXPECT_EQ(tile.GetOrdinateLabel(), c.title) << c.blocks << c.arbitrary << c.arbitrary_flag << c.independent
                                                    << c.normalise << c.x10 << c.scientific;
    }
}

}  // namespace

namespace {

TEST(TileDraw, ResidualBandIsFilledOnlyWhenResidualsAreBoxed)
{
    // A block without regions shows the residual band filled in the region
    // colour only when residuals sit in their boxed panel.
    const auto band_fills = [](int boxed) {
        DrawnTile d(1, 101);
        d.tile.m_draw_residual = 1;
        d.tile.m_draw_box_on_header = boxed;
        d.tile.m_draw_regions = 0;
        d.tile.m_colour_regions = qx::RGB(1, 2, 3);
        // The residual panel and its box take part in the layout, so layout and ranges are worked
        // out again before the second drawing.
        d.tile.CalcLayout(&d.dc);
        d.tile.CalcRanges(0, &d.dc, d.file.get(), 1);
        d.dc.ClearCalls();
        d.tile.Draw(&d.dc, d.file.get(), 0, TileDrawSwitches{});
        int fills = 0;
        for (const qx::DrawCall& c : d.dc.Calls())
            fills += (c.op == "FillSolidRect" && c.colour == qx::RGB(1, 2, 3)) ||
                     ((c.op == "Polygon" || c.op == "Rectangle" || c.op == "FillPath") && c.brush.colour == qx::RGB(1, 2, 3));
        return fills;
    };
    EXPECT_GT(band_fills(1), 0);
    EXPECT_EQ(band_fills(0), 0);
}

}  // namespace

namespace {

TEST(TileDraw, SelectedExactMassLinesAreMarkedOnTheSpectrum)
{
    // A SIMS mass spectrum, 1 to 101 u; the line chosen on the exact-mass
    // page is drawn as a labelled tick at its mass, one not chosen is not.
    CQuorXPSApp app;
    CElementLib& exact = *app.GetExactMassLibrary();
    const auto entry = [](const std::string& name, double mass) {
        CElLibEntry e;
        e.m_name = e.m_element = name;
        // The energy field of a library entry carries the mass here.
        e.m_energy = mass;
        e.m_fwhm = -1.0;
        e.m_rsf = 100.0;
        e.m_kind = 1;
        e.m_source = "Any";
        return e;
    };
    exact.m_entries = {entry("C2H3+", 27.0235), entry("Na+", 22.9898)};
    // The entries were assigned directly, so the index has to be built afterwards, before a line
    // is looked up by name.
    exact.BuildIndex(std::string(), nullptr);

    auto file = tile_test::MakeXpsFile(1, 201);
    CVamasBlock& block = file->m_blocks[0];
    // Samples start at 1 with a step of 0.5, so the last of the 201 is at 1 + 200 * 0.5 = 101. The
    // technique, label and units set next make the block a mass spectrum instead of the XPS one it
    // was created as.
    vamas_test::FillCounts(block, 1.0, 0.5, tile_test::PeakCounts(201, 1000.0, 0.3, 200.0));
    block.SetTechnique(kTechniqueSIMS);
    block.SetAbscissaLabel("Mass");
    block.SetAbscissaUnits(kUnitsU);
    SelectLibraryLine(block, "C2H3+");

    MetricContext dc;
    CTileDisplay tile;
    tile_test::LayOut(tile, dc, *file, {0});
    dc.ClearCalls();
    tile.Draw(&dc, file.get(), 1, TileDrawSwitches{});
    std::vector<qx::DrawCall> labels;
    for (const qx::DrawCall& c : dc.CallsOf("DrawText"))
        if (c.text == "C2H3+" || c.text == "Na+")
            labels.push_back(c);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "C2H3+");
    // The mass 27.0235 falls between the samples at 27.0 and 27.5. The expected position comes
    // from the block's own transform, so the tick must stand at the mass and not at the nearest
    // sample.
    const int x = tile.m_blocks[0].m_transform.XToClient(27.0235);
    EXPECT_EQ(labels[0].rect.left, x) << "the label stands right of its tick";
    const CWinPosition g = tile.m_graph_position;
    EXPECT_GT(x, std::min(g.m_corner1.x, g.m_corner2.x));
    EXPECT_LT(x, std::max(g.m_corner1.x, g.m_corner2.x));
    bool tick = false;
    // A LineTo is recorded with its start and its end. Both having the same x makes it vertical,
    // and that x ties it to the label.
    for (const qx::DrawCall& c : dc.CallsOf("LineTo"))
        tick = tick || (c.points.size() == 2 && c.points[0].x == x && c.points[1].x == x);
    EXPECT_TRUE(tick);
}

}  // namespace

namespace {

// Three blocks with a component each, the layer drawn in the white XOR pen.
struct DragLayerTile {
    CScopedSettings settings;
    std::unique_ptr<CVamasFile> file = tile_test::MakeXpsFile(3, 201);
    MetricContext dc;
    CTileDisplay tile;
    DragLayerTile()
    {
        CLineShape::ClearList();
        for (int b = 0; b < 3; ++b) {
            CVamasBlock& block = file->m_blocks[b];
            const double middle = block.GetDisplayAbscissaStart() + 100 * block.GetDisplayAbscissaStep();
            // The components differ from block to block in the first argument (3000, 2000, 1000)
            // and in position (0, 3 and 6 from the middle), so the order of the recorded curves
            // shows the order of the blocks.
            block.GetComponents().push_back(vamas_test::FitPeak(3000.0 - 1000.0 * b, middle + 3.0 * b, 4.0, 2.0));
        }
        tile.m_draw_bg_subtracted = 1;
        tile_test::LayOut(tile, dc, *file, {0, 1, 2});
        tile.Draw(&dc, file.get(), 0, TileDrawSwitches{});
    }
    ~DragLayerTile() { CLineShape::ClearList(); }
    // Clears the record and puts the context in the state a caller would set up before asking for
    // the layer. Layer and Block both start here, so their calls can be compared directly.
    void XorPen()
    {
        dc.ClearCalls();
        dc.SelectPen(qx::kWhitePen);
        dc.SetROP2(qx::RasterOp::XorPen);
    }
    std::vector<qx::DrawCall> Layer(int drag, int translucent)
    {
        XorPen();
        tile.DrawComponentDragLayer(&dc, file.get(), drag, translucent);
        return dc.Calls();
    }
    // What block `b` draws of `list` (empty: its own) in the same pen.
    std::vector<qx::DrawCall> Block(int b, const std::vector<CComponent>& list, int drag, int fill)
    {
        XorPen();
        if (tile.m_combine_components)
            tile.m_blocks[b].DrawCombinedComponents(file.get(), &dc, tile.m_draw_bg_subtracted, 0, drag, list,
                                                    tile.m_colour_with_comp_index, fill, tile.m_use_comps_for_bg, 0,
                                                    tile.m_use_one_fill_colour, tile.m_draw_comp_index_outline);
        else
            tile.m_blocks[b].DrawComponents(file.get(), &dc, tile.m_draw_bg_subtracted, 0, drag, list,
                                            tile.m_colour_with_comp_index, 0);
        return dc.Calls();
    }
    static std::vector<std::vector<qx::CPoint>> Curves(const std::vector<qx::DrawCall>& calls)
    {
        std::vector<std::vector<qx::CPoint>> curves;
        for (const qx::DrawCall& c : calls)
            if (c.op == "Polyline")
                curves.push_back(c.points);
        return curves;
    }
    static int Count(const std::vector<qx::DrawCall>& calls, const std::string& op)
    {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const qx::DrawCall& c) { return c.op == op; }));
    }
};

TEST(TileLayers, TheDragLayerDrawsEachBlocksComponentsLastBlockFirstInTheCallersPen)
{
    DragLayerTile s;
    using Curves = std::vector<std::vector<qx::CPoint>>;
    // Strings together the curves of several blocks in the order given, which is how the expected
    // drawing order is stated.
    const auto blocks = [&](const std::vector<int>& order, const std::vector<CComponent>& list, int drag, int fill) {
        Curves curves;
        for (int b : order)
            for (const auto& c : DragLayerTile::Curves(s.Block(b, list, drag, fill)))
                curves.push_back(c);
        return curves;
    };
    const std::vector<qx::DrawCall> calls = s.Layer(0, 0);
    ASSERT_EQ(DragLayerTile::Count(calls, "Polyline"), 3);
    EXPECT_EQ(DragLayerTile::Curves(calls), blocks({2, 1, 0}, {}, 0, 0)) << "block 3 first, block 1 last and on top";
    for (const qx::DrawCall& c : calls) {
        EXPECT_EQ(c.pen, qx::kWhitePen) << "outlines in the pen the caller selected";
        EXPECT_EQ(c.rop, qx::RasterOp::XorPen);
    }
    // The drag flag reaches the block displays.
    EXPECT_EQ(DragLayerTile::Curves(s.Layer(1, 0)), blocks({2, 1, 0}, {}, 1, 0));
    // Shows that the drag flag changes the curves at all; without this the equality above would
    // also hold if the flag were ignored.
    EXPECT_NE(DragLayerTile::Curves(s.Layer(1, 0)), DragLayerTile::Curves(calls));

    // Primary components: a second pass draws the first block's model on every block.
    const std::vector<CComponent> first = s.file->m_blocks[0].GetComponents();
    s.tile.m_draw_primary_components = 1;
    // With one component in each block the full expectation is six curves: the three blocks' own,
    // then the first block's model three times, both passes running from the last block to the
    // first.
    Curves expected = blocks({2, 1, 0}, {}, 0, 0);
    for (const auto& c : blocks({2, 1, 0}, first, 0, 0))
        expected.push_back(c);
    EXPECT_EQ(DragLayerTile::Curves(s.Layer(0, 0)), expected);
    // Without the first block only the blocks' own components are drawn.
    s.tile.SetBlockIndices({7, 1});
    EXPECT_EQ(DragLayerTile::Curves(s.Layer(0, 0)), blocks({1}, {}, 0, 0));
    s.tile.SetBlockIndices({0, 1, 2});
    s.tile.m_draw_primary_components = 0;

    // Combined and filled: a filled pass, then the outlines, except where
    // the components stand for the background. Fills are translucent only
    // when the caller asks for it.
    s.tile.m_combine_components = 1;
    s.tile.m_fill_combined_components = 1;
    // The tile's own switch stays on for all three cases. The first two still fill with XorPen, so
    // the switch is not enough without the argument.
    s.tile.m_translucent = 1;
    struct Case {
        int comps_for_background;
        int translucent;
        bool outlines;
        qx::RasterOp fill_rop;
    };
    for (const Case& c : {Case{0, 0, true, qx::RasterOp::XorPen}, Case{1, 0, false, qx::RasterOp::XorPen},
                          Case{0, 1, true, qx::RasterOp::NotXorPen}}) {
        // Block reads the same field, so the expected curves follow the case as well.
        s.tile.m_use_comps_for_bg = c.comps_for_background;
        const std::vector<qx::DrawCall> combined = s.Layer(0, c.translucent);
        EXPECT_EQ(DragLayerTile::Count(combined, "FillPath"), 3) << c.comps_for_background << c.translucent;
        Curves want;
        // The passes are interleaved: block 3 is filled and outlined before block 2 is begun.
        // Filling the three first and outlining afterwards would give the same curves in another
        // order and fail.
        for (int b : {2, 1, 0}) {
            for (const auto& curve : blocks({b}, {}, 0, 1))
                want.push_back(curve);
            if (c.outlines)
                for (const auto& curve : blocks({b}, {}, 0, 0))
                    want.push_back(curve);
        }
        EXPECT_EQ(DragLayerTile::Curves(combined), want) << c.comps_for_background << c.translucent;
        for (const qx::DrawCall& call : combined) {
            if (call.op == "FillPath") {
                EXPECT_EQ(call.rop, c.fill_rop) << c.translucent;
            }
        }
    }

    // Only 2D tiles have the layer.
    s.tile.m_tile_geometry = 1;
    // Selecting the pen and the raster mode is not itself recorded, so an empty list means that
    // the layer drew nothing.
    EXPECT_TRUE(s.Layer(0, 0).empty());
}

}  // namespace
