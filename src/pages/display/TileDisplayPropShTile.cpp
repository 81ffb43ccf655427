// The sheet's pages filled from a tile and written back into tiles.
#include "pages/display/TileDisplayPropSh.h"

#include "app/QuorXPSApp.h"
#include "tiles/TileDisplay.h"

#include <algorithm>

void CTileDisplayPropSh::FillPages(const CTileDisplay& tile, const std::string& title)
{
    CXAxisSpec& x = m_x_axis;
    x.SetExcitationEnergy(tile.m_current_source_energy);
    x.m_abscissa_type = tile.m_abscissa_type == 0 ? 0 : 1;
    x.m_be_label = tile.m_be_label;
    x.m_ke_label = tile.m_ke_label;
    x.m_min = x.m_abscissa_type == 0 ? x.SwapEnergyScale(tile.m_min_abscissa) : tile.m_min_abscissa;
    x.m_max = x.m_abscissa_type == 0 ? x.SwapEnergyScale(tile.m_max_abscissa) : tile.m_max_abscissa;
    x.m_display_label = tile.m_display_string_on_x_axis;
    x.m_reverse = tile.m_switch_abscissa_plot;
    x.m_minor_ticks = tile.m_display_x_minor_tickmarks;
    x.m_display_scale = tile.m_label_x_axis;
    x.m_manual_scale = tile.m_manual_x_axis_scale;
    x.m_manual_ticks = tile.m_manual_no_major_ticks;
    x.m_remove_baseline = tile.m_remove_x_axis_line;
    x.m_rescale = tile.m_rescale_x_axis;
    x.m_rescale_label = tile.m_rescale_x_label;
    x.m_old_x1 = tile.m_old_x1;
    x.m_old_x2 = tile.m_old_x2;
    x.m_new_x1 = tile.m_new_x1;
    x.m_new_x2 = tile.m_new_x2;
    x.m_offset_axes = tile.m_draw_offset_x_axes;
    x.m_offset_axes_scale = tile.m_draw_scale_offset_x_axes;
    x.SetLabelFont(tile.m_horizontal_label_font, tile.m_horizontal_label_colour);

    CYAxisSpec& y = m_y_axis;
    y.SetDwellTime(tile.m_current_dwell_time);
    y.m_ordinate_type = tile.m_ordinate_type == 0 ? 0 : 1;
    y.m_cps_label = tile.m_cps_label;
    y.m_cpbin_label = tile.m_cpbin_label;
    y.m_min = y.m_ordinate_type == 0 ? y.CountsToRate(tile.m_min_ordinate) : tile.m_min_ordinate;
    y.m_max = y.m_ordinate_type == 0 ? y.CountsToRate(tile.m_max_ordinate) : tile.m_max_ordinate;
    y.m_display_label = tile.m_display_string_on_y_axis;
    y.m_zero_baseline = tile.m_zero_baseline;
    y.m_log_scale = tile.m_use_log_scale;
    y.m_x10_label = tile.m_x10_with_y_label;
    y.m_scientific = tile.m_scientific_notation;
    y.m_offset_enabled = tile.m_offset_enabled_flag;
    y.m_offset_percent = tile.m_percentage_offset;
    y.m_minor_ticks = tile.m_display_y_minor_tickmarks;
    y.m_display_scale = tile.m_label_y_axis;
    y.m_exp_variable_left = tile.m_exp_variable_left;
    y.m_exp_variable_right = tile.m_exp_variable_right;
    y.m_sampleid_left = tile.m_sampleid_left;
    y.m_sampleid_right = tile.m_sampleid_right;
    y.m_sampleid_centred = tile.m_sampleid_vertical_centre;
    y.m_include_bg = tile.m_include_bg_range;
    y.m_normalise_range = tile.m_independent_intensity_range;
    y.m_normalise_display = tile.m_normalise_display;
    y.m_normalise_width = tile.m_normalise_marker_av_width;
    y.m_always_markers = tile.m_always_display_markers;
    y.m_bg_subtracted = tile.m_draw_bg_subtracted;
    y.m_arbitrary_units = tile.m_arbitrary_unit_flag;
    y.m_arbitrary_label = tile.m_arbitrary_units_label;
    y.m_arbitrary_label_flag = tile.m_arbitrary_units_label_flag;
    y.SetLabelFont(tile.m_vertical_label_font, tile.m_vertical_label_colour);

    CTileGeometryPage& g = m_geometry;
    g.m_geometry = tile.m_tile_geometry >= 0 && tile.m_tile_geometry <= 5 ? tile.m_tile_geometry : -1;
    g.m_back_scale_x = tile.m_back_plane_scale_x;
    g.m_back_shift_x = tile.m_back_plane_shift_x;
    g.m_back_scale_y = tile.m_back_plane_scale_y;
    g.m_back_shift_y = tile.m_back_plane_shift_y;
    g.m_front_scale_x = tile.m_front_plane_scale_x;
    g.m_front_shift_x = tile.m_front_plane_shift_x;
    g.m_front_scale_y = tile.m_front_plane_scale_y;
    g.m_front_shift_y = tile.m_front_plane_shift_y;
    g.m_rot_x = CTileGeometryPage::DegreesFromRadians(tile.m_scatter_rot_x);
    g.m_rot_y = CTileGeometryPage::DegreesFromRadians(tile.m_scatter_rot_y);
    g.m_rot_z = CTileGeometryPage::DegreesFromRadians(tile.m_scatter_rot_z);
    g.m_shift_x = tile.m_scatter_offset_x;
    g.m_shift_y = tile.m_scatter_offset_y;
    g.m_reverse = tile.m_reverse_flag;
    g.m_principal_axes = tile.m_display_principal_axes;
    g.m_ellipsoids = tile.m_display_ellipsoids;
    g.m_force_thru_minimum = tile.m_force_thru_origin;
    g.m_moment_of_inertia = tile.m_moment_of_inertia;
    g.m_mark_68_3 = tile.m_mark_68_3_percent;
    g.m_2d_scatter = tile.m_2d_scatter_plot;

    m_display.FillFromTile(tile, title);
    m_colours.FillFromTile(tile);
    const CQuorXPSApp* app = GetQuorXPSApp();
    m_colours.m_page_background = app ? app->m_view_background_colour : qx::RGB(240, 240, 240);
}

void CTileDisplayPropSh::WriteXAxis(CTileDisplay& tile, bool with_range) const
{
    const CXAxisSpec& x = m_x_axis;
    if (tile.m_scan_mode != 2) {
        tile.m_abscissa_type = x.m_abscissa_type == 0 ? 0 : 1;
        tile.m_be_label = x.m_be_label;
        tile.m_ke_label = x.m_ke_label;
    }
    if (with_range) {
        tile.m_min_abscissa = x.m_abscissa_type == 0 ? x.SwapEnergyScale(x.m_min) : x.m_min;
        tile.m_max_abscissa = x.m_abscissa_type == 0 ? x.SwapEnergyScale(x.m_max) : x.m_max;
    }
    tile.m_display_string_on_x_axis = x.m_display_label;
    tile.m_switch_abscissa_plot = x.m_reverse;
    tile.m_display_x_minor_tickmarks = x.m_minor_ticks;
    tile.m_label_x_axis = x.m_display_scale;
    tile.m_manual_x_axis_scale = x.m_manual_scale;
    tile.m_manual_no_major_ticks = std::clamp(x.m_manual_ticks, 1, 10);
    tile.m_remove_x_axis_line = x.m_remove_baseline;
    tile.m_rescale_x_axis = x.m_rescale;
    tile.m_rescale_x_label = x.m_rescale_label;
    tile.m_old_x1 = x.m_old_x1;
    tile.m_old_x2 = x.m_old_x2;
    tile.m_new_x1 = x.m_new_x1;
    tile.m_new_x2 = x.m_new_x2;
    tile.m_draw_offset_x_axes = x.m_offset_axes;
    tile.m_draw_scale_offset_x_axes = x.m_offset_axes_scale;
    x.GetLabelFont(tile.m_horizontal_label_font, tile.m_horizontal_label_colour);
}

void CTileDisplayPropSh::WriteYAxis(CTileDisplay& tile, bool with_range)
{
    const CYAxisSpec& y = m_y_axis;
    tile.m_ordinate_type = y.m_ordinate_type == 0 ? 0 : 1;
    tile.m_cps_label = y.m_cps_label;
    tile.m_cpbin_label = y.m_cpbin_label;
    if (with_range) {
        tile.m_min_ordinate = y.m_ordinate_type == 0 ? y.RateToCounts(y.m_min) : y.m_min;
        tile.m_max_ordinate = y.m_ordinate_type == 0 ? y.RateToCounts(y.m_max) : y.m_max;
    }
    tile.m_display_string_on_y_axis = y.m_display_label;
    tile.m_zero_baseline = y.m_zero_baseline;
    tile.m_use_log_scale = y.m_log_scale;
    tile.m_x10_with_y_label = y.m_x10_label;
    tile.m_scientific_notation = y.m_scientific;
    tile.m_offset_enabled_flag = y.m_offset_enabled;
    tile.m_percentage_offset = std::clamp(y.m_offset_percent, 1, 100);
    tile.m_display_y_minor_tickmarks = y.m_minor_ticks;
    tile.m_label_y_axis = y.m_display_scale;
    tile.m_exp_variable_left = y.m_exp_variable_left;
    tile.m_exp_variable_right = y.m_exp_variable_right;
    tile.m_sampleid_left = y.m_sampleid_left;
    tile.m_sampleid_right = y.m_sampleid_right;
    tile.m_sampleid_vertical_centre = y.m_sampleid_centred;
    tile.m_include_bg_range = y.m_include_bg;
    tile.m_independent_intensity_range = y.m_normalise_range;
    tile.m_normalise_display = y.m_normalise_display;
    tile.m_normalise_marker_av_width = std::clamp(y.m_normalise_width, 0, 100);
    tile.m_always_display_markers = y.m_always_markers;
    tile.m_draw_bg_subtracted = y.m_bg_subtracted;
    tile.m_arbitrary_unit_flag = y.m_arbitrary_units;
    tile.m_arbitrary_units_label = y.m_arbitrary_label;
    tile.m_arbitrary_units_label_flag = y.m_arbitrary_label_flag;
    y.GetLabelFont(tile.m_vertical_label_font, tile.m_vertical_label_colour);
    if (tile.m_use_log_scale && tile.m_min_ordinate < 0.0) {
        tile.m_min_ordinate = 0.0;
        tile.m_zero_baseline = 1;
    }
}

void CTileDisplayPropSh::WriteGeometry(CTileDisplay& tile) const
{
    const CTileGeometryPage& g = m_geometry;
    if (g.m_geometry >= 0 && g.m_geometry <= 5)
        tile.m_tile_geometry = g.m_geometry;
    tile.m_back_plane_scale_x = std::clamp(g.m_back_scale_x, 0, 100);
    tile.m_back_plane_shift_x = std::clamp(g.m_back_shift_x, -100, 100);
    tile.m_back_plane_scale_y = std::clamp(g.m_back_scale_y, 0, 100);
    tile.m_back_plane_shift_y = std::clamp(g.m_back_shift_y, -100, 100);
    tile.m_front_plane_scale_x = std::clamp(g.m_front_scale_x, 0, 100);
    tile.m_front_plane_shift_x = std::clamp(g.m_front_shift_x, -100, 100);
    tile.m_front_plane_scale_y = std::clamp(g.m_front_scale_y, 0, 100);
    tile.m_front_plane_shift_y = std::clamp(g.m_front_shift_y, -100, 100);
    tile.m_scatter_rot_x = CTileGeometryPage::RadiansFromDegrees(g.m_rot_x);
    tile.m_scatter_rot_y = CTileGeometryPage::RadiansFromDegrees(g.m_rot_y);
    tile.m_scatter_rot_z = CTileGeometryPage::RadiansFromDegrees(g.m_rot_z);
    tile.m_scatter_offset_x = std::clamp(g.m_shift_x, -100, 100);
    tile.m_scatter_offset_y = std::clamp(g.m_shift_y, -100, 100);
    tile.m_reverse_flag = g.m_reverse;
    tile.m_display_principal_axes = g.m_principal_axes;
    tile.m_display_ellipsoids = g.m_ellipsoids;
    tile.m_force_thru_origin = g.m_force_thru_minimum;
    tile.m_moment_of_inertia = g.m_moment_of_inertia;
    tile.m_mark_68_3_percent = g.m_mark_68_3;
    tile.m_2d_scatter_plot = g.m_2d_scatter;
}

void CTileDisplayPropSh::WriteColours(CTileDisplay& tile) const
{
    m_colours.WriteToTile(tile);
}
