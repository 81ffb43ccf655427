// CTileDisplay: the scatter-plot geometry. Point p of the plot has the
// values p of the first three displayed blocks as its coordinates in the
// cube; points marked inside the 68.3 % region of a Monte Carlo result block
// can be drawn as crossed circles.
#include "tiles/TileDisplay.h"
#include "tiles/TileGuarded.h"

#include "tiles/BlockLayerCalls.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

using tile_detail::Guarded;

// Draws the point cloud, its axes and the key, and is called by DrawScatterGeometry before or
// after the principal axes, depending on m_data_on_top. Returns 0 without drawing a point if a
// block's ordinates can't be read or the blocks differ in length; with m_data_on_top the axes are
// on the page by then. Zero points still count as success.
int CTileDisplay::DrawScatterPlot(qx::CDrawContext* dc, CVamasFile* file, std::vector<double>& work)
{
    if (!dc || !file || m_blocks.empty())
        return 0;
    const int n = static_cast<int>(m_blocks.size());
    auto axes = [&] {
        Draw3DAxes(dc, file, work);
        if (m_draw_residual)
            DrawScatterOriginCurves(dc, file);
    };
    // Whatever is drawn later covers what came before, so this flag puts the axes under the
    // points, and the matching test further down puts them over the points.
    if (m_data_on_top)
        axes();
    if (m_draw_lines || m_draw_points) {
        int marks_count = 0;
        const double* marks = nullptr;
        // The marks come from ordinate array 2 of the first block. If they can't be read, the
        // count drops to 0 and no point is treated as marked.
        if (const CVamasBlock* header = file->GetBlock(m_blocks[0].GetBlockIndex()))
            if (!header->GetOrdinateArray(2, marks_count, marks) || !marks)
                marks_count = 0;
        const int used = std::min(n, 3);
        const double* data[3] = {nullptr, nullptr, nullptr};
        int count = -1;
        // count starts at -1, meaning no length is known yet. The last used block sets it and the
        // others must match, so data[k][p] is valid for each p below.
        for (int k = used - 1; k >= 0; --k) {
            int c = 0;
            double* values = nullptr;
            if (!file->GetBlockActiveOrdinate(m_blocks[static_cast<std::size_t>(k)].GetBlockIndex(), c, values) ||
                c < 0 || (c > 0 && !values) || (count >= 0 && c != count))
                return 0;
            count = c;
            data[k] = values;
        }
        const qx::COLORREF outline =
            m_mark_68_3_percent && !m_2d_scatter_plot ? qx::RGB(170, 170, 170) : m_data_area_colour;
        const bool use_marks = marks_count == count && m_mark_68_3_percent;
        const int w = m_line_width;
        for (int p = 0; p < count; ++p) {
            const double x = data[0][p];
            // Axes without a block sit at 0.5, the middle of the cube, so two blocks give points
            // in one plane.
            const double y = used >= 2 ? data[1][p] : 0.5;
            const double z = used >= 3 ? data[2][p] : 0.5;
            int colour = 0;
            const qx::CPoint c = m_3d_transform.Project(x, y, z, &colour);
            const qx::Brush old_brush = dc->SelectBrush(qx::SolidBrush(static_cast<qx::COLORREF>(colour) & 0xFFFFFFu));
            const qx::Pen old_pen = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, 1, outline});
            // The box reaches one pixel further right and up than left and down: with w = 1 it
            // spans c.x - 2 to c.x + 3 and c.y + 2 to c.y - 3.
            const qx::CRect r(c.x - w - 1, c.y + w + 1, c.x + w + 2, c.y - w - 2);
            // NaN counts as a mark: only an exact 0 is unmarked.
            if (use_marks && !(marks[p] == 0.0)) {
                dc->Ellipse(r);
                dc->MoveTo(c.x - w - 1, c.y);
                dc->LineTo(c.x + w + 1, c.y);
                dc->MoveTo(c.x, c.y + w + 1);
                dc->LineTo(c.x, c.y - w - 1);
            } else {
                dc->Rectangle(r);
            }
            dc->SelectPen(old_pen);
            dc->SelectBrush(old_brush);
        }
    }
    if (!m_data_on_top)
        axes();
    ClipToDataArea(dc);
    if (m_tile_key_scale_colours)
        for (int i = 0; i < std::min(n, 3); ++i)
            Guarded([&] { m_blocks[static_cast<std::size_t>(i)].DrawSpectrum(file, dc, 0, 0, 0, 1, 0, 40, 0, 0); });
    return 1;
}

void CTileDisplay::DrawScatterGeometry(qx::CDrawContext* dc, CVamasFile* file, const TileDrawSwitches& sw)
{
    // Shared scratch: DrawScatterPrincipalAxes leaves its eigenvalues here, and DrawScatterPlot
    // hands the vector to Draw3DAxes. It therefore holds eigenvalues at that point only when the
    // plot is drawn second.
    std::vector<double> work;
    Guarded([&] {
        ClipToTileRect(dc);
        if (!m_data_on_top)
            DrawScatterPlot(dc, file, work);
        // DrawScatterPlot ends with the data area clip, so the tile clip is set again for the
        // principal axes.
        ClipToTileRect(dc);
        // Mode 0 also draws the ellipses if m_display_ellipsoids is set, so the second branch is
        // needed only for ellipses without axis lines.
        if (m_display_principal_axes)
            DrawScatterPrincipalAxes(dc, file, 0, work);
        else if (m_display_ellipsoids)
            DrawScatterPrincipalAxes(dc, file, 1, work);
        if (m_data_on_top)
            DrawScatterPlot(dc, file, work);
        ClipToDataArea(dc);
    });
    const int n = DrawnBlockCount();
    // Runs backwards so that the first block's annotations are drawn last, on top of the others.
    for (int i = n - 1; i >= 0; --i) {
        if ((!m_draw_annotation && !sw.annotation_page) || (m_only_display_annotation_in_first_tile && i != 0))
            continue;
        Guarded([&] {
            ClipToTileRect(dc);
            const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_data_area_colour});
            block_layers::DrawAnnotations(m_blocks[static_cast<std::size_t>(i)], file, dc,
                                          sw.annotation_page && i == m_current_block,
                                          m_draw_annot_tables || sw.annotation_page, m_colour_with_comp_index, 1);
            dc->SelectPen(old);
            ClipToDataArea(dc);
        });
    }
    if (!file || !m_tile_key_scale_colours || file->GetExperiment().GetScanMode() == kScanMapping)
        return;
    ClipToTileRect(dc);
    DrawFrameLines(dc, 0);
    DrawCubeAbscissa(dc, file);
}
