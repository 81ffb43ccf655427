// CTileDisplay: the 86 display toggles of the tile-display-options page and
// the copying of every toggled setting from one tile to another.
#include "tiles/TileDisplay.h"

#include "platform/StringUtil.h"

#include <string>

namespace {

// What a toggle's caption shows after its label.
enum class Shows { State, InvertedState, LineWidth, PointSizes, AverageWidth, Offset, AbscissaType, OrdinateType,
                   ScaleName };

// One row ties a caption to an int member of CTileDisplay. The member pointer lets the same row
// serve for reading, switching and copying, so a new toggle needs a row here and no code of its
// own, unless it has side effects.
struct Toggle {
    const char* category;
    // Empty for the rows whose whole caption comes from the value, such as the energy scale or the
    // colour scale name.
    const char* label;
    int CTileDisplay::*member;
    Shows shows;
};

using T = CTileDisplay;
// A row's position is the toggle index that callers pass in. GetDisplayToggle also names rows 35,
// 36, 37, 67 and 68 by number, so inserting, removing or moving a row ahead of those means
// changing the numbers there too. Appending at the end leaves the existing indices as they are.
constexpr Toggle kToggles[] = {
    {"Display", "Acquisition Parameters", &T::m_draw_acquisition_parameters, Shows::State},
    {"Display", "Vamas Block Comment", &T::m_draw_block_comments, Shows::State},
    {"Display", "Draw Graph Box", &T::m_draw_graph_box, Shows::State},
    {"Display", "Draw Box on Header", &T::m_draw_box_on_header, Shows::State},
    {"Display", "Grid", &T::m_draw_box_grid, Shows::State},
    {"Display", "Draw Lines", &T::m_draw_lines, Shows::LineWidth},
    {"Display", "Draw Points", &T::m_draw_points, Shows::PointSizes},
    {"Display", "Fill Below", &T::m_fill_2d_graphs, Shows::State},
    {"Display", "Axis Tickmarks Inwards", &T::m_tick_marks_inwards, Shows::State},
    {"Display", "Axis Tickmarks Both Sides", &T::m_tick_marks_both_sides, Shows::State},
    {"Display", "Axes Major Lines", &T::m_draw_major_axes_lines, Shows::State},
    {"Display", "Title", &T::m_draw_title, Shows::State},
    {"Display", "Use Id. Title", &T::m_draw_title_using_sampleid, Shows::State},
    {"Display", "[Tile] Formula", &T::m_title_formula_mode, Shows::State},
    {"Display", "Synthetic Components", &T::m_draw_components, Shows::State},
    {"Display", "Component Labels", &T::m_draw_comp_labels, Shows::State},
    {"Display", "Quant. Regions", &T::m_draw_regions, Shows::State},
    {"Display", "Clip to Regions", &T::m_clip_to_regions, Shows::State},
    {"Display", "Data on Top", &T::m_data_on_top, Shows::State},
    {"Display", "Residual", &T::m_draw_residual, Shows::State},
    {"Display", "Normalise Residual", &T::m_normalise_residual, Shows::State},
    {"Display", "Residual StDev", &T::m_display_residual_std, Shows::State},
    {"Display", "Spectrum Background", &T::m_draw_background, Shows::State},
    {"Display", "[Synthetic] Envelope", &T::m_draw_envelope, Shows::State},
    {"Display", "Quant. Region Labels", &T::m_draw_region_labels, Shows::State},
    {"Display", "Vertical Quant. Region Labels", &T::m_draw_region_labels_vertical, Shows::State},
    {"Display", "Vertical Component Labels", &T::m_draw_comp_labels_vertical, Shows::State},
    {"Display", "Draw Key", &T::m_draw_tile_key, Shows::State},
    {"Display", "Key on Left", &T::m_tile_key_left, Shows::State},
    {"Display", "Description Key", &T::m_tile_key_description, Shows::State},
    {"Display", "Sample Id. Key", &T::m_tile_key_sample_id, Shows::State},
    {"Display", "Include Exp. Variable (Key)", &T::m_include_exp_variable, Shows::State},
    {"Display", "Annotation", &T::m_draw_annotation, Shows::State},
    {"Display", "Exclude Annotation Tables", &T::m_draw_annot_tables, Shows::InvertedState},
    {"Display", "Draw 3D Planes", &T::m_draw_3D_planes, Shows::State},
    {"Y Axis", "Log Scale", &T::m_use_log_scale, Shows::State},
    {"Y Axis", "Normalise Range", &T::m_independent_intensity_range, Shows::State},
    {"Y Axis", "Normalise Display at Point", &T::m_normalise_display, Shows::AverageWidth},
    {"Y Axis", "Always Display Normalise Markers", &T::m_always_display_markers, Shows::State},
    {"Y Axis", "Draw Background Subtracted", &T::m_draw_bg_subtracted, Shows::State},
    {"X Axis", "Display Minor Tick-Marks", &T::m_display_x_minor_tickmarks, Shows::State},
    {"Y Axis", "Display Minor Tick-Marks", &T::m_display_y_minor_tickmarks, Shows::State},
    {"X Axis", "", &T::m_abscissa_type, Shows::AbscissaType},
    {"Y Axis", "", &T::m_ordinate_type, Shows::OrdinateType},
    {"Y Axis", "Draw Exp. Variable Left", &T::m_exp_variable_left, Shows::State},
    {"Y Axis", "Draw Exp. Variable Right", &T::m_exp_variable_right, Shows::State},
    {"Display", "Display Spectrum Index", &T::m_corresponding_variable_index, Shows::State},
    {"Y Axis", "Zero Base-Line on Zoom", &T::m_zero_baseline, Shows::State},
    {"Y Axis", "Display Sample Id Left", &T::m_sampleid_left, Shows::State},
    {"Y Axis", "Display Sample Id Right", &T::m_sampleid_right, Shows::State},
    {"Y Axis", "x10 with Y Label", &T::m_x10_with_y_label, Shows::State},
    {"Y Axis", "Scientific Notation", &T::m_scientific_notation, Shows::State},
    {"Y Axis", "Arbitrary Units", &T::m_arbitrary_unit_flag, Shows::State},
    {"Y Axis", "Normalisation Label with Arbitrary", &T::m_arbitrary_units_label_flag, Shows::State},
    {"X Axis", "Remove Baseline from Display", &T::m_remove_x_axis_line, Shows::State},
    {"Y Axis", "Auto-Scale Range Include BG", &T::m_include_bg_range, Shows::State},
    {"X Axis", "Draw Axis Scale", &T::m_label_x_axis, Shows::State},
    {"Y Axis", "Draw Axis Scale", &T::m_label_y_axis, Shows::State},
    {"X Axis", "Display Axis Label", &T::m_display_string_on_x_axis, Shows::State},
    {"Y Axis", "Display Axis Label", &T::m_display_string_on_y_axis, Shows::State},
    {"Geometry", "Reverse Plot", &T::m_reverse_flag, Shows::State},
    {"X Axis", "Reverse Plot Direction", &T::m_switch_abscissa_plot, Shows::State},
    {"X Axis", "Draw Offset X Axes", &T::m_draw_offset_x_axes, Shows::State},
    {"X Axis", "Draw Offset X Axes Scale", &T::m_draw_scale_offset_x_axes, Shows::State},
    {"Y Axis", "Offset Spectra", &T::m_offset_enabled_flag, Shows::Offset},
    {"Colours", "Colour Components with Comp Index", &T::m_colour_with_comp_index, Shows::State},
    {"Colours", "Combine Comp Index", &T::m_combine_components, Shows::State},
    {"Colours", "Fill Combined Components", &T::m_fill_combined_components, Shows::State},
    {"Colours", "Components Displayed as Background", &T::m_use_comps_for_bg, Shows::State},
    {"Colours", "Fill Translucent Components", &T::m_translucent, Shows::State},
    {"Colours", "Display Spectrum use Scale", &T::m_graph_colour_use_scale, Shows::State},
    {"Colours", "Change Colour for each Tile", &T::m_cycle_graph_colour, Shows::State},
    {"Colour", "", &T::m_graph_colour_scale_type, Shows::ScaleName},
    {"Colours", "Mark Comp Position", &T::m_mark_component_position, Shows::State},
    {"Colours", "Mark Comp FWHM", &T::m_draw_fwhm_marker, Shows::State},
    {"Colours", "Mark Last Region", &T::m_draw_last_region_marker, Shows::State},
    {"Colours", "Last Region Mark Automatic", &T::m_last_region_marker_auto, Shows::State},
    {"Colours", "High Quality Draw Components", &T::m_high_quality_draw_components_option, Shows::State},
    {"Colours", "Mark Region Av. Width", &T::m_draw_region_av_width_markers, Shows::State},
    {"Colours", "Graph Colour by Column", &T::m_use_column_index_to_colour_graph, Shows::State},
    {"Colours", "Fill Using One Colour", &T::m_use_one_fill_colour, Shows::State},
    {"Y Axis", "Display Sample Id Vertically Centred", &T::m_sampleid_vertical_centre, Shows::State},
    {"Display", "Component: Label All", &T::m_draw_comp_all_labels, Shows::State},
    {"Display", "Key Colour Scale", &T::m_tile_key_scale_colours, Shows::State},
    {"Display", "Key Both Sides", &T::m_tile_key_both_sides, Shows::State},
    {"Colours", "Draw CompIndex Outline", &T::m_draw_comp_index_outline, Shows::State},
};
constexpr int kToggleCount = static_cast<int>(sizeof(kToggles) / sizeof(kToggles[0]));
// Stops the build when a row is added or dropped without this number being updated. It can't
// notice two rows changing places.
static_assert(kToggleCount == 86);

// Gives "N/A" for a type outside 0 to 5 instead of reading past the array. The number of names has
// to agree with the modulo 6 that GetDisplayToggle uses to step through the scales.
const char* ScaleName(int type)
{
    static const char* const kNames[6] = {"Light Tile", "Blue/Red", "Dark Tile", "Automatic", "Red/Yellow", "Grey"};
    return (type >= 0 && type < 6) ? kNames[type] : "N/A";
}

}  // namespace

// Optionally switches toggle `index`, then leaves its category and caption in m_toggle_category
// and m_toggle_label. The caption is built after the switch and so shows the new state. The return
// value is the number of toggles whatever the index, so a caller can pass -1 to learn the count
// without changing a toggle, then loop from 0 up to it.
int CTileDisplay::GetDisplayToggle(int index, int do_switch)
{
    // Cleared before the range check, so an index out of range leaves both strings empty instead
    // of holding the previous toggle's text.
    m_toggle_category.clear();
    m_toggle_label.clear();
    // These are the table positions of Log Scale, Normalise Range and Normalise Display at Point.
    // They are set ahead of the range check, so even a call with a bad index fills them in.
    m_log_scale_toggle = 35;
    m_normalise_range_toggle = 36;
    m_normalise_point_toggle = 37;
    if (index < 0 || index >= kToggleCount)
        return kToggleCount;
    const Toggle& t = kToggles[index];
    // A reference, so the caption code further down sees the value as it stands after a switch.
    int& member = this->*t.member;
    if (do_switch) {
        switch (t.shows) {
        case Shows::AbscissaType:
        case Shows::OrdinateType:
            // Steps between 0 and 1. Adding 2 before the second modulo keeps the result in range
            // for a negative start: -2 gives -1 % 2 = -1, then 1.
            member = ((member + 1) % 2 + 2) % 2;
            break;
        case Shows::ScaleName:
            // Cycles through the six colour scales, 5 going back to 0. A negative value is brought
            // into range as well: -3 gives -2 % 6 = -2, then 4.
            member = ((member + 1) % 6 + 6) % 6;
            break;
        default:
            // Any non-zero value counts as on, so a stored 2 becomes 0 and not 3.
            member = member == 0 ? 1 : 0;
            // Rows 67 and 68 are Fill Combined Components and Components Displayed as Background.
            // Turning either on also turns on colouring by component index and combining of
            // components. Turning them off again leaves those two settings on.
            if ((index == 67 || index == 68) && member) {
                m_colour_with_comp_index = 1;
                m_combine_components = 1;
            }
            break;
        }
    }
    // The blocks are handed the log scale setting here. This sits outside the do_switch branch, so
    // merely asking for the caption of row 35 also brings the blocks into line with the tile.
    if (index == 35) {
        for (CBlockDisplay& block : m_blocks)
            block.SetLogScale(m_use_log_scale);
    }
    m_toggle_category = t.category;
    std::string caption = t.label;
    switch (t.shows) {
    case Shows::LineWidth:
        caption += qx::Format(" [%d]", m_line_width);
        break;
    case Shows::PointSizes:
        // The step factor is shown only while lines are drawn too. With a shape width of 3 and a
        // step factor of 2 the caption reads "Draw Points [3] [2]: ON" with lines and "Draw Points
        // [3]: ON" without.
        caption += m_draw_lines ? qx::Format(" [%d] [%d]", m_shape_width, m_draw_points_step_factor)
                                : qx::Format(" [%d]", m_shape_width);
        break;
    case Shows::AverageWidth:
        caption += qx::Format(" [%d]", m_normalise_marker_av_width);
        break;
    case Shows::Offset:
        caption += qx::Format(" [%d]", m_percentage_offset);
        break;
    // This case and the next two return early, because a value with a name of its own takes no
    // label and no ON or OFF.
    case Shows::AbscissaType:
        m_toggle_label = member ? "Kinetic Energy" : "Binding Energy";
        return kToggleCount;
    case Shows::OrdinateType:
        m_toggle_label = member ? "Counts Per Bin" : "Counts Per Sec.";
        return kToggleCount;
    case Shows::ScaleName:
        m_toggle_label = ScaleName(member);
        return kToggleCount;
    default:
        break;
    }
    // An inverted toggle is worded as the opposite of its member: "Exclude Annotation Tables"
    // reads ON while m_draw_annot_tables is 0. Switching flips the member in the same way as for
    // the other on/off rows; only the caption is turned round.
    const bool on = t.shows == Shows::InvertedState ? member == 0 : member != 0;
    m_toggle_label = caption + (on ? ": ON" : ": OFF");
    return kToggleCount;
}

// Copies the members listed in kToggles and nothing else. The numbers some captions show, such as
// the line width, shape width and percentage offset, stay as they were in this tile. Both caption
// strings are cleared first, even when source and target are the same tile, so no text from before
// the copy remains.
void CTileDisplay::CopyDisplayToggles(const CTileDisplay& source)
{
    m_toggle_category.clear();
    m_toggle_label.clear();
    if (this == &source)
        return;
    for (const Toggle& t : kToggles)
        this->*t.member = source.*t.member;
}
