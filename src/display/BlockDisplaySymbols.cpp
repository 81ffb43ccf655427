// The block display's drawing primitives: the sixteen symbol shapes and the
// bar, the marker symbol, thinned and clipped polylines, the component and
// contrast colours.
#include "display/BlockDisplay.h"

#include "fit/Component.h"
#include "platform/DrawContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using qx::CPoint;

// Points at least 2 logical units from the last point taken; the first is always taken.
bool FarEnough(CPoint a, CPoint b)
{
    // Widened before subtracting so far-apart coordinates cannot overflow. The squared distance is
    // compared with 4: an offset of (1, 1) gives 2 and is too near, (2, 0) gives 4 and is taken.
    const long long dx = static_cast<long long>(a.x) - b.x, dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy >= 4;
}

// The polygon is recorded as a path and then filled, so the current brush paints it and the pen
// adds no border. Callers that want an edge draw it through Outline.
void FillPolygonPath(qx::CDrawContext& dc, const CPoint* points, int count)
{
    dc.BeginPath();
    dc.Polygon(points, count);
    dc.EndPath();
    dc.FillPath();
}

void FillRectPath(qx::CDrawContext& dc, int x, int y, int half_w, int half_h)
{
    const CPoint r[4] = {{x - half_w, y - half_h}, {x + half_w, y - half_h}, {x + half_w, y + half_h}, {x - half_w, y + half_h}};
    FillPolygonPath(dc, r, 4);
}

void Outline(qx::CDrawContext& dc, const CPoint* points, int count)
{
    // Starting at the last point makes the first LineTo draw the closing edge. count must be at
    // least 1.
    dc.MoveTo(points[count - 1]);
    for (int i = 0; i < count; ++i)
        dc.LineTo(points[i]);
}

// Fills with `colour`, restores the brush, then outlines with the current pen.
void FillThenOutline(qx::CDrawContext& dc, const CPoint* points, int count, qx::COLORREF colour)
{
    // The previous brush goes back before outlining, so the caller's selection survives the call.
    const qx::Brush old = dc.SelectBrush(qx::SolidBrush(colour));
    FillPolygonPath(dc, points, count);
    dc.SelectBrush(old);
    Outline(dc, points, count);
}

}  // namespace

// Long inputs are thinned while drawing, segment by segment, without a buffer; up to 30999 points
// are thinned into a vector and sent in one Polyline call.
void CBlockDisplay::DrawPolyline(qx::CDrawContext* dc, const qx::CPoint* points, int count) const
{
    if (!dc || !points || count <= 0)
        return;
    if (count > 30999) {
        CPoint last = points[0];
        dc->MoveTo(last);
        for (int i = 1; i < count; ++i)
            if (FarEnough(points[i], last)) {
                last = points[i];
                dc->LineTo(last);
            }
        // Thinning may have skipped the final point, so the line is taken to the true end here.
        dc->LineTo(points[count - 1]);
        return;
    }
    const std::vector<CPoint> taken = TakeSpacedPoints(points, count);
    if (taken.size() >= 2)
        dc->Polyline(taken);
}

// Spacing is measured from the last point taken, not from the previous input point, so small steps
// add up: x = 0, 1, 2, 3, 4 on one level gives 0, 2, 4. Null or empty input gives an empty vector.
std::vector<CPoint> CBlockDisplay::TakeSpacedPoints(const CPoint* points, int count)
{
    std::vector<CPoint> taken;
    if (!points || count <= 0)
        return taken;
    taken.reserve(static_cast<std::size_t>(count));
    taken.push_back(points[0]);
    for (int i = 1; i < count; ++i)
        if (FarEnough(points[i], taken.back()))
            taken.push_back(points[i]);
    return taken;
}

// Keeps the points inside the x limits plus the nearest one beyond each side, so the line still
// runs across the edges. With limits 10 and 20, x = 2, 8, 12, 18, 25, 30 becomes 8, 12, 18, 25.
// The caller's array is overwritten with the result.
void CBlockDisplay::DrawClippedPolyline(qx::CDrawContext* dc, int x_limit1, int x_limit2, qx::CPoint* points,
                                        int count, int close) const
{
    if (!dc || !points || count <= 0)
        return;
    const int lo = std::min(x_limit1, x_limit2), hi = std::max(x_limit1, x_limit2);
    int left = -1, right = -1;
    std::vector<CPoint> band;
    band.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CPoint p = points[i];
        if (p.x < lo) {
            if (left < 0 || p.x > points[left].x)
                left = i;
        } else if (p.x > hi) {
            if (right < 0 || p.x < points[right].x)
                right = i;
        } else {
            band.push_back(p);
        }
    }
    // Copied before take() starts overwriting the array. With nothing beyond a limit, the first or
    // last input point stands in.
    const CPoint left_point = points[left < 0 ? 0 : left];
    const CPoint right_point = points[right < 0 ? count - 1 : right];
    int n = 0;
    // Writes back into points, thinning on the way. The n < count check is needed because the two
    // end points come on top of the band, which may already hold count points.
    auto take = [&](CPoint p) {
        if (n < count && (n == 0 || FarEnough(p, points[n - 1])))
            points[n++] = p;
    };
    take(left_point);
    for (const CPoint& p : band)
        take(p);
    take(right_point);
    // Closing needs two free slots, hence n < count - 1; otherwise it is skipped. These two points
    // bypass the spacing test.
    if (close && n < count - 1) {
        points[n++] = right_point;
        points[n++] = left_point;
    }
    if (n >= 2)
        dc->Polyline(points, n);
}

void CBlockDisplay::DrawSymbols(qx::CDrawContext* dc, const qx::CPoint* points, int count) const
{
    if (!dc || !points || count < 1 || count > 30999)
        return;
    // This brush shows in the shapes that select none of their own: 0, 1 and 6.
    const qx::Brush old = dc->SelectBrush(qx::SolidBrush(m_residual_colour));
    CPoint last = points[0];
    DrawSymbol(dc, last.x, last.y, m_style_index, 0);
    for (int i = 1; i < count; ++i)
        if (FarEnough(points[i], last)) {
            last = points[i];
            DrawSymbol(dc, last.x, last.y, m_style_index, 0);
        }
    dc->SelectBrush(old);
}

// Draws one symbol centred on (x, y). A negative style counts as 0 and larger ones wrap, so 18
// becomes 2; the result is then mapped through m_shape_symbol_list unless direct is set.
void CBlockDisplay::DrawSymbol(qx::CDrawContext* dc, int x, int y, int style, int direct) const
{
    if (!dc)
        return;
    int shape = style < 0 ? 0 : style % 16;
    if (!direct)
        shape = m_shape_symbol_list[shape];
    int p = m_shape_width;
    // Bar mode replaces the shape altogether. Line width 1 and p = 3 give a half width of 1 + 6 =
    // 7 and a half height of 3.
    if (m_bar_symbols) {
        if (p >= 1)
            FillRectPath(*dc, x, y, (m_line_width + 1) / 2 + 2 * p, p);
        return;
    }
    const qx::COLORREF fill = m_use_colour_scale ? ContrastColour(m_spectrum_colour, 1) : m_envelope_colour;
    const auto square = [&](int h) {
        return std::array<CPoint, 4>{CPoint(x - h, y - h), CPoint(x + h, y - h), CPoint(x + h, y + h), CPoint(x - h, y + h)};
    };
    const auto diamond = [&](int h) {
        return std::array<CPoint, 4>{CPoint(x, y - h), CPoint(x + h, y), CPoint(x, y + h), CPoint(x - h, y)};
    };
    // Shape 2 has its apex below the point (y - e with y up); in the text
    // mode, y down, s and p are negated first so it points the same way.
    const auto triangle = [&](bool apex_below) {
        // With p = 3, t = 10, e = 6 and g = 4: the apex lies 6 from the point, the base 4 on the
        // other side and 5 to either side. Division truncates toward zero, so the negated values
        // mirror exactly.
        int s = 2, q = p;
        if (dc->GetMapMode() == qx::MapMode::Text) {
            s = -s;
            q = -q;
        }
        const int t = 2 * (q + s), e = 2 * t / 3, g = t - e;
        const int sign = apex_below ? 1 : -1;
        return std::array<CPoint, 3>{CPoint(x, y - sign * e), CPoint(x + s + q, y + sign * g),
                                     CPoint(x - s - q, y + sign * g)};
    };
    const auto line = [&](int x1, int y1, int x2, int y2) {
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
    };
    // The second modulo brings a negative table entry into range: -1 selects case 15.
    switch (((shape % 16) + 16) % 16) {
    default:
    case 0: {
        const auto r = square(p + 1);
        FillPolygonPath(*dc, r.data(), 4);
        break;
    }
    case 1: {
        const auto r = diamond(p + 2);
        FillPolygonPath(*dc, r.data(), 4);
        break;
    }
    case 2:
    case 3: {
        const auto r = triangle(shape == 2);
        FillThenOutline(*dc, r.data(), 3, fill);
        break;
    }
    case 4: {
        const auto r = square(p + 1);
        FillThenOutline(*dc, r.data(), 4, fill);
        break;
    }
    case 5: {
        const auto r = diamond(p + 2);
        FillThenOutline(*dc, r.data(), 4, fill);
        break;
    }
    case 6:
        dc->Ellipse(qx::CRect(x - p - 2, y - p - 2, x + p + 2, y + p + 2));
        break;
    case 7:
    case 9: {
        const int h = p + 2;
        line(x - h, y - h, x + h, y + h);
        line(x - h, y + h, x + h, y - h);
        if (shape == 9) {
            line(x - p - 3, y, x + p + 3, y);
            line(x, y - p - 3, x, y + p + 3);
        }
        break;
    }
    case 8:
        line(x - p - 2, y, x + p + 2, y);
        line(x, y - p - 2, x, y + p + 2);
        break;
    case 10:
        // Equal start and end points make Arc draw the whole ellipse, and an arc is never filled.
        dc->Arc(qx::CRect(x - p - 2, y - p - 2, x + p + 2, y + p + 2), CPoint(x - p - 2, y - p - 2),
                CPoint(x - p - 2, y - p - 2));
        break;
    case 11: {
        const qx::Brush old = dc->SelectBrush(qx::SolidBrush(fill));
        dc->Ellipse(qx::CRect(x - p - 2, y - p - 2, x + p + 2, y + p + 2));
        dc->SelectBrush(old);
        break;
    }
    case 12: {
        const auto r = square(p + 1);
        Outline(*dc, r.data(), 4);
        break;
    }
    case 13: {
        const auto r = diamond(p + 3);
        Outline(*dc, r.data(), 4);
        break;
    }
    case 14:
    case 15: {
        const auto r = triangle(shape == 14);
        Outline(*dc, r.data(), 3);
        break;
    }
    }
}

// Draws an upright bar crossed by two level ones. off + h always equals v, so the crossbars end
// flush with the upright: c = 3 gives h = 2, v = 7, off = 5.
void CBlockDisplay::DrawMarkerSymbol(qx::CDrawContext* dc, int x, int y) const
{
    if (!dc)
        return;
    const int c = std::max(3, m_shape_width), h = c - c / 2, v = 2 * c + c / 3, off = c + c / 3 + c / 2;
    const qx::Pen old_pen = dc->SelectPen(qx::kNullPen);
    const qx::Brush old = dc->SelectBrush(qx::SolidBrush(m_fill_colour));
    FillRectPath(*dc, x, y, h, v);
    FillRectPath(*dc, x, y + off, v, h);
    // The returned brush is ignored because old already holds the caller's. Painted last, this
    // crossbar covers the upright where they meet.
    dc->SelectBrush(qx::SolidBrush(m_spectrum_colour));
    FillRectPath(*dc, x, y - off, v, h);
    dc->SelectBrush(old);
    dc->SelectPen(old_pen);
}

// The component's own index wins over position when by_comp_index is set. Position wraps, so 17
// gives 1, while a negative position or an own index outside 0 to 15 gives entry 15.
qx::COLORREF CBlockDisplay::GetComponentColour(int by_comp_index, const CComponent* component, int position) const
{
    int index = position < 0 ? 15 : position % 16;
    if (component && by_comp_index) {
        const int own = component->GetCompIndex();
        index = (own >= 0 && own <= 15) ? own : 15;
    }
    return m_component_colours[index];
}

qx::COLORREF CBlockDisplay::ContrastColour(qx::COLORREF colour, int unless_no_outline) const
{
    if (unless_no_outline && m_line_width <= 0)
        return colour;
    int r = qx::GetRValue(colour), g = qx::GetGValue(colour), b = qx::GetBValue(colour);
    // 195075 is 3 * 255 * 255, so this is the mean squared brightness from 0 to 1. Grey 200 gives
    // 0.62 and darkens to 130; grey 100 gives 0.15 and lightens to 180.
    if ((r * r + g * g + b * b) / 195075.0 > 0.5) {
        r = std::max(0, r - 70);
        g = std::max(0, g - 70);
        b = std::max(0, b - 70);
    } else {
        r = std::min(255, r + 80);
        g = std::min(255, g + 80);
        b = std::min(255, b + 80);
    }
    return qx::RGB(r, g, b);
}

// Built on the first call and shared afterwards. The colours run from cyan through blue to black
// at 127 and 128, then through red towards yellow.
const std::vector<qx::COLORREF>& CBlockDisplay::HeightColourTable()
{
    static const std::vector<qx::COLORREF> table = [] {
        std::vector<qx::COLORREF> t(256);
        const double pi = std::numbers::pi, a = 3.0 * pi / 2.0;
        for (int k = 0; k < 256; ++k) {
            // Both halves have u = 3 pi / 2 at the middle, where sine is -1 and cosine about 0,
            // and reach 2 pi at the ends. Rounding can leave that cosine just below zero, hence
            // the fabs under the square root.
            const double u = k < 128 ? a + (pi / 2.0) * (127 - k) / 127.0 : a + (pi / 2.0) * (k - 128) / 127.0;
            // A hair above the value, so that sin(2 pi) = -2e-16 still gives 255.
            const auto channel = [](double v) { return static_cast<int>(v + 1e-9); };
            const int green = channel(255.0 * (1.0 + std::sin(u)) * (1.0 + std::sin(u)));
            if (k < 128)
                t[static_cast<std::size_t>(k)] = qx::RGB(0, green, channel(255.0 * std::cos(u)));
            else
                t[static_cast<std::size_t>(k)] = qx::RGB(channel(255.0 * std::sqrt(std::fabs(std::cos(u)))), green, 0);
        }
        // Replaces the computed yellow, so the top entry stands apart from its neighbours.
        t[255] = qx::RGB(0, 255, 0);
        return t;
    }();
    return table;
}
