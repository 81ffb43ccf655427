// The sheet's pages filled from a tile and written back into tiles.
#include "pages/display/TileDisplayPropSh.h"

#include "settings/DisplaySettings.h"
#include "tiles/TileDisplay.h"

#include <vector>

namespace {

// A page's int member that shows a tile's int member as it is and gives it
// back as it is: a page never shown returns the tile's own value, in range
// or not (the page's data exchange checks only what the user sees).
template <class Page>
struct IntLink {
    // Pairs of member pointers let one table serve both directions, so filling and writing cannot
    // drift apart.
    int Page::*page;
    int CTileDisplay::*tile;
};

// Copies without any range check or conversion, so only members whose page and tile values mean
// the same belong in a link table.
template <class Page>
void FillInts(Page& page, const CTileDisplay& tile, const std::vector<IntLink<Page>>& links)
{
    for (const IntLink<Page>& link : links)
        page.*link.page = tile.*link.tile;
}

template <class Page>
void WriteInts(const Page& page, CTileDisplay& tile, const std::vector<IntLink<Page>>& links)
{
    for (const IntLink<Page>& link : links)
        tile.*link.tile = page.*link.page;
}

using T = CTileDisplay;

// The table is built on the first call and reused. One row adds a switch to both FillPages and
// WriteXAxis; the axis type, labels and ranges are left out because they are no plain int copies.
const std::vector<IntLink<CXAxisSpec>>& XLinks()
{
    using P = CXAxisSpec;
    static const std::vector<IntLink<P>> links = {
        {&P::m_display_label, &T::m_display_string_on_x_axis},
        {&P::m_reverse, &T::m_switch_abscissa_plot},
        {&P::m_minor_ticks, &T::m_display_x_minor_tickmarks},
        {&P::m_display_scale, &T::m_label_x_axis},
        {&P::m_manual_scale, &T::m_manual_x_axis_scale},
        {&P::m_manual_ticks, &T::m_manual_no_major_ticks},
        {&P::m_remove_baseline, &T::m_remove_x_axis_line},
        {&P::m_rescale, &T::m_rescale_x_axis},
        {&P::m_offset_axes, &T::m_draw_offset_x_axes},
        {&P::m_offset_axes_scale, &T::m_draw_scale_offset_x_axes},
    };
    return links;
}

// The zero baseline switch is copied like the others, but WriteYAxis may set it again after the
// copy for a log scale.
const std::vector<IntLink<CYAxisSpec>>& YLinks()
{
    using P = CYAxisSpec;
    static const std::vector<IntLink<P>> links = {
        {&P::m_display_label, &T::m_display_string_on_y_axis},
        {&P::m_zero_baseline, &T::m_zero_baseline},
        {&P::m_log_scale, &T::m_use_log_scale},
        {&P::m_x10_label, &T::m_x10_with_y_label},
        {&P::m_scientific, &T::m_scientific_notation},
        {&P::m_offset_enabled, &T::m_offset_enabled_flag},
        {&P::m_offset_percent, &T::m_percentage_offset},
        {&P::m_minor_ticks, &T::m_display_y_minor_tickmarks},
        {&P::m_display_scale, &T::m_label_y_axis},
        {&P::m_exp_variable_left, &T::m_exp_variable_left},
        {&P::m_exp_variable_right, &T::m_exp_variable_right},
        {&P::m_sampleid_left, &T::m_sampleid_left},
        {&P::m_sampleid_right, &T::m_sampleid_right},
        {&P::m_sampleid_centred, &T::m_sampleid_vertical_centre},
        {&P::m_include_bg, &T::m_include_bg_range},
        {&P::m_normalise_range, &T::m_independent_intensity_range},
        {&P::m_normalise_display, &T::m_normalise_display},
        {&P::m_normalise_width, &T::m_normalise_marker_av_width},
        {&P::m_always_markers, &T::m_always_display_markers},
        {&P::m_bg_subtracted, &T::m_draw_bg_subtracted},
        {&P::m_arbitrary_units, &T::m_arbitrary_unit_flag},
        {&P::m_arbitrary_label_flag, &T::m_arbitrary_units_label_flag},
    };
    return links;
}

// The three rotations are missing here on purpose of their units: the page holds degrees and the
// tile radians, so they are converted separately.
const std::vector<IntLink<CTileGeometryPage>>& GeometryLinks()
{
    using P = CTileGeometryPage;
    static const std::vector<IntLink<P>> links = {
        {&P::m_back_scale_x, &T::m_back_plane_scale_x},
        {&P::m_back_shift_x, &T::m_back_plane_shift_x},
        {&P::m_back_scale_y, &T::m_back_plane_scale_y},
        {&P::m_back_shift_y, &T::m_back_plane_shift_y},
        {&P::m_front_scale_x, &T::m_front_plane_scale_x},
        {&P::m_front_shift_x, &T::m_front_plane_shift_x},
        {&P::m_front_scale_y, &T::m_front_plane_scale_y},
        {&P::m_front_shift_y, &T::m_front_plane_shift_y},
        {&P::m_shift_x, &T::m_scatter_offset_x},
        {&P::m_shift_y, &T::m_scatter_offset_y},
        {&P::m_reverse, &T::m_reverse_flag},
        {&P::m_principal_axes, &T::m_display_principal_axes},
        {&P::m_ellipsoids, &T::m_display_ellipsoids},
        {&P::m_force_thru_minimum, &T::m_force_thru_origin},
        {&P::m_moment_of_inertia, &T::m_moment_of_inertia},
        {&P::m_mark_68_3, &T::m_mark_68_3_percent},
        {&P::m_2d_scatter, &T::m_2d_scatter_plot},
    };
    return links;
}

}  // namespace

// Loads all pages from the tile except the global page, whose flags are not touched here. Each
// conversion has its counterpart in a Write method below, and a change to one side needs the same
// change on the other.
void CTileDisplayPropSh::FillPages(const CTileDisplay& tile, const std::string& title)
{
    CXAxisSpec& x = m_x_axis;
    // The energy is handed over before the range limits below go through SwapEnergyScale.
    x.SetExcitationEnergy(tile.m_current_source_energy);
    // Any type other than 0 is shown as 1, so the tests that follow need to tell only two cases
    // apart.
    x.m_abscissa_type = tile.m_abscissa_type == 0 ? 0 : 1;
    x.m_be_label = tile.m_be_label;
    x.m_ke_label = tile.m_ke_label;
    // For type 0 the page shows the limits on the swapped scale; for type 1 it shows the tile's
    // numbers as they are. WriteXAxis sends them back through the same function, so a second swap
    // has to undo the first.
    x.m_min = x.m_abscissa_type == 0 ? x.SwapEnergyScale(tile.m_min_abscissa) : tile.m_min_abscissa;
    x.m_max = x.m_abscissa_type == 0 ? x.SwapEnergyScale(tile.m_max_abscissa) : tile.m_max_abscissa;
    FillInts(x, tile, XLinks());
    x.m_rescale_label = tile.m_rescale_x_label;
    x.m_old_x1 = tile.m_old_x1;
    x.m_old_x2 = tile.m_old_x2;
    x.m_new_x1 = tile.m_new_x1;
    x.m_new_x2 = tile.m_new_x2;
    x.SetLabelFont(tile.m_horizontal_label_font, tile.m_horizontal_label_colour);

    CYAxisSpec& y = m_y_axis;
    // Set ahead of the CountsToRate calls, in the same order as the energy on the x page.
    y.SetDwellTime(tile.m_current_dwell_time);
    y.m_ordinate_type = tile.m_ordinate_type == 0 ? 0 : 1;
    y.m_cps_label = tile.m_cps_label;
    y.m_cpbin_label = tile.m_cpbin_label;
    // Type 0 shows the stored counts as a rate, and WriteYAxis turns them back with RateToCounts;
    // type 1 passes through unchanged.
    y.m_min = y.m_ordinate_type == 0 ? y.CountsToRate(tile.m_min_ordinate) : tile.m_min_ordinate;
    y.m_max = y.m_ordinate_type == 0 ? y.CountsToRate(tile.m_max_ordinate) : tile.m_max_ordinate;
    FillInts(y, tile, YLinks());
    y.m_arbitrary_label = tile.m_arbitrary_units_label;
    y.SetLabelFont(tile.m_vertical_label_font, tile.m_vertical_label_colour);

    CTileGeometryPage& g = m_geometry;
    // A geometry outside 0 to 5 is shown as no choice, -1, which WriteGeometry leaves alone; a
    // tile holding 7 keeps 7 unless the user picks one.
    g.m_geometry = tile.m_tile_geometry >= 0 && tile.m_tile_geometry <= 5 ? tile.m_tile_geometry : -1;
    g.m_rot_x = CTileGeometryPage::DegreesFromRadians(tile.m_scatter_rot_x);
    g.m_rot_y = CTileGeometryPage::DegreesFromRadians(tile.m_scatter_rot_y);
    g.m_rot_z = CTileGeometryPage::DegreesFromRadians(tile.m_scatter_rot_z);
    FillInts(g, tile, GeometryLinks());

    m_display.FillFromTile(tile, title);
    m_colours.FillFromTile(tile);
    const CDisplaySettings* settings = GetDisplaySettings();
    // Has to follow the colour page's own fill, which leaves the page background out. Without
    // settings a light grey stands in.
    m_colours.m_page_background = settings ? settings->m_view_background_colour : qx::RGB(240, 240, 240);
}

void CTileDisplayPropSh::WriteXAxis(CTileDisplay& tile, bool with_range) const
{
    const CXAxisSpec& x = m_x_axis;
    // In scan mode 2 the tile keeps its own axis type and labels, whatever the page shows. The
    // range below is still converted by the page's type.
    if (tile.m_scan_mode != 2) {
        tile.m_abscissa_type = x.m_abscissa_type == 0 ? 0 : 1;
        tile.m_be_label = x.m_be_label;
        tile.m_ke_label = x.m_ke_label;
    }
    // Without the range the tile keeps its own limits, so settings can be spread over several
    // tiles that show different energy regions.
    if (with_range) {
        tile.m_min_abscissa = x.m_abscissa_type == 0 ? x.SwapEnergyScale(x.m_min) : x.m_min;
        tile.m_max_abscissa = x.m_abscissa_type == 0 ? x.SwapEnergyScale(x.m_max) : x.m_max;
    }
    WriteInts(x, tile, XLinks());
    tile.m_rescale_x_label = x.m_rescale_label;
    tile.m_old_x1 = x.m_old_x1;
    tile.m_old_x2 = x.m_old_x2;
    tile.m_new_x1 = x.m_new_x1;
    tile.m_new_x2 = x.m_new_x2;
    x.GetLabelFont(tile.m_horizontal_label_font, tile.m_horizontal_label_colour);
}

// Writes the page first and then corrects the tile for a log scale; the order matters because the
// correction changes values the page has just written.
void CTileDisplayPropSh::WriteYAxis(CTileDisplay& tile, bool with_range) const
{
    const CYAxisSpec& y = m_y_axis;
    tile.m_ordinate_type = y.m_ordinate_type == 0 ? 0 : 1;
    tile.m_cps_label = y.m_cps_label;
    tile.m_cpbin_label = y.m_cpbin_label;
    if (with_range) {
        // Undoes the CountsToRate step of FillPages, so that the tile holds counts again.
        tile.m_min_ordinate = y.m_ordinate_type == 0 ? y.RateToCounts(y.m_min) : y.m_min;
        tile.m_max_ordinate = y.m_ordinate_type == 0 ? y.RateToCounts(y.m_max) : y.m_max;
    }
    WriteInts(y, tile, YLinks());
    tile.m_arbitrary_units_label = y.m_arbitrary_label;
    y.GetLabelFont(tile.m_vertical_label_font, tile.m_vertical_label_colour);
    // Tests the tile rather than the page, so it also catches a negative minimum the tile kept
    // because no range was written. With a log scale, a minimum of -5 becomes 0 and the zero
    // baseline is switched on. Running this before WriteInts would let the page's baseline switch
    // overwrite the 1.
    if (tile.m_use_log_scale && tile.m_min_ordinate < 0.0) {
        tile.m_min_ordinate = 0.0;
        tile.m_zero_baseline = 1;
    }
}

void CTileDisplayPropSh::WriteGeometry(CTileDisplay& tile) const
{
    const CTileGeometryPage& g = m_geometry;
    // Skips the -1 that stands for no choice, so the tile's own geometry survives.
    if (g.m_geometry >= 0 && g.m_geometry <= 5)
        tile.m_tile_geometry = g.m_geometry;
    // The angles pass through degrees and back even when the page was never shown, so a tile's
    // radians may differ in the last digits afterwards.
    tile.m_scatter_rot_x = CTileGeometryPage::RadiansFromDegrees(g.m_rot_x);
    tile.m_scatter_rot_y = CTileGeometryPage::RadiansFromDegrees(g.m_rot_y);
    tile.m_scatter_rot_z = CTileGeometryPage::RadiansFromDegrees(g.m_rot_z);
    WriteInts(g, tile, GeometryLinks());
}

void CTileDisplayPropSh::WriteColours(CTileDisplay& tile) const
{
    // The page background is not written here, since it belongs to the application; ApplyToTile
    // stores it in the settings.
    m_colours.WriteToTile(tile);
}
