/*
 * Turns a mouse drag into changes of a fitted component or of a region's background. The press
 * picks a component or, failing that, a background handle, and stores the values found there; each
 * move works from those press values and the whole distance since, so moves do not add up rounding
 * or clamping. Component drags show as an XOR overlay over the unchanged page, while background
 * drags recalculate the block and invalidate its tiles. The commit methods mark the document
 * modified and select the matching quantification row.
 */
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "view/QuorXPSView.h"

#include "fit/Component.h"
#include "fit/blocks/BlockComponentLinks.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"

#include <algorithm>
#include <cmath>

namespace {
// Component pick kinds.
constexpr int kComponentMove = 1;
constexpr int kComponentWidth = 2;
}  // namespace

// Only the move and width hits start a component drag; any other result hands the press on to
// BeginBackgroundPick. The stored position, area, width and background must be set before the
// overlay is drawn and stay fixed until the drag ends.
void CQuorXPSView::BeginComponentPick(CTileDisplay& tile, CVamasFile* file, qx::Modifiers flags)
{
    CComponent* component = nullptr;
    int hit = 0, block_index = -1;
    tile.HitTestComponent(file, component, hit, block_index, m_press_x, m_press_y, flags.ctrl ? 1 : 0);
    if (!component || (hit != kComponentMove && hit != kComponentWidth)) {
        BeginBackgroundPick(tile, file);
        return;
    }
    m_drag_component = component;
    m_component_drag = hit;
    m_component_block = block_index;
    m_press_position = component->GetPosition();
    m_press_area = component->GetArea();
    m_press_fwhm = component->GetFwhm();
    CVamasBlock* block = nullptr;
    m_press_background = GetActiveBlock(block) && block ? block->GetBackgroundAtNearestChannel(m_press_position) : 0.0;
    DrawComponentDragOverlay(true);
}

void CQuorXPSView::DragComponent(qx::Modifiers flags, double x, double y)
{
    CVamasBlock* block = nullptr;
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    CComponent* component = m_drag_component;
    if (!component || !tile || !GetActiveBlock(block) || !block || !GetVamasFile(file))
        return;
    if (m_component_drag == kComponentMove) {
        component->SetPositionInLimits(m_press_position + (x - m_press_x));
        // Read back because the limits may have stopped the component short of the pointer; the
        // background is wanted where it really stands.
        const double p = component->GetPosition();
        double b0 = m_press_background;
        double b1 = block->GetBackgroundAtNearestChannel(p);
        double f = 1.0;
        // The component may be drawn from a block other than the active one. Its background then
        // counts, and if the transform uses the ordinate factor the pointer's heights are scaled
        // by the dwell times: 2.0 for that block and 0.5 for the active one give f = 4.
        if (const CVamasBlock* other = file->GetBlock(m_component_block)) {
            double dwell_other = 0.0, dwell_active = 0.0;
            CBlockTransform transform;
            if (other->GetTotalDwellTime(dwell_other) && block->GetTotalDwellTime(dwell_active) && dwell_other > 0.0 &&
                dwell_active > 0.0 && GetActiveTileTransform(transform) && transform.GetUseOrdinateFactor() != 0)
                f = dwell_other / dwell_active;
            b1 = other->GetBackgroundAtNearestChannel(p);
        }
        if (tile->m_draw_bg_subtracted)
            b0 = b1 = 0.0;
        // The area follows the height above background. With f = 1, an area of 1000 pressed at 300
        // over a background of 100 and dragged to 500 becomes 1000 * 400 / 200 = 2000. A press at
        // background height gives no ratio, so the area is left alone.
        if (std::fabs(f * m_press_y - b0) > 1e-300)
            component->SetAreaInLimits(m_press_area * (f * y - b1) / (f * m_press_y - b0));
    } else if (m_component_drag == kComponentWidth && std::fabs(m_press_x - m_press_position) > 1e-300) {
        double ratio = -1.0;
        // The ratio has to be read before the width changes, since it is what ties the new area to
        // the new width.
        if (flags.shift && std::fabs(component->GetFwhm()) > 1e-200)
            ratio = component->GetArea() / component->GetFwhm();
        // The width scales with the pointer's distance from the centre: pressed at 286 on a peak
        // at 285 with a width of 1.2, a drag to 287 gives 2.4. Without Shift the area is
        // untouched, so the height changes instead.
        component->SetFwhmInLimits(m_press_fwhm * (x - m_press_position) / (m_press_x - m_press_position));
        if (flags.shift && std::fabs(ratio) > 0.0)
            component->SetAreaInLimits(ratio * component->GetFwhm());  // the peak height stays
    }
    int failing = -1;
    // Run after each move, since the drag itself sets just the one component; the failing index is
    // not used here.
    ApplyComponentConstraints(*block, failing);
}

// Nothing reaches the screen: the layer is drawn into a local overlay and its figures are
// returned, so that two states of the background can be compared figure by figure.
std::vector<qx::OverlayFigure> CQuorXPSView::RecordBackgroundLayer(CTileDisplay& tile, CVamasFile* file)
{
    qx::COverlay recorded;
    {
        qx::COverlayDrawContext dc(recorded, GetCaps(), {});
        OnPrepareDC(dc, nullptr);
        dc.SelectPen(qx::kWhitePen);
        dc.SetROP2(qx::RasterOp::XorPen);
        tile.DrawBackgroundLayer(&dc, file);
    }
    return recorded.Figures();
}

void CQuorXPSView::DrawComponentDragOverlay(bool press)
{
    auto dc = GetOverlayDC();
    if (!dc)
        return;
    const qx::CRect band = BandRect();
    // The band is drawn before OnPrepareDC, so it does not pass through the view's mapping as the
    // layers below do.
    if (!band.IsRectEmpty())
        dc->DrawFocusRect(band);
    CTileDisplay* tile = GetActiveTile();
    CVamasFile* file = nullptr;
    if (!tile || !GetVamasFile(file))
        return;
    OnPrepareDC(*dc, nullptr);
    qx::CSaveDC saved(*dc);
    dc->SelectPen(qx::kWhitePen);
    dc->SetROP2(qx::RasterOp::XorPen);
    tile->ClipToDataArea(dc.get());
    // No translucent fills in XOR. The overlay context keeps outlines only:
    // it ignores fills, text and the clip set above, so outlines may run
    // past the data area while the drag lasts.
    tile->DrawComponentDragLayer(dc.get(), file, 1, 0);
    tile->DrawRegionClippedComponentLayer(dc.get(), file, 1, 1, 0);
    tile->DrawResidualLayer(dc.get(), file);
    // The background layer in XOR: drawn twice at the press, then once as each
    // move takes the overlay off and once as it puts it on again. What stands
    // is the layer of the press XOR the layer now: what the drag has not
    // changed cancels out. Nothing of it on background-subtracted data.
    if (tile->m_draw_bg_subtracted) {
        m_press_background_figures.clear();
        return;
    }
    std::vector<qx::OverlayFigure> now = RecordBackgroundLayer(*tile, file);
    // At the press the two states are equal and would cancel out, so the figures are only stored
    // for later calls to compare with.
    if (press) {
        m_press_background_figures = std::move(now);
        return;
    }
    auto* overlay = dynamic_cast<qx::COverlayDrawContext*>(dc.get());
    if (!overlay)
        return;
    // Figures found in both states are dropped and the rest drawn: A, B, C at the press against A,
    // B, D now leaves C and D. Each match erases one entry, so duplicates pair off one to one.
    for (const qx::OverlayFigure& f : m_press_background_figures) {
        const auto same = std::find(now.begin(), now.end(), f);
        if (same != now.end())
            now.erase(same);
        else
            overlay->AddFigure(f);
    }
    for (qx::OverlayFigure& f : now)
        overlay->AddFigure(std::move(f));
}

void CQuorXPSView::CommitComponentDrag()
{
    CVamasBlock* block = nullptr;
    if (!m_component_drag || !GetActiveBlock(block) || !block)
        return;
    int index = -1;
    const std::vector<CComponent>& components = block->GetComponents();
    // Found by address, so the component must still be the same element of the block's vector; the
    // index stays -1 if it is not in the active block.
    for (std::size_t i = 0; i < components.size(); ++i)
        if (&components[i] == m_drag_component)
            index = static_cast<int>(i);
    ClearOverlay();
    m_press_background_figures.clear();
    Invalidate();
    if (m_view_document)
        m_view_document->SetModified(true);
    CalculateComponentConcentrations(*block);
    if (m_sheets)
        m_sheets->SelectQuantificationRows(-1, index, true);
}

// Leaves the document's modified state and the concentrations alone. Clearing the component
// pointer makes a later DragComponent return at once.
void CQuorXPSView::CancelComponentDrag()
{
    if (!m_component_drag)
        return;
    ClearOverlay();
    m_press_background_figures.clear();
    m_component_drag = 0;
    m_drag_component = nullptr;
    Invalidate();
}

namespace {
// The "Max" background's handle: its end offset right of the region's
// middle, its start offset left of it, as a height in the region's maximum.
bool MaxHandleAtEnd(const CQuantRegion& region, double x) { return x > 0.5 * (region.GetStart() + region.GetEnd()); }
}  // namespace

void CQuorXPSView::BeginBackgroundPick(CTileDisplay& tile, CVamasFile* file)
{
    CQuantRegion* region = nullptr;
    int hit = 0;
    tile.HitTestBackground(file, region, hit, m_press_x, m_press_y);
    m_background_region = hit ? region : nullptr;
    m_background_drag = m_background_region != nullptr ? 1 : 0;
    CVamasBlock* block = nullptr;
    if (!m_background_drag || !GetActiveBlock(block) || !block)
        return;
    m_press_handle = 0.0;
    if (region->GetBackgroundType() == CQuantRegion::BG_MAX) {
        // The offset is a percentage of the region's maximum, turned into a height below zero: an
        // offset of 20 with a maximum of 5000 gives -1000.
        const double h = region->GetMaxData();
        const double offset = MaxHandleAtEnd(*region, m_press_x) ? region->GetEndOffset() : region->GetStartOffset();
        m_press_handle = -offset * h / 100.0;
    } else {
        GetRegionHandleValue(*block, region, m_press_handle, m_press_x);
    }
}

void CQuorXPSView::DragBackground(double y)
{
    CVamasBlock* block = nullptr;
    CQuantRegion* region = m_background_region;
    // The region must still belong to the active block, or the move is ignored.
    if (!region || !GetActiveBlock(block) || !block || block->GetRegionIndex(region) < 0)
        return;
    const double dy = y - m_press_y;
    if (region->GetBackgroundType() == CQuantRegion::BG_MAX) {
        const double h = region->GetMaxData();
        // Decided from the press position, so the drag keeps hold of the same end when the pointer
        // crosses the middle.
        const bool at_end = MaxHandleAtEnd(*region, m_press_x);
        // The reverse of the press formula. From a handle of -1000 and a maximum of 5000, moving
        // up by 500 gives 0.1, an end offset of 10; at the start half the movement counts, which
        // gives 0.15, an offset of 15. Results outside 0 to 1 are ignored and the last offset
        // stays.
        const double t = std::fabs(h) <= 1e-200 ? 0.0 : -(m_press_handle + (at_end ? dy : 0.5 * dy)) / h;
        if (t >= 0.0 && t <= 1.0)
            region->SetParameter(at_end ? 7 : 6, 100.0 * t);
    } else {
        SetRegionHandleValue(*block, region, m_press_handle + dy, m_press_x);
    }
    // The background comes first because the region areas are measured against it.
    CalculateBackground(*block);
    CalculateRegionAreas(*block);
    InvalidateActiveBlockTiles();
}

void CQuorXPSView::CommitBackgroundDrag()
{
    CVamasBlock* block = nullptr;
    if (!m_background_drag || !GetActiveBlock(block) || !block)
        return;
    const int index = block->GetRegionIndex(m_background_region);
    InvalidateActiveBlockTiles();
    if (m_view_document)
        m_view_document->SetModified(true);
    CalculateRegionAreas(*block);
    if (m_sheets)
        m_sheets->SelectQuantificationRows(index, -1, false);
}
