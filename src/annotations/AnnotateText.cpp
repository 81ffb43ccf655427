// CAnnotate: the drawers of plain text, wrapped text and peak labels.
#include "annotations/Annotate.h"

#include "annotations/AnnotateTextSetup.h"
#include "annotations/AnnotateTokens.h"
#include "geometry/Transform.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>

using namespace annotate_tokens;

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// What every text drawer reads and selects first; the destructor puts the
// context's text colour, background mode and font back.
CAnnotate::TextSetup::TextSetup(const CAnnotate& a, const char* kind, const CVamasBlock* block,
                                const CTransform& t, qx::CDrawContext* context, Rotation rotate)
    : dc(context)
{
    // The kind is matched as a prefix, so "annot text" also accepts a command that begins with
    // "annot text peak". On a mismatch, or without a block or context, `ok` stays false: the
    // context has not been touched, and the destructor leaves it alone.
    std::string copy = qx::TrimLeft(a.GetCommand());
    if (copy.rfind(kind, 0) != 0 || !block || !dc)
        return;
    // ParseStyle works on a second copy, which keeps `copy` whole for the angle token read further
    // down.
    std::string style = copy;
    if (!ParseStyle(style, t, colour, font, x, y, vertical))
        return;
    // From here on the context is changed, so `ok` must be set for the destructor to put it back.
    ok = true;
    old_colour = dc->SetTextColor(colour);
    old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    old_font = dc->GetFont();
    // The vertical flag wins over an angle token. The font takes tenths of a degree, whose sign
    // TextEscapement settles, while `angle` holds radians in the sign of the command for the
    // layout sums of the drawers.
    if (rotate != Rotation::None) {
        int n = 0;
        if (vertical) {
            font.escapement = font.orientation = TextEscapement(dc, 900);
            angle = kPi / 2.0;
        } else if (rotate == Rotation::VerticalOrAngle && ParseAngleToken(copy, n) && n != 0) {
            font.escapement = font.orientation = TextEscapement(dc, n);
            // atan(1)/45 is pi/180, so a token of 450 is 45 degrees and gives about 0.785.
            angle = (n / 10.0) * std::atan(1.0) / 45.0;
        }
    }
    // Only the copy is scaled. `font` keeps the unscaled size, which is what the drawers hand to
    // DrawMarkupText.
    qx::LogFont scaled = font;
    CreateScaledFont(scaled);
    dc->SelectFont(scaled);
    metrics = dc->GetTextMetrics();
}

// Drawers may call this early, to have the old colour and background mode back before the leader
// is drawn. The `restored` flag then stops the destructor from doing it again; the font stays
// selected until the end.
void CAnnotate::TextSetup::RestoreColours()
{
    if (!ok || restored)
        return;
    dc->SetBkMode(old_mode);
    dc->SetTextColor(old_colour);
    restored = true;
}

CAnnotate::TextSetup::~TextSetup()
{
    if (!ok)
        return;
    RestoreColours();
    dc->SelectFont(old_font);
}

// Any name other than "LineBra" is read as a BoxBra token. Callers take a non-zero result to mean
// that (px, py) holds an end point.
int CAnnotate::LeaderEnd(const char* bra, const CTransform& transform, int& px, int& py) const
{
    std::string copy = qx::TrimLeft(m_command);
    int is_data = 0;
    return std::string_view(bra) == "LineBra" ? ParseLineBra(copy, transform, px, py, is_data)
                                              : ParseBoxBra(copy, transform, px, py, is_data);
}

// A leader to (lx, ly) from the start point (sx, sy); level with the anchor
// it runs along the text's line, or under the text when it ends inside it.
void CAnnotate::DrawLeader(qx::CDrawContext* dc, int x, int y, int cx, int sx, int sy, int descent, int lx, int ly)
{
    // For text at x = 100 that is 50 wide, a level end at 80 draws from 100 to 80, one at 200
    // draws from 150 to 200, and one at 120 draws from 150 back to 120, one descent below sy so
    // that the line does not cross the text.
    if (ly != y) {
        dc->MoveTo(sx, sy);
        dc->LineTo(lx, ly);
    } else if (lx < x) {
        dc->MoveTo(x, y);
        dc->LineTo(lx, y);
    } else if (lx > x + cx) {
        dc->MoveTo(x + cx, y);
        dc->LineTo(lx, y);
    } else {
        dc->MoveTo(x + cx, sy - descent);
        dc->LineTo(lx, sy - descent);
    }
}

int CAnnotate::DrawPlainText(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    TextSetup s(*this, "annot text", block, transform, dc, Rotation::VerticalOrAngle);
    if (!s.ok)
        return 1;
    qx::CSize extent = dc->GetTextExtent(m_text);
    // DrawLeader needs the horizontal span, which for vertical text is the height of the unrotated
    // extent.
    if (s.vertical)
        std::swap(extent.cx, extent.cy);
    dc->TextOut(s.x, s.y, m_text);
    s.RestoreColours();
    // The leader starts one ascent from the anchor, at right angles to the baseline. With an
    // ascent of 20 and the anchor at (100, 200) that is (100, 180) for level text and (120, 200)
    // for vertical text.
    int ax = ClampToClient(s.x + std::sin(s.angle) * s.metrics.ascent);
    const int ay = ClampToClient(s.y - std::cos(s.angle) * s.metrics.ascent);
    int lx = 0, ly = 0;
    if (!LeaderEnd("LineBra", transform, lx, ly))
        return 1;
    // A rotated text whose leader ends exactly above or below the anchor starts it at the anchor's
    // x, so the line stays upright.
    if ((s.vertical || std::fabs(s.angle) > 1e-6) && lx == s.x)
        ax = s.x;
    DrawLeader(dc, s.x, s.y, extent.cx, ax, ay, s.metrics.descent, lx, ly);
    return 1;
}

// Fills lines greedily, measuring words without their markup. With a wrap width of 100 and words
// that measure 45, 35 and 55 with their leading blank, the sums are 45, 80 and 135, so the third
// word opens a second line.
int CAnnotate::WrapText(qx::CDrawContext* dc, const std::string& text, int wrap_width, std::vector<std::string>& lines)
{
    lines.clear();
    // The added blank ends the last word like the others. Blank text becomes a single blank, is
    // stopped by the test for position 0 and gives no lines.
    std::string rest = qx::Trim(text) + " ";
    // Each round takes at least one character off `rest`, so its length bounds the loop.
    const std::size_t rounds = rest.size();
    auto measure = [dc](std::string word) {
        StripMarkup(word);
        return dc->GetTextExtent(word).cx;
    };
    std::string line;
    int running = 0;
    for (std::size_t round = 0; round < rounds; ++round) {
        const std::size_t blank = rest.find(' ');
        if (blank == 0 || blank == std::string::npos)
            break;
        std::string word = " " + rest.substr(0, blank);
        rest = qx::TrimLeft(std::string_view(rest).substr(blank));
        running += measure(word);
        if (running < wrap_width) {
            if (line.empty())
                word.erase(0, 1);
            line += word;
        } else {
            lines.push_back(line);
            word.erase(0, 1);
            line = word;
            running = measure(word);
        }
        // The last line has no following word to push it out, so it is stored here.
        if (rest.empty() && !line.empty()) {
            lines.push_back(line);
            break;
        }
    }
    return static_cast<int>(lines.size());
}

int CAnnotate::DrawWrappedText(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    TextSetup s(*this, "annot text", block, transform, dc, Rotation::None);
    if (!s.ok)
        return 1;
    const int cx = dc->GetTextExtent(m_text).cx;
    int x = s.x;
    int lx = 0, ly = 0;
    std::vector<std::string> lines;
    bool moved = false;
    // In this drawer LineBra is the opposite edge of the text box, not a leader; the leader comes
    // from BoxBra. Without LineBra no lines are made and no text is drawn.
    if (LeaderEnd("LineBra", transform, lx, ly)) {
        int left = x, right = lx;
        // The box may have been dragged leftwards; x is then moved to its left edge, as the lines
        // start there.
        if (x > lx) {
            left = lx;
            right = x;
            x = lx;
            moved = true;
        }
        int width = right - left;
        if (width == 0)
            width = cx;
        WrapText(dc, m_text, width, lines);
    }
    const int h = s.metrics.height;
    int widest = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        int w = 0;
        DrawMarkupText(dc, x, s.y - static_cast<int>(j) * h, s.font, lines[j], w, 0, 0);
        widest = std::max(widest, w);
    }
    s.RestoreColours();
    // y falls from line to line: with the anchor at 500, a height of 20 and three lines, the
    // leader starts at 440, just under the text.
    int sy = s.y - static_cast<int>(lines.size()) * h;
    if (lines.empty() && moved)
        sy = ly;
    int sx = x + widest / 2;
    int bx = 0, by = 0;
    if (!LeaderEnd("BoxBra", transform, bx, by))
        return 1;
    if (s.vertical && bx == x)
        sx = x;
    DrawLeader(dc, x, s.y, cx, sx, sy, s.metrics.descent, bx, by);
    return 1;
}

int CAnnotate::DrawPeakLabel(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    TextSetup s(*this, "annot text peak", block, transform, dc, Rotation::VerticalOrAngle);
    if (!s.ok)
        return 1;
    const std::string text = qx::Trim(m_text);
    const qx::CSize extent = dc->GetTextExtent(text);
    int width = 0;
    if (s.vertical) {
        const int x = ClampToClient(s.x - 0.5 * extent.cy);
        DrawMarkupText(dc, x, s.y + ClampToClient(0.4 * extent.cy), s.font, text, width, 0, 1);
    } else {
        // (a, b) leads from the label's centre to its starting corner and is turned by the angle,
        // then y is raised by another half height. A level label 60 wide and 20 high starts 30
        // left of the anchor and 20 above it, which centres it over the peak.
        const double a = -extent.cx / 2.0, b = extent.cy / 2.0;
        const double c = std::cos(s.angle), n = std::sin(s.angle);
        const int x = ClampToClient(s.x + c * a - n * b);
        const int y = ClampToClient(s.y + n * a + c * b + extent.cy / 2.0);
        DrawMarkupText(dc, x, y, s.font, text, width, 0, 0);
    }
    int lx = 0, ly = 0;
    if (LeaderEnd("LineBra", transform, lx, ly)) {
        dc->MoveTo(s.x, s.y);
        dc->LineTo(lx, ly);
    }
    return 1;
}
