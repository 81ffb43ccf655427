// CTileDisplay: which block, region, background or component lies under a
// point, and the highlighted component's markers.
#include "tiles/TileDisplay.h"

#include "quant/QuantRegion.h"
#include "tiles/BlockLayerCalls.h"

#include "fit/Component.h"
#include "platform/DrawContext.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>

// Answers which block, region, background or component lies under a point by passing the point to
// the tile's blocks, and draws the markers of a highlighted component. Region and background tests
// ask the first block only, while component and curve tests can walk the blocks in order and stop
// at the first hit. Both walks begin with HitTestStart, which takes dwell time and source energy
// from the first block but the transform from the current block.
int CTileDisplay::GetReferenceTransform(CBlockTransform& transform) const
{
    if (m_blocks.empty() || m_current_block < 0 || m_current_block >= static_cast<int>(m_blocks.size()))
        return 0;
    transform = m_blocks[m_current_block].GetTransform();
    return 1;
}

int CTileDisplay::HitTestRegion(CVamasFile* file, CQuantRegion*& region, qx::CRect& rect, int& hit, double x)
{
    region = nullptr;
    hit = 0;
    if (m_blocks.empty())
        return 0;
    const int count = m_blocks[0].HitTestRegion(file, region, rect, hit, x);
    // Codes 2 and 3 trade places when the abscissa is switched; other codes pass unchanged.
    if (m_switch_abscissa_plot && (hit == 2 || hit == 3))
        hit = hit == 2 ? 3 : 2;
    return count;
}

// The outcome is in region and hit; the return value is 0 even when something was hit.
int CTileDisplay::HitTestBackground(CVamasFile* file, CQuantRegion*& region, int& hit, double x, double y)
{
    region = nullptr;
    hit = 0;
    if (!m_blocks.empty())
        m_blocks[0].HitTestBackground(file, region, x, y, hit);
    return 0;
}

// Succeeds only with a dwell time that is not practically zero, because the callers divide by t0.
bool CTileDisplay::HitTestStart(CVamasFile* file, double& t0, double& e0, CBlockTransform& reference) const
{
    if (!file || m_blocks.empty())
        return false;
    const CVamasBlock* first = file->GetBlock(m_blocks[0].GetBlockIndex());
    if (!first || !first->GetTotalDwellTime(t0) || std::fabs(t0) < 1e-300)
        return false;
    // A missing source energy is no failure; the reference is then 0.
    if (!first->GetSourceEnergy(e0))
        e0 = 0.0;
    // The result is ignored: without a valid current block, reference stays as the caller
    // constructed it.
    GetReferenceTransform(reference);
    return true;
}

void CTileDisplay::HitTestComponent(CVamasFile* file, CComponent*& component, int& hit, int& block_index, double x,
                                    double y, int keep_last)
{
    block_index = -1;
    component = nullptr;
    hit = 0;
    double t0 = 0.0, e0 = 0.0;
    CBlockTransform reference;
    if (!HitTestStart(file, t0, e0, reference))
        return;
    // The first block's components are handed to each block's test. The pointer needs no check,
    // since HitTestStart has already found this block.
    std::vector<CComponent>& components = file->GetBlock(m_blocks[0].GetBlockIndex())->GetComponents();
    for (CBlockDisplay& block : m_blocks) {
        const CVamasBlock* b = file->GetBlock(block.GetBlockIndex());
        double t_i = 0.0;
        // A block without a dwell time ends the search instead of being skipped, leaving
        // block_index at -1.
        if (!b || !b->GetTotalDwellTime(t_i))
            return;
        // Brings y to this block's dwell time: y 1000 with t0 2 and t_i 4 becomes 2000.
        const double y_i = reference.GetUseOrdinateFactor() ? y * t_i / t0 : y;
        block.HitTestComponent(file, component, m_draw_bg_subtracted, hit, x, y_i, components, keep_last);
        // Without primary components the search ends after the first block, and block_index is
        // then set even with hit 0, so callers must test hit.
        if (hit != 0 || !m_draw_primary_components) {
            block_index = block.GetBlockIndex();
            return;
        }
    }
}

void CTileDisplay::HitTestCurve(CVamasFile* file, int& block_index, double x, double y)
{
    block_index = -1;
    double t0 = 0.0, e0 = 0.0;
    CBlockTransform reference;
    if (!HitTestStart(file, t0, e0, reference))
        return;
    for (CBlockDisplay& block : m_blocks) {
        const CVamasBlock* b = file->GetBlock(block.GetBlockIndex());
        double t_i = 0.0;
        if (!b || !b->GetTotalDwellTime(t_i))
            return;
        const double y_i = reference.GetUseOrdinateFactor() ? y * t_i / t0 : y;
        double x_i = x;
        double e_i = 0.0;
        // On a reversed axis the point moves by the difference in source energy: x 500 with e0
        // 1250 and e_i 1480 becomes 730.
        if (reference.IsReversed() && b->GetSourceEnergy(e_i))
            x_i = x + (e_i - e0);
        if (block.HitTestCurve(file, x_i, y_i, m_draw_bg_subtracted) == block.GetBlockIndex()) {
            block_index = block.GetBlockIndex();
            return;
        }
    }
}

int CTileDisplay::DrawComponentMarkers(CVamasFile* file, qx::CDrawContext* dc, const CComponent* component,
                                       int label_index)
{
    if (m_tile_geometry != 0 && m_tile_geometry != 1)
        return 1;
    if (!dc)
        return 1;
    ClipToDataArea(dc);
    // Font and text colour are saved here and put back at the end, so no return may be added
    // between.
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(m_data_area_font, dc));
    const qx::COLORREF old_colour = dc->GetTextColor();
    if (!m_blocks.empty()) {
        dc->SetTextColor(component && component->GetShowLabel() ? m_data_area_colour
                         : m_draw_regions                        ? m_colour_regions
                                                                 : m_colour_background);
        const int count = m_draw_primary_components ? static_cast<int>(m_blocks.size()) : 1;
        // The label receives -1 when the flag is off, whereas the highlight below receives
        // label_index as it is.
        const int index = m_corresponding_variable_index ? label_index : -1;
        for (int i = 0; i < count; ++i) {
            block_layers::DrawComponentLabel(m_blocks[i], file, dc, m_draw_bg_subtracted, m_draw_comp_labels_vertical, index,
                                           m_data_area_font, component);
            block_layers::DrawComponentHighlight(m_blocks[i], file, dc, m_draw_bg_subtracted, component, label_index,
                                               m_colour_with_comp_index);
        }
    }
    dc->SetTextColor(old_colour);
    dc->SelectFont(old_font);
    ClipToTileRect(dc);
    return 1;
}
