// CAnnotate: moving and restyling an annotation by rewriting one token of its
// command, converting its points between Data and Display units, and the
// hit tests and marks of its anchor and bracket points.
#include "annotations/Annotate.h"

#include "annotations/AnnotateTokens.h"
#include "geometry/Transform.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"

#include <cmath>
#include <cstdlib>

using namespace annotate_tokens;

namespace {

// Half the side of the square around a point that counts as a hit, in client units.
constexpr int kHitDistance = 12;
constexpr int kAwayDistance = 36;

// Returns a copy, so the parsers can consume it while the member command stays intact.
std::string Trimmed(const std::string& command) { return std::string(qx::TrimLeft(command)); }

// Data coordinates of a Display point, the ordinate taken at its whole
// client unit; false while the transform's ranges are empty.
bool FromDisplayFractions(const CTransform& t, double fx, double fy, double& x, double& y)
{
    const double x1 = t.GetDataXMin();
    const double width = t.GetDataXMax() - x1;
    const double y1 = t.GetClientY1(), y2 = t.GetClientY2();
    // Written as a negated comparison so that NaN ranges fail as well.
    if (!(std::fabs(width) > 1e-200) || !(std::fabs(y1 - y2) > 1e-200))
        return false;
    x = x1 + fx * width;
    // The vertical fraction runs from y2 to y1: with y1 500 and y2 100, 0.25 lands on client unit
    // 200. The abscissa is interpolated directly, so 0.25 of the range 10 to 20 is 12.5.
    y = t.ClientToY(ClampToClient(y2 + fy * (y1 - y2)));
    return true;
}

// Puts the bracket point `bra` (closed by `ket`) at the data point (x, y),
// in the unit of the command's position.
void SetBracket(std::string& command, const CTransform& t, double x, double y, const char* bra, const char* ket)
{
    const std::size_t at = FindPastStart(command, bra);
    if (at == std::string::npos)
        return;
    const std::size_t length = std::char_traits<char>::length(bra);
    // A bracket has no unit word of its own; its numbers are in the unit named by the position,
    // and Data wins if both words are found.
    if (FindPastStart(command, "Data") != std::string::npos) {
        SpliceToken(command, at, length, qx::Format("%s %lg %lg ", bra, x, y), ket);
        return;
    }
    double fx = 0.0, fy = 0.0;
    // When the point cannot be turned into fractions, the command is left as it was.
    if (FindPastStart(command, "Display") != std::string::npos && ToDisplayFractions(t, x, y, fx, fy))
        SpliceToken(command, at, length, qx::Format("%s %lg %lg ", bra, fx, fy), ket);
}

// Rewrites the numbers after `word` (at `at`) from the position's present
// unit into the other one; `word` is the position word itself or a bracket.
int ConvertToken(std::string& command, const CTransform& t, int to_data, const char* word, const char* following)
{
    // Returns 0 only when the numbers cannot be read. A missing token, a missing unit, a position
    // already in the wanted unit or a failed conversion gives 1 and leaves the command alone.
    const std::size_t data = FindPastStart(command, "Data");
    const std::size_t display = FindPastStart(command, "Display");
    const bool position = word == nullptr;
    const char* name = position ? (data != std::string::npos ? "Data" : "Display") : word;
    const std::size_t at = position ? (data != std::string::npos ? data : display) : FindPastStart(command, word);
    if (at == std::string::npos)
        return 1;
    const bool is_data = data != std::string::npos;
    if (!is_data && display == std::string::npos)
        return 1;
    if (is_data == (to_data != 0))
        return 1;
    const std::size_t length = std::char_traits<char>::length(name);
    std::string numbers = command.substr(at + length);
    double a = 0.0, b = 0.0;
    if (!ReadTwoNumbers(numbers, a, b))
        return 0;
    double u = 0.0, v = 0.0;
    if (is_data) {
        if (!ToDisplayFractions(t, a, b, u, v))
            return 1;
    } else if (!FromDisplayFractions(t, a, b, u, v)) {
        return 1;
    }
    // Only the position changes its word; a bracket keeps its name and just gets new numbers.
    const char* new_word = position ? (is_data ? "Display" : "Data") : word;
    SpliceToken(command, at, length, qx::Format(" %s %lg %lg ", new_word, u, v), following);
    return 1;
}

// Tests a square with its edges included: for a centre of 100 and d 12, 88 to 112 hit on each
// axis.
bool Within(int ax, int ay, int px, int py, int d)
{
    return ax - d <= px && px <= ax + d && ay - d <= py && py <= ay + d;
}

// Parses the whole style although only the point is used, so a command with a bad style has no
// anchor here.
int ReadAnchor(const std::string& command, const CTransform& t, int& x, int& y)
{
    std::string copy = Trimmed(command);
    qx::COLORREF colour = 0;
    qx::LogFont font;
    int vertical = 0;
    return CAnnotate::ParseStyle(copy, t, colour, font, x, y, vertical);
}

void DrawSquares(qx::CDrawContext* dc, int x, int y)
{
    // The outer square outlines exactly the area in which a click hits; the inner one marks the
    // point.
    for (const int a : {kHitDistance, 3}) {
        // The first corner is repeated because a polyline does not close itself.
        const qx::CPoint points[] = {{x - a, y - a}, {x - a, y + a}, {x + a, y + a}, {x + a, y - a}, {x - a, y - a}};
        dc->Polyline(points, 5);
    }
}

}  // namespace

// Moves the position along one axis: mode 1 takes x and mode 2 takes y. Other modes return 0 and
// change nothing.
int CAnnotate::MovePositionAxis(const CTransform& transform, double x, double y, int mode)
{
    std::string copy = Trimmed(m_command);
    int px = 0, py = 0, is_data = 0;
    if (!ParsePosition(copy, transform, px, py, is_data))
        return 0;
    // The kept coordinate comes back from whole client units, so it can shift slightly within one
    // unit.
    if (mode == 1)
        return SetPosition(transform, x, transform.ClientToY(py));
    if (mode == 2)
        return SetPosition(transform, transform.ClientToX(px), y);
    return 0;
}

int CAnnotate::MoveWithLeader(const CTransform& transform, double x, double y, int mode)
{
    int ax = 0, ay = 0, lx = 0, ly = 0, is_data = 0;
    // Each parse gets its own copy, so one cannot disturb the text the other reads.
    std::string anchor = Trimmed(m_command);
    std::string leader = Trimmed(m_command);
    // Without both a readable position and a readable leader nothing moves and the result is 0.
    if (!ParsePosition(anchor, transform, ax, ay, is_data) || !ParseLineBra(leader, transform, lx, ly, is_data))
        return 0;
    // All four old coordinates are taken in data units before any setter rewrites the command, so
    // the cases below can subtract them from x and y.
    const double anchor_x = transform.ClientToX(ax), anchor_y = transform.ClientToY(ay);
    const double leader_x = transform.ClientToX(lx), leader_y = transform.ClientToY(ly);
    double new_x = x, new_y = y;
    switch (mode) {
    // Modes 1 and 2 move the anchor along a single axis and leave the leader point where it is.
    case 1:
        new_y = anchor_y;
        break;
    case 2:
        new_x = anchor_x;
        break;
    // The anchor goes to (x, y) and the leader follows by the same offset: anchor 10, leader 14
    // and x 13 put the leader at 17, still 4 away.
    case 3:
        SetLineBra(transform, leader_x - (anchor_x - x), leader_y - (anchor_y - y));
        break;
    // The reverse of mode 3: the leader goes to (x, y) and the anchor follows. With anchor 10,
    // leader 14 and x 20 the anchor becomes 16.
    case 4:
        new_x = anchor_x - (leader_x - x);
        new_y = anchor_y - (leader_y - y);
        SetLineBra(transform, x, y);
        break;
    default:
        return 0;
    }
    return SetPosition(transform, new_x, new_y);
}

// Returns 1 even when the command has no LineBra and nothing was written; SetBoxBra behaves alike.
int CAnnotate::SetLineBra(const CTransform& transform, double x, double y)
{
    SetBracket(m_command, transform, x, y, "LineBra", "LineKet");
    return 1;
}

int CAnnotate::SetBoxBra(const CTransform& transform, double x, double y)
{
    SetBracket(m_command, transform, x, y, "BoxBra", "BoxKet");
    return 1;
}

// Recolours only a command that already has an RGB token; otherwise it stays unchanged and the
// result is still 1.
int CAnnotate::SetRGB(qx::COLORREF colour)
{
    const std::size_t at = FindPastStart(m_command, "RGB");
    if (at == std::string::npos)
        return 1;
    std::string token;
    AppendRGB(token, colour);
    SpliceToken(m_command, at, 3, token + " ", "Font");
    return 1;
}

int CAnnotate::SetFont(const qx::LogFont& font, int vertical) { return ReplaceFontToken(font, vertical != 0); }

int CAnnotate::SetAngle(int tenths_of_degree)
{
    const std::size_t at = FindPastStart(m_command, "Angle(");
    if (at == std::string::npos)
        return 1;
    // Whatever bracket follows is kept (the first of LineBra and BoxBra).
    std::size_t tail = m_command.find("LineBra", at);
    // BoxBra is searched for only when no LineBra follows; a BoxBra after the LineBra is carried
    // along in the same tail.
    if (tail == std::string::npos)
        tail = m_command.find("BoxBra", at);
    // Text between the old angle and the bracket is dropped, and so is all the rest when no
    // bracket follows.
    std::string result = m_command.substr(0, at) + " ";
    AppendAngle(result, tenths_of_degree);
    if (tail != std::string::npos)
        result += " " + m_command.substr(tail);
    m_command = std::move(result);
    return 1;
}

// Convert the brackets before the position. This call swaps the Data or Display word that they
// read their unit from, and afterwards a bracket conversion to the same unit finds nothing to do
// and leaves the old numbers.
int CAnnotate::ConvertPositionUnits(const CTransform& transform, int to_data)
{
    return ConvertToken(m_command, transform, to_data, nullptr, "RGB");
}

int CAnnotate::ConvertLineBraUnits(const CTransform& transform, int to_data)
{
    return ConvertToken(m_command, transform, to_data, "LineBra", "LineKet");
}

int CAnnotate::ConvertBoxBraUnits(const CTransform& transform, int to_data)
{
    return ConvertToken(m_command, transform, to_data, "BoxBra", "BoxKet");
}

// Gives 1 when the point lies in the hit square; an anchor that cannot be read is never hit.
int CAnnotate::HitAnchor(const CTransform& transform, int px, int py) const
{
    int x = 0, y = 0;
    return ReadAnchor(m_command, transform, x, y) && Within(x, y, px, py, kHitDistance) ? 1 : 0;
}

// Not the opposite of HitAnchor: a point 20 units off gives 0 in both. An unreadable anchor counts
// as away.
int CAnnotate::IsAwayFromAnchor(const CTransform& transform, int px, int py) const
{
    int x = 0, y = 0;
    return ReadAnchor(m_command, transform, x, y) && Within(x, y, px, py, kAwayDistance) ? 0 : 1;
}

// Reads just the bracket, so unlike HitAnchor it does not depend on the style being readable.
int CAnnotate::HitLineBra(const CTransform& transform, int px, int py) const
{
    std::string copy = Trimmed(m_command);
    int x = 0, y = 0, is_data = 0;
    return ParseLineBra(copy, transform, x, y, is_data) && Within(x, y, px, py, kHitDistance) ? 1 : 0;
}

int CAnnotate::HitBoxBra(const CTransform& transform, int px, int py) const
{
    std::string copy = Trimmed(m_command);
    int x = 0, y = 0, is_data = 0;
    return ParseBoxBra(copy, transform, x, y, is_data) && Within(x, y, px, py, kHitDistance) ? 1 : 0;
}

// Draws with the pen the caller has selected. The result is 1 whether or not marks were drawn.
int CAnnotate::DrawAnchorMarks(const CTransform& transform, qx::CDrawContext* dc) const
{
    int x = 0, y = 0;
    if (dc && ReadAnchor(m_command, transform, x, y))
        DrawSquares(dc, x, y);
    return 1;
}

int CAnnotate::DrawBracketMarks(const CTransform& transform, qx::CDrawContext* dc) const
{
    if (!dc)
        return 1;
    int x = 0, y = 0, is_data = 0;
    std::string line = Trimmed(m_command);
    if (ParseLineBra(line, transform, x, y, is_data))
        DrawSquares(dc, x, y);
    // Starts from a fresh copy of the command, so the box is marked whether or not a leader was
    // found.
    std::string box = Trimmed(m_command);
    if (ParseBoxBra(box, transform, x, y, is_data))
        DrawSquares(dc, x, y);
    return 1;
}
