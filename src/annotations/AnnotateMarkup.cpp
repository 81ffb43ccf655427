// CAnnotate: the scaled fonts and the markup-text drawer that annotations,
// block and tile drawing share.
#include "annotations/Annotate.h"

#include "annotations/AnnotateTokens.h"
#include "platform/DrawContext.h"
#include "settings/DisplaySettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Shared by all scaled fonts in the program. SetFontFactor is the one writer and keeps it finite
// and above zero.
double FontFactor = 1.0;

// Clamps before the cast because converting an out-of-range double to int is undefined. The cast
// drops the fraction, so 15 at 1.5 gives 22.
int Scaled(int v, double f) { return static_cast<int>(std::clamp(v * f, -1e6, 1e6)); }

}  // namespace

// The sign of the rotation follows the display setting for screen or printer; without settings it
// is negative, and a null context counts as not printing.
int annotate_tokens::TextEscapement(const qx::CDrawContext* dc, int tenths_of_degree)
{
    const CDisplaySettings* settings = GetDisplaySettings();
    if (settings && settings->VerticalTextAngle(dc && dc->IsPrinting()) > 0)
        return tenths_of_degree;
    return -tenths_of_degree;
}

double CAnnotate::GetFontFactor() { return FontFactor; }

void CAnnotate::SetFontFactor(double factor)
{
    // NaN, infinities, zero and negative factors are ignored and the previous factor stays in
    // force.
    if (std::isfinite(factor) && factor > 0.0)
        FontFactor = factor;
}

// Scales the height in place, so a second call on the same font applies the factor twice. Callers
// pass a fresh copy.
void CAnnotate::CreateScaledFont(qx::LogFont& font) { font.height = Scaled(font.height, FontFactor); }

// Needs i inside the text. The result is at least 1, even for a stray continuation byte, so loops
// that step by it always advance.
std::size_t annotate_tokens::CharacterLength(const std::string& text, std::size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    // Stops at the end of the text or at a byte that is no continuation, so a three-byte character
    // cut after two bytes counts as 2.
    while (n < length && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

int CAnnotate::DrawMarkupText(qx::CDrawContext* dc, int x, int y, qx::LogFont font, const std::string& text,
                              int& width, int measure_only, int vertical)
{
    return annotate_tokens::DrawMarkup(dc, x, y, font, text, width, measure_only, vertical, nullptr);
}

int annotate_tokens::DrawMarkup(qx::CDrawContext* dc, int x, int y, qx::LogFont font, const std::string& text,
                                int& width, int measure_only, int vertical, const MarkupSwitch* special)
{
    using F = CAnnotate;
    if (!dc)
        return 0;
    dc->SetBkMode(qx::BkMode::Transparent);
    // Must come before the variants below are copied from font, so that all of them are rotated
    // alike.
    if (vertical)
        font.escapement = font.orientation = TextEscapement(dc, 900);
    qx::LogFont base = font;
    F::CreateScaledFont(base);
    qx::LogFont small = font;
    // Reduced first and scaled afterwards: height 20 becomes 15, then the font factor applies.
    small.height = static_cast<int>(small.height * 0.75);
    small.width = static_cast<int>(small.width * 0.75);
    F::CreateScaledFont(small);
    qx::LogFont underlined = font;
    underlined.underline = true;
    F::CreateScaledFont(underlined);
    qx::LogFont bold = font;
    bold.weight = 700;
    bold.underline = false;
    F::CreateScaledFont(bold);
    qx::LogFont bold_underlined = font;
    bold_underlined.weight = 700;
    bold_underlined.underline = true;
    F::CreateScaledFont(bold_underlined);

    const qx::LogFont previous = dc->SelectFont(base);
    const int h = dc->GetTextExtent("0123456789").cy;
    // With h 18, horizontal text shifts y by -6 after '*' and by 3 inside '<'; vertical text
    // shifts x by 6 and -3 instead.
    const int sub = vertical ? h / 3 : -(h / 3);
    const int super = vertical ? -(h / 6) : h / 6;

    bool run = false;
    int depth = 0;
    int shift = 0;
    int advance = vertical ? y : x;
    width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '*' run has no closing mark and ends at a capital, an opening bracket or, outside '<',
        // a minus or equals sign. In "C*2H" the 2 is small and the H is back in the base font.
        if ((c >= 'A' && c <= 'Z') || c == '(' || c == '{' || c == '[' || ((c == '-' || c == '=') && depth == 0)) {
            if (run) {
                shift = 0;
                dc->SelectFont(base);
            }
            run = false;
        }
        switch (c) {
        case '*':
            run = true;
            shift = sub;
            dc->SelectFont(small);
            continue;
        case '~':
            run = false;
            shift = 0;
            // Lasts for one character, since the end of the loop selects the base or small font
            // again. The two underline marks work the same way.
            dc->SelectFont(bold);
            continue;
        case '_':
            run = false;
            shift = 0;
            dc->SelectFont(underlined);
            continue;
        case '\\':
            run = false;
            shift = 0;
            dc->SelectFont(bold_underlined);
            continue;
        case '<':
            run = false;
            ++depth;
            shift = super;
            dc->SelectFont(small);
            continue;
        case '>':
            run = false;
            --depth;
            shift = 0;
            dc->SelectFont(base);
            continue;
        default:
            break;
        }
        // The callback sees a character only after the marks above are handled; when it returns
        // true, the character is neither drawn nor measured here.
        if (special && (*special)(text, i))
            continue;
        if (c == ')' || c == '}' || c == '\t' || c == ' ' || c == ']') {
            run = false;
            shift = 0;
            dc->SelectFont(base);
        }
        // A character of several bytes is drawn and measured whole.
        const std::size_t bytes = CharacterLength(text, i);
        const std::string_view one(text.data() + i, bytes);
        // The loop's own increment adds the last byte, so a three-byte character moves i by 2
        // here.
        i += bytes - 1;
        if (!measure_only) {
            if (vertical)
                dc->TextOut(x + shift, advance, one);
            else
                dc->TextOut(advance, y + shift, one);
        }
        // Measured before the font changes below, so the width belongs to the font the character
        // was drawn in. It accumulates in measuring passes too.
        const int w = dc->GetTextExtent(one).cx;
        advance += w;
        width += w;
        dc->SelectFont((depth > 0 || run) ? small : base);
    }
    dc->SelectFont(previous);
    return 1;
}

// Measures first, then draws around the middle: for a rect from 100 to 300 and a width of 80 the
// text starts at 160.
int CAnnotate::DrawMarkupTextCentred(qx::CDrawContext* dc, const std::string& text, const qx::CRect& rect,
                                     const qx::LogFont& font)
{
    int width = 0;
    DrawMarkupText(dc, 0, 0, font, text, width, 1, 0);
    DrawMarkupText(dc, (rect.left + rect.right) / 2 - width / 2, rect.bottom, font, text, width, 0, 0);
    return 1;
}

void CAnnotate::StripMarkup(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '$') {
            // Skips the two characters after '$' as well, so "a$12b" becomes "ab"; a '$' near the
            // end just finishes the loop.
            i += 2;
            continue;
        }
        // Testing single bytes is enough in UTF-8, because these marks are ASCII and never occur
        // inside a longer character.
        if (c == '#' || c == '*' || c == '<' || c == '>' || c == '\\' || c == '_' || c == '|' || c == '~')
            continue;
        out += c;
    }
    text = std::move(out);
}
