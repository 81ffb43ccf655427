// The tile record: defaults, copies, the contrast colour, tick styles and
// the small setters and toggles.
#include "platform/DesktopServices.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "tiles/TileDisplay.h"

#include <gtest/gtest.h>

namespace {

// Drives CTileDisplay as plain state: fields are written, a member is called and the fields are
// read back, with no drawing context involved. The tile also reads installed settings and the
// installed desktop, so a test that changes either does so through a scoped object or puts the old
// one back before it ends. Several tests carry one tile through a chain of calls, so an
// expectation often depends on the state left by the lines above it and the order must stay.
// Captions are checked the same way, because GetDisplayToggle leaves its text in fields of the
// tile.
TEST(TileRecord, ConstructorDefaultsAndApplicationColours)
{
    CScopedSettings settings;
    // The colours must be in the settings before the tile is built, since the constructor reads
    // them then.
    settings.m_spectra_colours[3] = qx::RGB(1, 2, 3);
    settings.m_tile_background_colour = qx::RGB(10, 20, 30);
    const CTileDisplay tile;
    EXPECT_EQ(tile.m_heading_text, "Tile Title");
    ASSERT_EQ(tile.m_describe_lines.size(), 1u);
    EXPECT_EQ(tile.m_describe_lines[0], "Empty Describe");
    EXPECT_EQ(tile.m_heading_font.height, -35);  // -14 x 2.54, truncated
    EXPECT_EQ(tile.m_data_area_font.height, -30);
    EXPECT_EQ(tile.m_vertical_label_font.escapement, -900);
    EXPECT_EQ(tile.m_heading_font.face, "Times New Roman");
    EXPECT_EQ(tile.m_colour_spectra[3], qx::RGB(1, 2, 3));
    EXPECT_EQ(tile.m_colour_background, qx::RGB(10, 20, 30));
    EXPECT_EQ(tile.m_max_abscissa, 1000.0);
    EXPECT_EQ(tile.m_max_ordinate, 100000.0);
    // Position -1 means that no entry of the zoom stack is current.
    EXPECT_EQ(tile.m_zoom_position, -1);
    EXPECT_EQ(tile.m_log_scale_toggle, 35);
}

// An active tile's header is highlighted in the settings' selection colours,
// or in the desktop's own when no settings are installed.
TEST(TileRecord, HighlightColoursFromTheSettingsOrTheDesktop)
{
    // The two highlight colours differ from each other so that a swap would show; other system
    // colours fall through to the defaults.
    struct Desktop : qx::CHeadlessDesktop {
        qx::COLORREF GetSysColour(qx::SysColour which) override
        {
            if (which == qx::SysColour::Highlight)
                return qx::RGB(1, 2, 3);
            return which == qx::SysColour::HighlightText ? qx::RGB(4, 5, 6) : qx::DefaultSysColour(which);
        }
    } desktop;
    qx::IDesktopServices* previous = qx::InstalledDesktop();
    qx::SetDesktop(&desktop);
    // No settings are installed at this point, so the lookup has to reach the desktop.
    EXPECT_EQ(CTileDisplay::GetHighlightColour(), qx::RGB(1, 2, 3));
    EXPECT_EQ(CTileDisplay::GetHighlightTextColour(), qx::RGB(4, 5, 6));
    {
        // The settings count only inside this block, and while they exist they win over the
        // desktop, which is still installed.
        CScopedSettings settings;
        settings.m_selection_colours[2] = qx::RGB(7, 8, 9);
        settings.m_selection_colours[3] = qx::RGB(10, 11, 12);
        EXPECT_EQ(CTileDisplay::GetHighlightColour(), qx::RGB(7, 8, 9));
        EXPECT_EQ(CTileDisplay::GetHighlightTextColour(), qx::RGB(10, 11, 12));
    }
    // The desktop is a local object, so it must be uninstalled before it goes out of scope or the
    // installed pointer would dangle. The checks above are EXPECTs, which let the test run on to
    // this line after a failure.
    qx::SetDesktop(previous);
}

TEST(TileRecord, ContrastColour)
{
    struct Case {
        qx::COLORREF background, contrast;
    };
    // Light backgrounds are darkened by 50 per channel (255 to 205, 230 to 180) and dark ones
    // lightened by 60 (0 to 60, 40 to 100), so no channel leaves 0..255.
    const Case cases[] = {{qx::RGB(255, 255, 255), qx::RGB(205, 205, 205)},
                          {qx::RGB(0, 0, 0), qx::RGB(60, 60, 60)},
                          {qx::RGB(40, 40, 40), qx::RGB(100, 100, 100)},
                          {qx::RGB(230, 230, 230), qx::RGB(180, 180, 180)}};
    CTileDisplay tile;
    for (const Case& c : cases) {
        tile.m_colour_background = c.background;
        EXPECT_EQ(tile.GetContrastColour(), c.contrast);
    }
}

TEST(TileRecord, TickStyles)
{
    CTileDisplay tile;
    struct Case {
        int box, inwards, both, x, y;
    };
    // The styles add up as 1 for inward ticks plus 2 for ticks on both sides. The 2 needs the
    // graph box: without it, inward ticks on both sides give 1, not 3. Outward ticks with a box
    // keep the 2 on y but lose it on x, which is the one row where the axes differ.
    const Case cases[] = {{1, 1, 1, 3, 3}, {1, 0, 1, 0, 2}, {1, 1, 0, 1, 1}, {0, 1, 1, 1, 1}, {0, 0, 1, 0, 0}};
    for (const Case& c : cases) {
        tile.m_draw_graph_box = c.box;
        tile.m_tick_marks_inwards = c.inwards;
        tile.m_tick_marks_both_sides = c.both;
        EXPECT_EQ(tile.GetXTickStyle(), c.x);
        EXPECT_EQ(tile.GetYTickStyle(), c.y);
    }
}

TEST(TileRecord, SmallSettersAndToggles)
{
    CTileDisplay tile;
    // The offset is held within 1..100: a further 20 at 100 changes nothing, and -200 stops at 1,
    // not 0.
    tile.StepPercentageOffset(20);
    EXPECT_EQ(tile.m_percentage_offset, 100);
    tile.StepPercentageOffset(20);
    EXPECT_EQ(tile.m_percentage_offset, 100);
    tile.StepPercentageOffset(-200);
    EXPECT_EQ(tile.m_percentage_offset, 1);

    tile.m_fill_combined_components = 1;
    tile.ToggleCombinedComponents();
    // The flags are 0 or 1, so a sum of 0 proves all three off and a sum of 3 all three on.
    EXPECT_EQ(tile.m_fill_combined_components + tile.m_combine_components + tile.m_colour_with_comp_index, 0);
    tile.ToggleCombinedComponents();
    EXPECT_EQ(tile.m_fill_combined_components + tile.m_combine_components + tile.m_colour_with_comp_index, 3);
    tile.ToggleColourWithCompIndex();
    EXPECT_EQ(tile.m_colour_with_comp_index, 0);
    // Switching off the colouring by index switches off combining as well.
    EXPECT_EQ(tile.m_combine_components, 0);

    // With the automatic flag off, a request to draw the marker still leaves it off.
    tile.m_last_region_marker_auto = 0;
    tile.SetDrawLastRegionMarker(1);
    EXPECT_EQ(tile.m_draw_last_region_marker, 0);

    qx::COLORREF colours[20];
    for (int i = 0; i < 20; ++i)
        colours[i] = qx::RGB(i, 0, 0);
    // A count of 3 must replace the leading entries only, so entry 5 is kept here to compare with
    // afterwards.
    const qx::COLORREF before = tile.m_colour_spectra[5];
    tile.SetSpectraColours(colours, 3);
    EXPECT_EQ(tile.m_colour_spectra[2], qx::RGB(2, 0, 0));
    EXPECT_EQ(tile.m_colour_spectra[5], before);
    tile.SetSpectraColours(colours, 20);
    EXPECT_EQ(tile.m_colour_spectra[15], qx::RGB(15, 0, 0));

    // Ordinate type cycle and normalise cycle.
    tile.CycleOrdinateType();
    // Type 1 is visited twice, first with arbitrary units and then without, before the third step
    // returns to type 0.
    EXPECT_EQ(tile.m_ordinate_type, 1);
    EXPECT_EQ(tile.m_arbitrary_unit_flag, 1);
    tile.CycleOrdinateType();
    EXPECT_EQ(tile.m_ordinate_type, 1);
    EXPECT_EQ(tile.m_arbitrary_unit_flag, 0);
    tile.CycleOrdinateType();
    EXPECT_EQ(tile.m_ordinate_type, 0);
    // The return value is not the new m_normalise_display: the first call returns 0 while the
    // field becomes 1.
    EXPECT_EQ(tile.CycleNormaliseDisplay(), 0);
    EXPECT_EQ(tile.m_normalise_display, 1);
    EXPECT_EQ(tile.CycleNormaliseDisplay(), 1);
    EXPECT_EQ(tile.CycleNormaliseDisplay(), 0);
    EXPECT_EQ(tile.m_normalise_display, 0);
}

TEST(TileRecord, CopiesKeepBlocksAndDropCaches)
{
    CTileDisplay source;
    source.SetBlockIndices({4, 7});
    source.m_toggle_label = "Log Scale:On";
    source.m_image_cached = 1;
    source.m_image2_max = 5.0;
    source.m_min_abscissa = 12.0;
    source.m_zoom_stack.resize(3);
    source.m_scan_mode = 2;
    source.m_abscissa_type = 1;

    // Copy construction keeps the blocks and axis limits but starts with no caption, cached image
    // or zoom history.
    const CTileDisplay copy(source);
    EXPECT_EQ(copy.GetBlockIndices(), (std::vector<int>{4, 7}));
    EXPECT_TRUE(copy.m_toggle_label.empty());
    EXPECT_EQ(copy.m_image_cached, 0);
    EXPECT_EQ(copy.m_image2_max, 0.0);
    EXPECT_EQ(copy.m_min_abscissa, 12.0);
    EXPECT_TRUE(copy.m_zoom_stack.empty());
    EXPECT_EQ(copy.m_abscissa_type, 0);  // a map's abscissa type is not taken

    CTileDisplay assigned;
    assigned = source;
    // Assignment differs from copy construction here: the three zoom entries come across.
    EXPECT_EQ(assigned.m_zoom_stack.size(), 3u);
    // Self-assignment must not empty the block list before reading it.
    assigned = assigned;
    EXPECT_EQ(assigned.GetBlockIndices(), (std::vector<int>{4, 7}));

    // Display settings alone keep the colour tables.
    CTileDisplay target;
    target.m_colour_spectra[0] = qx::RGB(9, 9, 9);
    source.m_colour_spectra[0] = qx::RGB(1, 1, 1);
    source.m_draw_residual = 1;
    target.CopyDisplaySettings(source);
    EXPECT_EQ(target.m_colour_spectra[0], qx::RGB(9, 9, 9));
    EXPECT_EQ(target.m_draw_residual, 1);
}

TEST(TileRecord, GraphColourScalesMatchReferenceEntries)
{
    struct Case {
        int type;
        qx::COLORREF base;
        qx::COLORREF entries[5];
    };
    const qx::COLORREF white = qx::RGB(255, 255, 255), black = 0;
    // Type 5 shows the spacing of the samples: a grey rising from 114 to 255 by about 35 for every
    // 64 entries. Type 3 is absent because it picks another scale from the base colour, and is
    // checked below.
    const Case cases[] = {
        {2, black, {qx::RGB(127, 38, 229), qx::RGB(242, 76, 127), qx::RGB(127, 114, 25), qx::RGB(12, 153, 127),
                    qx::RGB(127, 191, 229)}},
        {0, white, {qx::RGB(171, 45, 90), qx::RGB(90, 78, 153), qx::RGB(8, 112, 90), qx::RGB(89, 146, 27),
                    qx::RGB(171, 180, 89)}},
        {1, white, {qx::RGB(102, 102, 255), qx::RGB(140, 89, 204), qx::RGB(178, 76, 153), qx::RGB(216, 63, 101),
                    qx::RGB(255, 51, 50)}},
        {4, black, {qx::RGB(255, 0, 25), qx::RGB(255, 63, 115), qx::RGB(255, 127, 153), qx::RGB(255, 191, 115),
                    qx::RGB(255, 255, 25)}},
        {5, black, {qx::RGB(114, 114, 114), qx::RGB(149, 149, 149), qx::RGB(184, 184, 184), qx::RGB(219, 219, 219),
                    qx::RGB(255, 255, 255)}},
        {6, black, {qx::RGB(40, 40, 100), qx::RGB(0, 9, 119), qx::RGB(0, 0, 0), qx::RGB(196, 15, 0),
                    qx::RGB(0, 255, 0)}},
    };
    for (const Case& c : cases) {
        CTileDisplay::ColourScale scale{};
        CTileDisplay::BuildGraphColourScale(c.type, c.base, scale);
        // The last sample is entry 256, so a scale needs at least 257 entries.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(scale[k * 64], c.entries[k]) << "type " << c.type << " entry " << k * 64;
    }
    // Automatic: white gives B, black gives A.
    CTileDisplay::ColourScale automatic{}, b{};
    CTileDisplay::BuildGraphColourScale(3, white, automatic);
    CTileDisplay::BuildGraphColourScale(0, white, b);
    EXPECT_EQ(automatic, b);
}

}  // namespace

namespace {

TEST(TileToggles, CaptionsAndSwitching)
{
    CTileDisplay tile;
    // Ids -1 and 86 are both outside the toggles: the call returns 86 and writes no caption, even
    // when asked to switch.
    EXPECT_EQ(tile.GetDisplayToggle(-1, 0), 86);
    EXPECT_TRUE(tile.m_toggle_label.empty() && tile.m_toggle_category.empty());
    EXPECT_EQ(tile.GetDisplayToggle(86, 1), 86);
    EXPECT_TRUE(tile.m_toggle_label.empty());

    // This caption is worded as an exclusion, so it reads OFF while the tables are drawn.
    tile.m_draw_annot_tables = 1;
    tile.GetDisplayToggle(33, 0);
    EXPECT_EQ(tile.m_toggle_category, "Display");
    EXPECT_EQ(tile.m_toggle_label, "Exclude Annotation Tables: OFF");

    tile.m_draw_lines = 1;
    tile.m_shape_width = 3;
    tile.m_draw_points_step_factor = 2;
    tile.m_draw_points = 0;
    tile.GetDisplayToggle(6, 0);
    // The brackets hold the shape width and then the step factor; the step factor is shown only
    // while lines are drawn.
    EXPECT_EQ(tile.m_toggle_label, "Draw Points [3] [2]: OFF");
    tile.m_draw_lines = 0;
    // A second argument of 1 switches first and captions afterwards, so the text gives the new
    // state; 0 only captions the current one.
    tile.GetDisplayToggle(6, 1);
    EXPECT_EQ(tile.m_toggle_label, "Draw Points [3]: ON");

    tile.m_graph_colour_scale_type = 5;
    tile.GetDisplayToggle(72, 1);
    EXPECT_EQ(tile.m_graph_colour_scale_type, 0);
    EXPECT_EQ(tile.m_toggle_label, "Light Tile");
    EXPECT_EQ(tile.m_toggle_category, "Colour");
    // Type 9 is not a known scale: it is captioned N/A, and the next switch brings it back to 4.
    tile.m_graph_colour_scale_type = 9;
    tile.GetDisplayToggle(72, 0);
    EXPECT_EQ(tile.m_toggle_label, "N/A");
    tile.GetDisplayToggle(72, 1);
    EXPECT_EQ(tile.m_graph_colour_scale_type, 4);

    tile.m_abscissa_type = 1;
    tile.GetDisplayToggle(42, 1);
    EXPECT_EQ(tile.m_abscissa_type, 0);
    EXPECT_EQ(tile.m_toggle_label, "Binding Energy");

    tile.m_colour_with_comp_index = tile.m_combine_components = tile.m_fill_combined_components = 0;
    tile.GetDisplayToggle(67, 1);
    EXPECT_EQ(tile.m_colour_with_comp_index + tile.m_combine_components + tile.m_fill_combined_components, 3);
    // Toggle 67 goes down in stages, unlike ToggleCombinedComponents, which clears all three flags
    // at once: here filling goes off while combining stays on.
    tile.GetDisplayToggle(67, 1);
    EXPECT_EQ(tile.m_fill_combined_components, 0);
    EXPECT_EQ(tile.m_combine_components, 1);

    CTileDisplay target;
    target.m_line_width = 5;
    target.m_percentage_offset = 40;
    tile.m_draw_residual = 1;
    tile.m_line_width = 2;
    // Switches and the colour scale type are taken over, while the target keeps its own line width
    // and percentage offset.
    target.CopyDisplayToggles(tile);
    EXPECT_EQ(target.m_draw_residual, 1);
    EXPECT_EQ(target.m_graph_colour_scale_type, tile.m_graph_colour_scale_type);
    EXPECT_EQ(target.m_line_width, 5);
    EXPECT_EQ(target.m_percentage_offset, 40);
}

}  // namespace
