// CTileDisplay: the tile's section of a tile-format file (version 53), read
// by position as older versions wrote it.
#include "tiles/TileDisplay.h"

#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"
#include "tiles/TileFormatLines.h"

#include <algorithm>
#include <cmath>

namespace {

// The kind fixes both the type that a row's untyped member pointer is cast to and the number of
// lines the row takes. Bool, Int and ScaledInt all point to an int, Colour to a COLORREF and Font
// to a LogFont. The compiler cannot check this, so a kind that does not fit its member corrupts
// memory when the section is read. The reader and the writer each switch on it, and a new kind
// needs a case in both.
enum class Kind {
    Bool,
    Int,
    Double,
    String,
    Colour,
    Font,
    ScaledInt,   // a pen width, scaled in old sections
    CustomCount, // NO_CUSTOM_COLORS
    ColourRun,   // n colour lines into a 16-entry table
    SymbolRun,   // 16 int lines
    BlockCount,  // no_blocks and the block lines
};

// One entry of the section's layout. The member pointer refers into the tile given to SectionRows,
// so a row must not outlive that tile. It is null for the two count rows, whose cases must not
// dereference it.
struct Row {
    Kind kind;
    const char* key;
    void* member;
    int last_version;  // 0: not the last row of a version
};

// ReadTileFormat multiplies pen and shape widths from old sections by this factor. Without display
// settings it falls back to 2.54, so an old width of 2 becomes 5.08 and is then cut to 5.
double FontFactor()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings ? settings->GetFontUnitFactor() : 2.54;
}

// Casting a double outside the int range is undefined in C++, so the value is clamped first, and
// NaN or infinity gives 0 because clamping cannot repair a NaN. The fraction is dropped towards
// zero: 3.9 gives 3, -3.9 gives -3, and 1e12 gives 2147483647.
int TruncToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

}  // namespace

// Only the word TRUE after the first colon, in either case and with white space around it, gives
// 1. Everything else gives 0, including an empty line, a line without a colon and one that starts
// with a colon. The key is not compared, so the caller must already be at the right line.
int CTileDisplay::ParseBoolLine(const std::string& line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return 0;
    return qx::ToUpper(qx::Trim(std::string_view(line).substr(colon + 1))) == "TRUE" ? 1 : 0;
}

// Splitting at the first colon lets the text hold colons of its own: a value of "C 1s: scan" comes
// back whole. White space is removed on the left only, so trailing blanks stay part of the text.
// Without a key and colon the text is cleared and 0 is returned, so the old text does not survive
// a malformed line.
int CTileDisplay::ParseStringLine(const std::string& line, std::string& text)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
        text.clear();
        return 0;
    }
    text = qx::TrimLeft(std::string_view(line).substr(colon + 1));
    return 1;
}

// The rows of a version-53 section, in file order.
static std::vector<Row> SectionRows(CTileDisplay& t)
{
    using K = Kind;
    // The order of these rows is the file format, since both reading and writing go by position;
    // moving, inserting or removing a row makes existing files load into the wrong members. A
    // non-zero last number marks where a section of that version ends, and rows added together
    // carry 0 up to the final one. An extension therefore goes at the end with a new version
    // number, together with the 53 used in WriteTileFormat and ReadTileFormat.
    return {
        {K::Bool, "m_half_page", &t.m_half_page, 0},
        {K::Int, "m_parent_tile_index", &t.m_parent_tile_index, 0},
        {K::Double, "m_parent_x1", &t.m_parent_x1, 0},
        {K::Double, "m_parent_y1", &t.m_parent_y1, 0},
        {K::Double, "m_parent_x2", &t.m_parent_x2, 0},
        {K::Double, "m_parent_y2", &t.m_parent_y2, 0},
        {K::Bool, "m_use_log_scale", &t.m_use_log_scale, 0},
        {K::Bool, "m_draw_annotation", &t.m_draw_annotation, 0},
        {K::Bool, "m_draw_title", &t.m_draw_title, 0},
        {K::Bool, "m_draw_block_comments", &t.m_draw_block_comments, 0},
        {K::Bool, "m_draw_acquisition_parameters", &t.m_draw_acquisition_parameters, 0},
        {K::Bool, "m_draw_components", &t.m_draw_components, 0},
        {K::Bool, "m_draw_comp_labels", &t.m_draw_comp_labels, 0},
        {K::Bool, "m_draw_primary_components", &t.m_draw_primary_components, 0},
        {K::Bool, "m_draw_regions", &t.m_draw_regions, 0},
        {K::Bool, "m_draw_residual", &t.m_draw_residual, 0},
        {K::Bool, "m_draw_background", &t.m_draw_background, 0},
        {K::Bool, "m_draw_region_labels", &t.m_draw_region_labels, 0},
        {K::Bool, "m_draw_region_labels_vertical", &t.m_draw_region_labels_vertical, 0},
        {K::Bool, "m_draw_tile_key", &t.m_draw_tile_key, 0},
        {K::Bool, "m_tile_key_left", &t.m_tile_key_left, 0},
        {K::Bool, "m_tile_key_description", &t.m_tile_key_description, 0},
        {K::Bool, "m_include_exp_variable", &t.m_include_exp_variable, 0},
        {K::Bool, "m_draw_box_on_header", &t.m_draw_box_on_header, 0},
        {K::Bool, "m_draw_graph_box", &t.m_draw_graph_box, 0},
        {K::Bool, "m_draw_3D_planes", &t.m_draw_3D_planes, 0},
        {K::Bool, "m_draw_bg_subtracted", &t.m_draw_bg_subtracted, 0},
        {K::Bool, "m_normalise_residual", &t.m_normalise_residual, 0},
        {K::Bool, "m_fill_2d_graphs", &t.m_fill_2d_graphs, 0},
        {K::ScaledInt, "m_line_width", &t.m_line_width, 0},
        {K::Int, "m_dashed_lines", &t.m_dashed_lines, 0},
        {K::Bool, "m_display_x_minor_tickmarks", &t.m_display_x_minor_tickmarks, 0},
        {K::Bool, "m_display_y_minor_tickmarks", &t.m_display_y_minor_tickmarks, 0},
        {K::Bool, "m_rescale_x_axis", &t.m_rescale_x_axis, 0},
        {K::Double, "m_old_x1", &t.m_old_x1, 0},
        {K::Double, "m_old_x2", &t.m_old_x2, 0},
        {K::Double, "m_new_x1", &t.m_new_x1, 0},
        {K::Double, "m_new_x2", &t.m_new_x2, 0},
        {K::String, "m_rescale_x_label", &t.m_rescale_x_label, 0},
        {K::Bool, "m_normalise_display", &t.m_normalise_display, 0},
        {K::Double, "m_normalise_marker_energy", &t.m_normalise_marker_energy, 0},
        {K::Double, "m_normalise_marker_intensity", &t.m_normalise_marker_intensity, 0},
        {K::Colour, "m_colour_background", &t.m_colour_background, 0},
        {K::Colour, "m_3d_plane_color", &t.m_3d_plane_color, 0},
        {K::Colour, "m_colour_3d_fill", &t.m_colour_3d_fill, 0},
        {K::Colour, "m_colour_regions", &t.m_colour_regions, 0},
        {K::CustomCount, "NO_CUSTOM_COLORS", nullptr, 0},
        {K::ColourRun, "m_colour_spectra", t.m_colour_spectra.data(), 0},
        {K::ColourRun, "m_colour_spectra_bkgrd", t.m_colour_spectra_bkgrd.data(), 0},
        {K::ColourRun, "m_colour_synth_comps", t.m_colour_synth_comps.data(), 0},
        {K::ColourRun, "m_colour_residuals", t.m_colour_residuals.data(), 0},
        {K::Font, "m_heading_font", &t.m_heading_font, 0},
        {K::Colour, "m_heading_colour", &t.m_heading_colour, 0},
        {K::String, "m_heading_text", &t.m_heading_text, 0},
        {K::Font, "m_describe_font", &t.m_describe_font, 0},
        {K::Colour, "m_describe_colour", &t.m_describe_colour, 0},
        {K::Font, "m_vertical_label_font", &t.m_vertical_label_font, 0},
        {K::Colour, "m_vertical_label_colour", &t.m_vertical_label_colour, 0},
        {K::Int, "m_ordinate_type", &t.m_ordinate_type, 0},
        {K::String, "m_cps_label", &t.m_cps_label, 0},
        {K::String, "m_cpbin_label", &t.m_cpbin_label, 0},
        {K::String, "m_arbitrary_units_label", &t.m_arbitrary_units_label, 0},
        {K::Int, "m_arbitrary_unit_flag", &t.m_arbitrary_unit_flag, 0},
        {K::Double, "m_min_ordinate", &t.m_min_ordinate, 0},
        {K::Double, "m_max_ordinate", &t.m_max_ordinate, 0},
        {K::Int, "m_offset_enabled_flag", &t.m_offset_enabled_flag, 0},
        {K::Int, "m_percentage_offset", &t.m_percentage_offset, 0},
        {K::Bool, "m_exp_variable_left", &t.m_exp_variable_left, 0},
        {K::Bool, "m_exp_variable_right", &t.m_exp_variable_right, 0},
        {K::Bool, "m_label_x_axis", &t.m_label_x_axis, 0},
        {K::Bool, "m_label_y_axis", &t.m_label_y_axis, 0},
        {K::Bool, "m_corresponding_variable_index", &t.m_corresponding_variable_index, 0},
        {K::Bool, "m_zero_baseline", &t.m_zero_baseline, 0},
        {K::Font, "m_horizontal_label_font", &t.m_horizontal_label_font, 0},
        {K::Colour, "m_horizontal_label_colour", &t.m_horizontal_label_colour, 0},
        {K::Int, "m_abscissa_type", &t.m_abscissa_type, 0},
        {K::String, "m_be_label", &t.m_be_label, 0},
        {K::String, "m_ke_label", &t.m_ke_label, 0},
        {K::Double, "m_min_abscissa", &t.m_min_abscissa, 0},
        {K::Double, "m_max_abscissa", &t.m_max_abscissa, 0},
        {K::Font, "m_data_area_font", &t.m_data_area_font, 0},
        {K::Colour, "m_data_area_colour", &t.m_data_area_colour, 0},
        {K::Font, "m_region_label_font", &t.m_region_label_font, 0},
        {K::Int, "m_tile_geometry", &t.m_tile_geometry, 0},
        {K::Int, "m_front_plane_scale_x", &t.m_front_plane_scale_x, 0},
        {K::Int, "m_front_plane_shift_x", &t.m_front_plane_shift_x, 0},
        {K::Int, "m_front_plane_scale_y", &t.m_front_plane_scale_y, 0},
        {K::Int, "m_front_plane_shift_y", &t.m_front_plane_shift_y, 0},
        {K::Int, "m_back_plane_scale_x", &t.m_back_plane_scale_x, 0},
        {K::Int, "m_back_plane_shift_x", &t.m_back_plane_shift_x, 0},
        {K::Int, "m_back_plane_scale_y", &t.m_back_plane_scale_y, 0},
        {K::Int, "m_back_plane_shift_y", &t.m_back_plane_shift_y, 0},
        {K::Int, "m_reverse_flag", &t.m_reverse_flag, 0},
        {K::Double, "m_scatter_rot_x", &t.m_scatter_rot_x, 0},
        {K::Double, "m_scatter_rot_y", &t.m_scatter_rot_y, 0},
        {K::Double, "m_scatter_rot_z", &t.m_scatter_rot_z, 0},
        {K::Int, "m_scatter_offset_x", &t.m_scatter_offset_x, 0},
        {K::Int, "m_scatter_offset_y", &t.m_scatter_offset_y, 0},
        {K::Int, "m_draw_lines", &t.m_draw_lines, 0},
        {K::Int, "m_draw_points", &t.m_draw_points, 0},
        {K::BlockCount, "no_blocks", nullptr, 1},
        {K::Int, "m_autoscale_flag", &t.m_autoscale_flag, 0},
        {K::Int, "m_colour_scale_type", &t.m_colour_scale_type, 0},
        {K::Double, "m_colour_scale_max", &t.m_colour_scale_max, 0},
        {K::Double, "m_colour_scale_min", &t.m_colour_scale_min, 0},
        {K::Double, "m_overlay_red_max", &t.m_overlay_red_max, 0},
        {K::Double, "m_overlay_green_max", &t.m_overlay_green_max, 0},
        {K::Double, "m_overlay_blue_max", &t.m_overlay_blue_max, 0},
        {K::Double, "m_overlay_red_min", &t.m_overlay_red_min, 0},
        {K::Double, "m_overlay_green_min", &t.m_overlay_green_min, 0},
        {K::Double, "m_overlay_blue_min", &t.m_overlay_blue_min, 2},
        {K::Bool, "m_tile_key_sample_id", &t.m_tile_key_sample_id, 3},
        {K::Bool, "m_draw_annot_tables", &t.m_draw_annot_tables, 0},
        {K::Bool, "m_draw_major_axes_lines", &t.m_draw_major_axes_lines, 4},
        {K::Bool, "m_draw_title_using_sampleid", &t.m_draw_title_using_sampleid, 5},
        {K::Int, "m_above_limit_eq_blue", &t.m_above_limit_eq_blue, 6},
        {K::Bool, "m_sampleid_left", &t.m_sampleid_left, 0},
        {K::Bool, "m_sampleid_right", &t.m_sampleid_right, 0},
        {K::Bool, "m_x10_with_y_label", &t.m_x10_with_y_label, 7},
        {K::Bool, "m_colour_with_comp_index", &t.m_colour_with_comp_index, 8},
        {K::Bool, "m_combine_components", &t.m_combine_components, 0},
        {K::Bool, "m_fill_combined_components", &t.m_fill_combined_components, 9},
        {K::Bool, "m_only_display_block_comment_in_first_tile", &t.m_only_display_block_comment_in_first_tile, 10},
        {K::Bool, "m_use_comps_for_bg", &t.m_use_comps_for_bg, 11},
        {K::Bool, "m_display_string_on_x_axis", &t.m_display_string_on_x_axis, 0},
        {K::Bool, "m_display_string_on_y_axis", &t.m_display_string_on_y_axis, 12},
        {K::Bool, "m_manual_x_axis_scale", &t.m_manual_x_axis_scale, 0},
        {K::Int, "m_manual_no_major_ticks", &t.m_manual_no_major_ticks, 13},
        {K::Bool, "m_draw_comp_labels_vertical", &t.m_draw_comp_labels_vertical, 14},
        {K::Bool, "m_independent_intensity_range", &t.m_independent_intensity_range, 15},
        {K::Bool, "m_force_thru_origin", &t.m_force_thru_origin, 0},
        {K::Bool, "m_moment_of_inertia", &t.m_moment_of_inertia, 0},
        {K::Bool, "m_display_ellipsoids", &t.m_display_ellipsoids, 0},
        {K::Bool, "m_display_principal_axes", &t.m_display_principal_axes, 0},
        {K::Bool, "m_mark_68_3_percent", &t.m_mark_68_3_percent, 0},
        {K::Bool, "m_2d_scatter_plot", &t.m_2d_scatter_plot, 16},
        {K::ScaledInt, "m_shape_width", &t.m_shape_width, 17},
        {K::Bool, "m_graph_colour_use_scale", &t.m_graph_colour_use_scale, 18},
        {K::Bool, "m_only_display_annotation_in_first_tile", &t.m_only_display_annotation_in_first_tile, 19},
        {K::Int, "m_switch_abscissa_plot", &t.m_switch_abscissa_plot, 20},
        {K::Bool, "m_cycle_graph_colour", &t.m_cycle_graph_colour, 22},
        {K::Bool, "m_scientific_notation", &t.m_scientific_notation, 23},
        {K::Bool, "m_arbitrary_units_label_flag", &t.m_arbitrary_units_label_flag, 24},
        {K::Bool, "m_draw_title_from_text", &t.m_draw_title_from_text, 25},
        {K::Bool, "m_draw_envelope", &t.m_draw_envelope, 0},
        {K::Bool, "m_draw_box_grid", &t.m_draw_box_grid, 26},
        {K::Int, "m_graph_colour_scale_type", &t.m_graph_colour_scale_type, 27},
        {K::Bool, "m_mark_component_position", &t.m_mark_component_position, 28},
        {K::Bool, "m_draw_fwhm_marker", &t.m_draw_fwhm_marker, 29},
        {K::ColourRun, "m_colour_region_limits", t.m_colour_region_limits.data(), 30},
        {K::ColourRun, "m_colour_envelope", t.m_colour_envelope.data(), 31},
        {K::Bool, "m_draw_last_region_marker", &t.m_draw_last_region_marker, 32},
        {K::Bool, "m_clip_to_regions", &t.m_clip_to_regions, 33},
        {K::Bool, "m_tick_marks_inwards", &t.m_tick_marks_inwards, 0},
        {K::Bool, "m_tick_marks_both_sides", &t.m_tick_marks_both_sides, 34},
        {K::Bool, "m_draw_offset_x_axes", &t.m_draw_offset_x_axes, 0},
        {K::Bool, "m_draw_scale_offset_x_axes", &t.m_draw_scale_offset_x_axes, 35},
        {K::Bool, "m_title_formula_mode", &t.m_title_formula_mode, 36},
        {K::Bool, "m_data_on_top", &t.m_data_on_top, 37},
        {K::Bool, "m_always_display_markers", &t.m_always_display_markers, 38},
        {K::Bool, "m_remove_x_axis_line", &t.m_remove_x_axis_line, 39},
        {K::Bool, "m_include_bg_range", &t.m_include_bg_range, 40},
        {K::Bool, "m_display_residual_std", &t.m_display_residual_std, 41},
        {K::SymbolRun, "m_draw_shape_symbol_list", t.m_draw_shape_symbol_list.data(), 42},
        {K::Int, "m_normalise_marker_av_width", &t.m_normalise_marker_av_width, 43},
        {K::Int, "m_draw_points_step_factor", &t.m_draw_points_step_factor, 44},
        {K::Bool, "m_translucent", &t.m_translucent, 45},
        {K::Bool, "m_high_quality_draw_components_option", &t.m_high_quality_draw_components_option, 0},
        {K::Bool, "m_draw_region_av_width_markers", &t.m_draw_region_av_width_markers, 46},
        {K::Int, "m_use_column_index_to_colour_graph", &t.m_use_column_index_to_colour_graph, 47},
        {K::Bool, "m_use_one_fill_colour", &t.m_use_one_fill_colour, 48},
        {K::Bool, "m_sampleid_vertical_centre", &t.m_sampleid_vertical_centre, 49},
        {K::Bool, "m_draw_comp_all_labels", &t.m_draw_comp_all_labels, 50},
        {K::Bool, "m_tile_key_scale_colours", &t.m_tile_key_scale_colours, 51},
        {K::Bool, "m_tile_key_both_sides", &t.m_tile_key_both_sides, 52},
        {K::Bool, "m_draw_comp_index_outline", &t.m_draw_comp_index_outline, 53},
    };
}

// Appends the section to out without clearing it, so several sections can be collected in one
// string. Walking the same table as ReadTileFormat keeps the two in step, and every row is written
// whatever version the tile was read from.
int CTileDisplay::WriteTileFormat(std::string& out) const
{
    CTileDisplay& self = const_cast<CTileDisplay&>(*this);  // the row table names members; nothing is changed
    out += "53\n";
    // ParseBoolLine and ParseStringLine look for the colon written here, and the white space in
    // the number pattern of ReadTileFormat accepts the two tabs.
    auto line = [&out](const char* key, const std::string& value) {
        out += key;
        out += ":\t\t";
        out += value;
        out += '\n';
    };
    auto colour = [](qx::COLORREF c) {
        std::string text;
        CAnnotate::FormatRGB(text, c);
        return text;
    };
    for (const Row& row : SectionRows(self)) {
        switch (row.kind) {
        case Kind::Bool:
            // Flags are held as int, and any non-zero value is written as TRUE. A flag holding 2
            // therefore comes back as 1.
            line(row.key, *static_cast<int*>(row.member) ? "TRUE" : "FALSE");
            break;
        case Kind::Int:
        case Kind::ScaledInt:
            // Widths go out as they are, with no scaling undone: the section is marked 53, and the
            // reader scales only sections up to version 20.
            line(row.key, qx::Format("%d", *static_cast<int*>(row.member)));
            break;
        case Kind::Double:
            // The %g format keeps six significant digits, so 1253.6437 is written as 1253.64 and
            // reads back as that.
            line(row.key, qx::Format("%g", *static_cast<double*>(row.member)));
            break;
        case Kind::String:
            line(row.key, *static_cast<std::string*>(row.member));
            break;
        case Kind::Colour:
            line(row.key, colour(*static_cast<qx::COLORREF*>(row.member)));
            break;
        case Kind::Font: {
            std::string text;
            CAnnotate::FormatFont(text, *static_cast<qx::LogFont*>(row.member), false);
            line(row.key, text);
            break;
        }
        case Kind::CustomCount:
            // This count tells the reader how many lines each colour run takes, so it must equal
            // the loop limit in the ColourRun case below.
            line(row.key, "16");
            break;
        case Kind::ColourRun:
            // All sixteen lines repeat the same key; an entry is known only by its place in the
            // run.
            for (int i = 0; i < 16; ++i)
                line(row.key, colour(static_cast<qx::COLORREF*>(row.member)[i]));
            break;
        case Kind::SymbolRun:
            for (int i = 0; i < 16; ++i)
                line(row.key, qx::Format("%d", static_cast<int*>(row.member)[i]));
            break;
        case Kind::BlockCount:
            // The count must come before the block lines, because the reader sizes its list from
            // it. A tile without blocks writes 0 and no block lines. Of each block only its index
            // is stored here.
            line(row.key, qx::Format("%d", static_cast<int>(m_blocks.size())));
            for (const CBlockDisplay& block : m_blocks)
                line("m_blocks", qx::Format("%d", block.GetBlockIndex()));
            break;
        }
    }
    return 1;
}

// Each row takes its lines from the reader whether or not the values can be parsed, so one bad
// value does not shift the rows after it. The result is 1 once the rows of the section's version
// are done, even if some values were noted as unread. It is 0 for a missing version or an
// excessive count, and in the latter case members from earlier rows keep their new values. The
// skipped list may be null, which drops the notes.
int CTileDisplay::ReadTileFormat(CTileFormatLines& in, int block_count, std::vector<std::string>* skipped)
{
    auto note = [&](const std::string& text) {
        if (skipped)
            skipped->push_back(qx::Format("line %d: ", in.LineNumber()) + text);
    };
    int version = 0;
    if (qx::Scan(in.Next().c_str(), "%d", &version) != 1) {
        note("no section version; the tile is unchanged");
        return 0;
    }
    // A newer section matches no row's last version, so the loop runs to the end of the table.
    // Lines beyond the version-53 rows are not consumed here.
    if (version > 53)
        note(qx::Format("section version %d is newer than 53; the rows of version 53 are read", version));
    // Sections up to version 20 need two conversions: their widths are scaled, and ParseFontToken
    // is told that the font text is old.
    const bool old = version <= 20;
    // The colour runs come after the NO_CUSTOM_COLORS row in the table and rely on the count it
    // leaves here.
    int custom = 0;
    // A number line: the key, a colon, white space and the value.
    auto number = [&](const char* key, const std::string& text, double& value) {
        // Unlike flag and string lines, a number line must carry the expected key, as the key is
        // part of the pattern. The blank before %lg matches any run of white space. Integers are
        // scanned as doubles too, so "3.0" is accepted for an int member and cut down later.
        const std::string pattern = std::string(key) + ": %lg";
        if (qx::Scan(text.c_str(), pattern.c_str(), &value) == 1)
            return true;
        note(std::string("\"") + key + "\" not read; the value is kept");
        return false;
    };
    for (const Row& row : SectionRows(*this)) {
        switch (row.kind) {
        // There is no note and no keeping of the old value here: a line that does not say TRUE
        // turns the flag off.
        case Kind::Bool:
            *static_cast<int*>(row.member) = ParseBoolLine(in.Next());
            break;
        case Kind::Int:
        case Kind::ScaledInt: {
            double v = 0.0;
            if (number(row.key, in.Next(), v)) {
                int i = TruncToInt(v);
                // A width of 2 with the factor 2.54 becomes 5 in a version-20 section but stays 2
                // in a version-22 one. The second truncation also guards the product, which can
                // exceed the int range.
                if (row.kind == Kind::ScaledInt && old)
                    i = TruncToInt(i * FontFactor());
                *static_cast<int*>(row.member) = i;
            }
            break;
        }
        case Kind::Double: {
            double v = 0.0;
            if (number(row.key, in.Next(), v))
                *static_cast<double*>(row.member) = v;
            break;
        }
        case Kind::String:
            // A line without a key and colon empties the member, and no note is made of it.
            ParseStringLine(in.Next(), *static_cast<std::string*>(row.member));
            break;
        case Kind::Colour: {
            std::string text;
            ParseStringLine(in.Next(), text);
            if (!CAnnotate::ParseRGB(text, *static_cast<qx::COLORREF*>(row.member)))
                note(std::string("\"") + row.key + "\" is not a colour; the colour is kept");
            break;
        }
        case Kind::Font: {
            std::string text;
            ParseStringLine(in.Next(), text);
            // Parsing into a local font leaves the member alone if the token is rejected. The
            // vertical value is demanded by the call but not used afterwards.
            qx::LogFont font;
            int vertical = 0;
            if (CAnnotate::ParseFontToken(text, font, vertical, old ? 1 : 0)) {
                // Both rotation angles are cleared, so a font is stored in the tile unrotated
                // whatever its token says.
                font.escapement = font.orientation = 0;
                *static_cast<qx::LogFont*>(row.member) = font;
            } else {
                note(std::string("\"") + row.key + "\" is not a font; the font is kept");
            }
            break;
        }
        case Kind::CustomCount: {
            double v = 0.0;
            // An unreadable count becomes 0, and the colour runs then take no lines and leave
            // their tables as they were. A negative count has the same effect.
            custom = number(row.key, in.Next(), v) ? TruncToInt(v) : 0;
            // The colour tables have 16 entries, and a larger count would make the runs below
            // write past their ends. The check comes before the first run is read.
            if (custom > 16) {
                note("more than 16 custom colours; the rest of the section is not read");
                return 0;
            }
            break;
        }
        case Kind::ColourRun:
            // The file's count rules here, not 16. With a count of 8, entries 0 to 7 are read and
            // 8 to 15 keep their colours. The same count serves the later runs for region limits
            // and envelope, far down the table.
            for (int i = 0; i < custom; ++i) {
                std::string text;
                ParseStringLine(in.Next(), text);
                if (!CAnnotate::ParseRGB(text, static_cast<qx::COLORREF*>(row.member)[i]))
                    note(std::string("\"") + row.key + "\" entry is not a colour; the colour is kept");
            }
            break;
        case Kind::SymbolRun:
            // Symbol lines do not depend on the custom colour count; there are sixteen in each
            // section that has this row.
            for (int i = 0; i < 16; ++i) {
                double v = 0.0;
                if (number(row.key, in.Next(), v))
                    static_cast<int*>(row.member)[i] = TruncToInt(v);
            }
            break;
        case Kind::BlockCount: {
            double v = 0.0;
            const int b = number(row.key, in.Next(), v) ? TruncToInt(v) : 0;
            // Refusing large counts before the resize keeps a damaged line from causing a huge
            // allocation and a long run of reads.
            if (b > 10000) {
                note("more than 10000 blocks; the rest of the section is not read");
                return 0;
            }
            // Resizing keeps the blocks already in the tile, up to the new count, along with
            // whatever else they hold; only surplus ones are dropped and missing ones added. A
            // negative or unreadable count leaves the tile with no blocks.
            m_blocks.resize(static_cast<std::size_t>(std::max(b, 0)));
            for (CBlockDisplay& block : m_blocks) {
                double index = 0.0;
                // The line has been consumed even though it was not understood, so the next block
                // still gets its own line. This block keeps the index it had.
                if (!number("m_blocks", in.Next(), index))
                    continue;
                // The range is tested on the double, before truncation. With 5 blocks in the file,
                // 4.7 passes and becomes 4, while 5 and -0.5 are replaced by 0. A NaN fails both
                // comparisons and so gets through, but TruncToInt turns it into 0.
                if (index < 0.0 || index >= block_count) {
                    note(qx::Format("block %g is not in the file; block 0 is shown", index));
                    index = 0.0;
                }
                block.SetBlockIndex(TruncToInt(index));
            }
            break;
        }
        }
        // Testing after the switch makes the marked row itself part of the version, and this break
        // leaves the row loop. A version-3 section ends once m_tile_key_sample_id is read;
        // m_draw_annot_tables and the members after it keep the values they had, so a caller
        // wanting defaults there must set them beforehand.
        if (row.last_version != 0 && row.last_version == version)
            break;
    }
    return 1;
}
