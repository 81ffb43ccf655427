// CTileDisplay: the 3D geometry. The blocks stand one behind the other
// between the back and the front plane and are painted from the back to the
// front, each spectrum's fill hiding what lies behind it; the axes belong to
// the front-most spectrum.
#include "tiles/TileDisplay.h"
#include "tiles/TileGuarded.h"

#include "tiles/BlockLayerCalls.h"

#include "geometry/TransformException.h"
#include "fit/Component.h"
#include "vamas/VamasFile.h"

#include <algorithm>

using tile_detail::Guarded;

// Paints the stacked view in two parts that share one device context. Draw3D fills the planes,
// then lays down one block after another, each with its curve, markers, components, background and
// labels, and finishes with the key. Draw3DFrame adds the frame lines and a single pair of axes,
// worked out on copies so that the displayed blocks keep their own transforms. Both read the block
// transforms and plane corners as they stand, so these must be set up before painting. Pens,
// brushes and fonts selected here are put back, but the clip region is left changed.
void CTileDisplay::Draw3DPlanes(qx::CDrawContext* dc, int floor_only)
{
    if (!dc)
        return;
    const qx::CPoint b1 = m_back_plane_position.m_corner1, b2 = m_back_plane_position.m_corner2;
    const qx::CPoint f1 = m_front_plane_position.m_corner1, f2 = m_front_plane_position.m_corner2;
    const qx::Brush old_brush = dc->SelectBrush(qx::SolidBrush(m_3d_plane_color));
    const qx::Pen old_pen =
        dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width < 2 ? 1 : m_line_width, m_data_area_colour});
    // Filling uses the recorded path and gives no edge, so the polyline is issued a second time,
    // outside the path, to be stroked with the pen.
    auto fill_and_outline = [dc](const std::vector<qx::CPoint>& outline) {
        dc->BeginPath();
        dc->Polyline(outline);
        dc->EndPath();
        dc->FillPath();
        dc->Polyline(outline);
    };
    // The back plane is a rectangle from two opposite corners; the fifth point repeats the first
    // to close it.
    if (!floor_only)
        fill_and_outline({b1, {b2.x, b1.y}, b2, {b1.x, b2.y}, b1});
    // The floor joins the edge at the first corner's height on the back plane to the same edge on
    // the front plane, so it is a slanted quadrilateral when the planes are offset.
    fill_and_outline({b1, {b2.x, b1.y}, {f2.x, f1.y}, f1, b1});
    dc->SelectPen(old_pen);
    dc->SelectBrush(old_brush);
}

// Positions run over m_draw_count and index m_blocks unchecked, so that count must not exceed the
// number of blocks.
void CTileDisplay::Draw3D(qx::CDrawContext* dc, CVamasFile* file, const TileDrawSwitches& sw)
{
    const int n = m_draw_count;
    ClipToDataArea(dc);
    // Switching the planes off removes the back plane only; the floor is still painted.
    Draw3DPlanes(dc, !m_draw_3D_planes);
    // One scratch list serves all the blocks to save allocations. It is emptied for each block,
    // because the envelope, component and label calls of a block share it.
    std::vector<CComponent> work;
    const int s = std::max(n / 8, 1);
    const bool smooth_fills = dc->GetFillSmoothing();
    for (int v = n - 1; v >= 0; --v) {
        // With five blocks the painting order is 4, 3, 2, 1, 0, or 0, 1, 2, 3, 4 when reversed.
        // The index i stays the position in m_blocks either way.
        const int i = m_reverse_flag ? n - 1 - v : v;
        // A return inside the lambda ends this block alone, and the loop goes on with the next
        // one.
        Guarded([&] {
            CBlockDisplay& b = m_blocks[i];
            if (!file->GetBlock(b.GetBlockIndex()))
                return;
            work.clear();
            b.ClipToClient(dc);
            // The fills hide one another and their edges lie under the curves:
            // unsmoothed, they cost a fraction of the time.
            dc->SetFillSmoothing(false);
            b.DrawSpectrum(file, dc, m_draw_points && !m_draw_lines, m_draw_bg_subtracted, 1, m_draw_lines,
                           m_draw_points, m_draw_points_step_factor, 0, m_translucent);
            dc->SetFillSmoothing(smooth_fills);
            if (m_normalise_display)
                block_layers::DrawNormaliseMarker(b, file, dc, m_normalise_marker_energy, m_current_source_energy,
                                                  m_normalise_marker_intensity, m_always_display_markers);
            if (m_independent_intensity_range)
                block_layers::DrawIndependentRangeMarker(b, file, dc, m_always_display_markers);
            if (m_draw_components) {
                int drawn = 0;
                if (m_draw_envelope)
                    block_layers::DrawEnvelope(b, file, dc, m_draw_bg_subtracted, 1, work);
                if (m_combine_components) {
                    drawn = b.DrawCombinedComponents(
                        file, dc, m_draw_bg_subtracted, 1, 0, work, m_colour_with_comp_index,
                        m_fill_combined_components, m_use_comps_for_bg, m_translucent, m_use_one_fill_colour,
                        m_draw_comp_index_outline);
                    // The filled pass is followed by one with the fill argument at 0, so that the
                    // curves lie over the fills. The count from this last pass decides on the
                    // redraw below.
                    if (m_fill_combined_components)
                        drawn = b.DrawCombinedComponents(
                            file, dc, m_draw_bg_subtracted, 1, 0, work, m_colour_with_comp_index, 0,
                            m_use_comps_for_bg, m_translucent, m_use_one_fill_colour, m_draw_comp_index_outline);
                } else {
                    drawn = b.DrawComponents(file, dc, m_draw_bg_subtracted, 1, 0, work,
                                                         m_colour_with_comp_index, 0);
                }
                // Components are painted over the spectrum, so its curve is drawn once more on
                // top, unless no component was drawn.
                if (drawn > 0)
                    b.DrawSpectrum(file, dc, 0, m_draw_bg_subtracted, 0, m_draw_lines, m_draw_points,
                                   m_draw_points_step_factor, 0, m_translucent);
                if (m_draw_comp_labels && !m_use_comps_for_bg)
                    block_layers::DrawComponentLabels(b, file, dc, m_draw_bg_subtracted, m_draw_comp_labels_vertical,
                                                      m_corresponding_variable_index, m_data_area_font, work,
                                                      m_colour_with_comp_index, m_draw_comp_all_labels);
            } else if (m_draw_envelope) {
                block_layers::DrawEnvelope(b, file, dc, m_draw_bg_subtracted, 1, work);
            }
            // A background that has been subtracted from the curve has nothing to be drawn
            // against, so it is left out.
            if (m_draw_background && !m_draw_bg_subtracted) {
                const int fill = m_fill_2d_graphs && m_draw_lines;
                // Ordinary backgrounds come first, then a second call with the flag at 1 for
                // blocks that have a limit of detection region.
                block_layers::DrawBackgrounds(b, file, dc, fill, 0, m_translucent);
                block_layers::DrawRegionPositionMarkers(b, file, dc, m_mark_component_position, m_draw_fwhm_marker);
                if (block_layers::HasLimitOfDetectionRegion(b, file))
                    block_layers::DrawBackgrounds(b, file, dc, fill, 1, m_translucent);
            }
            // Labels are thinned to about eight, and the last block is always labelled. With n =
            // 40 the step is 5, giving positions 0, 5 and so on to 30, then 39; 35 is dropped
            // because it would crowd the last one.
            if ((m_exp_variable_left || m_exp_variable_right) && ((i % s == 0 && i < n - s) || i == n - 1)) {
                // These labels reach outside the data area, so the clip is widened to the tile for
                // them and narrowed again afterwards.
                ClipToTileRect(dc);
                block_layers::DrawExpVariableLabels(b, file, dc, m_exp_variable_left, m_exp_variable_right, 1,
                                                    m_line_width, m_data_area_colour, GetXTickStyle(),
                                                    GetYTickStyle());
                ClipToDataArea(dc);
            }
            if (m_sampleid_left || m_sampleid_right) {
                ClipToTileRect(dc);
                block_layers::DrawSampleIdLabels(
                    b, file, dc, m_sampleid_left, m_sampleid_right, m_exp_variable_left || m_exp_variable_right,
                    m_sampleid_vertical_centre, n,
                    std::abs(m_graph_position.m_corner2.y - m_graph_position.m_corner1.y), m_data_area_colour);
                ClipToDataArea(dc);
            }
            if (i == 0)
                block_layers::DrawSpectrumIndexLabel(b, file, dc, m_corresponding_variable_index, 0);
            if (m_draw_annotation && (!m_only_display_annotation_in_first_tile || i == 0)) {
                ClipToTileRect(dc);
                const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_data_area_colour});
                block_layers::DrawAnnotations(b, file, dc, sw.annotation_page && i == m_current_block,
                                              m_draw_annot_tables, m_colour_with_comp_index, 1);
                dc->SelectPen(old);
                // Otherwise the tile clip stays on until the next block sets its own at the start
                // of its turn, or until the data area clip is restored after the loop.
                if (m_half_page)
                    ClipToDataArea(dc);
            }
        });
    }
    // Repeated after the loop because a block left by an exception during its first spectrum call
    // would have skipped the restore inside.
    dc->SetFillSmoothing(smooth_fills);
    ClipToDataArea(dc);
    // The key comes last so that no block's fill covers it.
    DrawKey(dc, file);
}

void CTileDisplay::Draw3DFrame(qx::CDrawContext* dc, CVamasFile* file)
{
    DrawFrameLines(dc, 1);
    const int n = m_draw_count;
    // The frame lines are already drawn at this point, so a tile without blocks still gets its
    // frame.
    if (n <= 0 || m_current_block < 0 || m_current_block >= n)
        return;
    // The front-most spectrum carries the axes; on a tie the lower index.
    int k = 0;
    // The smallest client Y1 wins. With values 120, 90, 90 the result is k = 1, since the strict
    // comparison keeps the first of equals.
    for (int i = 1; i < n; ++i)
        if (m_blocks[i].GetTransform().GetClientY1() < m_blocks[k].GetTransform().GetClientY1())
            k = i;
    // A copy, because its rectangle is changed below and m_blocks must keep the stacked position.
    CBlockDisplay axis = m_blocks[k];
    if (n > 1) {
        try {
            axis.SetClientRect(m_graph_position.m_corner1, m_front_plane_position.m_corner2);
        } catch (const CTransformException&) {
            // An empty rectangle keeps the block's own.
        }
    }
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(m_data_area_font, dc));
    const qx::COLORREF old_text = dc->SetTextColor(m_data_area_colour);
    const qx::Pen old_pen = dc->SelectPen(FramePen());
    // The two axes are guarded separately, so leaving one early does not suppress the other, and
    // the restores at the end still run.
    Guarded([&] {
        if (!m_label_x_axis)
            return;
        PrepareAxisBlock(axis, m_draw_major_axes_lines, 1);
        axis.DrawAbscissaAxis(file, dc, m_graph_position, GetXTickStyle(), nullptr, nullptr, nullptr);
        if (m_display_string_on_x_axis)
            axis.DrawAbscissaLabel(dc, m_horizontal_label_font, m_data_area_font, m_horizontal_label_colour,
                                   GetAbscissaLabel(file, axis), GetXTickStyle());
    });
    Guarded([&] {
        if (!m_label_y_axis)
            return;
        const std::string title = GetOrdinateLabel();
        if (!m_arbitrary_unit_flag) {
            // The ticks need the ordinate scale of the front-most block but the horizontal extent
            // of the whole graph, hence a second copy with a new client x range.
            CBlockTransform ordinate = m_blocks[k].GetTransform();
            try {
                ordinate.SetClientXRange(m_graph_position.m_corner1, m_graph_position.m_corner2);
            } catch (const CTransformException&) {
                // Copied afresh, so that nothing a failed call may have changed is used.
                ordinate = m_blocks[k].GetTransform();
            }
            ordinate.DrawOrdinateTicks(dc, m_x10_with_y_label, m_scientific_notation, GetYTickStyle(), nullptr,
                                       nullptr, nullptr);
            if (m_display_string_on_y_axis)
                axis.DrawOrdinateLabel(dc, m_vertical_label_font, m_data_area_font, m_vertical_label_colour, title,
                                       m_x10_with_y_label, m_scientific_notation, GetYTickStyle(), m_label_y_axis);
        } else if (m_display_string_on_y_axis) {
            // DrawVerticalLabel writes the text angle into the font it is given, so it gets a copy
            // and the member stays unturned.
            qx::LogFont font = m_vertical_label_font;
            DrawVerticalLabel(dc, font, m_vertical_label_colour, title);
        }
    });
    dc->SelectPen(old_pen);
    dc->SetTextColor(old_text);
    dc->SelectFont(old_font);
    ClipToTileRect(dc);
}
