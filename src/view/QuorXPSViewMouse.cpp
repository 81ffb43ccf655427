#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "view/QuorXPSView.h"

#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/SelectionSource.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"

#include <algorithm>
#include <cmath>

namespace {
// A release within this many pixels of the press both ways is a click.
constexpr int kViewClickPixels = 3;
// Region parameters: limits and background offsets.
constexpr int kRegionStartParameter = 2;
constexpr int kRegionEndParameter = 3;
constexpr int kRegionStartOffsetParameter = 6;
constexpr int kRegionEndOffsetParameter = 7;
constexpr int kReadoutPadding = 8;

// The mass at data x for ToF time-bin and ISS spectra, data x otherwise.
double MassOrAbscissa(const CVamasBlock* block, double x)
{
    if (block && block->IsToFTimeBinSpectrum())
        return block->TimeBinToMass(x);
    if (block && block->IsISS())
        return block->ISSMassForEnergy(x);
    return x;
}

// A position picked in the view goes to the element library sheet's element
// table or exact-mass page while one of them is in front: the mass for ToF
// time-bin and ISS spectra, the abscissa otherwise. On release the table is
// first offered the block's analysis source.
void SendPickToElementSheet(IViewSheets& sheets, const CVamasBlock* block, double x, bool release)
{
    const bool table = sheets.IsElementTablePageActive();
    if (!block || (!table && !sheets.IsExactMassPageActive()))
        return;
    const double position = MassOrAbscissa(block, x);
    if (!table) {
        sheets.SelectExactMass(position, x);
        return;
    }
    double value = block->GetOrdinateAt(x);
    if (value == 1e37)
        value = 0.0;
    if (release) {
        std::string label;
        block->GetAnalysisSourceLabel(label);
        sheets.OfferElementSheetSource(label);
    }
    sheets.ScrollElementTable(position, value);
}

// A release while a page of the processing sheet that takes positions is in
// front: `x`, `y` the release and `press_x`, `press_y` the press in the
// tile's stored units; `plain_pick` when no region or component was dragged
// and at most one region was hit; `calibration_drag` when the press dragged
// the calibration line. The calibration page composes its text
// from energies as the tile shows them (binding energies on a binding-energy
// display, with " BE"); the test-data page's gain and offset remap the
// stored abscissa.
void SendPickToProcessingSheet(IViewSheets& sheets, const CBlockTransform& transform, qx::Modifiers flags, double x,
                               double y, double press_x, double press_y, bool plain_pick, bool calibration_drag)
{
    if (sheets.IsCalibrationPageActive()) {
        // A dragged calibration line measured the press and moved it to the release.
        if (calibration_drag)
            sheets.SetCalibrationFromView(transform.ToDataX(press_x), transform.ToDataX(x), true);
        else
            sheets.SetCalibrationFromView(transform.ToDataX(x), transform.ToDataX(press_x), flags.shift && plain_pick);
    } else if (sheets.IsTestDataPageActive() && (flags.shift || flags.ctrl)) {
        if (qx::HasDesktop() &&
            qx::Desktop().MessageBox("Spectrum Processing -> Test Data Property Page is ACTIVE.\n\nUpdate Gain/Offset "
                                     "Values?",
                                     "QuorXPS", qx::MsgButtons::YesNo, qx::MsgIcon::Question) == qx::MsgAnswer::Yes)
            sheets.SetTestDataFromView(x, press_x, flags.shift ? 1 : 0);
    } else if (sheets.IsCalculatorPageActive() && flags.shift) {
        sheets.SetCalculatorFromView(press_x, x, press_y, y);
    }
}
}  // namespace

void CQuorXPSView::OnMouse(const qx::MouseEvent& event)
{
    switch (event.kind) {
    case qx::MouseKind::LeftDown: OnLButtonDown(event.modifiers, event.point); break;
    case qx::MouseKind::Move: OnMouseMove(event.modifiers, event.point); break;
    case qx::MouseKind::LeftUp: OnLButtonUp(event.modifiers, event.point); break;
    case qx::MouseKind::RightDown: OnRButtonDown(event.modifiers, event.point); break;
    case qx::MouseKind::RightUp: OnRButtonUp(event.modifiers, event.point); break;
    default: break;
    }
}

qx::CRect CQuorXPSView::BandRect() const
{
    qx::CRect band(m_band_start.x, m_band_start.y, m_band_end.x, m_band_end.y);
    band.NormalizeRect();
    return band;
}

void CQuorXPSView::DrawBand()
{
    // The band replaces the outline on the overlay; an empty band clears it.
    const qx::CRect band = BandRect();
    auto dc = GetOverlayDC();
    if (dc && !band.IsRectEmpty())
        dc->DrawFocusRect(band);
}

void CQuorXPSView::OnLButtonDown(qx::Modifiers flags, qx::CPoint point)
{
    if (!m_view_document)
        return;
    if (m_sheets && m_sheets->TakeDifferentDocumentActivated() && flags.ctrl) {
        m_press_x = m_press_y = kUnsetMarker;
        ResetCursorMarkers();
        Invalidate();
        return;
    }
    auto dc = PreparedClientDC();
    if (!dc)
        return;
    const qx::CPoint logical = dc->DPtoLP(point);
    m_previous_active_tile = m_active_tile;
    int found = -1;
    for (int i = GetTileCount() - 1; i >= 0 && found < 0; --i) {
        qx::CRect r = m_tiles[i].m_tile_rect;
        r.NormalizeRect();
        if (logical.x >= r.left && logical.x <= r.right && logical.y >= r.top && logical.y <= r.bottom)
            found = i;
    }
    if (found < 0)
        return;
    SetActiveTile(found, flags.ctrl && !flags.shift, 1);
    if (flags.ctrl && !flags.shift)
        Invalidate();
    const bool changed = m_active_tile != m_previous_active_tile;
    RefreshSheetsAfterPress(changed);
    if (changed) {
        // A first click only activates the tile.
        m_press_x = m_press_y = kUnsetMarker;
        ResetCursorMarkers();
        Invalidate();
        return;
    }
    ShowReadout(point);
    m_band_start = m_band_end = m_press_device = point;
    SetCapture();
    BeginDrag(flags, point);
}

void CQuorXPSView::RefreshSheetsAfterPress(bool tile_changed)
{
    if (!m_sheets)
        return;
    if (tile_changed || ViewDestroyedFlag) {
        ViewDestroyedFlag = 0;
        m_sheets->UpdateSheets();
    } else {
        m_sheets->SelectQuantificationRows(-1, -1, true);
    }
}

void CQuorXPSView::BeginDrag(qx::Modifiers flags, qx::CPoint point)
{
    m_region_drag = m_component_drag = m_regions_hit = m_background_drag = 0;
    m_calibration_drag = m_element_band = 0;
    m_component_block = m_picked_block = -1;
    m_drag_region = nullptr;
    m_drag_component = nullptr;
    m_background_region = nullptr;
    CBlockTransform transform;
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    auto dc = PreparedClientDC();
    if (!tile || !dc || !GetActiveTileTransform(transform) || !GetVamasFile(file))
        return;
    const qx::CPoint logical = dc->DPtoLP(point);
    m_press_x = transform.ClientToX(logical.x);
    m_press_y = transform.ClientToY(logical.y);
    if (m_sheets && m_sheets->IsCalibrationPageActive() && flags.ctrl) {
        m_calibration_offset = 0.0;
        m_calibration_drag = 1;
        InvalidateActiveDataArea();
    }
    if (!m_sheets)
        return;
    // Tables and slide shows have no regions or components to pick.
    const bool plot = !tile->IsTableOrSlideGeometry();
    if (plot && m_sheets->IsComponentsPageActive()) {
        BeginComponentPick(*tile, file, flags);
        return;
    }
    if (plot && m_sheets->IsRegionsPageActive() && !m_sheets->IsAnnotationHistoryPageActive()) {
        CQuantRegion* region = nullptr;
        qx::CRect band;
        int kind = 0;
        const int hits = tile->HitTestRegion(file, region, band, kind, m_press_x);
        if (hits < 2 || flags.shift) {
            m_drag_region = region;
            m_region_drag = region ? kind : 0;
        } else {
            m_regions_hit = hits;
        }
        qx::CRect device = dc->LPtoDP(band);
        device.NormalizeRect();
        if (m_region_drag == 1) {
            m_drag_rect = device;
            m_press_point = point;
        } else if (m_region_drag == 2) {
            m_drag_rect = qx::CRect(device.right, device.top, point.x, device.bottom);
        } else if (m_region_drag == 3) {
            m_drag_rect = qx::CRect(device.left, device.top, point.x, device.bottom);
        }
        return;
    }
    if ((m_sheets->IsElementTablePageActive() || m_sheets->IsExactMassPageActive()) && flags.ctrl) {
        // The plot's height, and with Shift its whole width too.
        m_element_band = flags.shift ? 2 : 1;
        m_drag_rect = dc->LPtoDP(qx::CRect(transform.GetClientX1() - 2, transform.GetClientY2() - 2,
                                           transform.GetClientX2() + 2, transform.GetClientY1() + 2));
        m_drag_rect.NormalizeRect();
        return;
    }
    if (flags.shift && flags.ctrl) {
        // The spectrum under the pointer joins or leaves the browser selection.
        tile->HitTestCurve(file, m_picked_block, m_press_x, m_press_y);
        if (m_picked_block >= 0 && m_browser)
            m_browser->ToggleBlockSelection(m_picked_block);
    }
}

void CQuorXPSView::OnMouseMove(qx::Modifiers flags, qx::CPoint point)
{
    if (!HasCapture())
        return;
    if (m_region_drag == 1) {
        const int dx = point.x - m_press_point.x;
        m_band_start = qx::CPoint(m_drag_rect.left + dx, m_drag_rect.top);
        m_band_end = qx::CPoint(m_drag_rect.right + dx, m_drag_rect.bottom);
    } else if (m_region_drag == 2 || m_region_drag == 3) {
        // The limit not dragged stays where it was; the dragged one follows the cursor.
        m_band_start = qx::CPoint(m_drag_rect.left, m_drag_rect.top);
        m_band_end = qx::CPoint(point.x, m_drag_rect.bottom);
    } else if (m_element_band == 2) {
        m_band_start = qx::CPoint(m_drag_rect.left, m_press_device.y);
        m_band_end = qx::CPoint(m_drag_rect.right, m_drag_rect.bottom);
    } else if (m_element_band == 1) {
        m_band_start = qx::CPoint(point.x - 4, m_press_device.y);
        m_band_end = qx::CPoint(point.x + 4, m_drag_rect.bottom);
    } else {
        m_band_end = point;
    }
    if (!m_component_drag)
        DrawBand();
    UpdateReadout(point);
    if (m_calibration_drag) {
        CBlockTransform transform;
        auto dc = PreparedClientDC();
        if (dc && GetActiveTileTransform(transform)) {
            m_calibration_offset = transform.ClientToX(dc->DPtoLP(point).x) - m_press_x;
            InvalidateActiveDataArea();
        }
    }
    if (m_sheets) {
        CBlockTransform transform;
        CVamasBlock* block = nullptr;
        auto dc = PreparedClientDC();
        if (dc && GetActiveTileTransform(transform) && GetActiveBlock(block))
            SendPickToElementSheet(*m_sheets, block, transform.ClientToX(dc->DPtoLP(point).x), false);
    }
    if (m_component_drag || m_background_drag) {
        CBlockTransform transform;
        auto dc = PreparedClientDC();
        if (dc && GetActiveTileTransform(transform)) {
            const qx::CPoint logical = dc->DPtoLP(point);
            if (m_component_drag)
                DragComponent(flags, transform.ClientToX(logical.x), transform.ClientToY(logical.y));
            else
                DragBackground(transform.ClientToY(logical.y));
        }
    }
    if (m_component_drag)
        DrawComponentDragOverlay();
}

void CQuorXPSView::CommitRegionDrag(qx::Modifiers flags, const qx::CRect& logical_band, double release_y)
{
    CVamasFile* file = nullptr;
    CVamasBlock* block = nullptr;
    CTileDisplay* tile = GetActiveTile();
    CBlockTransform transform;
    if (!tile || !GetVamasFile(file) || !GetActiveBlock(block) || !block || !GetActiveTileTransform(transform))
        return;
    CQuantRegion* region = nullptr;
    qx::CRect band;
    int kind = 0;
    const int hits = tile->HitTestRegion(file, region, band, kind, m_press_x);
    if (!region || block->GetRegionIndex(region) < 0)
        return;
    double lo = transform.ClientToX(logical_band.left), hi = transform.ClientToX(logical_band.right);
    if (lo > hi)
        std::swap(lo, hi);
    // Limits stop at the ends of the data.
    std::vector<double> abscissa;
    double first = 0.0, last = 0.0;
    if (file->GetExperiment().GetScanMode() == 1 && block->GetAbscissaValues(abscissa) && !abscissa.empty()) {
        first = abscissa.front();
        last = abscissa.back();
    } else {
        double start = 0.0, step = 0.0;
        int count = 0;
        if (!block->GetAbscissa(start, step, count, 0) || count < 1)
            return;
        first = start;
        last = start + (count - 1) * step;
    }
    const double data_lo = std::min(first, last), data_hi = std::max(first, last);
    auto dc = PreparedClientDC();
    if ((m_region_drag == 2 || m_region_drag == 3) && dc) {
        // Only the dragged limit is read from the band; the other keeps its
        // value rather than one turned back from its pixel. The band's edge
        // at the fixed corner is the one nearer that corner's abscissa.
        // Kind 2 drags the limit on the left of the plot, whichever way the
        // abscissa runs, so the fixed one is the limit drawn on the right.
        const double a = region->GetStart(), b = region->GetEnd();
        const bool a_on_right = transform.XToClient(a) > transform.XToClient(b);
        const double right_limit = a_on_right ? a : b, left_limit = a_on_right ? b : a;
        const double fixed = m_region_drag == 2 ? right_limit : left_limit;
        const double corner = transform.ClientToX(dc->DPtoLP(qx::CPoint(m_drag_rect.left, m_drag_rect.top)).x);
        const double dragged = std::clamp(std::fabs(lo - corner) <= std::fabs(hi - corner) ? hi : lo, data_lo, data_hi);
        lo = std::min(fixed, dragged);
        hi = std::max(fixed, dragged);
    } else {
        lo = std::clamp(lo, data_lo, data_hi);
        hi = std::clamp(hi, data_lo, data_hi);
        if (lo > hi)
            std::swap(lo, hi);
    }
    region->SetParameter(kRegionStartParameter, lo);
    region->SetParameter(kRegionEndParameter, hi);
    if (flags.shift && hits == 1 && (m_region_drag == 2 || m_region_drag == 3)) {
        // The height as a fraction of the data at the channel nearest the limit.
        const double t = std::clamp(GetEndPointOffsetFraction(*block, m_region_drag == 2 ? lo : hi, release_y), 0.0, 1.0);
        region->SetParameter(m_region_drag == 2 ? kRegionStartOffsetParameter : kRegionEndOffsetParameter, 100.0 * t);
    }
    CalculateBackground(*block);
    CalculateRegionAreas(*block);
    InvalidateActiveBlockTiles();
    m_view_document->SetModified(true);
    if (m_sheets)
        m_sheets->SelectQuantificationRows(block->GetRegionIndex(region), -1, false);
}

void CQuorXPSView::OnLButtonUp(qx::Modifiers flags, qx::CPoint point)
{
    auto dc = PreparedClientDC();
    if (!dc)
        return;
    const qx::CPoint logical = dc->DPtoLP(point);
    CBlockTransform transform;
    const bool has_transform = GetActiveTileTransform(transform) != 0;
    const double x = has_transform ? transform.ClientToX(logical.x) : 0.0;
    const double y = has_transform ? transform.ClientToY(logical.y) : 0.0;

    // A release inside the active tile flips its option while the display
    // switch is on, also after the press that made the tile active. The
    // toggle lays the copies out anew: nothing of the press acts on them.
    const auto inside = [&logical](qx::CRect rect) {
        rect.NormalizeRect();
        return rect.PtInRect(logical);
    };
    if (const CTileDisplay* active = GetActiveTile();
        active && !active->m_toggle_label.empty() &&
        (inside(active->m_heading_rect) || inside(active->m_describe_rect) || inside(active->m_data_area_rect))) {
        if (HasCapture()) {
            CancelComponentDrag();
            ClearOverlay();
            ReleaseCapture();
        }
        ToggleDisplaySwitchOption();
        return;
    }

    // The pages that take positions from the view, and the cursor markers:
    // in the second file the label-variable range to carry back, on the
    // dynamic SIMS calibration page the box dragged with Shift.
    double marker_x1 = kUnsetMarker, marker_x2 = kUnsetMarker, marker_y1 = kUnsetMarker, marker_y2 = kUnsetMarker;
    const bool calibration_drag = m_calibration_drag != 0;
    m_calibration_drag = 0;
    bool annotation_release = false;
    if (has_transform && m_sheets) {
        if (m_view_document && m_view_document->GetFileIndex() == 1) {
            marker_x1 = marker_x2 = x;
            if (flags.shift)
                marker_x2 = m_press_x;
        }
        if (m_sheets->IsDynamicSIMSCalibrationPageActive()) {
            marker_x1 = x;
            if (flags.shift) {
                marker_x2 = m_press_x;
                marker_y1 = y;
                marker_y2 = m_press_y;
            }
        }
        CVamasBlock* block = nullptr;
        if (GetActiveBlock(block))
            SendPickToElementSheet(*m_sheets, block, x, true);
        if (m_sheets->IsDataEditorPageActive()) {
            if (flags.shift)
                m_sheets->SetDataEditorPoint(x, y, flags.ctrl);
            m_sheets->SelectDataEditorPoint(x);
        }
        if (m_press_x != kUnsetMarker)
            SendPickToProcessingSheet(*m_sheets, transform, flags, x, y, m_press_x, m_press_y,
                                      !m_region_drag && !m_component_drag && m_regions_hit <= 1, calibration_drag);
        m_sheets->SelectDynamicSIMSCycles(x, flags.shift && m_press_x != kUnsetMarker ? m_press_x : 1e200, x);
        // Annotation drag mode: the history page moves the point under the press.
        if (m_sheets->IsAnnotationHistoryPageActive()) {
            const qx::CPoint press = dc->DPtoLP(m_press_device);
            const int mode = flags.ctrl && flags.shift ? 3 : (flags.ctrl ? 1 : (flags.shift ? 2 : 0));
            annotation_release = m_sheets->DragAnnotation(x, y, press.x, press.y, mode) == 0;
        }
    }
    if (!HasCapture())
        return;

    ClearOverlay();
    const qx::CRect device_band = BandRect();
    qx::CRect logical_band = dc->DPtoLP(qx::CRect(m_band_start.x, m_band_start.y, m_band_end.x, m_band_end.y));
    const bool click = device_band.Width() < kViewClickPixels && device_band.Height() < kViewClickPixels;
    ReleaseCapture();
    InvalidateCursorMarkers(*dc);
    ResetCursorMarkers();
    if (!m_region_drag && !m_component_drag && !m_background_drag) {
        m_marker_x1 = marker_x1;
        m_marker_x2 = marker_x2;
        m_marker_y1 = marker_y1;
        m_marker_y2 = marker_y2;
        InvalidateCursorMarkers(*dc);
    }
    if (calibration_drag)
        InvalidateActiveDataArea();  // the line goes

    CTileDisplay* tile = GetActiveTile();
    CVamasFile* file = nullptr;
    GetVamasFile(file);
    int mode = 0;
    GetExperimentMode(mode);
    if (annotation_release) {
        Invalidate();
    } else if (tile && mode == 2) {
        // Image tiles keep the band as their line. The box or line shows
        // when the view paints: its old and new places repaint.
        InvalidateTileZoomBox(*dc, m_active_tile);
        tile->m_zoomed = 0;
        logical_band.NormalizeRect();
        tile->SetZoomBox(logical_band, dc->DPtoLP(m_band_start), dc->DPtoLP(m_band_end));
        InvalidateTileZoomBox(*dc, m_active_tile);
    } else if (tile && !click) {
        InvalidateTileZoomBox(*dc, m_active_tile);
        tile->m_zoomed = 0;
        if (!m_region_drag && !m_component_drag && !m_background_drag) {
            qx::CRect box = logical_band;
            box.NormalizeRect();
            if (tile->SetZoomBox(box, box.TopLeft(), box.BottomRight()))
                InvalidateTileZoomBox(*dc, m_active_tile);
        } else if (m_region_drag) {
            logical_band.NormalizeRect();
            CommitRegionDrag(flags, logical_band, y);
        }
    } else if (tile && !m_component_drag && !m_background_drag) {
        if (tile->m_zoomed && tile->IsInZoomBox(logical) && file) {
            InvalidateTileZoomBox(*dc, m_active_tile);
            if (tile->SetRangesFromTransform(file, dc.get())) {
                tile->m_zoomed = 0;
                tile->PushZoom();
                ResetCursorMarkers();
                Invalidate();
            }
        } else if (tile->m_zoomed) {
            InvalidateTileZoomBox(*dc, m_active_tile);
            tile->m_zoomed = 0;
        }
    }
    if (tile && !m_region_drag && !m_component_drag && !m_background_drag && m_sheets && file) {
        CQuantRegion* region = nullptr;
        qx::CRect band;
        int kind = 0;
        CVamasBlock* block = nullptr;
        if (GetActiveBlock(block) && block && tile->HitTestRegion(file, region, band, kind, m_press_x) && region &&
            kind)
            m_sheets->SelectQuantificationRows(block->GetRegionIndex(region), -1, false);
    }
    if (tile && m_component_drag)
        CommitComponentDrag();
    if (tile && m_background_drag)
        CommitBackgroundDrag();
    m_drag_region = nullptr;
    m_drag_component = nullptr;
    m_background_region = nullptr;
    m_background_drag = 0;
    m_element_band = 0;
    CloseReadout();
    // Shift moves the normalisation marker of a normalised display to the release.
    if (tile && file && tile->m_normalise_display) {
        if (flags.shift && has_transform) {
            tile->m_normalise_marker_energy = x;
            tile->m_normalise_marker_intensity = y;
            SetDefaultTileDisplay(*tile, true);
        }
        tile->CalcRanges(m_active_tile, dc.get(), file, 0);
        Invalidate();
    }
    if (m_regions_hit > 1 && qx::HasDesktop())
        qx::Desktop().MessageBox("Warning: More than one region hit.", "QuorXPS", qx::MsgButtons::Ok,
                                 qx::MsgIcon::Warning);
}

void CQuorXPSView::OnRButtonDown(qx::Modifiers flags, qx::CPoint point)
{
    auto dc = PreparedClientDC();
    if (!dc)
        return;
    const qx::CPoint logical = dc->DPtoLP(point);
    const int previous = m_active_tile;
    const bool both = flags.shift && flags.ctrl;
    for (int i = GetTileCount() - 1; i >= 0; --i) {
        qx::CRect r = m_tiles[i].m_tile_rect;
        r.NormalizeRect();
        if (logical.x < r.left || logical.x > r.right || logical.y < r.top || logical.y > r.bottom)
            continue;
        SetActiveTile(i, both, !both);
        RefreshSheetsAfterPress(m_active_tile != previous);
        if (m_active_tile != previous) {
            Invalidate();
            return;
        }
        if (flags.ctrl && !flags.shift) {
            OnZoomOut();
            return;
        }
    }
}

void CQuorXPSView::OnRButtonUp(qx::Modifiers flags, qx::CPoint point)
{
    if (flags.shift || flags.ctrl || IsWorkerRunning())
        return;
    std::vector<int> sources;
    if (!GetActiveTileDistinctLabelBlocks(sources) || sources.empty())
        return;
    if (sources.size() == 1) {
        PropagateToSelection();
        return;
    }
    const std::string question =
        "The Active Tile is displaying multiple VAMAS Blocks.\n\n"
        "Would you like to Propagate to the selected VAMAS blocks from the Active VAMAS block displayed in the Active "
        "Tile ONLY?\n\n\n"
        "Yes = Propagate using the Active VAMAS Block in the Active Tile ONLY.\n\n" +
        qx::Format("No = Propagate and Match Elememt Transition Fields using %d VAMAS blocks displayed in Active "
                   "Tile.\n\n",
                   static_cast<int>(sources.size()));
    if (qx::Desktop().Ask(question)) {
        PropagateToSelection();
    } else {
        const int match = m_propagate_options[6];
        PropagateAndMatch();
        m_propagate_options[6] = match;
    }
}

std::string CQuorXPSView::FormatReadout(double x, double y)
{
    return std::fabs(y) < 9e6 ? qx::Format("%.4f , %.1f", x, y) : qx::Format("%.4f , %.6g", x, y);
}

std::string CQuorXPSView::FormatReadoutWithDelta(double x, double y, double dx, double dy)
{
    const double a = std::fabs(y);
    if (a < 1.0)
        return qx::Format("%.4f, %.5f [%.4f, %.6f]", x, y, dx, dy);
    if (a < 10.0)
        return qx::Format("%.4f, %.4f [%.4f, %.5f]", x, y, dx, dy);
    if (a < 9e6)
        return qx::Format("%.4f, %.1f [%.4f, %.2f]", x, y, dx, dy);
    return qx::Format("%.4f, %.6g [%.4f, %.6g]", x, y, dx, dy);
}

bool CQuorXPSView::ImageReadoutText(qx::CPoint device, bool with_pixel, std::string& text)
{
    int column = 0, row = 0;
    std::optional<double> value;
    if (!GetImagePixelAt(device, column, row, value))
        return false;
    text = qx::Format(" Spectrum Index [vb%.0f,%.0f]", static_cast<double>(row), static_cast<double>(column));
    if (value) {
        text += qx::Format(" Intensity = %g", *value);
        if (with_pixel)
            text += qx::Format(" {%g,%g}", static_cast<double>(column), static_cast<double>(row));
    }
    return true;
}

void CQuorXPSView::ShowReadout(qx::CPoint point)
{
    CBlockTransform transform;
    auto dc = PreparedClientDC();
    std::string image_text;
    const bool image = dc && ImageReadoutText(point, false, image_text);
    const bool plot = dc && GetActiveTileTransform(transform);
    if (!dc || (!image && !plot) || !GetActiveTile())
        return;
    const qx::CPoint logical = dc->DPtoLP(point);
    const double x = transform.ToDataX(transform.ClientToX(logical.x));
    const double y = transform.ToDataY(transform.ClientToY(logical.y));
    CloseReadout();
    m_readout_text = image ? image_text : FormatReadout(x, y);
    if (image && m_sheets)
        m_sheets->UpdateImageProcessingSheet(m_readout_text, 0.0, 0.0);
    const qx::CSize extent = dc->GetTextExtent(m_readout_text);
    // Over the plot's far corner; an image tile without a plot uses its own.
    qx::CPoint corner;
    if (plot) {
        corner = dc->LPtoDP(qx::CPoint(transform.GetClientX2(), transform.GetClientY2()));
    } else {
        qx::CRect tile = dc->LPtoDP(GetActiveTile()->m_tile_rect);
        tile.NormalizeRect();
        corner = qx::CPoint(tile.right, tile.top);
    }
    const int width = std::abs(dc->LPtoDP(qx::CSize(extent.cx, 0)).cx) + kReadoutPadding;
    const int height = std::abs(dc->LPtoDP(qx::CSize(0, extent.cy)).cy) + kReadoutPadding;
    // Not past the view's left edge when the text is wider than the plot.
    const int right = std::max(corner.x, width);
    qx::CChildEdit& box =
        CreateChildEdit(kReadoutEditId, qx::CRect(right - width, corner.y - height, right, corner.y), false, true);
    box.SetText(m_readout_text);
}

namespace {
// The read-out box takes the text and grows or shrinks to it (16 by 10
// pixels around), its lower right corner staying where it is unless the box
// would pass the view's left edge.
void FitReadout(qx::CChildEdit& box, qx::CDrawContext& dc, const std::string& text)
{
    const qx::CSize extent = dc.GetTextExtent(text);
    const int width = std::abs(dc.LPtoDP(qx::CSize(extent.cx, 0)).cx) + 16;
    const int height = std::abs(dc.LPtoDP(qx::CSize(0, extent.cy)).cy) + 10;
    const qx::CRect r = box.Rect();
    const int right = std::max(r.right, width);
    box.MoveWindow(qx::CRect(right - width, r.bottom - height, right, r.bottom));
    box.SetText(text);
}
}  // namespace

void CQuorXPSView::UpdateReadout(qx::CPoint point)
{
    qx::CChildEdit* box = GetChildEdit(kReadoutEditId);
    CBlockTransform transform;
    auto dc = PreparedClientDC();
    if (box && dc && ImageReadoutText(point, true, m_readout_text)) {
        FitReadout(*box, *dc, m_readout_text);
        if (m_sheets) {
            // With the histogram shown, the columns of the press and the cursor
            // read as intensities on it; with the line scan, their rows as
            // heights on the profile. The colour scales page takes them as limits.
            double press = 0.0, now = 0.0;
            const CTileDisplay* tile = GetActiveTile();
            int press_column = 0, press_row = 0, column = 0, row = 0;
            std::optional<double> ignored;
            if (tile && (tile->m_histogram_active || tile->m_display_linescan) &&
                GetImagePixelAt(m_press_device, press_column, press_row, ignored) &&
                GetImagePixelAt(point, column, row, ignored)) {
                const CTransform& profile = tile->m_histogram_transform;
                const auto height = [tile, &profile](int r) {
                    return profile.ClientToY(static_cast<int>(tile->m_image_transform.ClientToY(r)));
                };
                press = tile->m_histogram_active ? profile.ClientToX(press_column) : height(press_row);
                now = tile->m_histogram_active ? profile.ClientToX(column) : height(row);
            }
            m_sheets->UpdateImageProcessingSheet(m_readout_text, press, now);
        }
        return;
    }
    if (!box || !dc || !GetActiveTileTransform(transform) || m_press_x == kUnsetMarker)
        return;
    const qx::CPoint logical = dc->DPtoLP(point);
    // ToF time-bin and ISS spectra read in masses.
    CVamasBlock* block = nullptr;
    GetActiveBlock(block);
    const double x = MassOrAbscissa(block, transform.ToDataX(transform.ClientToX(logical.x)));
    const double y = transform.ToDataY(transform.ClientToY(logical.y));
    const double dx = std::fabs(x - MassOrAbscissa(block, transform.ToDataX(m_press_x)));
    const double dy = std::fabs(y - transform.ToDataY(m_press_y));
    m_readout_text = FormatReadoutWithDelta(x, y, dx, dy);
    FitReadout(*box, *dc, m_readout_text);
}

void CQuorXPSView::CloseReadout()
{
    if (GetChildEdit(kReadoutEditId))
        DestroyChildEdit(kReadoutEditId);
}
