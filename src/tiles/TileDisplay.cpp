// CTileDisplay: construction, copying, the current-block values and the
// small accessors of the record.
#include "tiles/TileDisplay.h"

#include "settings/DisplaySettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

namespace {


// Builds, copies and answers for a tile's record of fonts, colours, blocks and image state.
// Construction sets fonts first and then takes colours from the shared display settings, which may
// be absent; the tile can also write its colours back to them. Copying runs through three helpers,
// of which the image one resets what must be worked out anew. Source energy and dwell time are
// read from the file through the tile's current block. Array accessors bound their count to 0 to
// 16 here, so a negative count copies nothing.
int ClipCount(int count) { return std::clamp(count, 0, 16); }

// The default tile font: "Times New Roman", height `points` times the font
// scale factor (negative: character height), turned when `vertical`.
qx::LogFont DefaultTileFont(int points, bool vertical)
{
    const CDisplaySettings* settings = GetDisplaySettings();
    // 2.54 stands in when there are no settings. The cast cuts towards zero: 14 points give -35.56
    // and so a height of -35.
    const double factor = settings ? settings->GetFontUnitFactor() : 2.54;
    qx::LogFont font;
    font.height = static_cast<int>(-points * factor);
    font.out_precision = 4;
    font.clip_precision = 0;
    font.quality = 2;
    font.pitch_and_family = 18;
    font.face = "Times New Roman";
    if (vertical) {
        // The sign depends on m_hp_text_compensation; without settings the angle is -900.
        // Escapement and orientation get the same value so that the line and its characters turn
        // together.
        const int angle = (settings && settings->m_hp_text_compensation) ? 900 : -900;
        font.escapement = angle;
        font.orientation = angle;
    }
    return font;
}

// Returns the block behind the tile's current entry, or null when the file, the index, the block
// or the technique does not fit. UPS blocks pass as well as XPS ones, despite the name.
const CVamasBlock* CurrentXpsBlock(const CTileDisplay& tile, const CVamasFile* file)
{
    if (!file || tile.m_current_block < 0 || tile.m_current_block >= static_cast<int>(tile.m_blocks.size()))
        return nullptr;
    // Two steps of indexing: m_current_block picks an entry of the tile, and that entry's block
    // index picks the block in the file. The two numbers need not be equal.
    const CVamasBlock* block = file->GetBlock(tile.m_blocks[tile.m_current_block].GetBlockIndex());
    if (!block)
        return nullptr;
    const int technique = block->GetTechnique();
    return (technique == kTechniqueUPS || technique == kTechniqueXPS) ? block : nullptr;
}

}  // namespace

qx::LogFont CTileDisplay::DefaultFont(int points, bool vertical)
{
    return DefaultTileFont(points, vertical);
}

// The fonts are set before the settings are tested, so a tile made without settings still has
// usable fonts and keeps its initial colours.
CTileDisplay::CTileDisplay()
{
    m_heading_font = DefaultTileFont(14, false);
    m_describe_font = DefaultTileFont(12, false);
    m_vertical_label_font = DefaultTileFont(12, true);
    m_horizontal_label_font = DefaultTileFont(12, false);
    m_data_area_font = DefaultTileFont(12, false);
    m_region_label_font = DefaultTileFont(12, true);

    const CDisplaySettings* settings = GetDisplaySettings();
    if (!settings)
        return;
    m_vertical_label_colour = settings->m_default_font_colour;
    m_horizontal_label_colour = settings->m_default_font_colour;
    m_data_area_colour = settings->m_default_font_colour;
    // The whole settings list is copied without a bound, so m_draw_shape_symbol_list must be at
    // least as long as it.
    std::copy(settings->m_symbol_shapes.begin(), settings->m_symbol_shapes.end(), m_draw_shape_symbol_list.begin());
    LoadColoursFromApp();
    // The class-wide default tile of the spectrum view is applied here once
    // the view exists; until then a new tile keeps the defaults above.
}

// Members start from their initialisers, and one that no helper copies stays that way, so a new
// field has to be added to a helper. The zoom members are assigned by name only in operator=.
CTileDisplay::CTileDisplay(const CTileDisplay& other)
{
    m_annotations = other.m_annotations;
    CopyLayoutAndContents(other);
    CopyDisplaySettings(other);
    CopyImageState(other);
}

CTileDisplay& CTileDisplay::operator=(const CTileDisplay& other)
{
    // Needed for more than speed: CopyImageState would otherwise clear the tile's own cache flag
    // and image scales.
    if (this == &other)
        return *this;
    m_zoom_transform = other.m_zoom_transform;
    m_zoomed = other.m_zoomed;
    m_zoom_position = other.m_zoom_position;
    m_zoom_stack = other.m_zoom_stack;
    m_annotations = other.m_annotations;
    CopyLayoutAndContents(other);
    CopyDisplaySettings(other);
    CopyImageState(other);
    return *this;
}

CTileDisplay::~CTileDisplay() { m_image_cached = 0; }

void CTileDisplay::CopyImageState(const CTileDisplay& source)
{
    // The copy starts with no cached image, whatever the source had. Only the first image's limits
    // carry over; those of the second and third, and all the scales, go back to zero.
    m_image_cached = 0;
    m_image_max = source.m_image_max;
    m_image_min = source.m_image_min;
    m_image2_max = m_image2_min = m_image3_max = m_image3_min = 0.0;
    m_image_scale_upper = m_image_scale_lower = 0.0;
    m_image2_scale_upper = m_image2_scale_lower = 0.0;
    m_image3_scale_upper = m_image3_scale_lower = 0.0;
    m_histogram_transform = source.m_histogram_transform;
    m_image_transform = source.m_image_transform;
    m_line_scan_start = source.m_line_scan_start;
    m_line_scan_end = source.m_line_scan_end;
}

// Returns 0 both when there is no suitable block and when the block has no source energy, so
// callers cannot tell the two apart.
double CTileDisplay::GetCurrentSourceEnergy(const CVamasFile* file) const
{
    const CVamasBlock* block = CurrentXpsBlock(*this, file);
    double energy = 0.0;
    if (!block || !block->GetSourceEnergy(energy))
        return 0.0;
    return energy;
}

double CTileDisplay::GetCurrentDwellTime(const CVamasFile* file) const
{
    const CVamasBlock* block = CurrentXpsBlock(*this, file);
    double dwell = 0.0;
    // The null test must come first, since the call after it uses the block; dwell is filled in by
    // that call and counts only if it succeeds.
    if (!block || !block->GetTotalDwellTime(dwell))
        return 0.0;
    return dwell;
}

// Moves both abscissa limits by the same amount, so the width of the range stays. With a current
// energy of 1486 and a reference of 1253, limits 0 and 100 become 233 and 333. Type 1 needs no
// shift and reports success even without a file; otherwise a null file gives 0 and leaves the
// limits alone.
int CTileDisplay::ShiftAbscissaBySourceEnergy(const CVamasFile* file, double reference_energy)
{
    if (m_abscissa_type == 1)
        return 1;
    if (!file)
        return 0;
    const double d = GetCurrentSourceEnergy(file) - reference_energy;
    m_min_abscissa += d;
    m_max_abscissa += d;
    return 1;
}

// Gives one font and one colour to the five text kinds listed. The region label font is not among
// them and keeps its own setting.
void CTileDisplay::SetTextFonts(const qx::LogFont& font, qx::COLORREF colour)
{
    for (qx::LogFont* f : {&m_heading_font, &m_describe_font, &m_vertical_label_font, &m_horizontal_label_font,
                           &m_data_area_font})
        *f = font;
    for (qx::COLORREF* c : {&m_heading_colour, &m_describe_colour, &m_vertical_label_colour,
                            &m_horizontal_label_colour, &m_data_area_colour})
        *c = colour;
}

qx::COLORREF CTileDisplay::GetContrastColour() const
{
    int rgb[3] = {qx::GetRValue(m_colour_background), qx::GetGValue(m_colour_background),
                  qx::GetBValue(m_colour_background)};
    // The divisor is 3 * 255 * 255, so brightness runs from 0 for black to 1 for white. White is
    // darkened to 205 in each channel and black lightened to 60; a grey of 128 gives about 0.25
    // and becomes 188. The bounds keep channels within 0 to 255.
    const double brightness = (rgb[0] * rgb[0] + rgb[1] * rgb[1] + rgb[2] * rgb[2]) / 195075.0;
    for (int& c : rgb)
        c = brightness > 0.5 ? std::max(c - 50, 0) : std::min(c + 60, 255);
    return qx::RGB(rgb[0], rgb[1], rgb[2]);
}

// Replaces the tile's colours with those of the settings, or does nothing without settings. It
// covers the same ten members as StoreColoursInSettings, so a new colour belongs in both.
void CTileDisplay::LoadColoursFromApp()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    if (!settings)
        return;
    m_colour_spectra = settings->m_spectra_colours;
    m_colour_spectra_bkgrd = settings->m_background_colours;
    m_colour_synth_comps = settings->m_component_colours;
    m_colour_residuals = settings->m_residual_colours;
    m_colour_region_limits = settings->m_region_limit_colours;
    m_colour_envelope = settings->m_envelope_colours;
    m_3d_plane_color = settings->m_3d_background_colour;
    m_colour_background = settings->m_tile_background_colour;
    m_colour_3d_fill = settings->m_3d_fill_colour;
    m_colour_regions = settings->m_region_colour;
}

void CTileDisplay::StoreColoursInSettings() const
{
    CDisplaySettings* settings = GetDisplaySettings();
    if (!settings)
        return;
    // A fixed 16 entries are handed over from each list, so the tile's arrays must hold at least
    // that many.
    settings->SetSpectraColours(m_colour_spectra.data(), 16);
    settings->SetBackgroundColours(m_colour_spectra_bkgrd.data(), 16);
    settings->SetComponentColours(m_colour_synth_comps.data(), 16);
    settings->SetResidualColours(m_colour_residuals.data(), 16);
    settings->SetRegionLimitColours(m_colour_region_limits.data(), 16);
    settings->SetEnvelopeColours(m_colour_envelope.data(), 16);
    settings->m_3d_background_colour = m_3d_plane_color;
    settings->m_tile_background_colour = m_colour_background;
    settings->m_3d_fill_colour = m_colour_3d_fill;
    settings->m_region_colour = m_colour_regions;
}

// Gives 0, 1 or 3, never 2: both-sided ticks count here only together with a graph box and inward
// ticks.
int CTileDisplay::GetXTickStyle() const
{
    if (m_draw_graph_box && m_tick_marks_inwards && m_tick_marks_both_sides)
        return 3;
    return m_tick_marks_inwards ? 1 : 0;
}

// Differs from the x axis in one case: with a graph box and both-sided ticks that are not inward
// it gives 2, where GetXTickStyle gives 0. Without the box the both-sides flag is ignored.
int CTileDisplay::GetYTickStyle() const
{
    if (m_draw_graph_box) {
        if (m_tick_marks_inwards && m_tick_marks_both_sides)
            return 3;
        if (m_tick_marks_both_sides)
            return 2;
    }
    return m_tick_marks_inwards ? 1 : 0;
}

void CTileDisplay::GetSpectraColours(qx::COLORREF* colours, int count) const
{
    // Entries of the caller's array beyond the bounded count are left untouched.
    std::copy_n(m_colour_spectra.begin(), ClipCount(count), colours);
}

void CTileDisplay::SetSpectraColours(const qx::COLORREF* colours, int count)
{
    std::copy_n(colours, ClipCount(count), m_colour_spectra.begin());
}

void CTileDisplay::GetSynthCompColours(qx::COLORREF* colours, int count) const
{
    std::copy_n(m_colour_synth_comps.begin(), ClipCount(count), colours);
}

// The result depends on apply: without it the caller's count comes back unbounded (20 returns 20
// though 16 are stored), with it the number of blocks updated.
int CTileDisplay::SetSynthCompColours(const qx::COLORREF* colours, int count, int apply)
{
    std::copy_n(colours, ClipCount(count), m_colour_synth_comps.begin());
    if (!apply)
        return count;
    // Blocks receive the full stored list, not just the new entries, so after a call with count =
    // 3 the other 13 colours are passed on as they were.
    for (CBlockDisplay& block : m_blocks)
        block.SetComponentColours(m_colour_synth_comps.data(), 16, m_high_quality_draw_components_option);
    return static_cast<int>(m_blocks.size());
}

void CTileDisplay::GetRegionLimitColours(qx::COLORREF* colours, int count) const
{
    std::copy_n(m_colour_region_limits.begin(), ClipCount(count), colours);
}

// The flag travels to the blocks along with the region limit colours, so this call also refreshes
// those colours in each block.
int CTileDisplay::SetDrawRegionAvWidthMarkers(int flag)
{
    m_draw_region_av_width_markers = flag;
    for (CBlockDisplay& block : m_blocks)
        block.SetRegionLimitColours(m_colour_region_limits.data(), 16, flag);
    return static_cast<int>(m_blocks.size());
}

void CTileDisplay::SetDrawLastRegionMarker(int flag)
{
    // The flag takes effect only while m_last_region_marker_auto is set; otherwise the marker is
    // switched off whatever was asked for.
    m_draw_last_region_marker = m_last_region_marker_auto ? flag : 0;
}

void CTileDisplay::ToggleColourWithCompIndex()
{
    const int was = m_colour_with_comp_index;
    // Switching off also clears m_combine_components, but switching on does not set it again.
    m_colour_with_comp_index = was ? 0 : 1;
    if (was)
        m_combine_components = 0;
}

void CTileDisplay::ToggleCombinedComponents()
{
    // Either flag being set counts as on. With combining off and filling on, the first call
    // therefore turns all three members off, and the next turns them all on.
    const int value = (m_combine_components || m_fill_combined_components) ? 0 : 1;
    m_colour_with_comp_index = value;
    m_combine_components = value;
    m_fill_combined_components = value;
}

void CTileDisplay::StepPercentageOffset(int step)
{
    // The sum is formed in 64 bits so that a large step cannot overflow before it is limited to 1
    // to 100: 95 + 10 gives 100, and 5 - 10 gives 1.
    const long long v = static_cast<long long>(m_percentage_offset) + step;
    m_percentage_offset = static_cast<int>(std::clamp<long long>(v, 1, 100));
}

void CTileDisplay::SetLineScanPoints(qx::CPoint start, qx::CPoint end)
{
    m_line_scan_start = start;
    m_line_scan_end = end;
}

void CTileDisplay::GetLineScanPoints(qx::CPoint& start, qx::CPoint& end) const
{
    start = m_line_scan_start;
    end = m_line_scan_end;
}

void CTileDisplay::SetShapeSymbolList(const int* values, int count)
{
    // Overwrites only the first entries, up to the bounded count; the remaining symbols keep their
    // values.
    std::copy_n(values, ClipCount(count), m_draw_shape_symbol_list.begin());
}

void CTileDisplay::GetShapeSymbolList(int* values, int count) const
{
    std::copy_n(m_draw_shape_symbol_list.begin(), ClipCount(count), values);
}
