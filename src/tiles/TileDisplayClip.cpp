// CTileDisplay: clip regions of the tile, its data area and its regions,
// and the XOR marks of a dragged zoom box or line.
#include "tiles/TileDisplay.h"

#include "tiles/BlockLayerCalls.h"

#include "platform/DrawContext.h"

#include <algorithm>

int CTileDisplay::ClipToRect(qx::CDrawContext* dc, const qx::CRect& rect) const
{
    if (!dc)
        return 0;
    qx::CRect r = rect;
    // The two corners need not arrive in order; normalising puts left before right and top before
    // bottom, so a reversed rectangle still gives a usable clip.
    r.NormalizeRect();
    dc->SelectClipRect(r);
    return 1;
}

int CTileDisplay::ClipToTileRect(qx::CDrawContext* dc) const { return ClipToRect(dc, m_tile_rect); }

int CTileDisplay::ClipToDataArea(qx::CDrawContext* dc) const
{
    const CWinPosition& p = m_graph_position;
    return ClipToRect(dc, qx::CRect(p.m_corner1.x, p.m_corner1.y, p.m_corner2.x, p.m_corner2.y));
}

int CTileDisplay::ClipToTopBand(qx::CDrawContext* dc) const
{
    const CWinPosition& p = m_residual_position;
    return ClipToRect(dc, qx::CRect(p.m_corner1.x, p.m_corner1.y, p.m_corner2.x, p.m_corner2.y));
}

int CTileDisplay::ClipToRegions(CVamasFile* file, qx::CDrawContext* dc)
{
    if (!dc)
        return 0;
    int started = 0;
    // The same started variable goes through the call for each block and its final value is the
    // result, so a tile with no blocks returns 0.
    for (CBlockDisplay& block : m_blocks)
        block_layers::ClipToRegions(block, file, dc, m_graph_position, 1, started);
    return started;
}

void CTileDisplay::DrawZoomBoxMark(qx::CDrawContext* dc) const
{
    if (m_zoomed)
        m_zoom_transform.DrawRubberBand(dc);
}

void CTileDisplay::DrawZoomLineMark(qx::CDrawContext* dc) const
{
    m_zoom_transform.DrawLine(dc);
}

// Points on the edges count as inside, and min and max allow for a box dragged in any direction:
// with corners (200, 150) and (100, 50), the point (100, 50) is inside.
int CTileDisplay::IsInZoomBox(qx::CPoint point) const
{
    const int x1 = m_zoom_transform.GetClientX1(), y1 = m_zoom_transform.GetClientY1();
    const int x2 = m_zoom_transform.GetClientX2(), y2 = m_zoom_transform.GetClientY2();
    return point.y >= std::min(y1, y2) && point.y <= std::max(y1, y2) && point.x >= std::min(x1, x2) &&
           point.x <= std::max(x1, x2);
}
