/*
 * Holds the drawing state of a context and converts between logical units and device pixels,
 * leaving the painting to hooks such as DoLine and Polyline. State changes go through Exchange,
 * which hands back the old value and calls OnStateChanged. Whatever alters the map mode or an
 * origin must also run UpdateScale, because the conversions read the scale derived there. Clip
 * rectangles are kept in device pixels, and SaveDC and RestoreDC copy the state as a whole.
 */
#include "platform/DrawContext.h"

#include "platform/SysColours.h"

#include <algorithm>
#include <cmath>

namespace qx {
namespace {

// Nearest integer, halves away from zero, clamped to the int range.
int RoundToInt(double v)
{
    // The negated comparison is also true for NaN, which therefore yields -2000000000 and never
    // reaches lround.
    if (!(v > -2.0e9))
        return -2000000000;
    if (!(v < 2.0e9))
        return 2000000000;
    return static_cast<int>(std::lround(v));
}

// Scales by 2^bits and rounds, so 1.5 with 8 bits gives 384. A negative value wraps modulo 2^64,
// which keeps sums and products right in unsigned arithmetic.
std::uint64_t Fixed(double v, int bits)
{
    return static_cast<std::uint64_t>(std::llround(std::ldexp(v, bits)));
}

CRect Normalised(CRect r)
{
    r.NormalizeRect();
    return r;
}

}  // namespace

CDrawContext::CDrawContext(const DeviceCaps& caps) : m_caps(caps)
{
    // Zero, negative and NaN resolutions all fall back to 96, since DPtoLP divides by the scale
    // made from them.
    if (!(m_caps.dpi_x > 0.0))
        m_caps.dpi_x = 96.0;
    if (!(m_caps.dpi_y > 0.0))
        m_caps.dpi_y = 96.0;
    UpdateScale();
}

CDrawContext::~CDrawContext() = default;

template <class T>
T CDrawContext::Exchange(T& field, const T& value, bool rescale)
{
    T old = field;
    field = value;
    // The scale is renewed before the hook runs, so OnStateChanged sees a mapping that matches the
    // new state.
    if (rescale)
        UpdateScale();
    OnStateChanged();
    return old;
}

// Returns true when the text fits unchanged. Otherwise it tries ever shorter prefixes, keeping at
// least one character: with width 50, margin 4 and dots 9 wide, the longest prefix of at most 37
// is kept. If none fits, or the text has a single character, it becomes "." without being
// measured.
bool CDrawContext::FitTextToWidth(std::string& text, int width, int margin)
{
    if (text.empty() || GetTextExtent(text).cx + margin <= width)
        return true;
    const int dots = GetTextExtent("...").cx;
    for (std::size_t n = text.size() - 1; n >= 1; --n) {
        if (GetTextExtent(std::string_view(text).substr(0, n)).cx + margin + dots <= width) {
            text = text.substr(0, n) + "...";
            return false;
        }
    }
    text = ".";
    return false;
}

Pen CDrawContext::SelectPen(const Pen& pen)
{
    return Exchange(m_state.pen, pen);
}

Brush CDrawContext::SelectBrush(const Brush& brush)
{
    return Exchange(m_state.brush, brush);
}

LogFont CDrawContext::SelectFont(const LogFont& font)
{
    return Exchange(m_state.font, font);
}

COLORREF CDrawContext::SetTextColor(COLORREF colour)
{
    return Exchange(m_state.text_colour, colour);
}

COLORREF CDrawContext::SetBkColor(COLORREF colour)
{
    return Exchange(m_state.bk_colour, colour);
}

BkMode CDrawContext::SetBkMode(BkMode mode)
{
    return Exchange(m_state.bk_mode, mode);
}

RasterOp CDrawContext::SetROP2(RasterOp op)
{
    return Exchange(m_state.rop, op);
}

MapMode CDrawContext::SetMapMode(MapMode mode)
{
    return Exchange(m_state.map_mode, mode, true);
}

CPoint CDrawContext::SetViewportOrg(CPoint device_origin)
{
    return Exchange(m_state.viewport_org, device_origin, true);
}

CPoint CDrawContext::SetWindowOrg(CPoint logical_origin)
{
    return Exchange(m_state.window_org, logical_origin, true);
}

// Derives scale and offset so that device = logical * scale + offset, with the window origin
// landing on the viewport origin. In LoMetric at 96 dpi the x scale is 96 / 254, about 0.378, so
// 254 units span 96 pixels.
void CDrawContext::UpdateScale()
{
    double per_inch = 1.0;  // logical units per inch; 0 for device pixels
    switch (m_state.map_mode) {
    case MapMode::Text:
        m_scale[0] = 1.0;
        m_scale[1] = 1.0;
        // Text mode returns early because its y axis runs down like the device's and must not get
        // the sign flip below.
        m_offset[0] = static_cast<double>(m_state.viewport_org.x) - m_state.window_org.x;
        m_offset[1] = static_cast<double>(m_state.viewport_org.y) - m_state.window_org.y;
        UpdateFixed();
        return;
    case MapMode::LoMetric:
        per_inch = 254.0;
        break;
    case MapMode::HiMetric:
        per_inch = 2540.0;
        break;
    case MapMode::LoEnglish:
        per_inch = 100.0;
        break;
    case MapMode::HiEnglish:
        per_inch = 1000.0;
        break;
    }
    m_scale[0] = m_caps.dpi_x / per_inch;
    // In the metric and English modes logical y grows upwards, hence the negative scale.
    m_scale[1] = -m_caps.dpi_y / per_inch;
    m_offset[0] = m_state.viewport_org.x - m_state.window_org.x * m_scale[0];
    m_offset[1] = m_state.viewport_org.y - m_state.window_org.y * m_scale[1];
    UpdateFixed();
}

void CDrawContext::UpdateFixed()
{
    for (int i = 0; i < 2; ++i) {
        m_fix_scale[i] = Fixed(m_scale[i], kFixBits);
        // The added half turns rounding down of scale * x + offset into rounding to the nearest
        // pixel.
        m_fix_offset[i] = Fixed(m_offset[i] + 0.5, kFixBits);
    }
}

// Undoes the mapping by removing the viewport origin, dividing and then adding the window origin.
// In LoMetric at 96 dpi with both origins zero, pixel (96, 96) becomes (254, -254).
CPoint CDrawContext::DPtoLP(CPoint p) const
{
    return CPoint(RoundToInt((static_cast<double>(p.x) - m_state.viewport_org.x) / m_scale[0]) + m_state.window_org.x,
                  RoundToInt((static_cast<double>(p.y) - m_state.viewport_org.y) / m_scale[1]) + m_state.window_org.y);
}

CRect CDrawContext::DPtoLP(const CRect& r) const
{
    // The corners are converted one by one, so in a mode with y upwards the result has top above
    // bottom in value; GetClipBox normalises it for that reason.
    const CPoint a = DPtoLP(r.TopLeft());
    const CPoint b = DPtoLP(r.BottomRight());
    return CRect(a.x, a.y, b.x, b.y);
}

CSize CDrawContext::LPtoDP(CSize s) const
{
    // A size has no direction, so the sign of the y scale is dropped and origins play no part.
    return CSize(RoundToInt(s.cx * std::fabs(m_scale[0])), RoundToInt(s.cy * std::fabs(m_scale[1])));
}

CSize CDrawContext::DPtoLP(CSize s) const
{
    return CSize(RoundToInt(s.cx / std::fabs(m_scale[0])), RoundToInt(s.cy / std::fabs(m_scale[1])));
}

int CDrawContext::DevicePenWidth(int logical_width) const
{
    if (logical_width <= 0)
        return 1;
    // A thin pen never vanishes: width 1 in LoMetric at 96 dpi rounds to 0 and is raised to 1
    // pixel.
    return std::max(1, RoundToInt(logical_width * std::fabs(m_scale[0])));
}

int CDrawContext::DeviceFontHeight(int logical_height) const
{
    if (logical_height == 0)
        return 0;
    // The sign of the height survives scaling: -40 in LoMetric at 96 dpi gives -15. A height that
    // rounds to 0 becomes 1 or -1, because 0 is kept for a request of 0.
    int h = RoundToInt(logical_height * std::fabs(m_scale[1]));
    if (h == 0)
        h = logical_height < 0 ? -1 : 1;
    return h;
}

void CDrawContext::SelectClipRect(const CRect& r)
{
    ++m_clip_serial;
    m_state.clip = Clip{};
    m_state.clip.kind = ClipKind::Rects;
    // Converted at once, so later changes of map mode or origin leave the clip where it is.
    // Normalising is needed because a flipped y axis swaps top and bottom.
    m_state.clip.rects.push_back(Normalised(LPtoDP(r)));
    OnStateChanged();
}

void CDrawContext::AddClipRect(const CRect& r)
{
    // With no rectangle clip in force there is nothing to extend, so the rectangle becomes the
    // whole clip.
    if (m_state.clip.kind != ClipKind::Rects) {
        SelectClipRect(r);
        return;
    }
    ++m_clip_serial;
    m_state.clip.rects.push_back(Normalised(LPtoDP(r)));
    OnStateChanged();
}

CRect CDrawContext::GetClipBox() const
{
    // Any clip not made of rectangles reports the full device area; otherwise the box encloses all
    // the rectangles, gaps between them included.
    CRect box(0, 0, m_caps.size.cx, m_caps.size.cy);
    const Clip& clip = m_state.clip;
    if (clip.kind == ClipKind::Rects && !clip.rects.empty()) {
        box = clip.rects.front();
        for (const CRect& r : clip.rects) {
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
    }
    return Normalised(DPtoLP(box));
}

int CDrawContext::SaveDC()
{
    m_saved.push_back(m_state);
    // The returned depth, 1 for the first save, is the level that RestoreDC takes to come back to
    // this state.
    return static_cast<int>(m_saved.size());
}

// A negative level counts back from the latest save, a positive one names a save by its depth.
// With three saves, -1 restores the third and keeps two, while 1 restores the first and keeps
// none. Level 0 or one beyond the stack returns false and changes nothing.
bool CDrawContext::RestoreDC(int level)
{
    if (m_saved.empty())
        return false;
    std::size_t keep;  // states left on the stack afterwards
    if (level < 0) {
        // Widened before negating, since the lowest int has no positive counterpart.
        const std::size_t back = static_cast<std::size_t>(-static_cast<long long>(level));
        if (back > m_saved.size())
            return false;
        keep = m_saved.size() - back;
    } else {
        if (level == 0 || static_cast<std::size_t>(level) > m_saved.size())
            return false;
        keep = static_cast<std::size_t>(level) - 1;
    }
    m_state = m_saved[keep];
    m_saved.resize(keep);
    // The restored clip may differ from the current one, so the serial moves on here as it does
    // for a new clip.
    ++m_clip_serial;
    UpdateScale();
    OnStateChanged();
    return true;
}

void CDrawContext::MoveTo(CPoint p)
{
    m_state.current = p;
    DoMove(p);
}

void CDrawContext::LineTo(CPoint p)
{
    const CPoint from = m_state.current;
    m_state.current = p;
    DoLine(from, p);
}

void CDrawContext::DoLine(CPoint from, CPoint to)
{
    const CPoint points[2] = {from, to};
    Polyline(points, 2);
}

void CDrawContext::DrawEdgeRaised(const CRect& r)
{
    // Converted under the caller's mapping; the switch to Text with zero origins then makes
    // logical units equal pixels, so the edges are one pixel wide in any map mode.
    const CRect d = Normalised(LPtoDP(r));
    if (d.Width() < 2 || d.Height() < 2)
        return;
    CSaveDC saved(*this);
    SetMapMode(MapMode::Text);
    SetViewportOrg(CPoint(0, 0));
    SetWindowOrg(CPoint(0, 0));
    SetROP2(RasterOp::CopyPen);
    // Right and bottom lie just outside the rectangle, so a 10 by 10 one at the origin has its
    // last column and row at 9. The bottom-right colour is drawn second and wins where the two
    // paths meet.
    auto frame = [this](const CRect& e, COLORREF top_left, COLORREF bottom_right) {
        SelectPen(Pen{PenStyle::Solid, 0, top_left});
        MoveTo(e.left, e.bottom - 1);
        LineTo(e.left, e.top);
        LineTo(e.right - 1, e.top);
        SelectPen(Pen{PenStyle::Solid, 0, bottom_right});
        MoveTo(e.right - 1, e.top);
        LineTo(e.right - 1, e.bottom - 1);
        LineTo(e.left - 1, e.bottom - 1);
    };
    frame(d, GetSysColour(SysColour::ButtonLight), GetSysColour(SysColour::ButtonDarkShadow));
    const CRect inner(d.left + 1, d.top + 1, d.right - 1, d.bottom - 1);
    // A 3 by 3 rectangle leaves a 1 by 1 inside and gets the outer frame only; 4 by 4 is the
    // smallest with both.
    if (inner.Width() >= 2 && inner.Height() >= 2)
        frame(inner, GetSysColour(SysColour::ButtonHighlight), GetSysColour(SysColour::ButtonShadow));
}

void CDrawContext::DrawFocusRect(const CRect& r)
{
    const CRect d = Normalised(LPtoDP(r));
    if (d.IsRectEmpty())
        return;
    CSaveDC saved(*this);
    SetMapMode(MapMode::Text);
    SetViewportOrg(CPoint(0, 0));
    SetWindowOrg(CPoint(0, 0));
    // XOR with white inverts the pixels, so drawing the same rectangle a second time removes it.
    // The null brush leaves the inside untouched.
    SetROP2(RasterOp::XorPen);
    SelectPen(Pen{PenStyle::Dot, 0, RGB(255, 255, 255)});
    SelectBrush(kNullBrush);
    Rectangle(d);
}

}  // namespace qx
