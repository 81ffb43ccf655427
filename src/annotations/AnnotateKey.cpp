// CAnnotate: the three drawers of tile key entries and the room a vertical
// peak label takes, which the tile's autoscale asks for.
#include "annotations/Annotate.h"

#include "geometry/Transform.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"

#include <cstdlib>

namespace {

// What every key drawer sets up and restores: anchor, colour, font, the
// label's extent and its drawn width.
struct KeySetup {
    int x = 0, y = 0;
    qx::COLORREF colour = 0;
    qx::LogFont font;
    int vertical = 0;
    // Height of the scaled font, and the step from one row to the next in the symbol and line
    // entries.
    int char_height = 0;
    qx::CSize extent;
    // Drawn width with the markup marks left out, unlike extent, which measures the raw text with
    // its marks.
    int width = 0;
};

// Holds the context's previous state for one drawer call. The font and brush are only read here
// because they are selected later, while colour, mode and pen are replaced at once and their old
// values kept.
class KeyScope {
public:
    KeyScope(qx::CDrawContext* dc, const KeySetup& s, const qx::Pen& pen)
        : m_dc(dc),
          m_colour(dc->SetTextColor(s.colour)),
          m_mode(dc->SetBkMode(qx::BkMode::Transparent)),
          m_font(dc->GetFont()),
          m_pen(dc->SelectPen(pen)),
          m_brush(dc->GetBrush())
    {
    }
    // Runs on each return after the scope was built, so a drawer can select fonts, pens and
    // brushes freely without restoring them itself.
    ~KeyScope()
    {
        m_dc->SelectBrush(m_brush);
        m_dc->SelectPen(m_pen);
        m_dc->SelectFont(m_font);
        m_dc->SetBkMode(m_mode);
        m_dc->SetTextColor(m_colour);
    }
    // A copy would restore the context a second time, possibly after someone else had changed it.
    KeyScope(const KeyScope&) = delete;
    KeyScope& operator=(const KeyScope&) = delete;

private:
    qx::CDrawContext* m_dc;
    qx::COLORREF m_colour;
    qx::BkMode m_mode;
    qx::LogFont m_font;
    qx::Pen m_pen;
    qx::Brush m_brush;
};

// On false nothing in the context has been touched yet, so the drawers return before they build a
// KeyScope.
bool ReadKey(const CAnnotate& a, const CTransform& t, qx::CDrawContext* dc, KeySetup& s)
{
    if (!dc || !a.IsKind("annot key"))
        return false;
    // The parser works on a copy, so the annotation keeps its command.
    std::string command = a.GetCommand();
    return CAnnotate::ParseStyle(command, t, s.colour, s.font, s.x, s.y, s.vertical) != 0;
}

// Selects the entry's font and measures the label (after the caller's
// scope saved the context).
void Measure(const CAnnotate& a, qx::CDrawContext* dc, KeySetup& s)
{
    qx::LogFont scaled = s.font;
    CAnnotate::CreateScaledFont(scaled);
    dc->SelectFont(scaled);
    s.char_height = dc->GetTextMetrics().height;
    s.extent = dc->GetTextExtent(a.GetText());
    // Passes the unscaled font because DrawMarkupText applies the font factor itself. With height
    // 20 and factor 1.5 it gets 30; passing the scaled font would give 45.
    CAnnotate::DrawMarkupText(dc, 0, 0, s.font, a.GetText(), s.width, 1, 0);
    dc->SelectFont(scaled);
}

// A left key starts at the anchor and grows towards larger x; any other key ends at the anchor and
// grows towards smaller x.
bool IsLeft(const CAnnotate& a) { return a.IsKind("annot key Left"); }

}  // namespace

int CAnnotate::DrawSymbolKeyEntry(const CTransform& transform, qx::CDrawContext* dc, int line_width, int row,
                                  int sample_index, int draw_symbols, int offset, int residual_height,
                                  const SymbolDrawer* symbol) const
{
    KeySetup s;
    if (!ReadKey(*this, transform, dc, s))
        return 1;
    KeyScope scope(dc, s, qx::Pen{qx::PenStyle::Solid, line_width, s.colour});
    Measure(*this, dc, s);
    const int h = s.char_height;
    // Distance of this row from the anchor, towards smaller y. Row 2 with h 16 and a residual
    // height of 40 gives 72 when offset is set, 32 otherwise.
    const int d = row * h + (offset ? residual_height : 0);
    int w = 0;
    const bool left = IsLeft(*this);
    const int label_x = left ? s.x : s.x - s.width;
    DrawMarkupText(dc, label_x, s.y - d, s.font, m_text, w, 0, 0);
    // A null pointer and an empty drawer both leave the label without a symbol.
    if (symbol && *symbol) {
        dc->SelectBrush(qx::SolidBrush(s.colour));
        if (draw_symbols) {
            // The symbol sits half a character height beyond the label's outer end. With anchor
            // 100, width 50 and h 16 its x is 158 for a left key and 42 otherwise.
            const int sx = left ? s.x + s.width + h / 2 : s.x - s.width - h / 2;
            (*symbol)(dc, sx, s.y - d - h / 2, sample_index);
        }
    }
    return 1;
}

int CAnnotate::DrawLineKeyEntry(const CTransform& transform, qx::CDrawContext* dc, int line_width, int shape_width,
                                int row, int sample_index, int draw_symbols, int offset, int residual_height,
                                const SymbolDrawer* symbol) const
{
    KeySetup s;
    if (!ReadKey(*this, transform, dc, s))
        return 1;
    KeyScope scope(dc, s, qx::Pen{qx::PenStyle::Solid, line_width, s.colour});
    Measure(*this, dc, s);
    // The remainder of a negative number is negative in C++, so without this the dash lookup below
    // would read before the array.
    if (sample_index < 0)
        sample_index = 0;
    const int h = s.char_height;
    const int l0 = std::abs((transform.GetClientX1() - transform.GetClientX2()) / 10);
    // Rows are spaced by the symbol size as well as the text height, so with shape_width 4 and h
    // 16 row 2 lies 40 from the anchor.
    const int d = row * (shape_width + h) + (offset ? residual_height : 0);
    // A tenth of the client width, but never shorter than the label with its margin: l0 60 against
    // 16 + 50 + 4 gives 70.
    const int length = std::max(l0, h + s.width + shape_width);
    // Styles repeat every five samples, so index 7 is drawn like index 2, as Dot.
    static constexpr qx::PenStyle kDashes[5] = {qx::PenStyle::Dash, qx::PenStyle::Solid, qx::PenStyle::Dot,
                                                qx::PenStyle::DashDot, qx::PenStyle::DashDotDot};
    const bool left = IsLeft(*this);
    int w = 0;
    DrawMarkupText(dc, left ? s.x : s.x - s.width, s.y - d, s.font, m_text, w, 0, 0);
    dc->SelectPen(qx::Pen{kDashes[sample_index % 5], line_width, s.colour});
    const int ly = s.y - d - h;
    dc->MoveTo(s.x, ly);
    dc->LineTo(left ? s.x + length : s.x - length, ly);
    if (symbol && *symbol && draw_symbols) {
        dc->SelectBrush(qx::SolidBrush(s.colour));
        // Back to a solid pen, or the symbol's outline would take the sample's dash style.
        dc->SelectPen(qx::Pen{qx::PenStyle::Solid, line_width, s.colour});
        (*symbol)(dc, left ? s.x + length - h / 2 : s.x + h / 2 - length, ly, sample_index);
    }
    return 1;
}

int CAnnotate::DrawScaleKeyEntry(const CTransform& transform, qx::CDrawContext* dc, int entries, int row,
                                 int entry_index, int both_sides, int offset, int residual_height) const
{
    KeySetup s;
    if (!ReadKey(*this, transform, dc, s))
        return 1;
    // Keeps the division below defined when entries is zero or negative.
    const int n = std::max(entries, 1);
    const int bar_w = std::abs((transform.GetClientX1() - transform.GetClientX2()) / 20);
    const int bar_h = std::abs(transform.GetClientY1() - transform.GetClientY2()) * 5 / 8;
    // Each entry gets an equal slice of the bar: 250 over 10 entries is 25. With 200 entries the
    // quotient is 1 and is raised to 2, so the whole bar then grows past bar_h.
    int m = bar_h / n;
    if (m < 2)
        m = 2;
    KeyScope scope(dc, s, qx::Pen{qx::PenStyle::Solid, m, s.colour});
    Measure(*this, dc, s);
    const int cy = s.extent.cy;
    // Includes one label height, which leaves room for row 0's label between the anchor and the
    // bar. Row 3 with m 25 and cy 16 gives 91, so its slice spans y - 116 to y - 91.
    const int d = row * m + cy + (offset ? residual_height : 0);
    const bool left = IsLeft(*this);
    qx::CRect bar = left ? qx::CRect(s.x, s.y - d - m, s.x + bar_w, s.y - d)
                         : qx::CRect(s.x - bar_w, s.y - d - m, s.x, s.y - d);
    dc->FillSolidRect(bar, s.colour);
    const int label_x = left ? s.x : s.x - s.width;
    int w = 0;
    if (row == 0)
        DrawMarkupText(dc, label_x, s.y - d + cy, s.font, m_text, w, 0, 0);
    // True for the slice that carries the label at the far end of the bar. With both_sides the
    // middle row qualifies too: row 3 for n 7 (3 * 2 + 1) and also for n 8 (3 * 2 + 2).
    bool bottom = entry_index + 1 == n;
    if (both_sides)
        bottom = bottom || (n % 2 == 1 ? row * 2 + 1 == n : row * 2 + 2 == n);
    if (bottom)
        DrawMarkupText(dc, label_x, s.y - d - m, s.font, m_text, w, 0, 0);
    return 1;
}

// Returns 1 and fills the three outputs only for a vertical peak label; on 0 they keep the
// caller's values.
int CAnnotate::GetPeakLabelExtent(const CTransform& transform, qx::CDrawContext* dc, int& x, int& lower_y,
                                  int& upper_y, int enabled) const
{
    // A reverse search from position 0 can match only at the start, so this is a prefix test.
    if (!enabled || !dc || m_command.rfind("annot text peak", 0) != 0)
        return 0;
    std::string command = m_command;
    qx::COLORREF colour = 0;
    qx::LogFont font;
    int px = 0, py = 0, vertical = 0;
    if (!ParseStyle(command, transform, colour, font, px, py, vertical) || !vertical)
        return 0;
    const std::string text = qx::Trim(m_text);
    qx::LogFont scaled = font;
    CreateScaledFont(scaled);
    const qx::LogFont old = dc->SelectFont(scaled);
    const int cy = dc->GetTextExtent(text).cy;
    int w = 0;
    // Only measures: w becomes the label's length along its vertical run, and the start point does
    // not affect it.
    DrawMarkupText(dc, px - static_cast<int>(0.5 * cy), py + static_cast<int>(0.4 * cy), font, text, w, 1, 1);
    dc->SelectFont(old);
    x = px;
    lower_y = py + static_cast<int>(0.4 * cy);
    // With py 300, cy 20 and w 80 the label takes 308 to 398; the extra half line height is a
    // margin past its end.
    upper_y = py + static_cast<int>(0.9 * cy) + w;
    return 1;
}
