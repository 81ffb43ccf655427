// CTileDisplay: the drawing dispatch, the heading, the describe box, the
// toggle banner and the 2D geometry with its frame and axes.
#include "tiles/TileDisplay.h"
#include "tiles/TileGuarded.h"

#include "tiles/BlockLayerCalls.h"

#include "geometry/TransformException.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int kSpectrumLimit = 512;

using tile_detail::Guarded;

// Printing and the bitmap and metafile copies count as output, which is not held to
// kSpectrumLimit. Missing settings count as no copy running; dc must not be null.
bool OnScreen(const qx::CDrawContext* dc)
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return !dc->IsPrinting() && !(settings && (settings->m_bitmap_copy_in_progress || settings->m_emf_copy_in_progress));
}

}  // namespace

// Sends mapping data to the image drawing and the rest to DrawTile. The image paths return early,
// so the toggle banner is drawn only after DrawTile, on top of its result.
int CTileDisplay::Draw(qx::CDrawContext* dc, CVamasFile* file, int active, const TileDrawSwitches& switches)
{
    if (!dc || !file)
        return 0;
    m_has_been_drawn = 1;
    // Geometry 3 goes through DrawTile even for mapping data. A mapping tile without blocks is at
    // most filled and returns 0.
    if (file->GetExperiment().GetScanMode() == kScanMapping && m_tile_geometry != 3) {
        if (m_blocks.empty()) {
            ClipToTileRect(dc);
            if (switches.fill_background)
                dc->FillSolidRect(m_tile_rect, m_colour_background);
            return 0;
        }
        if (m_tile_geometry == 1)
            return DrawImagePlanes(dc, file, active);
        return m_blocks.size() == 1 ? DrawSingleImage(dc, file, active, switches.fill_background)
                                    : DrawImages(dc, file, active, switches.fill_background);
    }
    const int result = DrawTile(dc, file, active, switches);
    if (!m_toggle_label.empty())
        DrawToggleBanner(dc);
    return result;
}

// Writes category, name and state as three opaque lines over the finished tile. Each is centred in
// its own copy of the tile rectangle, and the outer two are moved by d, the text height plus a
// third: 15 gives 20. DT_NOCLIP lets the text run past a small tile.
void CTileDisplay::DrawToggleBanner(qx::CDrawContext* dc)
{
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(m_heading_font, dc));
    const qx::COLORREF old_text = dc->SetTextColor(GetHighlightTextColour());
    const qx::COLORREF old_bk = dc->SetBkColor(GetHighlightColour());
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Opaque);
    const int h = dc->GetTextExtent(m_toggle_category).cy;
    const int d = h + h / 3;
    std::string name = m_toggle_label, state = "Enabled";
    // "Grid:Off" splits into the name "Grid" and the state "Off". Without a colon, or with one in
    // first place, the whole label is the name and the state stays "Enabled".
    const std::size_t colon = m_toggle_label.find(':');
    if (colon != std::string::npos && colon != 0) {
        name = m_toggle_label.substr(0, colon);
        state = m_toggle_label.substr(colon + 1);
    }
    const unsigned flags = qx::DT_CENTER | qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX;
    qx::CRect r = m_tile_rect;
    r.NormalizeRect();
    qx::CRect up = r;
    up.OffsetRect(0, d);
    dc->DrawText(" " + m_toggle_category + " ", up, flags);
    qx::CRect middle = r;
    dc->DrawText(" " + name + " ", middle, flags);
    qx::CRect down = r;
    down.OffsetRect(0, -d);
    dc->DrawText(" " + state + " ", down, flags);
    dc->SetBkMode(old_mode);
    dc->SetBkColor(old_bk);
    dc->SetTextColor(old_text);
    dc->SelectFont(old_font);
}

// Works in a fixed order: background, heading, describe lines, data and then the frame. It sets
// m_draw_count before any layer runs, because the layer methods read it as their block count.
int CTileDisplay::DrawTile(qx::CDrawContext* dc, CVamasFile* file, int active, const TileDrawSwitches& switches)
{
    if (!dc || !file)
        return 0;
    ClipToTileRect(dc);
    if (switches.fill_background) {
        qx::CRect r = m_tile_rect;
        r.NormalizeRect();
        dc->FillSolidRect(r, (m_parent_tile_index >= 0 && m_blocks.empty()) ? qx::RGB(0xAF, 0xAF, 0xAF)
                                                                            : m_colour_background);
    }
    m_draw_count = static_cast<int>(m_blocks.size());
    std::string note;
    // More than 512 blocks are cut only on screen, and only with wide lines or a normalised
    // residual: 600 blocks at m_line_width 2 give m_draw_count = 512, so blocks 0 to 511 are drawn
    // and the heading gets the note.
    if (OnScreen(dc) && m_draw_count > kSpectrumLimit &&
        (m_line_width > 1 || (m_normalise_residual && m_draw_residual))) {
        m_draw_count = kSpectrumLimit;
        note = qx::Format("Limited to %d spectra", kSpectrumLimit);
    }
    if (active)
        dc->DrawEdgeRaised(m_heading_rect);
    DrawHeading(dc, active, note);
    if (m_draw_block_comments || m_draw_acquisition_parameters)
        DrawDescribeLines(dc, switches.fill_background);

    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(m_data_area_font, dc));
    const qx::COLORREF old_text = dc->SetTextColor(m_data_area_colour);
    switch (m_tile_geometry) {
    case 0: Draw2D(dc, file, switches); break;
    case 1: Draw3D(dc, file, switches); break;
    case 2: DrawFactorSpaceGeometry(dc, file); break;
    case 3: DrawScatterGeometry(dc, file, switches); break;
    case 4: DrawAnnotationTableGeometry(dc, file, switches); break;
    case 5: DrawSlideShowGeometry(dc); break;
    default: break;
    }
    dc->SelectFont(old_font);
    dc->SetTextColor(old_text);
    // The geometry drawing may leave the clip at the data area; tick labels and titles lie outside
    // it and would be cut off.
    ClipToTileRect(dc);
    if (m_tile_geometry == 0)
        Draw2DFrame(dc, file);
    else if (m_tile_geometry == 1)
        Draw3DFrame(dc, file);
    else if (m_tile_geometry < 0 || m_tile_geometry > 5)
        DrawFactorSpaceFrame(dc, file);  // an unknown geometry draws no data
    return 1;
}

// With all three title flags off, an active tile still gets its highlighted bar but no text, and
// the note is dropped too. The colours and the mode are read before the two branches change them,
// so one set of calls at the end restores either case.
void CTileDisplay::DrawHeading(qx::CDrawContext* dc, int active, const std::string& note)
{
    const bool heading = m_draw_title || m_draw_title_using_sampleid || m_draw_title_from_text;
    if (!heading) {
        if (active)
            dc->FillSolidRect(m_heading_rect, GetHighlightColour());
        return;
    }
    std::string text = m_heading_text;
    if (!note.empty())
        text += " ... " + note;
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(m_heading_font, dc));
    const qx::COLORREF old_text = dc->GetTextColor();
    const qx::COLORREF old_bk = dc->GetBkColor();
    const qx::BkMode old_mode = dc->GetBkMode();
    if (!active) {
        dc->SetTextColor(m_heading_colour);
        dc->SetBkMode(qx::BkMode::Transparent);
    } else {
        if (m_zero_baseline) {
            const qx::Pen old_pen = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_data_area_colour});
            // Half the pen width is added so that the whole line stays inside the tile: at width 4
            // the centre lies 4 from the smaller y edge and the line covers about 2 to 6.
            const int y = std::min(m_tile_rect.top, m_tile_rect.bottom) + 2 + m_line_width / 2;
            dc->MoveTo(m_tile_rect.left, y);
            dc->LineTo(m_tile_rect.right, y);
            dc->SelectPen(old_pen);
        }
        dc->SetTextColor(GetHighlightTextColour());
        dc->SetBkColor(GetHighlightColour());
        dc->FillSolidRect(m_heading_rect, GetHighlightColour());
        dc->SetBkMode(qx::BkMode::Transparent);
    }
    if (m_title_formula_mode) {
        // The first call is made for width, which the second needs to centre the text: a width of
        // 80 around x = 200 starts at 160.
        int width = 0;
        CAnnotate::DrawMarkupText(dc, 0, 0, m_heading_font, text, width, 1, 0);
        CAnnotate::DrawMarkupText(dc, m_heading_rect.CenterPoint().x - width / 2, m_heading_rect.bottom,
                                  m_heading_font, text, width, 0, 0);
    } else {
        qx::CRect r = m_heading_rect;
        dc->DrawText(text, r, qx::DT_CENTER | qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOPREFIX);
    }
    dc->SetBkMode(old_mode);
    dc->SetBkColor(old_bk);
    dc->SetTextColor(old_text);
    dc->SelectFont(old_font);
}

// Writes the comment lines and then the acquisition lines, starting at m_describe_rect.bottom with
// y falling from line to line. Clipping is narrowed to the describe box and set back to the tile
// at the end.
void CTileDisplay::DrawDescribeLines(qx::CDrawContext* dc, int fill_background)
{
    if (m_draw_box_on_header) {
        // The fill has to come before DrawHeaderBox, or it would paint over the box.
        if (fill_background)
            dc->FillSolidRect(m_describe_rect, m_colour_background);
        DrawHeaderBox(dc);
    }
    ClipToRect(dc, m_describe_rect);
    const qx::LogFont font = CreateTileFont(m_describe_font, dc);
    const qx::LogFont old_font = dc->SelectFont(font);
    const qx::COLORREF old_text = dc->SetTextColor(m_describe_colour);
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    const qx::COLORREF old_bk = dc->SetBkColor(m_colour_background);
    const int h = std::abs(dc->GetTextMetrics().height);
    int x = m_describe_rect.left;
    int y = m_describe_rect.bottom;
    // Inside a box the text is indented by one line height and starts half a line further on. With
    // h = 16 and bottom = 400, three comments go at 392, 376 and 360, the dividing line at 336 and
    // the first acquisition line at 328.
    if (m_draw_box_on_header) {
        x += h;
        y -= h / 2;
    }
    if (m_draw_block_comments) {
        for (const std::string& line : m_describe_lines) {
            dc->TextOut(x, y, line);
            y -= h;
        }
    }
    if (m_draw_box_on_header && m_draw_block_comments) {
        y -= h / 2;
        if (m_draw_acquisition_parameters) {
            const qx::Pen old_pen = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_describe_colour});
            dc->MoveTo(m_describe_rect.left, y);
            dc->LineTo(m_describe_rect.right, y);
            dc->SelectPen(old_pen);
            y -= h / 2;
        }
    }
    if (m_draw_acquisition_parameters) {
        for (const std::string& line : m_acquisition_lines) {
            dc->TextOut(x, y, line);
            y -= h;
        }
    }
    dc->SetBkColor(old_bk);
    dc->SetBkMode(old_mode);
    dc->SetTextColor(old_text);
    dc->SelectFont(old_font);
    ClipToTileRect(dc);
}

CBlockDisplay* CTileDisplay::AxisBlock(bool need_current)
{
    // The lowest spectrum carries the axes: the last one of a reversed offset
    // plot, else the first; for the axes themselves none while the current
    // block is out of range.
    const int n = DrawnBlockCount();
    if (n <= 0 || (need_current && (m_current_block < 0 || m_current_block >= n)))
        return nullptr;
    return &m_blocks[m_reverse_flag && m_offset_enabled_flag ? n - 1 : 0];
}

// These settings are made on the block itself, and the same block first draws grid lines (axis 0)
// and later its axis (grid 0, axis 1). Call this before each axis drawing rather than rely on what
// an earlier pass left.
void CTileDisplay::PrepareAxisBlock(CBlockDisplay& block, int grid, int axis)
{
    block.SetGrid(grid, GetContrastColour());
    block.SetDrawAxis(axis);
    block.SetMajorTicks(m_manual_x_axis_scale, m_manual_no_major_ticks);
    block.SetMinorTicks(m_display_x_minor_tickmarks, m_display_y_minor_tickmarks);
}

void CTileDisplay::DrawOffsetAxes(qx::CDrawContext* dc, int grid, int axis, int scale)
{
    const int n = m_draw_count;
    // Leaves out the block that carries the main axis. This matches AxisBlock only while
    // m_offset_enabled_flag is on, which both callers check first.
    const int skipped = m_reverse_flag ? n - 1 : 0;
    for (int j = n - 1; j >= 0; --j) {
        if (j == skipped)
            continue;
        Guarded([&] {
            ClipToDataArea(dc);
            PrepareAxisBlock(m_blocks[j], grid, axis);
            const CBlockTransform t = m_blocks[j].GetTransform();
            const int xs = GetXTickStyle();
            t.DrawAbscissaTicks(dc, (xs == 1 || xs == 3) ? 1 : 0, nullptr, nullptr, nullptr, scale);
            // The grid pass (axis 0) draws ordinate ticks regardless of m_label_y_axis; the axis
            // pass needs it. Tick labels lie outside the data area, so the clip is widened to the
            // tile and narrowed again afterwards.
            if (!m_arbitrary_unit_flag && !m_independent_intensity_range && (axis == 0 || m_label_y_axis)) {
                ClipToTileRect(dc);
                t.DrawOrdinateTicks(dc, m_x10_with_y_label, m_scientific_notation, GetYTickStyle(), nullptr, nullptr,
                                    nullptr);
                // Offset blocks get titles of their own only in a normalised display; otherwise
                // Draw2DFrame writes a single title for the whole stack.
                if (axis && m_normalise_display && m_display_string_on_y_axis)
                    m_blocks[j].DrawOrdinateLabel(dc, m_vertical_label_font, m_data_area_font,
                                                  m_vertical_label_colour, GetOrdinateLabel(), m_x10_with_y_label,
                                                  m_scientific_notation, GetYTickStyle(), m_label_y_axis);
                ClipToDataArea(dc);
            }
        });
    }
}

// Paints in layers, each over the one before, so moving a block of code changes what hides what.
// Within a layer the loops run from the last block to the first, which leaves block 0 on top. The
// frame and the axis labels come later from Draw2DFrame.
void CTileDisplay::Draw2D(qx::CDrawContext* dc, CVamasFile* file, const TileDrawSwitches& sw)
{
    const int n = m_draw_count;
    // Residuals in their own boxed panel at the top of the graph area.
    const bool residual_box = m_draw_residual && m_draw_box_on_header;
    // A block is marked as current only while the regions page is showing:
    // otherwise its limit and position lines would cover the spectrum.
    const auto is_current = [&](int i) { return i == m_current_block && sw.regions_page ? 1 : 0; };
    ClipToDataArea(dc);

    // Region bands under everything.
    auto band_pass = [&](int i, bool panel) {
        // The panel pass draws into the strip at the top, so it clips to that strip and then
        // restores the data area for the next pass.
        if (panel) {
            ClipToTopBand(dc);
            block_layers::DrawRegionBands(m_blocks[i], file, dc, 1, 0, m_draw_last_region_marker, m_draw_residual,
                                        m_residual_position, 1, sw.fill_background);
            ClipToDataArea(dc);
        } else {
            block_layers::DrawRegionBands(m_blocks[i], file, dc, m_draw_regions, is_current(i), m_draw_last_region_marker,
                                        residual_box, m_residual_position, 0, sw.fill_background);
        }
    };
    for (int i = n - 1; i >= 0; --i) {
        Guarded([&] {
            // The cases are exclusive, so their order matters. With m_draw_regions the residual
            // panel gets bands only under an independent intensity range; an open regions or
            // components page adds them whenever the panel exists; after that come the panel alone
            // and the last region marker alone.
            if (m_draw_regions) {
                if (residual_box && m_independent_intensity_range)
                    band_pass(i, true);
                band_pass(i, false);
            } else if (sw.regions_page || sw.components_page) {
                if (residual_box)
                    band_pass(i, true);
                band_pass(i, false);
            } else if (residual_box) {
                band_pass(i, true);
            } else if (m_draw_last_region_marker) {
                band_pass(i, false);
            }
        });
    }
    if (m_draw_box_grid)
        DrawBoxGrid(dc, 0);
    CBlockDisplay* axis_block = AxisBlock(false);
    if (m_draw_major_axes_lines && axis_block) {
        Guarded([&] {
            if (m_label_y_axis && !m_arbitrary_unit_flag) {
                // Axis 0 asks for grid lines without the axis, and they must go beneath the
                // spectra; Draw2DFrame later draws the axis with the grid off.
                PrepareAxisBlock(*axis_block, m_draw_major_axes_lines, 0);
                axis_block->DrawOrdinateAxis(dc, m_graph_position, m_x10_with_y_label, m_scientific_notation,
                                             GetYTickStyle(), nullptr, nullptr, nullptr);
            }
            if (m_label_x_axis) {
                PrepareAxisBlock(*axis_block, m_draw_major_axes_lines, 0);
                axis_block->DrawAbscissaAxis(file, dc, m_graph_position, GetXTickStyle(), nullptr, nullptr, nullptr);
            }
        });
        if (m_draw_offset_x_axes && m_offset_enabled_flag && m_label_x_axis)
            DrawOffsetAxes(dc, m_draw_major_axes_lines, 0, 0);
        ClipToDataArea(dc);
    }
    // Region markers.
    for (int i = n - 1; i >= 0; --i) {
        Guarded([&] {
            auto marker_pass = [&](bool panel) {
                if (panel) {
                    ClipToTopBand(dc);
                    block_layers::DrawRegionMarkers(m_blocks[i], file, dc, m_data_area_font, 1, 0, 0, 0, m_draw_residual,
                                                  m_draw_last_region_marker, m_residual_position, 1);
                    ClipToDataArea(dc);
                } else {
                    block_layers::DrawRegionMarkers(m_blocks[i], file, dc, m_data_area_font, m_draw_regions, m_draw_bg_subtracted,
                                                  is_current(i), sw.components_page, residual_box,
                                                  m_draw_last_region_marker, m_residual_position, 0);
                }
            };
            // Same choice as for the bands, except that m_draw_last_region_marker on its own draws
            // nothing in this layer.
            if (m_draw_regions) {
                if (residual_box && m_independent_intensity_range)
                    marker_pass(true);
                marker_pass(false);
            } else if (sw.regions_page || sw.components_page) {
                if (residual_box)
                    marker_pass(true);
                marker_pass(false);
            } else if (residual_box) {
                marker_pass(true);
            }
        });
    }
    // Adds up what the spectrum passes report; if it is still 0 after them, the rescale notice is
    // shown.
    int drawn = 0;
    // Fills get a pass of their own beneath the later layers, unless points are shown without
    // lines. That one case is filled by the main spectrum pass below, so the two passes do not
    // both fill.
    if (m_fill_2d_graphs && (!m_draw_points || m_draw_lines)) {
        for (int i = n - 1; i >= 0; --i)
            Guarded([&] {
                drawn += m_blocks[i].DrawSpectrum(file, dc, 0, m_draw_bg_subtracted, 1, 1, 0,
                                                  m_draw_points_step_factor, 0, m_translucent);
            });
    }
    // Components and residuals go in before the spectra here, so the data covers them; otherwise
    // the component layer waits until after the spectra. The residual layer is drawn again later
    // in either case.
    if (m_data_on_top) {
        DrawComponentLayer(dc, file, 1, 1, 1);
        ClipToDataArea(dc);
        DrawResidualLayer(dc, file);
    }
    DrawKey(dc, file);
    for (int i = n - 1; i >= 0; --i) {
        Guarded([&] {
            CBlockDisplay& b = m_blocks[i];
            // With m_clip_to_regions the backgrounds are left to DrawBackgroundLayer further down,
            // after ClipToRegions has run.
            if (m_draw_background && !m_clip_to_regions && !m_draw_bg_subtracted) {
                const int fill = m_fill_2d_graphs && m_draw_lines;
                block_layers::DrawBackgrounds(b, file, dc, fill, 0, m_translucent);
                block_layers::DrawRegionPositionMarkers(b, file, dc, m_mark_component_position, m_draw_fwhm_marker);
                if (block_layers::HasLimitOfDetectionRegion(b, file))
                    block_layers::DrawBackgrounds(b, file, dc, fill, 1, m_translucent);
            }
            if (m_draw_region_labels) {
                // The label font is rebuilt from m_data_area_font for each block, so just the
                // angle differs. Angles are in tenths of a degree: without settings, -900 gives a
                // quarter turn. Escapement and orientation are kept equal so that the letters turn
                // with the line.
                m_region_label_font = m_data_area_font;
                int angle = 0;
                if (m_draw_region_labels_vertical) {
                    const CDisplaySettings* settings = GetDisplaySettings();
                    angle = settings ? settings->VerticalTextAngle(dc->IsPrinting()) : -900;
                }
                m_region_label_font.escapement = m_region_label_font.orientation = angle;
                const qx::LogFont old = dc->SelectFont(CreateTileFont(m_region_label_font, dc));
                dc->SetTextColor(m_data_area_colour);
                block_layers::DrawRegionLabels(b, file, dc, m_region_label_font, m_draw_bg_subtracted, m_draw_region_labels_vertical,
                                   m_corresponding_variable_index);
                dc->SelectFont(old);
            }
        });
    }
    for (int i = n - 1; i >= 0; --i) {
        Guarded([&] {
            CBlockDisplay& b = m_blocks[i];
            drawn += b.DrawSpectrum(file, dc, 0, m_draw_bg_subtracted, m_fill_2d_graphs && m_draw_points && !m_draw_lines,
                                    m_draw_lines, m_draw_points, m_draw_points_step_factor, 0, m_translucent);
            if (m_normalise_display)
                block_layers::DrawNormaliseMarker(b, file, dc, m_normalise_marker_energy, m_current_source_energy,
                                      m_normalise_marker_intensity, m_always_display_markers);
            if (m_independent_intensity_range)
                block_layers::DrawIndependentRangeMarker(b, file, dc, m_always_display_markers);
            DrawBlockLabels(dc, file, b);
            if (i == 0)
                block_layers::DrawSpectrumIndexLabel(b, file, dc, m_corresponding_variable_index, 0);
        });
        Guarded([&] { block_layers::DrawMarkedPoints(m_blocks[i], file, dc, 1, m_draw_bg_subtracted); });
        Guarded([&] {
            block_layers::DrawElementMarkers(m_blocks[i], file, dc, 1);
            block_layers::DrawMassMarkers(m_blocks[i], file, dc, 1);
        });
    }
    if (!m_data_on_top)
        DrawComponentLayer(dc, file, 1, 0, m_fill_combined_components);
    // Whatever clip ClipToRegions sets stays in force for the background layer until
    // ClipToDataArea below. The component layer is drawn here only when ClipToRegions returns 0.
    if (m_clip_to_regions) {
        if (!ClipToRegions(file, dc))
            DrawRegionClippedComponentLayer(dc, file, 1, 0, 1);
        if (!m_draw_bg_subtracted && m_draw_background)
            DrawBackgroundLayer(dc, file);
    }
    ClipToDataArea(dc);
    DrawComponentLabelLayer(dc, file);
    DrawResidualLayer(dc, file);
    // The labels were already drawn with the spectra; this repeat puts them above the components
    // and residuals painted since.
    for (int i = n - 1; i >= 0; --i)
        Guarded([&] { DrawBlockLabels(dc, file, m_blocks[i]); });
    // The current block must lie within the drawn count even for an offset plot, where all drawn
    // blocks then get markers; without offset only the current block does.
    if (m_draw_components && (m_mark_component_position || m_draw_fwhm_marker) && m_current_block >= 0 &&
        m_current_block < n) {
        auto markers = [&](CBlockDisplay& b) {
            block_layers::DrawComponentMarkers(b, file, dc, m_mark_component_position, m_draw_fwhm_marker, m_draw_bg_subtracted,
                                   m_colour_with_comp_index, m_fill_combined_components, m_combine_components,
                                   m_draw_region_av_width_markers);
        };
        if (m_offset_enabled_flag) {
            for (int i = n - 1; i >= 0; --i)
                Guarded([&] { markers(m_blocks[i]); });
        } else {
            Guarded([&] { markers(m_blocks[m_current_block]); });
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        // An open annotation page shows annotations even when m_draw_annotation is off. The
        // first-tile flag limits them to block 0 of this tile.
        if ((!m_draw_annotation && !sw.annotation_page) || (m_only_display_annotation_in_first_tile && i != 0))
            continue;
        Guarded([&] {
            // On a half page annotations may reach outside the data area, so the clip is widened
            // to the tile and set back for the next block.
            if (m_half_page)
                ClipToTileRect(dc);
            const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_data_area_colour});
            block_layers::DrawAnnotations(m_blocks[i], file, dc, sw.annotation_page && i == m_current_block,
                                        m_draw_annot_tables || sw.annotation_page, m_colour_with_comp_index, 1);
            dc->SelectPen(old);
            if (m_half_page)
                ClipToDataArea(dc);
        });
    }
    if (drawn == 0 && n > 0)
        Guarded([&] { block_layers::DrawRescaleNotice(m_blocks[0], dc); });
    // The calculator's operand, on top, through the first block's transform.
    if (n > 0 && sw.calculator_page)
        Guarded([&] {
            // This count is not added to drawn, because the rescale notice has already been
            // decided. A filled graph also forces points on for this pass.
            m_blocks[0].DrawSpectrum(file, dc, 0, m_draw_bg_subtracted, m_fill_2d_graphs, m_draw_lines,
                                     m_draw_points || m_fill_2d_graphs, m_draw_points_step_factor, 1, m_translucent);
        });
}

void CTileDisplay::DrawBlockLabels(qx::CDrawContext* dc, CVamasFile* file, CBlockDisplay& b)
{
    if (m_exp_variable_left || m_exp_variable_right)
        block_layers::DrawExpVariableLabels(b, file, dc, m_exp_variable_left, m_exp_variable_right, 0, m_line_width,
                                m_data_area_colour, GetXTickStyle(), GetYTickStyle());
    if (m_sampleid_left || m_sampleid_right)
        block_layers::DrawSampleIdLabels(b, file, dc, m_sampleid_left, m_sampleid_right, m_exp_variable_left || m_exp_variable_right,
                             m_sampleid_vertical_centre, m_draw_count,
                             std::abs(m_graph_position.m_corner2.y - m_graph_position.m_corner1.y),
                             m_data_area_colour);
}

// Draws one entry per drawn block, and nothing for a single block. m_annotations must match
// m_draw_count exactly: if the spectrum limit cuts 600 blocks to 512, a list of 600 entries no
// longer fits and the key is left out.
void CTileDisplay::DrawKey(qx::CDrawContext* dc, CVamasFile* file)
{
    const int n = m_draw_count;
    if (!m_draw_tile_key || n <= 1 || m_current_block < 0 || m_current_block >= n ||
        m_annotations.size() != static_cast<std::size_t>(n))
        return;
    const CBlockTransform transform = m_blocks[m_reverse_flag ? 0 : n - 1].GetTransform();
    // With both sides in use the first takes the odd entry: n = 7 gives per_side = 4, so entries 0
    // to 3 take rows 0 to 3 and entries 4 to 6 take rows 0 to 2.
    const int per_side = m_tile_key_both_sides ? (n + 1) / 2 : n;
    const int offset = m_draw_residual && !m_independent_intensity_range;
    const int residual_height = m_residual_position.m_corner2.y - m_residual_position.m_corner1.y;
    ColourScale unused{};
    for (int i = 0; i < n; ++i) {
        Guarded([&] {
            const CBlockDisplay& block = m_blocks[i];
            const int sample = block.m_style_index;
            // The callback holds a reference to this iteration's block, so it must be used during
            // the entry's drawing call and not stored.
            const CAnnotate::SymbolDrawer symbol = [&block](qx::CDrawContext* d, int x, int y, int style) {
                block.DrawSymbol(d, x, y, style, 0);
            };
            const int row = i % std::max(per_side, 1);
            const CAnnotate& entry = m_annotations[i];
            if (m_tile_key_scale_colours)
                entry.DrawScaleKeyEntry(transform, dc, n, row, i, m_tile_key_both_sides, offset, residual_height);
            else if (m_dashed_lines == 2 || m_dashed_lines == 3)
                entry.DrawLineKeyEntry(transform, dc, m_line_width, m_shape_width, row, sample, m_draw_points, offset,
                                       residual_height, &symbol);
            else
                entry.DrawSymbolKeyEntry(transform, dc, m_line_width, row, sample, m_draw_points, offset,
                                         residual_height, &symbol);
        });
    }
    (void)unused;
    (void)file;
}

// The graph box replaces the single lines. Without it the abscissa line stands in for an axis that
// is not labelled, and the ordinate line serves arbitrary units, where Draw2DFrame draws no ticked
// ordinate axis.
void CTileDisplay::DrawFrameLines(qx::CDrawContext* dc, int ordinate_line)
{
    if (m_draw_graph_box) {
        DrawGraphBox(dc, m_arbitrary_unit_flag);
    } else {
        if (!m_label_x_axis && !m_remove_x_axis_line)
            DrawAbscissaLine(dc);
        if (ordinate_line && m_label_y_axis && m_arbitrary_unit_flag)
            DrawOrdinateLine(dc, m_arbitrary_unit_flag);
    }
}

// Runs after Draw2D, so the axes lie over the data. Frame lines appear even for a tile without
// blocks, while axes and titles need an axis block.
void CTileDisplay::Draw2DFrame(qx::CDrawContext* dc, CVamasFile* file)
{
    DrawFrameLines(dc, 1);
    CBlockDisplay* k = AxisBlock();
    if (!k || m_draw_count <= 0)
        return;
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(m_data_area_font, dc));
    const qx::COLORREF old_text = dc->SetTextColor(m_data_area_colour);
    const qx::Pen old_pen = dc->SelectPen(FramePen());
    Guarded([&] {
        const std::string title = GetOrdinateLabel();
        auto ordinate_title = [&] {
            if (!m_display_string_on_y_axis)
                return;
            // With offset axes the title is placed against the whole graph height rather than the
            // axis block's own. Only a copy of the transform is stretched, which leaves the block
            // untouched; if the range is refused, the copy goes back to the block's own transform.
            if (m_draw_offset_x_axes && m_offset_enabled_flag && !m_independent_intensity_range &&
                !m_normalise_display) {
                CBlockTransform copy = k->GetTransform();
                try {
                    copy.SetClientYRange(m_graph_position.m_corner1, m_graph_position.m_corner2);
                } catch (const CTransformException&) {
                    copy = k->GetTransform();
                }
                copy.DrawOrdinateLabel(dc, m_vertical_label_font, m_data_area_font, m_vertical_label_colour, title,
                                       m_x10_with_y_label, m_scientific_notation, GetYTickStyle(), m_label_y_axis);
            } else {
                k->DrawOrdinateLabel(dc, m_vertical_label_font, m_data_area_font, m_vertical_label_colour, title,
                                     m_x10_with_y_label, m_scientific_notation, GetYTickStyle(), m_label_y_axis);
            }
        };
        // A labelled ordinate draws its axis and then the title, arbitrary units have no axis and
        // use DrawVerticalLabel, and an unlabelled ordinate gets the title alone. In each case the
        // title still depends on m_display_string_on_y_axis.
        if (m_label_y_axis && !m_arbitrary_unit_flag) {
            PrepareAxisBlock(*k, 0, 1);
            k->DrawOrdinateAxis(dc, m_graph_position, m_x10_with_y_label, m_scientific_notation, GetYTickStyle(),
                                nullptr, nullptr, nullptr);
            ordinate_title();
        } else if (m_arbitrary_unit_flag) {
            if (m_display_string_on_y_axis) {
                qx::LogFont font = m_vertical_label_font;
                DrawVerticalLabel(dc, font, m_vertical_label_colour, title);
            }
        } else {
            ordinate_title();
        }
    });
    Guarded([&] {
        if (!m_label_x_axis)
            return;
        // The grid stays off because Draw2D has already drawn it under the data; turning it on
        // here would put grid lines over the spectra.
        PrepareAxisBlock(*k, 0, 1);
        k->DrawAbscissaAxis(file, dc, m_graph_position, GetXTickStyle(), nullptr, nullptr, nullptr);
        if (m_display_string_on_x_axis)
            k->DrawAbscissaLabel(dc, m_horizontal_label_font, m_data_area_font, m_horizontal_label_colour,
                                 GetAbscissaLabel(file, *k), GetXTickStyle());
    });
    if (m_draw_offset_x_axes && m_offset_enabled_flag && m_label_x_axis)
        DrawOffsetAxes(dc, 0, 1, m_draw_scale_offset_x_axes);
    if (m_draw_residual)
        DrawTopBandLine(dc);
    dc->SelectPen(old_pen);
    dc->SetTextColor(old_text);
    dc->SelectFont(old_font);
    ClipToTileRect(dc);
}
