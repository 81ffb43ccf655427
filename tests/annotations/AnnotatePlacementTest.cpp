/*
 * Checks how an annotation is moved, restyled, converted between units and hit by the mouse. The
 * command string is the annotation's whole state here: each operation rewrites tokens in it, and
 * the tests compare the string or parse its numbers back. The position's word, Data or Display,
 * also sets the unit of the leader and box brackets, which carry no unit of their own. That makes
 * the order of conversions matter. A plot with simple scales keeps the expected client points easy
 * to work out.
 */
#include "annotations/Annotate.h"
#include "geometry/Transform.h"
#include "platform/StringUtil.h"
#include "platform/headless/RecordingDrawContext.h"

#include <gtest/gtest.h>

namespace {

// Ten client units per data unit on both axes: client (0, 0)-(100, 1000),
// data (0, 0)-(10, 100).
CTransform AnnotatePlacementPlot()
{
    return CTransform(qx::CPoint(0, 0), qx::CPoint(100, 1000), CDataPoint(0.0, 0.0), CDataPoint(10.0, 100.0));
}

// `head`, the style tokens, then `tail`.
std::string Styled(const char* head, const char* tail = "")
{
    return qx::Format("%s RGB(0,0,0) Font(10,0,400,0,Arial)%s", head, tail);
}

CAnnotate Make(const std::string& command)
{
    CAnnotate a;
    a.Set(command, "text");
    return a;
}

// The parser is given a copy, so the annotation's command stays as it is. A failed ASSERT leaves
// only this helper, not the calling test, whose x and y then keep their old values.
void Position(const CAnnotate& a, double& x, double& y, int& is_data)
{
    std::string copy = a.GetCommand();
    ASSERT_EQ(CAnnotate::ParsePositionValues(copy, x, y, is_data), 1) << a.GetCommand();
}

// Reads the leader's end in whatever unit the position uses; is_data is needed for the call but
// not checked.
void Leader(const CAnnotate& a, double& x, double& y)
{
    std::string copy = a.GetCommand();
    int is_data = 0;
    ASSERT_EQ(CAnnotate::ParseLineBraValues(copy, x, y, is_data), 1) << a.GetCommand();
}

TEST(AnnotatePlacement, MovingKeepsTheUnitOfThePosition)
{
    const CTransform t = AnnotatePlacementPlot();
    CAnnotate display = Make(Styled("annot text Display 0.05 0.05"));
    // The target is given in data units but stored as fractions of the plot: 5 of 10 and 50 of 100
    // give 0.5 0.5.
    EXPECT_EQ(display.SetPosition(t, 5.0, 50.0), 1);
    EXPECT_EQ(display.GetCommand(), std::string("annot text Display 0.5 0.5 RGB(0,0,0) Font(10,0,400,0,Arial)"));

    CAnnotate peak = Make(Styled("annot text peak Data 1 2"));
    // Numbers are written with six significant digits, so 284.123456789 becomes 284.123. The point
    // may lie outside the plot's data range, and the word "peak" survives.
    peak.SetPosition(t, 284.123456789, 1234.5);
    EXPECT_EQ(peak.GetCommand(), std::string("annot text peak Data 284.123 1234.5 RGB(0,0,0) Font(10,0,400,0,Arial)"));

    // Mode 2 keeps the abscissa at the data value of its whole client unit.
    CAnnotate axis = Make(Styled("annot text Data 3.33 20"));
    ASSERT_EQ(axis.MovePositionAxis(t, 9.0, 70.0, 2), 1);
    double x = 0, y = 0;
    int is_data = 0;
    Position(axis, x, y, is_data);
    // 3.33 lies at client 33.3, which is 33 as a whole unit and so 3.3 in data units. The abscissa
    // 9 passed in is ignored.
    EXPECT_DOUBLE_EQ(x, t.ClientToX(t.XToClient(3.33)));
    EXPECT_DOUBLE_EQ(y, 70.0);
    // Mode 1 is the other axis: x becomes 9 and the 10 passed for y is ignored.
    ASSERT_EQ(axis.MovePositionAxis(t, 9.0, 10.0, 1), 1);
    Position(axis, x, y, is_data);
    EXPECT_DOUBLE_EQ(x, 9.0);
    EXPECT_DOUBLE_EQ(y, 70.0);
    // An unknown mode, or a position with one number only, returns 0.
    EXPECT_EQ(axis.MovePositionAxis(t, 1.0, 1.0, 5), 0);
    CAnnotate unreadable = Make(Styled("annot text Data 5"));
    EXPECT_EQ(unreadable.MovePositionAxis(t, 1.0, 1.0, 1), 0);
}

TEST(AnnotatePlacement, MovingWithTheLeader)
{
    const CTransform t = AnnotatePlacementPlot();
    const std::string command = Styled("annot text Data 2 20", " Angle(0) LineBra 4 40 LineKet");
    // The anchor starts at (2, 20), the leader's end at (4, 40), and each mode receives the point
    // (3, 30). Modes 3 and 4 shift both by the same amount: for mode 3 that is (1, 10), so the
    // leader ends at (5, 50). Modes 1 and 2 change one coordinate of the anchor and leave the
    // leader alone.
    struct Case {
        int mode;
        double ax, ay, lx, ly;
    } cases[] = {
        {3, 3.0, 30.0, 5.0, 50.0},  // anchor to (3, 30), leader follows
        {4, 1.0, 10.0, 3.0, 30.0},  // leader end to (3, 30), anchor follows
        {1, 3.0, 20.0, 4.0, 40.0},
        {2, 2.0, 30.0, 4.0, 40.0},
    };
    for (const Case& c : cases) {
        CAnnotate a = Make(command);
        ASSERT_EQ(a.MoveWithLeader(t, 3.0, 30.0, c.mode), 1) << c.mode;
        double x = 0, y = 0;
        int is_data = 0;
        Position(a, x, y, is_data);
        EXPECT_DOUBLE_EQ(x, c.ax) << c.mode;
        EXPECT_DOUBLE_EQ(y, c.ay) << c.mode;
        Leader(a, x, y);
        EXPECT_DOUBLE_EQ(x, c.lx) << c.mode;
        EXPECT_DOUBLE_EQ(y, c.ly) << c.mode;
    }
    CAnnotate a = Make(command);
    EXPECT_EQ(a.MoveWithLeader(t, 3.0, 30.0, 7), 0);
    // A refused move must leave the command exactly as it was.
    EXPECT_EQ(a.GetCommand(), command);
    CAnnotate no_leader = Make(Styled("annot text Data 2 20"));
    EXPECT_EQ(no_leader.MoveWithLeader(t, 3.0, 30.0, 3), 0);
    EXPECT_EQ(no_leader.GetCommand(), Styled("annot text Data 2 20"));

    CAnnotate display = Make(Styled("annot text wrap Display 0.1 0.1", " LineBra 0.2 0.2 LineKet"));
    display.SetLineBra(t, 5.0, 50.0);
    // The new end is written as fractions because the position says Display.
    EXPECT_NE(display.GetCommand().find("LineBra 0.5 0.5 LineKet"), std::string::npos) << display.GetCommand();
    display.SetBoxBra(t, 5.0, 50.0);
    EXPECT_EQ(display.GetCommand().find("BoxBra"), std::string::npos) << "no token, nothing added";
}

TEST(AnnotatePlacement, RestylingKeepsTheTokensAfter)
{
    CAnnotate a = Make("annot text Data 1 2 RGB(1,2,3) Font(10,0,400,0,Arial) Vertical Angle(300) "
                       "LineBra 1 3 LineKet BoxBra 2 4 BoxKet");
    a.SetRGB(qx::RGB(9, 8, 7));
    qx::LogFont font;
    // The negative height is written to the command as its absolute value, 12.
    font.height = -12;
    font.weight = 700;
    font.face = "Times";
    // The second argument decides on the word Vertical: 0 removes the one present here, 1 adds it
    // in the case further down.
    a.SetFont(font, 0);
    a.SetAngle(450);
    // Each token keeps its own leading blank after the blank that stood before its word.
    EXPECT_EQ(a.GetCommand(), "annot text Data 1 2  RGB(9,8,7)   Font(12,0,700,0,Times)   Angle(450) "
                              "LineBra 1 3 LineKet BoxBra 2 4 BoxKet");

    // No Angle token: SetAngle adds none; the font keeps a bracket after it.
    CAnnotate b = Make("annot text Data 1 2 RGB(1,2,3) Font(10,0,400,0,Arial) LineBra 1 3 LineKet");
    b.SetAngle(900);
    EXPECT_EQ(b.GetCommand().find("Angle"), std::string::npos);
    b.SetFont(font, 1);
    EXPECT_EQ(b.GetCommand(), "annot text Data 1 2 RGB(1,2,3)   Font(12,0,700,0,Times) Vertical LineBra 1 3 LineKet");
    CAnnotate c = Make("annot text wrap Data 1 2 RGB(1,2,3) Font(10,0,400,0,Arial) Angle(0) BoxBra 2 4 BoxKet");
    c.SetAngle(10);
    EXPECT_EQ(c.GetCommand(), "annot text wrap Data 1 2 RGB(1,2,3) Font(10,0,400,0,Arial)   Angle(10) BoxBra 2 4 BoxKet");
}

TEST(AnnotatePlacement, UnitConversionsRoundTrip)
{
    const CTransform t = AnnotatePlacementPlot();
    const std::string command =
        Styled("annot text Data 2 20", " Angle(0) LineBra 4 40 LineKet BoxBra 6 60 BoxKet");
    CAnnotate a = Make(command);
    // The brackets are converted before the position, since the position's word tells which unit
    // their numbers are in. Changing that word first would make the data numbers count as
    // fractions.
    ASSERT_EQ(a.ConvertLineBraUnits(t, 0), 1);
    ASSERT_EQ(a.ConvertBoxBraUnits(t, 0), 1);
    ASSERT_EQ(a.ConvertPositionUnits(t, 0), 1);
    // Starts at 1 so that the 0 expected below proves the call wrote it.
    int is_data = 1;
    ASSERT_EQ(a.IsDataPosition(is_data), 1);
    EXPECT_EQ(is_data, 0);
    // Display ordinates run the opposite way to data ordinates: 4 of 10 gives 0.4, and 40 of 100
    // gives 1 - 0.4 = 0.6. The box's 60 becomes 0.4 in the same way.
    EXPECT_NE(a.GetCommand().find("LineBra 0.4 0.6 "), std::string::npos) << a.GetCommand();
    EXPECT_NE(a.GetCommand().find("BoxBra 0.6 0.4 "), std::string::npos) << a.GetCommand();
    // Already in Display units: unchanged.
    const std::string display = a.GetCommand();
    EXPECT_EQ(a.ConvertPositionUnits(t, 0), 1);
    EXPECT_EQ(a.GetCommand(), display);
    // The same order on the way back: brackets first, while the command still says Display.
    a.ConvertLineBraUnits(t, 1);
    a.ConvertBoxBraUnits(t, 1);
    a.ConvertPositionUnits(t, 1);
    double x = 0, y = 0;
    Position(a, x, y, is_data);
    EXPECT_EQ(is_data, 1);
    EXPECT_DOUBLE_EQ(x, 2.0);
    EXPECT_DOUBLE_EQ(y, 20.0);
    Leader(a, x, y);
    EXPECT_DOUBLE_EQ(x, 4.0);
    EXPECT_DOUBLE_EQ(y, 40.0);
    EXPECT_NE(a.GetCommand().find("RGB(0,0,0) Font(10,0,400,0,Arial) Angle(0)"), std::string::npos);

    // The position first: the brackets stay in data numbers under Display.
    CAnnotate b = Make(command);
    b.ConvertPositionUnits(t, 0);
    EXPECT_NE(b.GetCommand().find("LineBra 4 40 LineKet"), std::string::npos);

    CAnnotate single = Make(Styled("annot text Data 5"));
    EXPECT_EQ(single.ConvertPositionUnits(t, 0), 0);
}

TEST(AnnotatePlacement, HitTestsAndMarks)
{
    const CTransform t = AnnotatePlacementPlot();
    // Anchor at client (50, 500); leader end at (40, 400).
    const CAnnotate a = Make(Styled("annot text Data 5 50", " LineBra 4 40 LineKet"));
    struct Case {
        int px, py, hit, away;
    } cases[] = {
        {62, 512, 1, 0}, {38, 488, 1, 0}, {63, 500, 0, 0}, {50, 487, 0, 0}, {80, 500, 0, 0}, {87, 500, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.HitAnchor(t, c.px, c.py), c.hit) << c.px << "," << c.py;
        EXPECT_EQ(a.IsAwayFromAnchor(t, c.px, c.py), c.away) << c.px << "," << c.py;
    }
    // The leader's end has the same reach: (52, 412) is 12 off on both axes, while 53 is 13 off.
    // The box has no token here and cannot be hit.
    EXPECT_EQ(a.HitLineBra(t, 52, 412), 1);
    EXPECT_EQ(a.HitLineBra(t, 53, 400), 0);
    EXPECT_EQ(a.HitBoxBra(t, 40, 400), 0);

    qx::CRecordingDrawContext dc;
    a.DrawAnchorMarks(t, &dc);
    const auto squares = dc.CallsOf("Polyline");
    ASSERT_EQ(squares.size(), 2u);
    // The outer square is the hit area, 12 units to each side of (50, 500), closed by repeating
    // its first corner. The inner one reaches 3 units, hence its corner (47, 497).
    const std::vector<qx::CPoint> outer = {{38, 488}, {38, 512}, {62, 512}, {62, 488}, {38, 488}};
    EXPECT_EQ(squares[0].points, outer);
    EXPECT_EQ(squares[1].points[0], qx::CPoint(47, 497));

    // Without a colour token: no anchor hit or marks, the leader still works.
    const CAnnotate plain = Make("annot text Data 5 50 Font(10,0,400,0,Arial) LineBra 4 40 LineKet");
    EXPECT_EQ(plain.HitAnchor(t, 50, 500), 0);
    EXPECT_EQ(plain.IsAwayFromAnchor(t, 50, 500), 1);
    EXPECT_EQ(plain.HitLineBra(t, 40, 400), 1);
    // The context still holds the squares of the first annotation, which would spoil the check for
    // an empty record.
    dc.ClearCalls();
    plain.DrawAnchorMarks(t, &dc);
    EXPECT_TRUE(dc.Calls().empty());
    plain.DrawBracketMarks(t, &dc);
    // The two squares belong to the leader's end, the only bracket in this command.
    EXPECT_EQ(dc.CallsOf("Polyline").size(), 2u);
    // A null context is accepted and still reports success.
    EXPECT_EQ(plain.DrawBracketMarks(t, nullptr), 1);
}

}  // namespace
