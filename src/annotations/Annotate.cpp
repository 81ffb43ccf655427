/*
 * Writes, reads and edits the tokens held as plain text in an annotation's command string. A
 * reader searches for its word and shortens the string it was given, so calls that share one
 * string must follow the order of the tokens, while the getters work on a copy to keep the stored
 * command whole. Points are read as raw numbers with a unit flag first and mapped through the
 * transform to client coordinates after that. The editing methods replace one token inside the
 * stored command and keep the text around it.
 */
#include "annotations/Annotate.h"

#include "settings/DisplaySettings.h"
#include "geometry/Transform.h"
#include "annotations/AnnotateTokens.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>

namespace annotate_tokens {

// Only the first occurrence counts, and one at index 0 is treated as absent: "Data 1 2" gives
// npos, while " Data 1 2" gives 1.
std::size_t FindPastStart(const std::string& text, const char* word)
{
    const std::size_t at = text.find(word);
    return (at == std::string::npos || at == 0) ? std::string::npos : at;
}

// The text stays untouched when the word is not found; otherwise it begins right after the word,
// ready for a number scan.
bool CutAfterWordPastStart(std::string& text, const char* word)
{
    const std::size_t at = FindPastStart(text, word);
    if (at == std::string::npos)
        return false;
    text.erase(0, at + std::char_traits<char>::length(word));
    return true;
}

// Both numbers must scan before x or y is assigned, so a half-written pair leaves the caller's
// values alone. The numbers are not cut from the text; the next reader skips them by searching for
// its own word.
int ReadTwoNumbers(std::string& text, double& x, double& y)
{
    double a = 0.0, b = 0.0;
    if (qx::Scan(text.c_str(), "%lg %lg", &a, &b) != 2)
        return 0;
    x = a;
    y = b;
    return 1;
}

}  // namespace annotate_tokens

namespace {

using namespace annotate_tokens;

// The bracket token carries no unit of its own and takes it from the position token. For "annot
// Data 285 100 LineBra 290 50 LineKet" the result is is_data 1, x 290, y 50, with " 290 50
// LineKet" left in the text.
int ParseBracketValues(std::string& text, const char* bra, double& x, double& y, int& is_data)
{
    is_data = 0;
    const std::size_t at = FindPastStart(text, bra);
    if (at == std::string::npos)
        return 0;
    // The unit must be found before the erase below, which removes everything in front of the
    // bracket, normally including the position token. "Data" wins when both words are present, and
    // with neither the text is left uncut.
    int data = 0;
    if (FindPastStart(text, "Data") != std::string::npos)
        data = 1;
    else if (FindPastStart(text, "Display") == std::string::npos)
        return 0;
    text.erase(0, at + std::char_traits<char>::length(bra));
    if (!ReadTwoNumbers(text, x, y))
        return 0;
    // Set only once the numbers are read, so a failed call reports 0 here.
    is_data = data;
    return 1;
}

// Limited to +-(2^31 - 1), so that the result can be negated.
int ClampToInt(double v)
{
    // NaN is the one value unequal to itself. It needs its own test because it passes both range
    // checks below, and converting it to int is undefined.
    if (!(v == v))
        return 0;
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483647.0)
        return -2147483647;
    return static_cast<int>(v);
}

}  // namespace

namespace annotate_tokens {

// Keeps the conversion to int defined for far-off points and NaN, which becomes 0. Values inside
// the limit are truncated towards zero, so 10.9 gives 10 and -10.9 gives -10.
int ClampToClient(double v)
{
    constexpr double kLimit = 327670000.0;
    if (!(v == v))
        return 0;
    if (v >= kLimit)
        return static_cast<int>(kLimit);
    if (v <= -kLimit)
        return -static_cast<int>(kLimit);
    return static_cast<int>(v);
}

void MapToClient(const CTransform& t, double x, double y, int is_data, int& px, int& py)
{
    if (is_data) {
        px = t.XToClient(x);
        py = t.YToClient(y);
        return;
    }
    const double x1 = t.GetClientX1(), x2 = t.GetClientX2();
    const double y1 = t.GetClientY1(), y2 = t.GetClientY2();
    // With client x from 100 to 500, y1 = 220 and y2 = 20, the fractions (0.25, 0.75) give px =
    // 100 + 400 * 0.25 = 200 and py = 20 + 200 * 0.75 = 170. Fractions outside 0 to 1 are allowed
    // and land outside the rectangle.
    px = ClampToClient(x1 + (x2 - x1) * x);
    py = ClampToClient(y2 + (y1 - y2) * y);
}

// The inverse of the Display branch of MapToClient, starting from data coordinates. The abscissa
// is a fraction of the data range, while the ordinate goes through YToClient and so follows the
// transform's own vertical mapping.
bool ToDisplayFractions(const CTransform& t, double x, double y, double& fx, double& fy)
{
    const double x1 = t.GetDataXMin();
    const double width = t.GetDataXMax() - x1;
    const double height = static_cast<double>(t.GetClientY1()) - t.GetClientY2();
    // Written as a negated comparison so that a NaN extent is refused along with an empty one. The
    // absolute value lets reversed axes through: a range from 1200 to 1000 has width -200, and x =
    // 1150 gives -50 / -200 = 0.25.
    if (!(std::fabs(width) > 1e-200) || !(std::fabs(height) > 1e-200))
        return false;
    fx = (x - x1) / width;
    fy = (t.YToClient(y) - static_cast<double>(t.GetClientY2())) / height;
    return true;
}

// Replaces the word at `at` and everything up to `following`, which is itself kept. Splicing "Data
// 3 4 " into "annot Data 1 2 RGB(0,0,0)" with "RGB" following gives "annot Data 3 4 RGB(0,0,0)".
// The token must bring its own trailing blank.
void SpliceToken(std::string& command, std::size_t at, std::size_t word_length, const std::string& token,
                 const char* following)
{
    const std::size_t after = at + word_length;
    std::string tail;
    const std::size_t next = command.find(following, after);
    if (next != std::string::npos) {
        tail = command.substr(next);
    } else {
        // Without the following word there is no end mark, so at most two numbers after the word
        // are dropped and the remainder is kept.
        std::string_view rest = std::string_view(command).substr(after);
        for (int i = 0; i < 2; ++i) {
            double value = 0.0;
            std::size_t used = 0;
            if (!qx::ParseDoublePrefix(rest, value, &used))
                break;
            rest.remove_prefix(used);
        }
        // `rest` is a view into `command`, so the tail must be held in its own string before
        // `command` is reassigned.
        tail = qx::TrimLeft(rest);
    }
    command = command.substr(0, at) + token + tail;
}

}  // namespace annotate_tokens

namespace {

using namespace annotate_tokens;

// `values` is the reader that picks the token: position, LineBra or BoxBra. px and py are written
// only after it succeeds, but is_data and the cut text can change on failure too.
int ParsePoint(std::string& text, const CTransform& transform, int& px, int& py, int& is_data,
               int (*values)(std::string&, double&, double&, int&))
{
    double x = 0.0, y = 0.0;
    if (!values(text, x, y, is_data))
        return 0;
    MapToClient(transform, x, y, is_data, px, py);
    return 1;
}

}  // namespace

int CAnnotate::Set(const std::string& command, const std::string& text)
{
    m_command = command;
    m_text = text;
    return 1;
}

int CAnnotate::Get(std::string& command, std::string& text) const
{
    command = m_command;
    text = m_text;
    return 1;
}

void CAnnotate::AppendRGB(std::string& command, qx::COLORREF colour)
{
    qx::AppendFormat(command, " RGB(%d,%d,%d)", qx::GetRValue(colour), qx::GetGValue(colour), qx::GetBValue(colour));
}

void CAnnotate::FormatRGB(std::string& text, qx::COLORREF colour)
{
    text.clear();
    AppendRGB(text, colour);
}

void CAnnotate::AppendFont(std::string& command, const qx::LogFont& font, bool vertical)
{
    // The height is negated here and again in ParseFontToken, so -12 is written as 12 and reads
    // back as -12. The smallest int has no positive counterpart, and the largest int stands in for
    // it.
    const int height = font.height == (-2147483647 - 1) ? 2147483647 : -font.height;
    qx::AppendFormat(command, " Font(%d,%d,%d,%d,%s)", height, font.pitch_and_family, font.weight, font.italic ? 1 : 0, font.face.c_str());
    if (vertical)
        command += " Vertical";
}

void CAnnotate::FormatFont(std::string& text, const qx::LogFont& font, bool vertical)
{
    text.clear();
    AppendFont(text, font, vertical);
}

void CAnnotate::AppendAngle(std::string& command, int tenths_of_degree)
{
    qx::AppendFormat(command, " Angle(%d)", tenths_of_degree);
}

// The leading blank also keeps the word off index 0, where FindPastStart would not see it.
void CAnnotate::AppendLineBra(std::string& command, double x, double y)
{
    qx::AppendFormat(command, " LineBra %lg %lg LineKet", x, y);
}

void CAnnotate::AppendBoxBra(std::string& command, double x, double y)
{
    qx::AppendFormat(command, " BoxBra %lg %lg BoxKet", x, y);
}

int CAnnotate::ParseRGBToken(std::string& text, qx::COLORREF& colour)
{
    const std::size_t at = text.find("RGB(");
    if (at == std::string::npos)
        return 0;
    // The cut comes before the scan, so the text is shortened even when the scan fails; `colour`
    // changes only on success.
    text.erase(0, at + 4);
    int r = 0, g = 0, b = 0;
    if (qx::Scan(text.c_str(), " %d , %d , %d ", &r, &g, &b) != 3)
        return 0;
    // Only the low byte of each number is kept, so 300 becomes 44 and -1 becomes 255.
    colour = qx::RGB(r & 0xFF, g & 0xFF, b & 0xFF);
    return 1;
}

int CAnnotate::ParseRGB(const std::string& text, qx::COLORREF& colour)
{
    std::string copy = text;
    return ParseRGBToken(copy, colour);
}

// `font` and `vertical` are left alone unless the four leading numbers scan; the text is cut as
// soon as "Font(" is found.
int CAnnotate::ParseFontToken(std::string& text, qx::LogFont& font, int& vertical, int scaled)
{
    const std::size_t at = text.find("Font(");
    if (at == std::string::npos)
        return 0;
    text.erase(0, at + 5);
    int height = 0, pitch = 0, weight = 0, italic = 0;
    if (qx::Scan(text.c_str(), " %d , %d , %d , %d ", &height, &pitch, &weight, &italic) != 4)
        return 0;
    // Drops the four numbers by their commas, so that the text begins with the face name. Any
    // further comma belongs to the face.
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',');
        text.erase(0, comma == std::string::npos ? text.size() : comma + 1);
    }
    const std::size_t close = text.find(')');
    // With no closing bracket the position is npos, and the whole remaining text is taken as the
    // face.
    std::string face = text.substr(0, close);
    if (face.size() > qx::LogFont::kMaxFace)
        face.resize(qx::LogFont::kMaxFace);

    double factor = 1.0;
    if (scaled) {
        const CDisplaySettings* settings = GetDisplaySettings();
        factor = settings != nullptr ? settings->GetFontUnitFactor() : 2.54;
    }
    font = qx::LogFont();
    // The product is truncated towards zero: 12 * 2.54 = 30.48 gives a height of -30. ClampToInt
    // is symmetric about zero, so the negation cannot overflow.
    font.height = -ClampToInt(std::trunc(static_cast<double>(height) * factor));
    font.face = face;
    font.out_precision = 4;
    font.clip_precision = 0;
    font.quality = 1;
    font.pitch_and_family = pitch;
    font.weight = weight;
    font.italic = italic != 0;
    vertical = 0;
    // The word follows the closing bracket, so it is searched for in what is left of the text. The
    // turn is 900 or -900 tenths of a degree, and -900 when there are no settings.
    if (text.find("Vertical") != std::string::npos) {
        const CDisplaySettings* settings = GetDisplaySettings();
        const int angle = (settings != nullptr && settings->m_hp_text_compensation) ? 900 : -900;
        font.escapement = angle;
        font.orientation = angle;
        vertical = 1;
    }
    return 1;
}

// A command without an angle is valid and reads as 0 with result 1; only an "Angle(" without a
// number fails. The text is kept from "Angle(" on, because the scan pattern includes the word.
int CAnnotate::ParseAngleToken(std::string& text, int& tenths_of_degree)
{
    tenths_of_degree = 0;
    const std::size_t at = text.find("Angle(");
    if (at == std::string::npos)
        return 1;
    text.erase(0, at);
    int n = 0;
    if (qx::Scan(text.c_str(), " Angle(%d) ", &n) != 1)
        return 0;
    tenths_of_degree = n;
    return 1;
}

int CAnnotate::ParsePositionValues(std::string& text, double& x, double& y, int& is_data)
{
    is_data = 0;
    // The search cuts a copy, so a text with neither word comes back unchanged. Once "Data" is
    // found the choice is final: if its numbers do not scan, "Display" is not tried.
    std::string work = text;
    if (CutAfterWordPastStart(work, "Data")) {
        text = work;
        if (!ReadTwoNumbers(text, x, y))
            return 0;
        is_data = 1;
        return 1;
    }
    if (CutAfterWordPastStart(work, "Display")) {
        text = work;
        return ReadTwoNumbers(text, x, y);
    }
    return 0;
}

int CAnnotate::ParseLineBraValues(std::string& text, double& x, double& y, int& is_data)
{
    return ParseBracketValues(text, "LineBra", x, y, is_data);
}

int CAnnotate::ParseBoxBraValues(std::string& text, double& x, double& y, int& is_data)
{
    return ParseBracketValues(text, "BoxBra", x, y, is_data);
}

int CAnnotate::ParsePosition(std::string& text, const CTransform& transform, int& px, int& py, int& is_data)
{
    return ParsePoint(text, transform, px, py, is_data, &ParsePositionValues);
}

int CAnnotate::ParseLineBra(std::string& text, const CTransform& transform, int& px, int& py, int& is_data)
{
    return ParsePoint(text, transform, px, py, is_data, &ParseLineBraValues);
}

int CAnnotate::ParseBoxBra(std::string& text, const CTransform& transform, int& px, int& py, int& is_data)
{
    return ParsePoint(text, transform, px, py, is_data, &ParseBoxBraValues);
}

// The three tokens must stand in this order, since each reader discards what precedes its match. A
// failure part way leaves the outputs already read, such as px and py, changed.
int CAnnotate::ParseStyle(std::string& text, const CTransform& transform, qx::COLORREF& colour, qx::LogFont& font,
                          int& px, int& py, int& vertical)
{
    int is_data = 0;
    if (!ParsePosition(text, transform, px, py, is_data))
        return 0;
    if (!ParseRGBToken(text, colour))
        return 0;
    return ParseFontToken(text, font, vertical, 0);
}

// Data coordinates are written as given, and a Display anchor gets them converted to fractions
// first. A command with neither word stays as it is. The 4 and 7 are the lengths of the two words,
// and "RGB" marks where the old numbers end.
int CAnnotate::SetPosition(const CTransform& transform, double x, double y)
{
    std::size_t at = FindPastStart(m_command, "Data");
    if (at != std::string::npos) {
        SpliceToken(m_command, at, 4, qx::Format("Data %lg %lg ", x, y), "RGB");
        return 1;
    }
    at = FindPastStart(m_command, "Display");
    double fx = 0.0, fy = 0.0;
    if (at != std::string::npos && ToDisplayFractions(transform, x, y, fx, fy))
        SpliceToken(m_command, at, 7, qx::Format("Display %lg %lg ", fx, fy), "RGB");
    return 1;
}

int CAnnotate::GetRGB(qx::COLORREF& colour) const
{
    return ParseRGB(m_command, colour);
}

int CAnnotate::GetFont(qx::LogFont& font, int& vertical) const
{
    std::string copy = m_command;
    return ParseFontToken(copy, font, vertical, 0);
}

int CAnnotate::GetAngle(int& tenths_of_degree) const
{
    std::string copy = m_command;
    return ParseAngleToken(copy, tenths_of_degree);
}

int CAnnotate::IsDataPosition(int& is_data) const
{
    std::string copy = m_command;
    double x = 0.0, y = 0.0;
    return ParsePositionValues(copy, x, y, is_data);
}

int CAnnotate::ReplaceFontToken(const qx::LogFont& font, bool vertical)
{
    const std::size_t at = m_command.find("Font");
    if (at == std::string::npos || at == 0)
        return 1;
    std::string result = m_command.substr(0, at) + " ";
    std::string token;
    FormatFont(token, font, vertical);
    result += token;
    // The tokens after the font are kept from the first of them on.
    std::size_t tail = std::string::npos;
    // npos is the largest size_t, so a missing word never wins the minimum. The search starts at
    // the old font, and whatever lies between it and the first found word is dropped, including an
    // old "Vertical".
    for (const char* word : {"Angle(", "LineBra", "BoxBra"})
        tail = std::min(tail, m_command.find(word, at));
    if (tail != std::string::npos) {
        result += " ";
        result += m_command.substr(tail);
    }
    m_command = result;
    return 1;
}

bool CAnnotate::GetPeakLabel(std::string& text, double& x, double& y) const
{
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    if (m_command.rfind("annot text peak", 0) != 0 || m_command.find(" Data") == std::string::npos)
        return false;
    std::string copy = m_command;
    int is_data = 0;
    double px = 0.0, py = 0.0;
    // Reading into locals keeps the caller's text, x and y unchanged when the label is refused.
    if (!ParsePositionValues(copy, px, py, is_data) || !is_data)
        return false;
    text = m_text;
    x = px;
    y = py;
    return true;
}

// This is a prefix test, so "annot text" also matches a command beginning "annot text peak"; a
// caller that tells them apart must test the longer kind first. A command shorter than `kind`
// simply compares unequal.
bool CAnnotate::IsKind(const char* kind) const
{
    const std::string_view view = qx::TrimView(m_command);
    return view.substr(0, std::char_traits<char>::length(kind)) == kind;
}
