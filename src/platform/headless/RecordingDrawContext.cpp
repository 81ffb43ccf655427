/*
 * Records drawing calls and, when there is a target image, paints the simple ones into it. The
 * drawing overrides go through Add, which copies the current attributes into a new record; the
 * caller then fills in geometry, text or colour in logical units. Painting comes after recording:
 * LPtoDP gives device units, and what falls outside the image is cut off. Text sizes come from one
 * chain, GetTextMetrics to GetTextExtent to DrawText, so the three agree with each other.
 */
#include "platform/headless/RecordingDrawContext.h"

#include "platform/ImageBuffer.h"

#include <algorithm>
#include <cmath>

namespace qx {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so "é", stored as C3
// A9, counts once. Malformed text is not detected.
std::size_t CodePoints(std::string_view text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace

// The target is kept as a bare pointer and must outlive the context; with null, calls are only
// recorded.
CRecordingDrawContext::CRecordingDrawContext(const DeviceCaps& caps, CImageBuffer* target)
    : CDrawContext(caps), m_target(target)
{
}

DeviceCaps CRecordingDrawContext::ScreenCaps()
{
    DeviceCaps caps;
    caps.size = CSize(1024, 768);
    return caps;
}

DeviceCaps CRecordingDrawContext::PrinterCaps()
{
    DeviceCaps caps;
    caps.dpi_x = 600.0;
    caps.dpi_y = 600.0;
    // 210 mm / 25.4 * 600 = 4960.6 and 297 mm / 25.4 * 600 = 7015.7, both cut to whole pixels.
    caps.size = CSize(4960, 7015);
    caps.printing = true;
    return caps;
}

// Returns copies, so they survive ClearCalls and later drawing. The name must match exactly; an
// unknown one gives an empty list.
std::vector<DrawCall> CRecordingDrawContext::CallsOf(const std::string& op) const
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : m_calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

// The reference points into m_calls and holds only until the next Add or ClearCalls, so callers
// finish the record before anything else is recorded.
DrawCall& CRecordingDrawContext::Add(const char* op)
{
    const auto& s = CurrentState();
    DrawCall call;
    call.op = op;
    call.in_path = m_in_path;
    call.pen = s.pen;
    call.brush = s.brush;
    call.font = s.font;
    call.text_colour = s.text_colour;
    call.bk_colour = s.bk_colour;
    call.bk_mode = s.bk_mode;
    call.rop = s.rop;
    call.map_mode = s.map_mode;
    call.clipped = HasClip();
    m_calls.push_back(std::move(call));
    return m_calls.back();
}

void CRecordingDrawContext::Polyline(const CPoint* points, int count)
{
    // A null or empty point list leaves no record at all.
    if (!points || count < 1)
        return;
    Add("Polyline").points.assign(points, points + count);
}

void CRecordingDrawContext::Polygon(const CPoint* points, int count)
{
    if (!points || count < 1)
        return;
    Add("Polygon").points.assign(points, points + count);
}

void CRecordingDrawContext::Rectangle(const CRect& r)
{
    Add("Rectangle").rect = r;
}

void CRecordingDrawContext::Ellipse(const CRect& r)
{
    Add("Ellipse").rect = r;
}

void CRecordingDrawContext::Arc(const CRect& r, CPoint start, CPoint end)
{
    DrawCall& c = Add("Arc");
    c.rect = r;
    c.points = {start, end};
}

void CRecordingDrawContext::FillSolidRect(const CRect& r, COLORREF colour)
{
    DrawCall& c = Add("FillSolidRect");
    c.rect = r;
    c.colour = colour;
    if (m_target) {
        CRect d = LPtoDP(r);
        // Conversion can swap the edges, for instance when logical y grows upwards, and the loops
        // below need top <= bottom and left <= right.
        d.NormalizeRect();
        // Right and bottom are exclusive: on an image 8 wide, a span from -5 to 10 becomes 0 to 8.
        const int x0 = std::max(0, d.left), x1 = std::min(m_target->Width(), d.right);
        const int y0 = std::max(0, d.top), y1 = std::min(m_target->Height(), d.bottom);
        const std::uint32_t pixel = CImageBuffer::ToPixel(colour);
        // A rectangle beyond the right edge gives x0 = 20, x1 = 8 on that image; the max turns
        // this reversed range into an empty one.
        for (int y = y0; y < y1; ++y)
            std::fill(m_target->Row(y) + x0, m_target->Row(y) + std::max(x0, x1), pixel);
    }
}

void CRecordingDrawContext::BeginPath()
{
    // Recorded before the flag is set, while the closing calls clear it first, so in_path marks
    // just the calls in between.
    Add("BeginPath");
    m_in_path = true;
}

void CRecordingDrawContext::EndPath()
{
    m_in_path = false;
    Add("EndPath");
}

void CRecordingDrawContext::FillPath()
{
    // Clears the flag as well, so a path filled without EndPath does not mark the calls after it.
    m_in_path = false;
    Add("FillPath");
}

void CRecordingDrawContext::StrokePath()
{
    m_in_path = false;
    Add("StrokePath");
}

void CRecordingDrawContext::StrokeAndFillPath()
{
    m_in_path = false;
    Add("StrokeAndFillPath");
}

void CRecordingDrawContext::TextOut(CPoint p, std::string_view text)
{
    DrawCall& c = Add("TextOut");
    c.points = {p};
    c.text = std::string(text);
}

// Measures the text as a single line. With DT_CALCRECT it only resizes r from its top left corner
// and records nothing; otherwise r is left as it is.
int CRecordingDrawContext::DrawText(std::string_view text, CRect& r, unsigned flags)
{
    const CSize extent = GetTextExtent(text);
    if (flags & DT_CALCRECT) {
        // Where logical y grows upwards, bottom lies below top in value: top 0 and a height of 20
        // give bottom -20. The returned height keeps its sign.
        const int sign = ScaleY() < 0 ? -1 : 1;
        r.right = r.left + extent.cx;
        r.bottom = r.top + sign * extent.cy;
        return extent.cy;
    }
    DrawCall& c = Add("DrawText");
    c.rect = r;
    c.text = std::string(text);
    c.flags = flags;
    return extent.cy;
}

// A negative height gives the em, a positive one the cell. Height -100 yields em 100, cell 115,
// ascent 92, descent 23, internal leading 15 and average width 50; height 115 yields the same.
TextMetrics CRecordingDrawContext::GetTextMetrics()
{
    // Fixed proportions: an em of |height| for a character height, 15 %
    // internal leading, ascent 80 % of the cell.
    const int h = GetFont().height;
    int cell;
    int em;
    if (h < 0) {
        em = -h;
        cell = static_cast<int>(std::lround(em * 1.15));
    } else if (h > 0) {
        cell = h;
        em = static_cast<int>(std::lround(h / 1.15));
    } else {
        // With no height set, the cell is 16 device pixels converted to logical units.
        cell = DPtoLP(CSize(16, 16)).cy;
        em = static_cast<int>(std::lround(cell / 1.15));
    }
    TextMetrics tm;
    tm.height = cell;
    tm.ascent = static_cast<int>(std::lround(cell * 0.8));
    // Taken as the remainder, so ascent and descent add up to the height despite rounding.
    tm.descent = cell - tm.ascent;
    tm.internal_leading = cell - em;
    tm.ave_char_width = std::max(1, static_cast<int>(std::lround(em * 0.5)));
    return tm;
}

// Every code point has the average width: "abc" at height -100 measures 150 by 115.
CSize CRecordingDrawContext::GetTextExtent(std::string_view text)
{
    const TextMetrics tm = GetTextMetrics();
    return CSize(static_cast<int>(CodePoints(text)) * tm.ave_char_width, tm.height);
}

void CRecordingDrawContext::StretchImage(const CImageBuffer& image, const CRect& dest)
{
    DrawCall& c = Add("StretchImage");
    c.rect = dest;
    c.image_size = CSize(image.Width(), image.Height());
    if (!m_target || image.IsEmpty())
        return;
    CRect d = LPtoDP(dest);
    d.NormalizeRect();
    // Also keeps the divisions by d.Height() and d.Width() below from dividing by zero.
    if (d.IsRectEmpty())
        return;
    for (int y = std::max(0, d.top); y < std::min(m_target->Height(), d.bottom); ++y) {
        // Picks the nearest source row at or before the position: 2 rows stretched over 4 give 0,
        // 0, 1, 1. Counting from the uncut d.top keeps the scale when part of the picture lies off
        // the target, and long long keeps the product from overflowing.
        const int sy = static_cast<int>(static_cast<long long>(y - d.top) * image.Height() / d.Height());
        for (int x = std::max(0, d.left); x < std::min(m_target->Width(), d.right); ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x - d.left) * image.Width() / d.Width());
            m_target->Row(y)[x] = image.Row(sy)[sx];
        }
    }
}

void CRecordingDrawContext::SetPixel(CPoint p, COLORREF colour)
{
    DrawCall& c = Add("SetPixel");
    c.points = {p};
    c.colour = colour;
    if (m_target) {
        const CPoint d = LPtoDP(p);
        // A point off the image stays in the record but paints nothing.
        if (d.x >= 0 && d.y >= 0 && d.x < m_target->Width() && d.y < m_target->Height())
            m_target->Row(d.y)[d.x] = CImageBuffer::ToPixel(colour);
    }
}

void CRecordingDrawContext::DoMove(CPoint to)
{
    Add("MoveTo").points = {to};
}

// Keeps both ends, so a LineTo record can be checked without looking up the MoveTo before it.
void CRecordingDrawContext::DoLine(CPoint from, CPoint to)
{
    Add("LineTo").points = {from, to};
}

}  // namespace qx
