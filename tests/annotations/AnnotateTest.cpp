/*
 * Checks how an annotation's command string is written, parsed, placed on a plot and edited. The
 * command is the single store for position, colour, font, angle and the leader and box points;
 * static writers append tokens to it and static parsers read them back, while the member getters
 * apply the same reading to a stored command. Later tests map the parsed positions to client units
 * through a transform and then rewrite the anchor in place. The exact spelling of tokens matters
 * throughout, blanks included, because the strings are compared whole.
 */
#include "annotations/Annotate.h"
#include "geometry/BlockTransform.h"
#include "geometry/Transform.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Plot rectangle 101 x 1000 client units with its lower left at (0, 0);
// data 0..10 on the abscissa, 0..100 on the ordinate.
CTransform AnnotatePlot()
{
    // The odd width of 101 puts the middle of the plot at 50.5, so the tests can tell truncation
    // (50) from rounding (51).
    return CTransform(qx::CPoint(0, 0), qx::CPoint(101, 1000), CDataPoint(0.0, 0.0), CDataPoint(10.0, 100.0));
}

TEST(Annotate, RecordCopiesBothTexts)
{
    // A new annotation starts with an empty command. The texts then pass through the copy
    // constructor and the assignment, so a loss in either shows at the end.
    CAnnotate a;
    EXPECT_EQ(a.GetCommand(), "");
    a.Set("annot text Display 0.5 0.5", "Hello");
    CAnnotate b(a);
    CAnnotate c;
    c = b;
    std::string command, text;
    c.Get(command, text);
    EXPECT_EQ(command, "annot text Display 0.5 0.5");
    EXPECT_EQ(text, "Hello");
}

TEST(Annotate, TokenWritersWriteTheExactTexts)
{
    std::string command = "annot text Display 0.5 0.5";
    CAnnotate::AppendRGB(command, qx::RGB(255, 0, 128));
    qx::LogFont font;
    // A negative height is written without its sign; the reader puts the sign back, so 35 in the
    // token stands for -35 in the font.
    font.height = -35;
    font.weight = 700;
    font.italic = true;
    font.face = "Arial";
    CAnnotate::AppendFont(command, font, true);
    CAnnotate::AppendAngle(command, 450);
    // Numbers are written with up to six significant digits in the shorter notation, which is why
    // 1e6 comes out as 1e+06.
    CAnnotate::AppendLineBra(command, 284.5, 1e6);
    CAnnotate::AppendBoxBra(command, 0.25, 0.125);
    EXPECT_EQ(command,
              "annot text Display 0.5 0.5 RGB(255,0,128) Font(35,0,700,1,Arial) Vertical Angle(450) "
              "LineBra 284.5 1e+06 LineKet BoxBra 0.25 0.125 BoxKet");
    std::string rgb;
    // The token brings its own leading blank, so it can be appended to a command without a
    // separator.
    CAnnotate::FormatRGB(rgb, qx::RGB(1, 2, 3));
    EXPECT_EQ(rgb, " RGB(1,2,3)");
}

TEST(Annotate, ColourTokens)
{
    // Blanks around the numbers are accepted. A component of 256 keeps only its low byte and
    // becomes 0, and a token with two numbers is refused.
    struct Case {
        const char* text;
        int ok;
        qx::COLORREF colour;
    } cases[] = {
        {"x RGB( 1 , 2 ,3 )", 1, qx::RGB(1, 2, 3)},
        {"RGB(256,0,1)", 1, qx::RGB(0, 0, 1)},
        {"RGB(1,2)", 0, 0},
        {"no colour", 0, 0},
    };
    for (const Case& c : cases) {
        qx::COLORREF colour = 0;
        EXPECT_EQ(CAnnotate::ParseRGB(c.text, colour), c.ok) << c.text;
        // The colour is compared only after a successful parse; what a failed one leaves in it is
        // not part of this test.
        if (c.ok) {
            EXPECT_EQ(colour, c.colour) << c.text;
        }
    }
}

TEST(Annotate, FontTokens)
{
    qx::LogFont font;
    int vertical = -1;
    std::string text = "annot text Data 1 2 Font(14,34,400,0, Times New Roman) Vertical Angle(0)";
    // The last argument is the scale switch: with 0 the height 14 is taken as it stands and only
    // its sign is turned.
    ASSERT_EQ(CAnnotate::ParseFontToken(text, font, vertical, 0), 1);
    EXPECT_EQ(font.height, -14);
    EXPECT_EQ(font.weight, 400);
    EXPECT_FALSE(font.italic);
    EXPECT_EQ(font.face, " Times New Roman") << "a blank after the fourth comma belongs to the name";
    EXPECT_EQ(vertical, 1);
    // Vertical turns the text through the escapement, and the Angle(0) that follows in the command
    // does not undo it.
    EXPECT_EQ(font.escapement, -900);

    {
        CScopedSettings settings;
        // With this setting on, vertical text must also carry an orientation of 900.
        settings.m_hp_text_compensation = true;
        std::string v = "Font(14,0,400,0,Arial) Vertical";
        CAnnotate::ParseFontToken(v, font, vertical, 0);
        EXPECT_EQ(font.orientation, 900);
    }
    std::string scaled = "Font(14,0,400,1,Arial)";
    ASSERT_EQ(CAnnotate::ParseFontToken(scaled, font, vertical, 1), 1);
    EXPECT_EQ(font.height, -35) << "14 x 2.54 truncated";
    EXPECT_TRUE(font.italic);
    // The flag was 1 from the token before, so the parser has to clear it when no Vertical
    // follows.
    EXPECT_EQ(vertical, 0);
    // Heights that scale beyond the integers are held at the largest, either sign.
    for (const auto& [token, height] : {std::pair{"Font(2000000000,0,400,0,Arial)", -2147483647},
                                       std::pair{"Font(-2000000000,0,400,0,Arial)", 2147483647}}) {
        std::string huge = token;
        ASSERT_EQ(CAnnotate::ParseFontToken(huge, font, vertical, 1), 1) << token;
        EXPECT_EQ(font.height, height) << token;
    }
    {
        CScopedSettings settings;
        // English units switch the 2.54 factor off even when scaling is asked for, so 14 stays 14.
        settings.m_english_units = true;
        std::string english = "Font(14,0,400,1,Arial)";
        CAnnotate::ParseFontToken(english, font, vertical, 1);
        EXPECT_EQ(font.height, -14);
    }
    // Without a closing bracket the face name runs to the end of the command.
    std::string open = "Font(10,0,400,0,Courier New";
    ASSERT_EQ(CAnnotate::ParseFontToken(open, font, vertical, 0), 1);
    EXPECT_EQ(font.face, "Courier New");
    qx::LogFont untouched;
    untouched.height = 99;
    // Too few fields make the parse fail, and the caller's font must then keep its old values.
    std::string bad = "Font(10,0,400)";
    EXPECT_EQ(CAnnotate::ParseFontToken(bad, untouched, vertical, 0), 0);
    EXPECT_EQ(untouched.height, 99);

    // Round trip through the writer: the token carries pitch and family; the
    // reader sets the precisions and quality that every font token gets.
    qx::LogFont in;
    in.height = -42;
    in.weight = 700;
    in.italic = true;
    in.pitch_and_family = 34;
    // Precision and quality are not in the token, so they are set here to the values the reader
    // assigns; otherwise the comparison at the end would fail.
    in.out_precision = 4;
    in.quality = 1;
    in.face = "Liberation Sans";
    std::string token;
    CAnnotate::FormatFont(token, in, false);
    EXPECT_EQ(token, " Font(42,34,700,1,Liberation Sans)");
    qx::LogFont out;
    // These fields are filled beforehand to show that the parser starts from a cleared font and
    // does not merge into the caller's.
    out.char_set = 2;
    out.clip_precision = 3;
    out.underline = true;
    ASSERT_EQ(CAnnotate::ParseFontToken(token, out, vertical, 0), 1);
    EXPECT_EQ(out, in) << "every other field is cleared";
}

TEST(Annotate, AngleAndPositions)
{
    int n = 7;
    std::string none = "annot text Display 0 0";
    // A missing angle is not an error: the call succeeds and replaces the 7 with 0.
    EXPECT_EQ(CAnnotate::ParseAngleToken(none, n), 1);
    EXPECT_EQ(n, 0);
    std::string angle = "x Angle(450) y";
    EXPECT_EQ(CAnnotate::ParseAngleToken(angle, n), 1);
    EXPECT_EQ(n, 450);
    std::string broken = "x Angle(q)";
    // A malformed angle fails, but the output is still reset from 450 to 0.
    EXPECT_EQ(CAnnotate::ParseAngleToken(broken, n), 0);
    EXPECT_EQ(n, 0);

    double x = 0, y = 0;
    int is_data = -1;
    std::string data = "annot text peak Data 284.5 1200 RGB(0,0,0)";
    ASSERT_EQ(CAnnotate::ParsePositionValues(data, x, y, is_data), 1);
    EXPECT_EQ(x, 284.5);
    EXPECT_EQ(y, 1200.0);
    EXPECT_EQ(is_data, 1);
    std::string display = "annot text Display 0.5 0.25";
    ASSERT_EQ(CAnnotate::ParsePositionValues(display, x, y, is_data), 1);
    EXPECT_EQ(is_data, 0);
    EXPECT_EQ(y, 0.25);
    // Both coordinates are required; one number alone is refused.
    std::string one = "annot text Data 5";
    EXPECT_EQ(CAnnotate::ParsePositionValues(one, x, y, is_data), 0);
    // The word is searched for in the whole command, so "Data" inside the face name wins over the
    // earlier "Display" and its 3 and 4 are read as the position.
    std::string face = "annot text Display 0.5 0.5 Font(10,0,400,0,Data 3 4)";
    ASSERT_EQ(CAnnotate::ParsePositionValues(face, x, y, is_data), 1);
    EXPECT_EQ(is_data, 1) << "the first Data found decides";
    EXPECT_EQ(x, 3.0);
    std::string line = "annot text Data 1 2 LineBra 3 4 LineKet BoxBra 5 6 BoxKet";
    // The leader point has no unit word of its own and takes that of the anchor, here Data, while
    // the box point after it is ignored.
    ASSERT_EQ(CAnnotate::ParseLineBraValues(line, x, y, is_data), 1);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(is_data, 1);
    std::string box = "annot text wrap Display 0 0 LineBra 0.1 0.2 LineKet BoxBra 0.5 0.6 BoxKet";
    ASSERT_EQ(CAnnotate::ParseBoxBraValues(box, x, y, is_data), 1);
    EXPECT_EQ(y, 0.6);
    EXPECT_EQ(is_data, 0);
}

TEST(Annotate, GettersPeakLabelsAndFontReplacement)
{
    // A full peak annotation, so that each getter finds its token in one and the same command.
    CAnnotate a;
    a.Set("annot text peak Data 284.5 900 RGB(1,2,3) Font(10,0,400,0,Arial) Angle(900)", "C 1s");
    qx::COLORREF colour = 0;
    EXPECT_EQ(a.GetRGB(colour), 1);
    EXPECT_EQ(colour, qx::RGB(1, 2, 3));
    int angle = 0, is_data = 0, vertical = 0;
    EXPECT_EQ(a.GetAngle(angle), 1);
    EXPECT_EQ(angle, 900);
    EXPECT_EQ(a.IsDataPosition(is_data), 1);
    EXPECT_EQ(is_data, 1);
    std::string text;
    double x = 0, y = 0;
    EXPECT_TRUE(a.GetPeakLabel(text, x, y));
    EXPECT_EQ(text, "C 1s");
    EXPECT_EQ(x, 284.5);
    EXPECT_TRUE(a.IsKind("annot text"));
    EXPECT_FALSE(a.IsKind("annot regions"));

    qx::LogFont font;
    font.height = -20;
    font.weight = 700;
    font.face = "Arial";
    a.ReplaceFontToken(font, true);
    // The rewritten command has three blanks before the font and gains Vertical after it, while
    // the angle stays in place. The comparison covers the blanks too, and the reading below shows
    // that the parser copes with them.
    EXPECT_EQ(a.GetCommand(), "annot text peak Data 284.5 900 RGB(1,2,3)   Font(20,0,700,0,Arial) Vertical Angle(900)");
    qx::LogFont back;
    EXPECT_EQ(a.GetFont(back, vertical), 1);
    EXPECT_EQ(back.height, -20);
    EXPECT_EQ(vertical, 1);

    CAnnotate plain;
    plain.Set("annot text Display 0.5 0.5", "t");
    EXPECT_FALSE(plain.GetPeakLabel(text, x, y));
    CAnnotate indented;
    indented.Set(" annot text peak Data 284.5 900 RGB(1,2,3) Font(10,0,400,0,Arial)", "C 1s");
    EXPECT_FALSE(indented.GetPeakLabel(text, x, y)) << "the kind must begin the command";
    // With no font token to replace, the command stays as it was; none is added.
    plain.ReplaceFontToken(font, false);
    EXPECT_EQ(plain.GetCommand(), "annot text Display 0.5 0.5");
}

TEST(Annotate, PointsMapToClientCoordinates)
{
    const CTransform t = AnnotatePlot();
    struct Case {
        const char* command;
        // The three parsers share this signature, so each row names the one it tests.
        int (*read)(std::string&, const CTransform&, int&, int&, int&);
        int ok;
        // Expected values for the failing rows equal the start values of the loop below. Display
        // ordinates run down from the top, so 0.75 gives 1000 x 0.25 = 250, while Data ordinates
        // run up, so 10 of 100 gives 100. Abscissas are truncated: 0.25 x 101 = 25.25 becomes 25.
        int px, py, is_data;
    } cases[] = {
        {"annot text Display 0 0 RGB(0,0,0)", &CAnnotate::ParsePosition, 1, 0, 1000, 0},  // upper left
        {"annot text Display 1 1", &CAnnotate::ParsePosition, 1, 101, 0, 0},              // lower right
        {"annot text Display 0.5 0.5", &CAnnotate::ParsePosition, 1, 50, 500, 0},         // 50.5 truncated
        {"annot text Data 5 50 RGB(0,0,0)", &CAnnotate::ParsePosition, 1, 50, 500, 1},
        {"annot text Display 1e30 -1e30", &CAnnotate::ParsePosition, 1, 327670000, 327670000, 0},
        {"annot text Data 5", &CAnnotate::ParsePosition, 0, -7, -7, 0},
        {"Display 0.5 0.5", &CAnnotate::ParsePosition, 0, -7, -7, 0},  // the word must not begin the command
        {"annot title", &CAnnotate::ParsePosition, 0, -7, -7, 0},
        {"annot text wrap Display 0 0 LineBra 0.25 0.75 LineKet", &CAnnotate::ParseLineBra, 1, 25, 250, 0},
        {"annot text Data 1 2 LineBra 2 10 LineKet BoxBra 4 20 BoxKet", &CAnnotate::ParseLineBra, 1, 20, 100, 1},
        {"annot text Data 1 2 LineBra 2 10 LineKet BoxBra 4 20 BoxKet", &CAnnotate::ParseBoxBra, 1, 40, 200, 1},
        {"annot text Data 1 2", &CAnnotate::ParseLineBra, 0, -7, -7, 0},
        {"annot text Data 1 2 LineBra 3 LineKet", &CAnnotate::ParseLineBra, 0, -7, -7, 0},
    };
    for (const Case& c : cases) {
        std::string text = c.command;
        // The -7 marks show that a failed parse leaves the point alone. The unit flag starts at -1
        // and is set to 0 even on failure.
        int px = -7, py = -7, is_data = -1;
        EXPECT_EQ(c.read(text, t, px, py, is_data), c.ok) << c.command;
        EXPECT_EQ(px, c.px) << c.command;
        EXPECT_EQ(py, c.py) << c.command;
        EXPECT_EQ(is_data, c.is_data) << c.command;
    }

    // Data points go through the plain mappings, logarithmic ordinate
    // included, never through a block transform's own abscissa map.
    CBlockTransform block(qx::CPoint(0, 0), qx::CPoint(101, 1000), CDataPoint(0.0, 1.0), CDataPoint(10.0, 1000.0));
    // The scale is set before the parse because the ordinate has to follow it: log10(100) is 2 of
    // the 3 decades from 1 to 1000, and 1000 x 2 / 3 is truncated to 666.
    block.SetLogScale(1);
    // Gives the block an abscissa map that would move the point if the parser applied it; the
    // result must equal plain XToClient instead.
    block.SetDataMapping(1, 20.0, 1, 2.0);
    std::string text = "annot text peak Data 5 100 RGB(0,0,0)";
    int px = 0, py = 0, is_data = 0;
    ASSERT_EQ(CAnnotate::ParsePosition(text, block, px, py, is_data), 1);
    EXPECT_EQ(px, block.XToClient(5.0));
    EXPECT_EQ(py, block.YToClient(100.0));
    EXPECT_EQ(py, 666) << "two thirds of the way up three decades";
}

TEST(Annotate, StyleNeedsPositionColourAndFontInOrder)
{
    const CTransform t = AnnotatePlot();
    struct Case {
        const char* command;
        int ok;
    } cases[] = {
        {"annot text Data 5 50 RGB(1,2,3) Font(14,0,700,0,Arial) Vertical Angle(0)", 1},
        {"annot text Data 5 50 Font(14,0,700,0,Arial)", 0},         // no colour
        {"annot text Data 5 50 RGB(1,2,3)", 0},                     // no font
        {"annot text Data 5 RGB(1,2,3) Font(14,0,700,0,Arial)", 0},  // one number
        {"annot text RGB(1,2,3) Font(14,0,700,0,Arial)", 0},        // no position
        // The first "Data" decides, so a face name holding it leaves no
        // colour after the position read and the command is not drawn.
        {"annot text Display 0.5 0.5 RGB(1,2,3) Font(14,0,400,0,Data 3 4)", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.command;
        qx::COLORREF colour = 0;
        qx::LogFont font;
        int px = 0, py = 0, vertical = 0;
        // The parser succeeds only when position, colour and font are all found, each one after
        // the last, so a command lacking any of them is refused as a whole.
        EXPECT_EQ(CAnnotate::ParseStyle(text, t, colour, font, px, py, vertical), c.ok) << c.command;
        if (c.ok) {
            // Abscissa 5 of 10 over 101 units is 50.5, truncated to 50; ordinate 50 of 100 over
            // 1000 units is 500.
            EXPECT_EQ(px, 50);
            EXPECT_EQ(py, 500);
            EXPECT_EQ(colour, qx::RGB(1, 2, 3));
            EXPECT_EQ(font.height, -14) << "unscaled";
            EXPECT_EQ(font.weight, 700);
            EXPECT_EQ(vertical, 1);
        }
    }
}

TEST(Annotate, SetPositionRewritesTheAnchorInItsOwnUnit)
{
    const CTransform t = AnnotatePlot();
    // The new point is given in data units, whatever unit the anchor uses. A Data anchor takes the
    // numbers with six significant digits, so 1234.5678 becomes 1234.57. A Display anchor takes
    // fractions of the plot, so (10, 0), the lower right corner, becomes 1 1.
    struct Case {
        const char* before;
        double x, y;
        const char* after;
    } cases[] = {
        {"annot text peak Data 284.5 900 RGB(1,2,3) Font(10,0,400,0,Arial) Angle(0)", 1234.5678, 0.000123456,
         "annot text peak Data 1234.57 0.000123456 RGB(1,2,3) Font(10,0,400,0,Arial) Angle(0)"},
        // The middle of the data rectangle is the middle of the plot.
        {"annot text Display 0.05 0.05 RGB(0,0,0) Font(10,0,400,0,Arial)", 5.0, 50.0,
         "annot text Display 0.5 0.5 RGB(0,0,0) Font(10,0,400,0,Arial)"},
        {"annot text Display 0.05 0.2 RGB(0,0,0)", 10.0, 0.0, "annot text Display 1 1 RGB(0,0,0)"},
        {"annot title", 1.0, 2.0, "annot title"},
        // Without a colour after it the anchor is still the only token
        // replaced: the leader and box points survive.
        {"annot text Data 1 2 LineBra 3 4 LineKet BoxBra 5 6 BoxKet", 7.0, 8.0,
         "annot text Data 7 8 LineBra 3 4 LineKet BoxBra 5 6 BoxKet"},
        {"annot text Data 1", 7.0, 8.0, "annot text Data 7 8 "},
    };
    for (const Case& c : cases) {
        CAnnotate a;
        a.Set(c.before, "t");
        // The result is 1 also for a command without an anchor, so it does not tell whether the
        // text changed.
        EXPECT_EQ(a.SetPosition(t, c.x, c.y), 1) << c.before;
        EXPECT_EQ(a.GetCommand(), c.after) << c.before;
    }

    // Written and read back, a Display anchor lands on the data point's
    // client position to within a unit.
    CAnnotate a;
    a.Set("annot text Display 0.9 0.9 RGB(0,0,0) Font(10,0,400,0,Arial)", "t");
    // 3.3 lies at the fraction 0.33 and 71 at 1 - 0.71 = 0.29 from the top.
    a.SetPosition(t, 3.3, 71.0);
    std::string text = a.GetCommand();
    int px = 0, py = 0, is_data = 1;
    ASSERT_EQ(CAnnotate::ParsePosition(text, t, px, py, is_data), 1);
    EXPECT_EQ(is_data, 0);
    // One unit is allowed because the position passes through a written fraction and is truncated
    // on the way back.
    EXPECT_NEAR(px, t.XToClient(3.3), 1);
    EXPECT_NEAR(py, t.YToClient(71.0), 1);

    // An empty abscissa range or client height leaves a Display anchor alone.
    CTransform flat = t;
    // Both ends of the data range now agree, so no fraction of the width can be formed, and the
    // old anchor has to survive while the call still returns 1.
    flat.m_data2.m_x = flat.m_data1.m_x;
    CAnnotate d;
    d.Set("annot text Display 0.05 0.05 RGB(0,0,0)", "t");
    EXPECT_EQ(d.SetPosition(flat, 5.0, 50.0), 1);
    EXPECT_EQ(d.GetCommand(), "annot text Display 0.05 0.05 RGB(0,0,0)");
}

}  // namespace
