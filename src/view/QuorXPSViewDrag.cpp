#include "view/QuorXPSView.h"

#include "fit/Component.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"

#include <cmath>

namespace {
// Component pick kinds.
constexpr int kComponentMove = 1;
constexpr int kComponentWidth = 2;
}  // namespace

void CQuorXPSView::BeginComponentPick(CTileDisplay& tile, CVamasFile* file, qx::Modifiers flags)
{
    CComponent* component = nullptr;
    int hit = 0, block_index = -1;
    tile.HitTestComponent(file, component, hit, block_index, m_press_x, m_press_y, flags.ctrl ? 1 : 0);
    if (!component || (hit != kComponentMove && hit != kComponentWidth))
        return;
    m_drag_component = component;
    m_component_drag = hit;
    m_component_block = block_index;
    m_press_position = component->GetPosition();
    m_press_area = component->GetArea();
    m_press_fwhm = component->GetFwhm();
    CVamasBlock* block = nullptr;
    m_press_background = GetActiveBlock(block) && block ? block->GetBackgroundAtNearestChannel(m_press_position) : 0.0;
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
        const double p = component->GetPosition();
        double b0 = m_press_background;
        double b1 = block->GetBackgroundAtNearestChannel(p);
        double f = 1.0;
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
        if (std::fabs(f * m_press_y - b0) > 1e-300)
            component->SetAreaInLimits(m_press_area * (f * y - b1) / (f * m_press_y - b0));
    } else if (m_component_drag == kComponentWidth && std::fabs(m_press_x - m_press_position) > 1e-300) {
        double ratio = -1.0;
        if (flags.shift && std::fabs(component->GetFwhm()) > 1e-200)
            ratio = component->GetArea() / component->GetFwhm();
        component->SetFwhmInLimits(m_press_fwhm * (x - m_press_position) / (m_press_x - m_press_position));
        if (flags.shift && std::fabs(ratio) > 0.0)
            component->SetAreaInLimits(ratio * component->GetFwhm());  // the peak height stays
    }
    int failing = -1;
    block->ApplyComponentConstraints(failing);
    Invalidate();
}

void CQuorXPSView::CommitComponentDrag()
{
    CVamasBlock* block = nullptr;
    if (!m_component_drag || !GetActiveBlock(block) || !block)
        return;
    int index = -1;
    const std::vector<CComponent>& components = block->GetComponents();
    for (std::size_t i = 0; i < components.size(); ++i)
        if (&components[i] == m_drag_component)
            index = static_cast<int>(i);
    Invalidate();
    if (m_view_document)
        m_view_document->SetModified(true);
    block->CalculateComponentConcentrations();
    if (m_sheets)
        m_sheets->SelectQuantificationRows(-1, index, true);
}
