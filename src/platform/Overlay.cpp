/*
 * Keeps figures in device units and works out what to repaint when they change. A
 * COverlayDrawContext notes the old bounds, empties the overlay, turns each outline into a figure
 * through Put and MakeOverlayFigure, and on destruction passes the old and new bounds, joined, to
 * its callback. It holds the overlay by reference, so the overlay must outlive it.
 */
#include "platform/Overlay.h"

#include <algorithm>

namespace qx {
namespace {

CRect Union(const CRect& a, const CRect& b)
{
    // An empty rectangle is skipped, else its zero corner would stretch the result to the origin.
    if (a.IsRectEmpty())
        return b;
    if (b.IsRectEmpty())
        return a;
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

}  // namespace

CRect OverlayFigure::Bounds() const
{
    if (points.empty())
        return {};
    CRect r(points.front().x, points.front().y, points.front().x, points.front().y);
    for (const CPoint& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    // Half the pen and one pixel of antialiasing on every side.
    const int m = std::max(1, pen.width) / 2 + 2;
    // The margin also keeps a level or upright line from giving an empty rectangle, which Union
    // would drop. A pen of width 5 adds 5 / 2 + 2 = 4 pixels a side.
    return CRect(r.left - m, r.top - m, r.right + m, r.bottom + m);
}

void COverlay::Toggle(OverlayFigure figure)
{
    // Equality covers pen, brush and raster operation too: the same points in another pen are
    // added, not removed.
    const auto it = std::find(m_figures.begin(), m_figures.end(), figure);
    if (it != m_figures.end())
        m_figures.erase(it);
    else
        m_figures.push_back(std::move(figure));
}

CRect COverlay::Bounds() const
{
    CRect r;
    for (const OverlayFigure& f : m_figures)
        r = Union(r, f.Bounds());
    return r;
}

OverlayFigure MakeOverlayFigure(const CDrawContext& dc, OverlayKind kind, const CPoint* points, int count)
{
    OverlayFigure f;
    f.kind = kind;
    f.points.reserve(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        f.points.push_back(dc.LPtoDP(points[i]));
    f.pen = dc.GetPen();
    // Width 0 stays 0, while a positive width that maps to 0 pixels becomes 1.
    f.pen.width = f.pen.width <= 0 ? 0 : std::max(1, dc.LPtoDP(CSize(f.pen.width, 0)).cx);
    f.brush = dc.GetBrush();
    f.rop = dc.GetROP2();
    return f;
}

COverlayDrawContext::COverlayDrawContext(COverlay& overlay, const DeviceCaps& caps,
                                         std::function<void(const CRect&)> done)
    : CDrawContext(caps), m_overlay(overlay), m_old(overlay.Bounds()), m_done(std::move(done))
{
    // m_old was filled in the initialiser list; clearing before that would leave the old figures
    // out of the repaint.
    m_overlay.Clear();
}

COverlayDrawContext::~COverlayDrawContext()
{
    if (m_done)
        m_done(Union(m_old, m_overlay.Bounds()));
}

void COverlayDrawContext::Put(OverlayKind kind, const CPoint* points, int count)
{
    if (!points || count < 2 || (GetPen().style == PenStyle::Null && GetBrush().style == BrushStyle::Null))
        return;
    m_overlay.Add(MakeOverlayFigure(*this, kind, points, count));
}

void COverlayDrawContext::Polyline(const CPoint* points, int count)
{
    // Put lets a null pen pass when there is a brush, but an open line has nothing to fill.
    if (GetPen().style != PenStyle::Null)
        Put(OverlayKind::Polyline, points, count);
}

void COverlayDrawContext::Polygon(const CPoint* points, int count)
{
    Put(OverlayKind::Polygon, points, count);
}

void COverlayDrawContext::Rectangle(const CRect& r)
{
    const CPoint corners[2] = {r.TopLeft(), r.BottomRight()};
    Put(OverlayKind::Rectangle, corners, 2);
}

void COverlayDrawContext::Ellipse(const CRect& r)
{
    const CPoint corners[2] = {r.TopLeft(), r.BottomRight()};
    Put(OverlayKind::Ellipse, corners, 2);
}

}  // namespace qx
