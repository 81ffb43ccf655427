// CTileDisplay: the three copies of tile settings, inset placement and the
// abscissa range setter.
#include "tiles/TileDisplay.h"

#include <algorithm>
#include <cmath>

namespace {

// Labels and types shared by the full copy and the style copy; the
// abscissa type only from a tile that does not show a map.
void CopyLabelsAndTypes(CTileDisplay& to, const CTileDisplay& from)
{
    // The mode tested is that of the source, not of the target. When the source is in mode 2 the
    // target keeps its own abscissa type but still takes the ordinate type and the labels below.
    if (from.m_scan_mode != 2)
        to.m_abscissa_type = from.m_abscissa_type;
    to.m_ordinate_type = from.m_ordinate_type;
    to.m_arbitrary_unit_flag = from.m_arbitrary_unit_flag;
    to.m_arbitrary_units_label = from.m_arbitrary_units_label;
    to.m_arbitrary_units_label_flag = from.m_arbitrary_units_label_flag;
    to.m_be_label = from.m_be_label;
    to.m_ke_label = from.m_ke_label;
    to.m_cps_label = from.m_cps_label;
    to.m_cpbin_label = from.m_cpbin_label;
}

// Shared by CopyLayoutAndContents and CopyLabelsAndStyle, so a colour member added here reaches
// both. CopyDisplaySettings does not call it and leaves these tables of the target alone.
void CopyColourTables(CTileDisplay& to, const CTileDisplay& from)
{
    to.m_draw_shape_symbol_list = from.m_draw_shape_symbol_list;
    to.m_colour_spectra = from.m_colour_spectra;
    to.m_colour_spectra_bkgrd = from.m_colour_spectra_bkgrd;
    to.m_colour_synth_comps = from.m_colour_synth_comps;
    to.m_colour_residuals = from.m_colour_residuals;
    to.m_colour_region_limits = from.m_colour_region_limits;
    to.m_colour_envelope = from.m_colour_envelope;
    to.m_colour_background = from.m_colour_background;
    to.m_3d_plane_color = from.m_3d_plane_color;
    to.m_colour_3d_fill = from.m_colour_3d_fill;
    to.m_colour_regions = from.m_colour_regions;
}

// Copies the plane scales and shifts together with the plane positions, depth limits and 3D
// transform. CopyDisplaySettings copies just the scales, shifts and reverse flag by itself, so a
// new plane member has to be considered in both places.
void CopyPlanes(CTileDisplay& to, const CTileDisplay& from)
{
    to.m_front_plane_scale_x = from.m_front_plane_scale_x;
    to.m_front_plane_shift_x = from.m_front_plane_shift_x;
    to.m_front_plane_scale_y = from.m_front_plane_scale_y;
    to.m_front_plane_shift_y = from.m_front_plane_shift_y;
    to.m_back_plane_scale_x = from.m_back_plane_scale_x;
    to.m_back_plane_shift_x = from.m_back_plane_shift_x;
    to.m_back_plane_scale_y = from.m_back_plane_scale_y;
    to.m_back_plane_shift_y = from.m_back_plane_shift_y;
    to.m_front_plane_position = from.m_front_plane_position;
    to.m_depth_min = from.m_depth_min;
    to.m_back_plane_position = from.m_back_plane_position;
    to.m_depth_max = from.m_depth_max;
    to.m_depth_scale = from.m_depth_scale;
    to.m_reverse_flag = from.m_reverse_flag;
    to.m_3d_transform = from.m_3d_transform;
    to.m_3d_depth_percent = from.m_3d_depth_percent;
}

// Fractions across (L, T)-(R, B), computed in double and kept in range of int.
int Fraction(int a, int b, double f)
{
    // Interpolates from a to b, then drops the decimals: a = 100, b = 300 and f = 0.25 give 150,
    // and f = 0.333 gives 166. A fraction below 0 or above 1 is accepted and lands outside the
    // span; the clamp only bounds the result before the cast, since converting a double that int
    // cannot hold is undefined.
    const double v = std::clamp(a + f * (b - a), -1e9, 1e9);
    return static_cast<int>(v);
}

}  // namespace

// Takes over the drawing options, fonts, label colours and intensity limits of s, while this tile
// keeps its blocks, rectangles, axis ranges, scan mode and parent placement. Members are assigned
// one by one, so a new option is not carried over until a line for it is added. Nothing is
// recalculated or redrawn here.
void CTileDisplay::CopyDisplaySettings(const CTileDisplay& s)
{
    if (this == &s)
        return;
    m_draw_annotation = s.m_draw_annotation;
    m_draw_annot_tables = s.m_draw_annot_tables;
    m_draw_major_axes_lines = s.m_draw_major_axes_lines;
    m_draw_title = s.m_draw_title;
    m_draw_title_using_sampleid = s.m_draw_title_using_sampleid;
    m_title_formula_mode = s.m_title_formula_mode;
    m_draw_title_from_text = s.m_draw_title_from_text;
    m_draw_block_comments = s.m_draw_block_comments;
    m_draw_acquisition_parameters = s.m_draw_acquisition_parameters;
    m_draw_components = s.m_draw_components;
    m_draw_comp_labels = s.m_draw_comp_labels;

    m_draw_comp_all_labels = s.m_draw_comp_all_labels;
    m_draw_primary_components = s.m_draw_primary_components;
    m_draw_regions = s.m_draw_regions;
    m_draw_residual = s.m_draw_residual;
    m_normalise_residual = s.m_normalise_residual;
    m_display_residual_std = s.m_display_residual_std;
    m_draw_background = s.m_draw_background;
    m_draw_envelope = s.m_draw_envelope;
    m_draw_box_grid = s.m_draw_box_grid;
    m_draw_bg_subtracted = s.m_draw_bg_subtracted;
    m_normalise_display = s.m_normalise_display;
    m_normalise_marker_energy = s.m_normalise_marker_energy;
    m_normalise_marker_av_width = s.m_normalise_marker_av_width;
    m_normalise_marker_intensity = s.m_normalise_marker_intensity;
    m_draw_region_labels = s.m_draw_region_labels;
    m_draw_region_labels_vertical = s.m_draw_region_labels_vertical;
    m_draw_comp_labels_vertical = s.m_draw_comp_labels_vertical;

    m_draw_tile_key = s.m_draw_tile_key;
    m_tile_key_left = s.m_tile_key_left;
    m_tile_key_both_sides = s.m_tile_key_both_sides;
    m_tile_key_description = s.m_tile_key_description;
    m_tile_key_sample_id = s.m_tile_key_sample_id;
    m_tile_key_scale_colours = s.m_tile_key_scale_colours;
    m_include_exp_variable = s.m_include_exp_variable;

    m_half_page = s.m_half_page;
    m_draw_box_on_header = s.m_draw_box_on_header;
    m_draw_graph_box = s.m_draw_graph_box;
    m_draw_3D_planes = s.m_draw_3D_planes;
    m_independent_intensity_range = s.m_independent_intensity_range;
    m_always_display_markers = s.m_always_display_markers;

    m_fill_2d_graphs = s.m_fill_2d_graphs;
    m_clip_to_regions = s.m_clip_to_regions;
    m_data_on_top = s.m_data_on_top;
    m_line_width = s.m_line_width;
    m_shape_width = s.m_shape_width;
    m_dashed_lines = s.m_dashed_lines;

    m_tile_geometry = s.m_tile_geometry;
    m_manual_x_axis_scale = s.m_manual_x_axis_scale;
    m_manual_no_major_ticks = s.m_manual_no_major_ticks;
    m_switch_abscissa_plot = s.m_switch_abscissa_plot;
    m_display_x_minor_tickmarks = s.m_display_x_minor_tickmarks;
    m_display_y_minor_tickmarks = s.m_display_y_minor_tickmarks;
    m_draw_offset_x_axes = s.m_draw_offset_x_axes;
    m_draw_scale_offset_x_axes = s.m_draw_scale_offset_x_axes;

    m_exp_variable_left = s.m_exp_variable_left;
    m_exp_variable_right = s.m_exp_variable_right;
    m_label_x_axis = s.m_label_x_axis;
    m_label_y_axis = s.m_label_y_axis;
    m_corresponding_variable_index = s.m_corresponding_variable_index;
    m_zero_baseline = s.m_zero_baseline;
    m_sampleid_left = s.m_sampleid_left;
    m_sampleid_right = s.m_sampleid_right;
    m_sampleid_vertical_centre = s.m_sampleid_vertical_centre;
    m_x10_with_y_label = s.m_x10_with_y_label;
    m_scientific_notation = s.m_scientific_notation;
    m_tick_marks_inwards = s.m_tick_marks_inwards;
    m_tick_marks_both_sides = s.m_tick_marks_both_sides;

    m_remove_x_axis_line = s.m_remove_x_axis_line;
    m_include_bg_range = s.m_include_bg_range;
    m_display_string_on_x_axis = s.m_display_string_on_x_axis;
    m_display_string_on_y_axis = s.m_display_string_on_y_axis;

    m_colour_with_comp_index = s.m_colour_with_comp_index;
    m_combine_components = s.m_combine_components;
    m_fill_combined_components = s.m_fill_combined_components;
    m_translucent = s.m_translucent;
    m_use_one_fill_colour = s.m_use_one_fill_colour;
    m_draw_comp_index_outline = s.m_draw_comp_index_outline;
    m_high_quality_draw_components_option = s.m_high_quality_draw_components_option;
    m_draw_region_av_width_markers = s.m_draw_region_av_width_markers;
    m_use_comps_for_bg = s.m_use_comps_for_bg;
    m_graph_colour_use_scale = s.m_graph_colour_use_scale;
    m_cycle_graph_colour = s.m_cycle_graph_colour;
    m_graph_colour_scale_type = s.m_graph_colour_scale_type;
    m_mark_component_position = s.m_mark_component_position;
    m_draw_fwhm_marker = s.m_draw_fwhm_marker;
    m_draw_last_region_marker = s.m_draw_last_region_marker;
    m_last_region_marker_auto = s.m_last_region_marker_auto;
    m_use_column_index_to_colour_graph = s.m_use_column_index_to_colour_graph;
    m_only_display_block_comment_in_first_tile = s.m_only_display_block_comment_in_first_tile;
    m_only_display_annotation_in_first_tile = s.m_only_display_annotation_in_first_tile;

    // The log and rescale flags travel with the old and new axis ends and the label, so a tile
    // that takes over the rescale flag does not combine it with ends of its own from an earlier
    // setting.
    m_use_log_scale = s.m_use_log_scale;
    m_rescale_x_axis = s.m_rescale_x_axis;
    m_old_x1 = s.m_old_x1;
    m_old_x2 = s.m_old_x2;
    m_new_x1 = s.m_new_x1;
    m_new_x2 = s.m_new_x2;
    m_rescale_x_label = s.m_rescale_x_label;

    // The mode 2 exception applies here too: settings taken from such a tile leave the abscissa
    // type of this one unchanged.
    CopyLabelsAndTypes(*this, s);

    m_draw_lines = s.m_draw_lines;
    m_draw_points = s.m_draw_points;
    m_draw_points_step_factor = s.m_draw_points_step_factor;

    // Fonts and colours are taken over without the heading text or the label rectangles, which
    // belong to CopyLayoutAndContents.
    m_data_area_font = s.m_data_area_font;
    m_horizontal_label_font = s.m_horizontal_label_font;
    m_vertical_label_font = s.m_vertical_label_font;
    m_describe_font = s.m_describe_font;
    m_heading_font = s.m_heading_font;
    m_region_label_font = s.m_region_label_font;
    m_data_area_colour = s.m_data_area_colour;
    m_horizontal_label_colour = s.m_horizontal_label_colour;
    m_vertical_label_colour = s.m_vertical_label_colour;
    m_heading_colour = s.m_heading_colour;
    m_describe_colour = s.m_describe_colour;

    // CopyPlanes is not used because it would also overwrite the plane positions, depth limits and
    // 3D transform, which this copy leaves as they are.
    m_front_plane_scale_x = s.m_front_plane_scale_x;
    m_front_plane_shift_x = s.m_front_plane_shift_x;
    m_front_plane_scale_y = s.m_front_plane_scale_y;
    m_front_plane_shift_y = s.m_front_plane_shift_y;
    m_back_plane_scale_x = s.m_back_plane_scale_x;
    m_back_plane_shift_x = s.m_back_plane_shift_x;
    m_back_plane_scale_y = s.m_back_plane_scale_y;
    m_back_plane_shift_y = s.m_back_plane_shift_y;
    m_reverse_flag = s.m_reverse_flag;

    // The scale limits are copied as plain values along with the autoscale flag; they are not
    // worked out again for the blocks of this tile.
    m_autoscale_flag = s.m_autoscale_flag;
    m_colour_scale_type = s.m_colour_scale_type;
    m_colour_scale_max = s.m_colour_scale_max;
    m_colour_scale_min = s.m_colour_scale_min;
    m_overlay_red_max = s.m_overlay_red_max;
    m_overlay_green_max = s.m_overlay_green_max;
    m_overlay_blue_max = s.m_overlay_blue_max;
    m_overlay_red_min = s.m_overlay_red_min;
    m_overlay_green_min = s.m_overlay_green_min;
    m_overlay_blue_min = s.m_overlay_blue_min;
    m_above_limit_eq_blue = s.m_above_limit_eq_blue;
    m_histogram_active = s.m_histogram_active;
    m_display_linescan = s.m_display_linescan;
    m_display_line = s.m_display_line;
    m_display_spectrum = s.m_display_spectrum;
    m_flip_direction = s.m_flip_direction;

    m_scatter_rot_x = s.m_scatter_rot_x;
    m_scatter_rot_y = s.m_scatter_rot_y;
    m_scatter_rot_z = s.m_scatter_rot_z;
    m_scatter_offset_x = s.m_scatter_offset_x;
    m_scatter_offset_y = s.m_scatter_offset_y;
    m_force_thru_origin = s.m_force_thru_origin;
    m_moment_of_inertia = s.m_moment_of_inertia;
    m_display_ellipsoids = s.m_display_ellipsoids;
    m_display_principal_axes = s.m_display_principal_axes;
    m_mark_68_3_percent = s.m_mark_68_3_percent;
    m_2d_scatter_plot = s.m_2d_scatter_plot;

    m_percentage_offset = s.m_percentage_offset;
}

// Makes this tile show what s shows: blocks, rectangles, positions, ranges, parent placement,
// labels, colours and planes. Drawing options such as m_draw_title are not included, so a caller
// who wants those as well must also call CopyDisplaySettings. The two may run in either order,
// because the members they share take the same values from an unchanged s. Neither copies m_zoomed
// or m_zoom_transform.
void CTileDisplay::CopyLayoutAndContents(const CTileDisplay& s)
{
    // Copying a tile onto itself returns before anything changes, so its drawn flag is not reset
    // either.
    if (this == &s)
        return;
    // Reset rather than copied: whatever the state of s, this tile has not yet been drawn with its
    // new contents.
    m_has_been_drawn = 0;
    m_current_block = s.m_current_block;
    m_current_dwell_time = s.m_current_dwell_time;
    m_current_source_energy = s.m_current_source_energy;
    m_tile_rect = s.m_tile_rect;
    // The copy carries the index of its source. SetAbscissaRange passes this index to CalcRanges,
    // so a copy meant for another position needs its own index set afterwards.
    m_tile_index = s.m_tile_index;
    m_scan_mode = s.m_scan_mode;
    // The parent index and the four fractions belong together: a negative index makes
    // PlaceInParentTile refuse, and SetRectInParent turns the fractions into pixels.
    m_parent_tile_index = s.m_parent_tile_index;
    m_parent_x1 = s.m_parent_x1;
    m_parent_x2 = s.m_parent_x2;
    m_parent_y1 = s.m_parent_y1;
    m_parent_y2 = s.m_parent_y2;
    // The assignment replaces the whole block list; blocks this tile held before are not merged
    // in.
    m_blocks = s.m_blocks;
    CopyLabelsAndTypes(*this, s);
    m_heading_text = s.m_heading_text;
    m_heading_rect = s.m_heading_rect;
    m_heading_colour = s.m_heading_colour;
    m_heading_font = s.m_heading_font;
    m_describe_rect = s.m_describe_rect;
    m_describe_font = s.m_describe_font;
    m_describe_colour = s.m_describe_colour;
    m_describe_lines = s.m_describe_lines;
    m_acquisition_lines = s.m_acquisition_lines;
    m_vertical_label_rect = s.m_vertical_label_rect;
    m_vertical_label_font = s.m_vertical_label_font;
    m_vertical_label_colour = s.m_vertical_label_colour;
    m_horizontal_label_rect = s.m_horizontal_label_rect;
    m_horizontal_label_font = s.m_horizontal_label_font;
    m_horizontal_label_colour = s.m_horizontal_label_colour;
    m_data_area_rect = s.m_data_area_rect;
    m_data_area_font = s.m_data_area_font;
    m_data_area_colour = s.m_data_area_colour;
    m_region_label_font = s.m_region_label_font;
    CopyColourTables(*this, s);
    m_graph_position = s.m_graph_position;
    m_residual_position = s.m_residual_position;
    CopyPlanes(*this, s);
    m_switch_abscissa_plot = s.m_switch_abscissa_plot;
    // Ranges are taken as they stand in s, without a call to CalcRanges, so the copy starts with
    // the same visible window.
    m_min_ordinate = s.m_min_ordinate;
    m_max_ordinate = s.m_max_ordinate;
    m_offset_enabled_flag = s.m_offset_enabled_flag;
    m_min_abscissa = s.m_min_abscissa;
    m_max_abscissa = s.m_max_abscissa;
}

// Gives this tile the look of s without its data: labels, types, fonts, colours and planes change,
// while the blocks, rectangles, ranges, heading text and parent placement stay. Of the three
// copies it is the narrowest in what it says about options, as the drawing flags are left alone
// too.
void CTileDisplay::CopyLabelsAndStyle(const CTileDisplay& s)
{
    if (this == &s)
        return;
    CopyLabelsAndTypes(*this, s);
    m_heading_colour = s.m_heading_colour;
    m_heading_font = s.m_heading_font;
    m_describe_font = s.m_describe_font;
    m_describe_colour = s.m_describe_colour;
    CopyColourTables(*this, s);
    m_vertical_label_font = s.m_vertical_label_font;
    m_vertical_label_colour = s.m_vertical_label_colour;
    m_horizontal_label_font = s.m_horizontal_label_font;
    m_horizontal_label_colour = s.m_horizontal_label_colour;
    m_data_area_font = s.m_data_area_font;
    m_data_area_colour = s.m_data_area_colour;
    m_region_label_font = s.m_region_label_font;
    // The planes come as a full set, so the depth limits and the 3D transform change along with
    // the colours and fonts.
    CopyPlanes(*this, s);
    m_switch_abscissa_plot = s.m_switch_abscissa_plot;
}

// Accepts the ends in either order: 1200 and 0 are stored as 0 to 1200. Equal ends are stored as
// given and leave a range of zero width. The result is 1 whatever CalcRanges does.
int CTileDisplay::SetAbscissaRange(CVamasFile* file, qx::CDrawContext* dc, double x1, double x2)
{
    m_min_abscissa = std::min(x1, x2);
    m_max_abscissa = std::max(x1, x2);
    // Must follow the two assignments, so that the ranges are calculated with the new limits
    // already in place.
    CalcRanges(m_tile_index, dc, file, 0);
    return 1;
}

// Turns the stored fractions into the pixel rectangle of this tile and leaves the fractions
// untouched, so it can be repeated whenever the parent changes size. With a parent of (100,
// 50)-(500, 250) and fractions 0.5 to 0.75 across and 0.25 to 0.5 down, the tile becomes (300,
// 100)-(400, 150).
int CTileDisplay::SetRectInParent(const qx::CRect& parent)
{
    m_tile_rect = qx::CRect(Fraction(parent.left, parent.right, m_parent_x1),
                            Fraction(parent.top, parent.bottom, m_parent_y1),
                            Fraction(parent.left, parent.right, m_parent_x2),
                            Fraction(parent.top, parent.bottom, m_parent_y2));
    return 1;
}

// Repositions an inset from its stored fractions, measured against the client corners of the
// parent's reference transform rather than its whole tile rectangle. The index is tested for being
// negative but not used to find the parent, so the caller must pass the tile it refers to. On a 0
// result the rectangle is unchanged.
int CTileDisplay::PlaceInParentTile(const CTileDisplay& parent)
{
    CBlockTransform t;
    if (m_parent_tile_index < 0 || !parent.GetReferenceTransform(t))
        return 0;
    return SetRectInParent(qx::CRect(t.GetClientX1(), t.GetClientY1(), t.GetClientX2(), t.GetClientY2()));
}

namespace {

// The parent's data rectangle and its zoom box, or false.
bool ParentAndBox(const CTileDisplay& parent, qx::CRect& data, qx::CRect& box)
{
    CBlockTransform t;
    // Both conditions are tested before data and box are written, so on false the caller's
    // rectangles keep their values and must not be used.
    if (!parent.m_zoomed || !parent.GetReferenceTransform(t))
        return false;
    data = qx::CRect(t.GetClientX1(), t.GetClientY1(), t.GetClientX2(), t.GetClientY2());
    const CTransform& z = parent.m_zoom_transform;
    // The corners are kept in the order the transform holds them, without normalising, so left may
    // exceed right and top may exceed bottom; the callers have to allow for that.
    box = qx::CRect(z.GetClientX1(), z.GetClientY1(), z.GetClientX2(), z.GetClientY2());
    return true;
}

}  // namespace

int CTileDisplay::SetInsetFromZoomBox(const CTileDisplay& parent)
{
    qx::CRect data, box;
    if (!ParentAndBox(parent, data, box))
        return 0;
    // An empty parent rectangle would give infinite fractions, which the
    // tile-format file would then keep: test before dividing.
    if (data.right == data.left || data.bottom == data.top)
        return 0;
    // Held as double so that the divisions below keep their decimals. The sign is kept as well: if
    // the data rectangle runs from bottom 250 to top 50, a box edge at 200 gives -50 / -200 =
    // 0.25, still a positive fraction.
    const double w = data.right - data.left;
    const double h = data.bottom - data.top;
    m_parent_x1 = (box.left - data.left) / w;
    m_parent_x2 = (box.right - data.left) / w;
    m_parent_y1 = (box.top - data.top) / h;
    m_parent_y2 = (box.bottom - data.top) / h;
    // A box with reversed corners gives its larger fraction first; swapping stores the smaller one
    // in m_parent_x1, and the next test does the same for y.
    if (m_parent_x1 > m_parent_x2)
        std::swap(m_parent_x1, m_parent_x2);
    if (m_parent_y1 > m_parent_y2)
        std::swap(m_parent_y1, m_parent_y2);
    return SetRectInParent(data);
}

// Takes the position from the first corner of the zoom box and the size from the fractions of
// model; the opposite corner of the box plays no part. If that corner lies at 0.25 across and
// model spans 0.6 to 0.9, this tile spans 0.25 to 0.55.
int CTileDisplay::SetInsetAtZoomBoxWithSizeOf(const CTileDisplay& parent, const CTileDisplay& model)
{
    qx::CRect data, box;
    if (!ParentAndBox(parent, data, box))
        return 0;
    // A parent rectangle without width or height returns 0 before any fraction is written, so the
    // earlier placement survives.
    if (data.right == data.left || data.bottom == data.top)
        return 0;
    // The cast matters: dividing two ints would cut a fraction such as 100 / 400 down to 0.
    m_parent_x1 = (box.left - data.left) / static_cast<double>(data.right - data.left);
    m_parent_y1 = (box.top - data.top) / static_cast<double>(data.bottom - data.top);
    // The size is a share of the parent, not a pixel count, so the same model gives a larger inset
    // in a larger parent. fabs makes the order of the model's ends irrelevant. The sum is not
    // limited to 1: a corner at 0.8 with a size of 0.3 ends at 1.1, past the edge of the parent.
    m_parent_x2 = m_parent_x1 + std::fabs(model.m_parent_x1 - model.m_parent_x2);
    m_parent_y2 = m_parent_y1 + std::fabs(model.m_parent_y1 - model.m_parent_y2);
    if (m_parent_x1 > m_parent_x2)
        std::swap(m_parent_x1, m_parent_x2);
    if (m_parent_y1 > m_parent_y2)
        std::swap(m_parent_y1, m_parent_y2);
    // Uses the same data rectangle the fractions were measured against, so the pixel position
    // agrees with the chosen corner apart from dropped decimals.
    return SetRectInParent(data);
}
