// The display shortcuts of the main frame's display tool bars: numbered
// looks for the active tile (spectra, profiles, 3D, colour scale, offset
// spectra, peak model) and the three option tile-format files of the
// tile-format defaults folder.
#include "view/QuorXPSView.h"

#include "app/ApplicationLinks.h"
#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"

namespace {

// Turns on both the labels and the strings on the two axes. Five looks share it, so a change here
// reaches codes 0 to 4 of ApplyShortcutDisplay.
void LabelsOn(CTileDisplay& t)
{
    t.m_label_x_axis = 1;
    t.m_display_string_on_x_axis = 1;
    t.m_label_y_axis = 1;
    t.m_display_string_on_y_axis = 1;
}

// Ends offset mode and puts the percentage back to 90, the value OffsetSpectra also restores when
// it switches off. As codes 0 to 4 all pass through here, a press of code 12 after one of them
// switches the offset on.
void NoOffset(CTileDisplay& t)
{
    t.m_offset_enabled_flag = 0;
    t.m_percentage_offset = 90;
    t.m_draw_offset_x_axes = 0;
    t.m_draw_scale_offset_x_axes = 0;
}

void Lines(CTileDisplay& t)
{
    t.m_draw_lines = 1;
    t.m_draw_points = 0;
    t.m_draw_points_step_factor = 1;
}

// Energy and intensity types of the spectrum looks: counts, kinetic energy.
void PlainScales(CTileDisplay& t)
{
    t.m_ordinate_type = 0;
    t.m_abscissa_type = 0;
}

void SpectrumDisplay(CTileDisplay& t)
{
    t.m_tile_geometry = 0;
    t.m_arbitrary_unit_flag = 0;
    t.m_draw_residual = 0;
    // Flipped, not set, so applying this look repeatedly alternates between filled and unfilled
    // graphs. The fallback from an option file that can't be read comes through here too and flips
    // it as well.
    t.m_fill_2d_graphs = !t.m_fill_2d_graphs;
    t.m_tile_key_scale_colours = 0;
    t.m_tile_key_both_sides = 1;
    t.m_tile_key_left = 1;
    Lines(t);
    PlainScales(t);
    LabelsOn(t);
    t.m_draw_graph_box = 0;
    t.m_draw_box_grid = 0;
    NoOffset(t);
}

// Sets fixed values only, so a second press changes nothing more. It skips the Lines and
// PlainScales helpers because it needs points drawn with the lines and abscissa type 1.
void ProfileDisplay(CTileDisplay& t)
{
    t.m_tile_geometry = 0;
    t.m_draw_block_comments = 0;
    t.m_draw_acquisition_parameters = 0;
    t.m_arbitrary_unit_flag = 0;
    t.m_draw_title = 0;
    t.m_draw_title_using_sampleid = 0;
    t.m_draw_title_from_text = 0;
    t.m_tile_key_scale_colours = 0;
    t.m_tile_key_both_sides = 0;
    t.m_tile_key_left = 0;
    t.m_fill_2d_graphs = 0;
    t.m_draw_tile_key = 1;
    t.m_draw_lines = 1;
    t.m_draw_points = 1;
    t.m_draw_points_step_factor = 1;
    t.m_draw_residual = 0;
    t.m_ordinate_type = 0;
    t.m_abscissa_type = 1;
    LabelsOn(t);
    t.m_scientific_notation = 0;
    t.m_draw_graph_box = 1;
    t.m_draw_box_grid = 1;
    NoOffset(t);
}

void ResidualSpectrumDisplay(CTileDisplay& t)
{
    t.m_tile_geometry = 0;
    t.m_arbitrary_unit_flag = 0;
    t.m_x10_with_y_label = 1;
    t.m_scientific_notation = 0;
    t.m_tile_key_scale_colours = 0;
    t.m_tile_key_both_sides = 0;
    t.m_tile_key_left = 0;
    Lines(t);
    t.m_draw_residual = 1;
    PlainScales(t);
    LabelsOn(t);
    // Each press flips the tick direction, and the both-sides flag takes the same new value: from
    // inwards 0 the two become 1 and 1, and on the next press 0 and 0.
    const int inwards = !t.m_tick_marks_inwards;
    t.m_tick_marks_inwards = inwards;
    t.m_tick_marks_both_sides = inwards;
    t.m_draw_graph_box = 1;
    t.m_draw_box_grid = 0;
    NoOffset(t);
}

void TitledSpectrumDisplay(CTileDisplay& t)
{
    t.m_tile_geometry = 0;
    t.m_draw_block_comments = 0;
    // Each press shows or hides the acquisition parameters, and the x10 flag below copies the new
    // state. Fill and key colours are not set here, so they stay as the tile had them.
    t.m_draw_acquisition_parameters = !t.m_draw_acquisition_parameters;
    t.m_x10_with_y_label = t.m_draw_acquisition_parameters;
    t.m_arbitrary_unit_flag = 0;
    t.m_draw_title = 1;
    t.m_draw_title_using_sampleid = 0;
    t.m_tile_key_left = 0;
    Lines(t);
    t.m_draw_residual = 1;
    PlainScales(t);
    LabelsOn(t);
    t.m_draw_graph_box = 1;
    t.m_draw_box_grid = 0;
    NoOffset(t);
}

void ThreeDPlot(CTileDisplay& t)
{
    t.m_draw_graph_box = 0;
    t.m_tile_geometry = 1;
    t.m_remove_x_axis_line = 1;
    t.m_fill_2d_graphs = 1;
    t.m_draw_residual = 0;
    t.m_translucent = 0;
    t.m_graph_colour_use_scale = 1;
    // Every press moves on to the next colour scale and wraps after the sixth: type 2 becomes 3,
    // and type 5 becomes (5 + 1) % 6 = 0.
    t.m_graph_colour_scale_type = (t.m_graph_colour_scale_type + 1) % 6;
    t.m_draw_block_comments = 0;
    t.m_draw_acquisition_parameters = 0;
    t.m_arbitrary_unit_flag = 0;
    t.m_draw_title = 0;
    t.m_draw_title_using_sampleid = 0;
    t.m_x10_with_y_label = 1;
    t.m_scientific_notation = 0;
    t.m_tile_key_scale_colours = 1;
    t.m_tile_key_both_sides = 0;
    t.m_tile_key_left = 0;
    Lines(t);
    PlainScales(t);
    LabelsOn(t);
    t.m_draw_box_grid = 0;
    NoOffset(t);
}

// A switch: the first call turns the offset on with a percentage chosen from the number of blocks,
// the next turns it off. Minor tick marks are cleared first, so only the single-block case ends up
// with them.
void OffsetSpectra(CTileDisplay& t)
{
    t.m_tile_geometry = 0;
    t.m_draw_graph_box = 1;
    t.m_tile_key_scale_colours = 0;
    t.m_arbitrary_unit_flag = 0;
    t.m_display_y_minor_tickmarks = 0;
    if (t.m_offset_enabled_flag) {
        t.m_offset_enabled_flag = 0;
        t.m_percentage_offset = 90;
    } else {
        t.m_offset_enabled_flag = 1;
        // From two to five blocks the percentage is 100 divided by the count, cut to a whole
        // number: three blocks give 33. The default of 16 serves six or more blocks and also a
        // tile without blocks.
        switch (t.GetBlockIndices().size()) {
        case 1:
            t.m_percentage_offset = 90;
            t.m_display_y_minor_tickmarks = 1;
            break;
        case 2: t.m_percentage_offset = 50; break;
        case 3: t.m_percentage_offset = 33; break;
        case 4: t.m_percentage_offset = 25; break;
        case 5: t.m_percentage_offset = 20; break;
        default: t.m_percentage_offset = 16; break;
        }
    }
    // Either way: offset axes with their scale, no residual.
    t.m_draw_offset_x_axes = 1;
    t.m_draw_scale_offset_x_axes = 1;
    t.m_draw_residual = 0;
}

}  // namespace

// Replaces the last three characters of the help path with the option file's relative path:
// "/x/abc" and option 2 give "/x/TFD/Option2.tff". A path shorter than four characters yields an
// empty string, which callers must test for; the check also keeps the unsigned subtraction from
// wrapping.
std::string CQuorXPSView::ShortcutOptionFile(int option)
{
    const std::string help = GetAppHelpPath();
    if (help.size() < 4)
        return {};
    return help.substr(0, help.size() - 3) + qx::Format("TFD/Option%d.tff", option);
}

void CQuorXPSView::RecalcActiveTile()
{
    WithActiveTile([](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) { t.CalcRanges(t.m_tile_index, dc, f, 0); });
    SetActiveTile(-1, 0, 1);
}

// Codes 0 to 4 and 11 to 13 change the look of the active tile, 5 to 7 read option files 1 to 3,
// and 8 to 10 write them. Other codes do nothing. The check for an active tile also guards the
// indexing of m_tiles further down.
void CQuorXPSView::ApplyShortcutDisplay(int code)
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file) || !HasActiveTile())
        return;
    if (code >= 5 && code <= 7) {
        const std::string path = ShortcutOptionFile(code - 4);
        if (path.empty() || !ReadTileFormatFile(path, false, true, false)) {
            // Falls back to the plain spectrum look. The recursion goes one level deep, since code
            // 0 lies outside this range, and a failed read has not replaced the view's tiles.
            ApplyShortcutDisplay(0);
            return;
        }
        // Fetched only now because the read has replaced the whole tile list and made tile 0
        // active.
        if (const CTileDisplay* tile = GetActiveTile())
            SetDefaultTileDisplay(*tile, true);
        return;
    }
    if (code >= 8 && code <= 10) {
        const std::string path = ShortcutOptionFile(code - 7);
        if (!path.empty())
            WriteTileFormatFile(path);
        return;
    }
    void (*look)(CTileDisplay&) = nullptr;
    switch (code) {
    case 0: look = SpectrumDisplay; break;
    case 1: look = ProfileDisplay; break;
    case 2: look = ResidualSpectrumDisplay; break;
    case 3: look = TitledSpectrumDisplay; break;
    case 4: look = ThreeDPlot; break;
    case 11: look = [](CTileDisplay& t) {
        t.m_draw_tile_key = 1;
        t.m_tile_key_scale_colours = 1;
        t.m_graph_colour_use_scale = !t.m_graph_colour_use_scale;
    }; break;
    case 12: look = OffsetSpectra; break;
    case 13: look = [](CTileDisplay& t) { t.ToggleCombinedComponents(); }; break;
    default: return;
    }
    // Saved before the look is applied, so the slot keeps the tiles as they were before the
    // shortcut.
    SaveTileList(kLastUsedSlot);
    ClearDisplaySwitchLabels();
    CTileDisplay& tile = m_tiles[static_cast<std::size_t>(m_active_tile)];
    look(tile);
    SetDefaultTileDisplay(tile, true);
    // The numbered looks go on to the tiles of the whole view; codes 11 to 13 skip this step.
    if (code <= 4) {
        Invalidate();
        ApplyTileDisplayToAllTiles(true, false);
    }
    switch (code) {
    case 1: case 3: RescaleAllTiles(false); break;
    case 4:
        RecalcActiveTile();
        RescaleAllTiles(false);
        break;
    case 11: RecalcActiveTile(); break;
    case 12:
        RecalcActiveTile();
        RefreshDisplaySwitch();
        break;
    default: break;
    }
    Invalidate();
}
