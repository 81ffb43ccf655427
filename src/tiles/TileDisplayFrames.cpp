// CTileDisplay: the graph box and axis lines with their tick marks, the box
// round the describe lines, the residual band line and the square grid.
#include "tiles/TileDisplay.h"

#include "platform/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws the straight-line parts of a tile: the graph box, the axis lines and their ticks, the
// header box, the residual band line and the grid. DrawGraphBox and DrawOrdinateLine hand their
// ticks to DrawSideTicks, which draws with the pen its caller has selected and does not test the
// context for null. The other drawing methods return at once on a null context and hold a
// PenScope, so the earlier pen is back when they finish. Positions are read from the tile's corner
// and rectangle members, which must be set beforehand.
class PenScope {
public:
    // SelectPen hands back the pen it replaces, and the destructor selects that one again. The
    // context is borrowed and must outlive the scope.
    PenScope(qx::CDrawContext* dc, const qx::Pen& pen) : m_dc(dc), m_old(dc->SelectPen(pen)) {}
    ~PenScope() { m_dc->SelectPen(m_old); }
    // A copy would put the old pen back a second time, so copying is ruled out.
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    qx::CDrawContext* m_dc;
    qx::Pen m_old;
};

void ClosedBox(qx::CDrawContext* dc, int x1, int y1, int x2, int y2)
{
    // The first corner is repeated as the fifth point because Polyline does not close a shape
    // itself.
    const qx::CPoint outline[5] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
    dc->Polyline(outline, 5);
}

void Line(qx::CDrawContext* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

}  // namespace

qx::Pen CTileDisplay::FramePen() const { return qx::Pen{qx::PenStyle::Solid, m_line_width, m_data_area_colour}; }

// Splits the height into 30 parts and marks the 29 inner positions, with long ticks at each fifth.
// For y from 100 to 400 the long ticks fall at 150, 200, 250, 300 and 350.
void CTileDisplay::DrawSideTicks(qx::CDrawContext* dc, bool right_side, bool minor_always)
{
    const int x1 = m_graph_position.m_corner1.x, y1 = m_graph_position.m_corner1.y;
    const int x2 = m_graph_position.m_corner2.x, y2 = m_graph_position.m_corner2.y;
    const int t = GetTickLength(dc);
    const int h = t / 2;
    const double dy = (y2 - y1) / 30.0;
    for (int k = 1; k <= 29; ++k) {
        // Multiplying from y1 each time, rather than adding dy, keeps rounding errors from
        // building up.
        const int y = static_cast<int>(y1 + k * dy);
        const bool major = k % 5 == 0 && k <= 25;
        const bool minor = minor_always || m_display_y_minor_tickmarks;
        for (int side = 0; side < (right_side ? 2 : 1); ++side) {
            const int x = side == 0 ? x1 : x2;
            // Left ticks run right when inwards; right ticks the other way.
            const int dir = (side == 0) == (m_tick_marks_inwards != 0) ? 1 : -1;
            // A major position can get both ticks; they share start and direction, so the long one
            // covers the short.
            if (minor)
                Line(dc, x, y, x + dir * h, y);
            if (major)
                Line(dc, x, y, x + dir * t, y);
        }
    }
}

void CTileDisplay::DrawGraphBox(qx::CDrawContext* dc, int ticks)
{
    if (!dc)
        return;
    PenScope pen(dc, FramePen());
    ClosedBox(dc, m_graph_position.m_corner1.x, m_graph_position.m_corner1.y, m_graph_position.m_corner2.x,
              m_graph_position.m_corner2.y);
    if (ticks && m_label_y_axis)
        DrawSideTicks(dc, true, false);
}

void CTileDisplay::DrawOrdinateLine(qx::CDrawContext* dc, int ticks)
{
    if (!dc)
        return;
    PenScope pen(dc, FramePen());
    Line(dc, m_graph_position.m_corner1.x, m_graph_position.m_corner1.y, m_graph_position.m_corner1.x,
         m_graph_position.m_corner2.y);
    // The left axis alone gets ticks here, with the minor ones forced on whatever
    // m_display_y_minor_tickmarks says.
    if (ticks)
        DrawSideTicks(dc, false, true);
}

void CTileDisplay::DrawAbscissaLine(qx::CDrawContext* dc)
{
    if (!dc || m_graph_position.m_corner1.x == m_graph_position.m_corner2.x)
        return;
    PenScope pen(dc, FramePen());
    Line(dc, m_graph_position.m_corner1.x, m_graph_position.m_corner1.y, m_graph_position.m_corner2.x,
         m_graph_position.m_corner1.y);
}

void CTileDisplay::DrawHeaderBox(qx::CDrawContext* dc)
{
    if (!dc)
        return;
    PenScope pen(dc, qx::Pen{qx::PenStyle::Solid, m_line_width, m_describe_colour});
    ClosedBox(dc, m_describe_rect.left, m_describe_rect.top, m_describe_rect.right, m_describe_rect.bottom);
}

void CTileDisplay::DrawTopBandLine(qx::CDrawContext* dc)
{
    if (!dc)
        return;
    PenScope pen(dc, FramePen());
    const CWinPosition& p = m_residual_position;
    // Half the difference is added to the first corner, so 100 and 140 give 120, in either corner
    // order.
    const int ym = p.m_corner1.y + (p.m_corner2.y - p.m_corner1.y) / 2;
    Line(dc, p.m_corner1.x, ym, p.m_corner2.x, ym);
}

void CTileDisplay::DrawBoxGrid(qx::CDrawContext* dc, int annotation_table)
{
    if (!dc)
        return;
    const qx::COLORREF colour = m_blocks.empty() ? m_data_area_colour : GetContrastColour();
    {
        PenScope pen(dc, qx::Pen{qx::PenStyle::Solid, m_line_width / 2, colour});
        int m = 10 + m_line_width;
        if (m_arbitrary_unit_flag && !annotation_table)
            m = 0;
        const int X1 = m_graph_position.m_corner1.x + m, Y1 = m_graph_position.m_corner1.y + m;
        const int X2 = m_graph_position.m_corner2.x - m, Y2 = m_graph_position.m_corner2.y - m;
        ClosedBox(dc, X1, Y1, X2, Y2);
        double dx = (X2 - X1) / 30.0, dy = (Y2 - Y1) / 30.0;
        // A step below one pixel would pile lines on each other and inflate the counts below.
        if (dx < 1.0)
            dx = 1.0;
        if (dy < 1.0)
            dy = 1.0;
        const bool arbitrary_major = m_arbitrary_unit_flag && m_draw_major_axes_lines;
        long long rows = 29, columns = 29;
        double step = dx;
        if (arbitrary_major) {
            step = dy;
        } else if (dx > dy) {
            // The smaller step serves both directions, which makes the cells square. A 300 by 600
            // box has dx 10 and dy 20, so the step is 10 with 60 rows and 29 columns.
            step = dy;
            columns = static_cast<long long>(std::ceil((X2 - X1) / step));
        } else {
            rows = static_cast<long long>(std::ceil((Y2 - Y1) / step));
        }
        // A huge area (a wild tile rectangle) is not drawn line by line for ever.
        rows = std::min(rows, 100000LL);
        columns = std::min(columns, 100000LL);
        double y = Y1;
        for (long long r = 0; r < rows; ++r) {
            y += step;
            // With the step held at 1 or more, 29 rows can overrun a small box; positions beyond
            // it are skipped.
            if (y - Y1 <= Y2 - Y1)
                Line(dc, X1, static_cast<int>(y), X2, static_cast<int>(y));
        }
        if (!(arbitrary_major && !annotation_table)) {
            double x = X1;
            for (long long c = 0; c < columns; ++c) {
                x += step;
                if (x - X1 <= X2 - X1)
                    Line(dc, static_cast<int>(x), Y1, static_cast<int>(x), Y2);
            }
        }
    }
    ClipToDataArea(dc);
}
