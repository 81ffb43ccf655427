// CTileDisplay: the component, residual, background and drag layers that
// the 2D drawing and the view's drag feedback share.
#include "tiles/TileDisplay.h"
#include "tiles/TileGuarded.h"

#include "tiles/BlockLayerCalls.h"

#include "fit/Component.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <exception>
#include <string>

namespace {

using tile_detail::Guarded;

}  // namespace

// Returns the first block's own list and not a copy, so a layer that changes the set changes that
// block. Null means either that a shared set is not wanted or that the file or first block is
// missing. least_blocks must be at least 1, because m_blocks[0] is read next.
std::vector<CComponent>* CTileDisplay::PrimaryComponents(CVamasFile* file, int least_blocks)
{
    if (!file || !m_draw_primary_components || static_cast<int>(m_blocks.size()) < least_blocks)
        return nullptr;
    CVamasBlock* first = file->GetBlock(m_blocks[0].GetBlockIndex());
    return first ? &first->GetComponents() : nullptr;
}

// Tells the two meanings of null apart: true when a shared set is wanted but cannot be had.
// Callers then draw nothing, where they would otherwise go on with an empty set.
bool CTileDisplay::PrimaryComponentsMissing(CVamasFile* file, int least_blocks)
{
    return m_draw_primary_components && static_cast<int>(m_blocks.size()) >= least_blocks &&
           !PrimaryComponents(file, least_blocks);
}

// Brings m_draw_count into the range of the list: 8 with five blocks gives 5, and a negative count
// gives 0.
int CTileDisplay::DrawnBlockCount() const
{
    return std::clamp(m_draw_count, 0, static_cast<int>(m_blocks.size()));
}

// Draws from the last block to the first, so that block 0 ends up on top. Within a block the order
// is clip, components with the envelope before or after them, labels and residual. A wanted but
// missing shared set counts as done and returns 1.
int CTileDisplay::DrawComponentLayer(qx::CDrawContext* dc, CVamasFile* file, int residual, int labels,
                                     int envelope_first)
{
    if (!dc || !file)
        return 0;
    if (PrimaryComponentsMissing(file, 1))
        return 1;
    std::vector<CComponent> own;
    std::vector<CComponent>* primary = PrimaryComponents(file, 1);
    // All blocks are drawn with one set: the first block's components, or the empty local list
    // when no shared set is used.
    std::vector<CComponent>& set = primary ? *primary : own;
    const int n = m_draw_count;
    for (int i = n - 1; i >= 0; --i) {
        Guarded([&] {
            CBlockDisplay& b = m_blocks[i];
            if (m_clip_to_regions) {
                int started = 0;
                block_layers::ClipToRegions(b, file, dc, m_graph_position, 1, started);
            }
            // The product of the components stands in for the envelope when that is off and 3D
            // planes are on. The lambda lets envelope_first choose whether the curve lies under or
            // over the components.
            auto envelope = [&] {
                if (m_draw_envelope)
                    block_layers::DrawEnvelope(b, file, dc, m_draw_bg_subtracted, 1, set);
                else if (m_draw_3D_planes)
                    block_layers::DrawComponentProduct(b, file, dc, m_draw_bg_subtracted, 1, set);
            };
            if (m_draw_components) {
                if (envelope_first)
                    envelope();
                if (m_combine_components) {
                    block_layers::DrawCombinedComponents(b, file, dc, m_draw_bg_subtracted, 1, 0, set, m_colour_with_comp_index,
                                             m_fill_combined_components, m_use_comps_for_bg, m_translucent,
                                             m_use_one_fill_colour, m_draw_comp_index_outline);
                    // Filled shapes are followed by a second pass with the fill argument at 0, so
                    // that what it draws is not covered by the fills of the first.
                    if (m_fill_combined_components)
                        block_layers::DrawCombinedComponents(b, file, dc, m_draw_bg_subtracted, 1, 0, set, m_colour_with_comp_index, 0,
                                                 m_use_comps_for_bg, m_translucent, m_use_one_fill_colour,
                                                 m_draw_comp_index_outline);
                } else {
                    block_layers::DrawComponents(b, file, dc, m_draw_bg_subtracted, 1, 0, set, m_colour_with_comp_index, 0);
                }
                if (!envelope_first)
                    envelope();
                // When the components serve as the background they get no labels, a rule that
                // DrawComponentLabelLayer also keeps.
                if (labels && m_draw_comp_labels && !m_use_comps_for_bg)
                    block_layers::DrawComponentLabels(b, file, dc, m_draw_bg_subtracted, m_draw_comp_labels_vertical,
                                          m_corresponding_variable_index, m_data_area_font, set,
                                          m_colour_with_comp_index, m_draw_comp_all_labels);
            } else if (m_draw_envelope) {
                block_layers::DrawEnvelope(b, file, dc, m_draw_bg_subtracted, 1, set);
            }
            // Despite the flag's name the test here is on the block: with it set, block 0 alone
            // gets a residual.
            if (m_draw_residual && residual && (!m_only_display_annotation_in_first_tile || i == 0))
                block_layers::DrawResidual(b, file, dc, m_residual_position, 1, m_data_area_font, m_data_area_colour, n == 1,
                               m_draw_lines, m_draw_points, m_normalise_residual, set);
        });
    }
    return 1;
}

// Draws the labels on their own. A caller that gave DrawComponentLayer a labels argument of 0 can
// use this later to put them above what was drawn in between. Having nothing to label is a success
// and returns 1.
int CTileDisplay::DrawComponentLabelLayer(qx::CDrawContext* dc, CVamasFile* file)
{
    if (!dc || !file)
        return 0;
    if (!m_draw_components || !m_draw_comp_labels || m_use_comps_for_bg)
        return 1;
    if (PrimaryComponentsMissing(file, 1))
        return 1;
    std::vector<CComponent> own;
    std::vector<CComponent>* primary = PrimaryComponents(file, 1);
    std::vector<CComponent>& set = primary ? *primary : own;
    for (int i = m_draw_count - 1; i >= 0; --i)
        Guarded([&] {
            block_layers::DrawComponentLabels(m_blocks[i], file, dc, m_draw_bg_subtracted, m_draw_comp_labels_vertical,
                                            m_corresponding_variable_index, m_data_area_font, set,
                                            m_colour_with_comp_index, m_draw_comp_all_labels);
        });
    return 1;
}

// Sets no clip itself; the caller has to do so beforehand if one is wanted. Two blocks are needed
// here before the first block's components are shared, whereas DrawComponentLayer shares them from
// one block on.
void CTileDisplay::DrawRegionClippedComponentLayer(qx::CDrawContext* dc, CVamasFile* file, int residual,
                                                   int envelope, int paint)
{
    if (m_tile_geometry != 0)
        return;
    if (PrimaryComponentsMissing(file, 2))
        return;
    std::vector<CComponent> own;
    std::vector<CComponent>* primary = PrimaryComponents(file, 2);
    std::vector<CComponent>& set = primary ? *primary : own;
    const int n = DrawnBlockCount();
    for (int i = n - 1; i >= 0; --i) {
        Guarded([&] {
            CBlockDisplay& b = m_blocks[i];
            if (envelope) {
                if (m_draw_envelope)
                    block_layers::DrawEnvelope(b, file, dc, m_draw_bg_subtracted, 0, set);
                else if (primary ? m_use_comps_for_bg : m_draw_3D_planes)
                    block_layers::DrawComponentProduct(b, file, dc, m_draw_bg_subtracted, 0, set);
            }
            if (m_draw_residual && residual && (!m_only_display_annotation_in_first_tile || i == 0))
                block_layers::DrawResidual(b, file, dc, m_residual_position, paint, m_data_area_font, m_data_area_colour, n == 1,
                               m_draw_lines, m_draw_points, m_normalise_residual, set);
        });
    }
}

// Draws the axes of the first block and, if wanted, the residual's statistics, not the residual
// curve, which comes from the component layers.
void CTileDisplay::DrawResidualLayer(qx::CDrawContext* dc, CVamasFile* file)
{
    if (m_tile_geometry != 0 || !m_draw_residual || m_blocks.empty())
        return;
    if (PrimaryComponentsMissing(file, 2))
        return;
    std::vector<CComponent> own;
    std::vector<CComponent>* primary = PrimaryComponents(file, 2);
    std::vector<CComponent>& set = primary ? *primary : own;
    Guarded([&] {
        CBlockDisplay& b = m_blocks[0];
        int w = 0, h = 0, a = 0, hw = 0, ah = 0, bb = 0;
        // The axes come first because the statistics need the values they hand back: a from the
        // ordinate axis and bb from the abscissa axis.
        b.DrawOrdinateAxis(dc, m_graph_position, m_x10_with_y_label, m_scientific_notation, GetYTickStyle(), &w, &h,
                           &a);
        b.DrawAbscissaAxis(file, dc, m_graph_position, GetXTickStyle(), &hw, &ah, &bb);
        if (m_display_residual_std)
            block_layers::DrawResidualStatistics(b, file, dc, m_residual_position, a, bb, m_data_area_font, m_data_area_colour,
                                     m_normalise_residual, set);
    });
}

void CTileDisplay::DrawBackgroundLayer(qx::CDrawContext* dc, CVamasFile* file)
{
    if (m_tile_geometry != 0)
        return;
    // The fill needs lines as well, so a plot shown as points gets none.
    const int fill = m_fill_2d_graphs && m_draw_lines;
    for (int i = DrawnBlockCount() - 1; i >= 0; --i) {
        CBlockDisplay& b = m_blocks[i];
        Guarded([&] {
            block_layers::DrawBackgrounds(b, file, dc, fill, 0, m_translucent);
            block_layers::DrawRegionPositionMarkers(b, file, dc, m_mark_component_position, m_draw_fwhm_marker);
            // A block with such a region gets a second background pass, with 1 in place of 0,
            // after the markers and therefore above them.
            if (block_layers::HasLimitOfDetectionRegion(b, file))
                block_layers::DrawBackgrounds(b, file, dc, fill, 1, m_translucent);
        });
    }
}

// The blocks are first drawn with an empty set and then, when two or more share the first block's
// components, once more with that set on top. Translucency is used if both the caller and the tile
// ask for it.
void CTileDisplay::DrawComponentDragLayer(qx::CDrawContext* dc, CVamasFile* file, int drag, int translucent)
{
    if (m_tile_geometry != 0)
        return;
    const int see_through = translucent ? m_translucent : 0;
    const int n = DrawnBlockCount();
    const auto pass = [&](std::vector<CComponent>& set) {
        for (int i = n - 1; i >= 0; --i)
            Guarded([&] {
                CBlockDisplay& b = m_blocks[i];
                if (!m_combine_components) {
                    block_layers::DrawComponents(b, file, dc, m_draw_bg_subtracted, 0, drag, set,
                                                 m_colour_with_comp_index, 0);
                    // Leaves the lambda of this block; the loop goes on with the next.
                    return;
                }
                block_layers::DrawCombinedComponents(b, file, dc, m_draw_bg_subtracted, 0, drag, set,
                                                     m_colour_with_comp_index, m_fill_combined_components,
                                                     m_use_comps_for_bg, see_through, m_use_one_fill_colour,
                                                     m_draw_comp_index_outline);
                // Here the second pass without fill is also left out when the components serve as
                // the background, unlike in DrawComponentLayer.
                if (m_fill_combined_components && !m_use_comps_for_bg)
                    block_layers::DrawCombinedComponents(b, file, dc, m_draw_bg_subtracted, 0, drag, set,
                                                         m_colour_with_comp_index, 0, m_use_comps_for_bg, see_through,
                                                         m_use_one_fill_colour, m_draw_comp_index_outline);
            });
    };
    std::vector<CComponent> own;
    pass(own);
    if (std::vector<CComponent>* primary = PrimaryComponents(file, 2))
        pass(*primary);
}

void CTileDisplay::DrawShiftedFirstBlock(qx::CDrawContext* dc, CVamasFile* file, double offset)
{
    if (!dc || !file || m_blocks.empty() || m_tile_geometry != 0)
        return;
    Guarded([&] { block_layers::DrawShiftedSpectrum(m_blocks[0], file, dc, m_draw_bg_subtracted, offset); });
}

// Collects the messages into one line, joined by " : ", for example "Ctrl+F8 PROFILE : Region
// INACTIVE / Annotation History ACTIVE". With no message it returns 1 before the context is
// touched.
int CTileDisplay::DrawStatusOverlay(qx::CDrawContext* dc, const TileStatusSource* document, int region_tools_inactive)
{
    if (!dc || !document)
        return 0;
    std::string text;
    const auto append = [&text](const char* part) {
        if (!text.empty())
            text += " : ";
        text += part;
    };
    if (document->has_second_file)
        text = document->file_index == 1 ? "Ctrl+F8 SPECTRA" : "Ctrl+F8 PROFILE";
    if (!m_draw_lines && !m_draw_points)
        append("TILE DISPLAY: NO LINES and NO POINTS");
    if (region_tools_inactive)
        append("Region INACTIVE / Annotation History ACTIVE");
    if (text.empty())
        return 1;
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(DefaultFont(10, false), dc));
    const qx::COLORREF old_colour = dc->SetTextColor(m_data_area_colour);
    // With y growing upward the smaller value is the lower edge, whichever of the two fields holds
    // it.
    const int lower = std::min(m_tile_rect.top, m_tile_rect.bottom);
    const int left = std::min(m_tile_rect.left, m_tile_rect.right);
    // The baseline on the tile's lower edge.
    dc->TextOut(left, lower + dc->GetTextMetrics().ascent, text);
    dc->SetTextColor(old_colour);
    dc->SelectFont(old_font);
    return 1;
}
