/*
 * Paints the view's page and sizes its scroll range. OnDraw fills the background, then draws the
 * tiles that reach the area being repainted, laying highlight, zoom box and cursor marks over the
 * active tile straight after it. While a worker runs it stops after the background, and with no
 * file it hands over to PaintWithoutFile. Coordinates are logical ones in which y grows upwards,
 * so in a normalised rectangle the bottom field is the upper edge on screen. Cursor marks are
 * drawn in XOR mode and so depend on the pixels already under them.
 */
#include "view/QuorXPSView.h"

#include "platform/ImageBuffer.h"
#include "settings/DisplaySettings.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cstdint>

namespace {
// Scroll heights past this many logical units are not representable.
constexpr std::int64_t kViewMaxScrollHeight = 327669999;
constexpr double kViewScrollHeightLimit = 3.2767e8;
// Dashes of a cursor marker: segments of a line in thirtieths.
constexpr int kMarkerSegments = 30;

// Draws alternate thirtieths of the line between from and to, starting at segment first. With from
// 0, to 300 and first 0 the dashes are 0-10, 20-30 and so on; first 1 gives 10-20, 30-40. Two
// markers at the same place with different first values therefore interleave instead of cancelling
// each other under XOR.
void DrawMarkerDashes(qx::CDrawContext& dc, bool vertical, int at, int from, int to, int first)
{
    for (int k = first; k < kMarkerSegments; k += 2) {
        // Both ends are worked out from the whole length, so rounding does not add up along the
        // line; 64 bits keep k * (to - from) from overflowing.
        const int a = from + static_cast<int>(static_cast<std::int64_t>(k) * (to - from) / kMarkerSegments);
        const int b = from + static_cast<int>(static_cast<std::int64_t>(k + 1) * (to - from) / kMarkerSegments);
        if (vertical) {
            dc.MoveTo(at, a);
            dc.LineTo(at, b);
        } else {
            dc.MoveTo(a, at);
            dc.LineTo(b, at);
        }
    }
}
}  // namespace

qx::CRect CQuorXPSView::LogicalClientRect(const qx::CDrawContext& dc) const
{
    qx::CRect rect = dc.DPtoLP(GetClientRect());
    // DPtoLP can turn the rectangle upside down when y grows upwards; callers compare its edges
    // and need left <= right and top <= bottom.
    rect.NormalizeRect();
    return rect;
}

// The user's page colour (display settings), else the default.
qx::COLORREF CQuorXPSView::PageBackgroundColour() const
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings ? settings->m_view_background_colour : kPageBackgroundColour;
}

void CQuorXPSView::OnDraw(qx::CDrawContext& dc)
{
    const qx::CRect visible = LogicalClientRect(dc);
    dc.FillSolidRect(visible, PageBackgroundColour());
    // A worker owns the blocks while it runs: the page background only.
    if (!m_view_document || IsWorkerRunning())
        return;
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file)) {
        PaintWithoutFile(dc);
        return;
    }
    const TileDrawSwitches switches = PageSwitches();
    // The filled guide goes under the tiles; the call after the loop repeats its lines on top
    // without the fill, which would hide the tiles.
    if (switches.annotation_page)
        DrawAnnotationGuide(dc, visible, true);
    // A repaint of part of the page (its clip) draws the tiles that reach into it.
    const qx::CRect clip = dc.GetClipBox();
    for (int i = 0; i < GetTileCount(); ++i) {
        qx::CRect tile_rect = m_tiles[i].m_tile_rect;
        tile_rect.NormalizeRect();
        if (tile_rect.right < visible.left || tile_rect.left > visible.right || tile_rect.bottom < visible.top ||
            tile_rect.top > visible.bottom)
            continue;
        // Tiles that only touch the clip are skipped here, while the test against the visible area
        // above keeps tiles that touch its edge.
        if (tile_rect.right <= clip.left || tile_rect.left >= clip.right || tile_rect.bottom <= clip.top ||
            tile_rect.top >= clip.bottom)
            continue;
        DrawTileWithStatus(m_tiles[i], dc, file, i == m_active_tile, switches);
        if (i == m_active_tile) {
            DrawHighlightedComponent(dc, file);
            DrawTileZoomBox(&dc, i);
            DrawCursorMarkers(&dc);
            if (m_calibration_drag)
                DrawCursorLine(&dc, m_calibration_offset);
        }
    }
    if (switches.annotation_page)
        DrawAnnotationGuide(dc, visible, false);
}

void CQuorXPSView::DrawAnnotationGuide(qx::CDrawContext& dc, const qx::CRect& visible, bool fill) const
{
    const CDisplaySettings* settings = GetDisplaySettings();
    if (!settings || !(settings->m_emf_width > 0.0))
        return;
    double side = settings->m_emf_width;
    // Widths above 20.48 are replaced by a fixed side: 7.6 gives e = 760 in the metric modes, 3.0
    // gives e = 300 in the others.
    if (side > 20.48) {
        const qx::MapMode mode = DrawingMapMode();
        side = mode == qx::MapMode::LoMetric || mode == qx::MapMode::HiMetric ? 7.6 : 3.0;
    }
    // Centimetres in 0.1 mm units, inches in 0.01 inch units.
    const int e = static_cast<int>(100.0 * side);
    const int left = visible.left, top = visible.bottom;  // y grows upwards
    if (fill)
        dc.FillSolidRect(qx::CRect(left, top - e, left + e, top), settings->m_selection_colours[3]);
    const qx::Pen old = dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 8, settings->m_selection_colours[2]});
    // Four lines each way split the square into thirds; multiplying before dividing makes the last
    // line land on e, for 760 at 0, 253, 506 and 760.
    for (int k = 0; k <= 3; ++k) {
        dc.MoveTo(left + k * e / 3, top);
        dc.LineTo(left + k * e / 3, top - e);
        dc.MoveTo(left, top - e * k / 3);
        dc.LineTo(left + e, top - e * k / 3);
    }
    dc.SelectPen(old);
}

// The highlighted index is kept apart from the block, so it is checked against the active block's
// component count at each paint; a block with fewer components simply shows no mark.
void CQuorXPSView::DrawHighlightedComponent(qx::CDrawContext& dc, CVamasFile* file)
{
    CVamasBlock* block = nullptr;
    CTileDisplay* tile = GetActiveTile();
    // The mark belongs to the components page's column: shown while that page is in front.
    if (m_highlighted_component < 0 || !m_sheets || !m_sheets->IsComponentsPageActive() || !tile ||
        !GetActiveBlock(block) || !block ||
        m_highlighted_component >= block->GetNumberOfComponents())
        return;
    tile->DrawComponentMarkers(file, &dc, block->GetComponent(m_highlighted_component), m_highlighted_component);
}

// When the regions and history pages both report active, history wins: regions_page is 0,
// annotation_page 1 and *regions_inactive 1. Without m_sheets the flags set here are 0.
TileDrawSwitches CQuorXPSView::PageSwitches(int* regions_inactive) const
{
    TileDrawSwitches switches;
    switches.main_frame = m_sheets ? 1 : 0;
    const bool regions = m_sheets && m_sheets->IsRegionsPageActive();
    const bool history = m_sheets && m_sheets->IsAnnotationHistoryPageActive();
    switches.regions_page = regions && !history ? 1 : 0;
    switches.annotation_page = history ? 1 : 0;
    switches.components_page = m_sheets && m_sheets->IsComponentsPageActive() ? 1 : 0;
    switches.calculator_page = m_sheets && m_sheets->IsCalculatorPageActive() ? 1 : 0;
    if (regions_inactive)
        *regions_inactive = regions && history ? 1 : 0;
    return switches;
}

TileStatusSource CQuorXPSView::StatusSource() const
{
    TileStatusSource source;
    if (m_view_document) {
        source.has_second_file = m_view_document->HasSecondVamasFile();
        source.file_index = m_view_document->GetFileIndex() + 1;
    }
    return source;
}

void CQuorXPSView::DrawTileWithStatus(CTileDisplay& tile, qx::CDrawContext& dc, CVamasFile* file, int active,
                                      const TileDrawSwitches& switches)
{
    tile.Draw(&dc, file, active, switches);
    int regions_inactive = 0;
    // Called again only for regions_inactive; the tile was drawn with the switches passed in.
    PageSwitches(&regions_inactive);
    const TileStatusSource source = StatusSource();
    tile.DrawStatusOverlay(&dc, m_view_document ? &source : nullptr, regions_inactive);
}

void CQuorXPSView::PaintWithoutFile(qx::CDrawContext& dc)
{
    if (!m_view_document)
        return;
    qx::CRect visible = LogicalClientRect(dc);
    dc.FillSolidRect(visible, PageBackgroundColour());
    const std::string error = m_view_document->GetErrorText();
    if (error.empty()) {
        // No file and no error: a slide-show tile over the window shows the
        // application's tile message picture, when it has one.
        CTileDisplay message;
        message.m_tile_geometry = 5;
        message.m_tile_rect = visible;
        message.DrawSlideShowBitmap(&dc);
        return;
    }
    const CDisplaySettings* settings = GetDisplaySettings();
    const qx::COLORREF old_colour =
        dc.SetTextColor(settings ? settings->m_default_font_colour : kMessageTextColour);
    const qx::BkMode old_mode = dc.SetBkMode(qx::BkMode::Transparent);
    // Centred on one line; a message wider than the view would lose its start
    // and its end there, so it wraps inside a margin either side instead.
    if (dc.GetTextExtent(error).cx <= visible.Width()) {
        dc.DrawText(error, visible, qx::DT_CENTER | qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX);
    } else {
        const int margin = visible.Width() / 20;
        visible.InflateRect(-margin, 0);
        dc.DrawText(error, visible, qx::DT_CENTER | qx::DT_VCENTER | qx::DT_WORDBREAK | qx::DT_NOPREFIX);
    }
    dc.SetBkMode(old_mode);
    dc.SetTextColor(old_colour);
}

// A null dc still passes the markers to the calibration page and then returns. An unset
// m_marker_x1 means nothing is drawn, whatever the other markers hold.
void CQuorXPSView::DrawCursorMarkers(qx::CDrawContext* dc)
{
    if (m_sheets && m_sheets->IsDynamicSIMSCalibrationPageActive())
        m_sheets->SetDynamicSIMSMarkers(m_marker_x2, m_marker_x1, m_marker_y2, m_marker_y1);
    if (!dc || m_marker_x1 == kUnsetMarker)
        return;
    CBlockTransform transform;
    if (!GetActiveTileTransform(transform))
        return;
    const qx::Pen old_pen = dc->SelectPen(qx::kWhitePen);
    // XOR with white inverts the pixels, so the marks show on light and dark tiles, and drawing
    // them a second time at the same place removes them.
    const qx::RasterOp old_rop = dc->SetROP2(qx::RasterOp::XorPen);
    const int y1 = transform.GetClientY1(), y2 = transform.GetClientY2();
    const int x1 = transform.GetClientX1(), x2 = transform.GetClientX2();
    DrawMarkerDashes(*dc, true, transform.XToClient(m_marker_x1), y1, y2, 0);
    if (m_marker_x2 != kUnsetMarker)
        DrawMarkerDashes(*dc, true, transform.XToClient(m_marker_x2), y1, y2, 1);
    if (m_marker_y1 != kUnsetMarker)
        DrawMarkerDashes(*dc, false, transform.YToClient(m_marker_y1), x2, x1, 0);
    dc->SetROP2(old_rop);
    dc->SelectPen(old_pen);
}

void CQuorXPSView::DrawCursorLine(qx::CDrawContext* dc, double offset)
{
    CTileDisplay* tile = GetActiveTile();
    CVamasFile* file = nullptr;
    if (!dc || !tile || !GetVamasFile(file))
        return;
    // Restores the pen, the raster mode and the clip region on return.
    qx::CSaveDC saved(*dc);
    dc->SelectPen(qx::kWhitePen);
    dc->SetROP2(qx::RasterOp::XorPen);
    tile->ClipToDataArea(dc);
    tile->DrawShiftedFirstBlock(dc, file, offset);
}

// Returns 0 when no mapping context is to be had, leaving the page count as it was, 1 when the
// pages fit and 2 when the count was cut down.
int CQuorXPSView::SetPageCount(int pages)
{
    if (pages <= 0)
        pages = 1;
    int result = 1;
    qx::CImageBuffer scratch(1, 1);
    auto dc = PreparedMappingDC(scratch);
    if (!dc)
        return 0;
    const qx::CRect client = LogicalClientRect(*dc);
    const int height = client.Height();
    if (height > 0 && static_cast<std::int64_t>(pages) * height > kViewMaxScrollHeight) {
        // For a height of 1000, 400000 pages would need 400000000 units and are cut to 327670.
        pages = static_cast<int>(kViewScrollHeightLimit / height);
        result = 2;
    }
    m_page_count = pages;
    SetScrollSizes(DrawingMapMode(), qx::CSize(client.Width(), height * pages), client.Size(), qx::CSize(1, 1));
    return result;
}
