/*
 * Draws annotations into a recording context and compares the recorded calls with points worked
 * out by hand from a fixed character cell. Command builds a line anchored at (100, 200), and Scene
 * sets it on a new CAnnotate, draws it and returns what was recorded. The context in a Scene lives
 * for the whole test: its call list is cleared before a draw, but its state, such as the
 * background mode, carries over. Wrapping and the choice by kind are tested directly on CAnnotate,
 * without Command.
 */
#include "annotations/Annotate.h"
#include "geometry/Transform.h"
#include "platform/StringUtil.h"
#include "platform/headless/RecordingDrawContext.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

namespace {

// Client coordinates equal to data coordinates.
CTransform AnnotateTextPlot()
{
    return CTransform(qx::CPoint(0, 0), qx::CPoint(1000, 1000), CDataPoint(0.0, 0.0), CDataPoint(1000.0, 1000.0));
}

// A font of height 9: the recording context gives it a cell 10 high (ascent
// 8, descent 2) and characters 5 wide.
std::string Command(const char* kind, const char* tail = "")
{
    // The tail lands after the font, where the tests add Angle, Vertical, LineBra or BoxBra. Since
    // the anchor is fixed, expected points read as offsets from (100, 200).
    return qx::Format("%s Data 100 200 RGB(10,20,30) Font(9,0,400,0,Arial)%s", kind, tail);
}

struct Scene {
    CVamasBlock block;
    CTransform transform = AnnotateTextPlot();
    qx::CRecordingDrawContext dc;

    // A new CAnnotate per call keeps one command from influencing the next. The calls are returned
    // by value, so a later draw on the same context does not alter an earlier result.
    std::vector<qx::DrawCall> Draw(const std::string& command, const std::string& text)
    {
        CAnnotate a;
        a.Set(command, text);
        dc.ClearCalls();
        a.Draw(&block, transform, &dc, nullptr, 1, 0, 1);
        return dc.Calls();
    }
    // The context still holds the calls of this draw afterwards, so a test can ask it for another
    // operation, such as LineTo, without drawing again.
    std::vector<qx::DrawCall> Of(const std::string& command, const std::string& text, const char* op)
    {
        Draw(command, text);
        return dc.CallsOf(op);
    }
};

std::vector<qx::CPoint> Line(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y2}}; }

TEST(AnnotateText, PlainTextDrawsItsTextAsWrittenAndItsLeader)
{
    Scene s;
    const auto texts = s.Of(Command("annot text"), "C*6", "TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "C*6");
    EXPECT_EQ(texts[0].points[0], qx::CPoint(100, 200));
    EXPECT_EQ(texts[0].text_colour, qx::RGB(10, 20, 30));
    EXPECT_EQ(texts[0].bk_mode, qx::BkMode::Transparent);
    EXPECT_EQ(s.dc.GetBkMode(), qx::BkMode::Opaque) << "put back";
    EXPECT_TRUE(s.dc.CallsOf("LineTo").empty()) << "no leader without LineBra";

    // The text is 15 wide; ascent 8, descent 2.
    struct Case {
        const char* leader;
        std::vector<qx::CPoint> line;
    } cases[] = {
        {" LineBra 120 200 LineKet", Line(115, 200, 120, 200)},  // level, right of the text
        {" LineBra 110 200 LineKet", Line(115, 190, 110, 190)},  // level, inside: under the text
        {" LineBra 90 200 LineKet", Line(100, 200, 90, 200)},    // level, left
        {" LineBra 50 50 LineKet", Line(100, 192, 50, 50)},      // from the base line's left end
    };
    // Three characters of 5 put the right end at 100 + 15 = 115. A level target at 110 lies inside
    // that span, so the line drops one cell to 200 - 10 = 190; the slanted one starts at the base
    // line, 200 - 8 = 192.
    for (const Case& c : cases) {
        const auto lines = s.Of(Command("annot text", c.leader), "C*6", "LineTo");
        ASSERT_EQ(lines.size(), 1u) << c.leader;
        EXPECT_EQ(lines[0].points, c.line) << c.leader;
    }
}

TEST(AnnotateText, AngleRotatesTheTextAndItsLeaderStart)
{
    Scene s;
    // Angle counts tenths of a degree, so 300 is 30 degrees: 100 + 4 = 104, and 200 - 6.93 =
    // 193.07 is cut to 193.
    s.Draw(Command("annot text", " Angle(300) LineBra 0 0 LineKet"), "abc");
    ASSERT_EQ(s.dc.CallsOf("TextOut").size(), 1u);
    EXPECT_EQ(s.dc.CallsOf("TextOut")[0].font.escapement, -300);
    // (100 + sin 30 * 8, 200 - cos 30 * 8), truncated.
    EXPECT_EQ(s.dc.CallsOf("LineTo")[0].points, Line(104, 193, 0, 0));

    // With the compensation set and printer capabilities, the same Angle(300) gives an escapement
    // of +300, where the screen context above gave -300.
    CScopedSettings settings;
    settings.m_hp_text_compensation = true;
    qx::CRecordingDrawContext printer(qx::CRecordingDrawContext::PrinterCaps());
    CAnnotate a;
    a.Set(Command("annot text", " Angle(300)"), "abc");
    a.DrawPlainText(&s.block, s.transform, &printer);
    EXPECT_EQ(printer.CallsOf("TextOut")[0].font.escapement, 300);
}

TEST(AnnotateText, PeakLabelsStandCentredAboveTheirAnchor)
{
    Scene s;
    // 8 characters: 40 by 10; drawn with markup one character at a time.
    auto texts = s.Of(Command("annot text peak", " LineBra 100 150 LineKet"), "  ABCDEFGH ", "TextOut");
    // The outer blanks are dropped before measuring, otherwise there would be 11 characters. Half
    // of the width 40 is taken from the anchor, 100 - 20 = 80, and the top lies one cell above it,
    // 200 + 10 = 210.
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0].points[0], qx::CPoint(80, 210));
    EXPECT_EQ(texts[1].points[0], qx::CPoint(85, 210));
    EXPECT_EQ(s.dc.CallsOf("LineTo")[0].points, Line(100, 200, 100, 150));

    texts = s.Of(Command("annot text peak", " Vertical"), "AB", "TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].points[0], qx::CPoint(95, 204));
    EXPECT_EQ(texts[0].font.escapement, -900);

    // Markup is read in a peak label, not in a plain text.
    texts = s.Of(Command("annot text peak"), "C*6", "TextOut");
    // Three characters give two calls because the asterisk is read as a code and not drawn.
    EXPECT_EQ(texts.size(), 2u);
}

TEST(AnnotateText, WrappingMeasuresWordsWithTheirLeadingBlank)
{
    qx::CRecordingDrawContext dc;
    qx::LogFont font;
    font.height = -9;  // characters 5 wide
    dc.SelectFont(font);
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"aa bb cc", 40, {"aa bb", "cc"}},
        {"  aa bb cc  ", 50, {"aa bb cc"}},
        {"hello", 25, {"", "hello"}},              // one word at the whole text's width
        {"a wordtoolong b", 20, {"a", "wordtoolong", "b"}},  // never split
        {"C*6 ~xx", 35, {"C*6 ~xx"}},              // markup is not measured
        {"   ", 40, {}},
    };
    // A line has to stay narrower than the width: "aa bb cc" measures 8 * 5 = 40 and breaks at 40,
    // but fits at 50. By the same rule "hello", 25 wide at width 25, breaks before its first word
    // and leaves an empty first line.
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        CAnnotate::WrapText(&dc, c.text, c.width, lines);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(AnnotateText, WrappedTextStartsAtTheLeftOfItsTwoPoints)
{
    Scene s;
    // LineBra left of the anchor: lines start at x 50 and wrap at width 50.
    auto texts = s.Of(Command("annot text wrap", " LineBra 50 300 LineKet BoxBra 60 100 BoxKet"), "aa bb cc dd",
                      "TextOut");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().points[0], qx::CPoint(50, 200));
    EXPECT_EQ(texts.back().text, "d");
    EXPECT_EQ(texts.back().points[0], qx::CPoint(55, 190)) << "second line, one cell lower";
    // Leader from below the middle of the widest line (40 wide) to BoxBra.
    EXPECT_EQ(s.dc.CallsOf("LineTo")[0].points, Line(70, 180, 60, 100));

    // Without a LineBra point no text is drawn; the BoxBra leader still is.
    s.Draw(Command("annot text wrap", " BoxBra 60 100 BoxKet"), "aa bb");
    // With no lines there is no width or height to offset the leader, so it starts at the anchor
    // itself.
    EXPECT_TRUE(s.dc.CallsOf("TextOut").empty());
    EXPECT_EQ(s.dc.CallsOf("LineTo")[0].points, Line(100, 200, 60, 100));
}

TEST(AnnotateText, DispatchByKind)
{
    Scene s;
    CAnnotate a;
    struct Case {
        const char* command;
        int tables, texts, result;
        size_t text_calls;
    } cases[] = {
        {"   annot text Data 1 1 RGB(0,0,0) Font(9,0,400,0,A)", 1, 1, 1, 1},
        {"Annot text Data 1 1 RGB(0,0,0) Font(9,0,400,0,A)", 1, 1, 0, 0},
        {"annot text Data 1 1 RGB(0,0,0) Font(9,0,400,0,A)", 1, 0, 0, 0},
        {"annot title", 1, 1, 0, 0},
        {"annot key Left", 1, 1, 0, 0},
        {"annot text Data 1 RGB(0,0,0) Font(9,0,400,0,A)", 1, 1, 1, 0},  // unreadable: drawn as nothing
    };
    // The result tells whether the kind was taken up, not whether anything was drawn: the
    // unreadable command returns 1 with no TextOut. Leading blanks are accepted, a capital A is
    // not, and a zero texts switch turns text annotations off.
    for (const Case& c : cases) {
        a.Set(c.command, "xy");
        s.dc.ClearCalls();
        EXPECT_EQ(a.Draw(&s.block, s.transform, &s.dc, nullptr, c.tables, 0, c.texts), c.result) << c.command;
        EXPECT_EQ(s.dc.CallsOf("TextOut").size(), c.text_calls) << c.command;
    }
    a.Set("annot regions Display 0.1 0.1 RGB(0,0,0) Font(9,0,400,0,A)", "");
    EXPECT_EQ(a.Draw(nullptr, s.transform, &s.dc, nullptr, 1, 0, 1), 1);
    EXPECT_EQ(a.Draw(nullptr, s.transform, &s.dc, nullptr, 0, 0, 1), 0);
    a.Set("annot text Data 1 1 RGB(0,0,0) Font(9,0,400,0,A)", "xy");
    s.dc.ClearCalls();
    EXPECT_EQ(a.Draw(nullptr, s.transform, &s.dc, nullptr, 1, 0, 1), 1);
    EXPECT_TRUE(s.dc.Calls().empty()) << "no block, nothing drawn";
}

}  // namespace
