#include "annotations/Annotate.h"
#include "app/QuorXPSApp.h"

#include <gtest/gtest.h>

namespace {

TEST(Annotate, RecordCopiesBothTexts)
{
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
    font.height = -35;
    font.weight = 700;
    font.italic = true;
    font.face = "Arial";
    CAnnotate::AppendFont(command, font, true);
    CAnnotate::AppendAngle(command, 450);
    CAnnotate::AppendLineBra(command, 284.5, 1e6);
    CAnnotate::AppendBoxBra(command, 0.25, 0.125);
    EXPECT_EQ(command,
              "annot text Display 0.5 0.5 RGB(255,0,128) Font(35,0,700,1,Arial) Vertical Angle(450) "
              "LineBra 284.5 1e+06 LineKet BoxBra 0.25 0.125 BoxKet");
    std::string rgb;
    CAnnotate::FormatRGB(rgb, qx::RGB(1, 2, 3));
    EXPECT_EQ(rgb, " RGB(1,2,3)");
}

TEST(Annotate, ColourTokens)
{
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
    ASSERT_EQ(CAnnotate::ParseFontToken(text, font, vertical, 0), 1);
    EXPECT_EQ(font.height, -14);
    EXPECT_EQ(font.weight, 400);
    EXPECT_FALSE(font.italic);
    EXPECT_EQ(font.face, " Times New Roman") << "a blank after the fourth comma belongs to the name";
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(font.escapement, -900);

    {
        CQuorXPSApp app;
        app.m_printer_vertical_text = true;
        std::string v = "Font(14,0,400,0,Arial) Vertical";
        CAnnotate::ParseFontToken(v, font, vertical, 0);
        EXPECT_EQ(font.orientation, 900);
    }
    std::string scaled = "Font(14,0,400,1,Arial)";
    ASSERT_EQ(CAnnotate::ParseFontToken(scaled, font, vertical, 1), 1);
    EXPECT_EQ(font.height, -35) << "14 x 2.54 truncated";
    EXPECT_TRUE(font.italic);
    EXPECT_EQ(vertical, 0);
    {
        CQuorXPSApp app;
        app.m_english_units = true;
        std::string english = "Font(14,0,400,1,Arial)";
        CAnnotate::ParseFontToken(english, font, vertical, 1);
        EXPECT_EQ(font.height, -14);
    }
    std::string open = "Font(10,0,400,0,Courier New";
    ASSERT_EQ(CAnnotate::ParseFontToken(open, font, vertical, 0), 1);
    EXPECT_EQ(font.face, "Courier New");
    qx::LogFont untouched;
    untouched.height = 99;
    std::string bad = "Font(10,0,400)";
    EXPECT_EQ(CAnnotate::ParseFontToken(bad, untouched, vertical, 0), 0);
    EXPECT_EQ(untouched.height, 99);

    // Round trip through the writer.
    qx::LogFont in;
    in.height = -42;
    in.weight = 700;
    in.italic = true;
    in.face = "Liberation Sans";
    std::string token;
    CAnnotate::FormatFont(token, in, false);
    qx::LogFont out;
    CAnnotate::ParseFontToken(token, out, vertical, 0);
    EXPECT_EQ(out.height, in.height);
    EXPECT_EQ(out.weight, in.weight);
    EXPECT_EQ(out.italic, in.italic);
    EXPECT_EQ(out.face, in.face);
}

TEST(Annotate, AngleAndPositions)
{
    int n = 7;
    std::string none = "annot text Display 0 0";
    EXPECT_EQ(CAnnotate::ParseAngleToken(none, n), 1);
    EXPECT_EQ(n, 0);
    std::string angle = "x Angle(450) y";
    EXPECT_EQ(CAnnotate::ParseAngleToken(angle, n), 1);
    EXPECT_EQ(n, 450);
    std::string broken = "x Angle(q)";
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
    std::string one = "annot text Data 5";
    EXPECT_EQ(CAnnotate::ParsePositionValues(one, x, y, is_data), 0);
    std::string face = "annot text Display 0.5 0.5 Font(10,0,400,0,Data 3 4)";
    ASSERT_EQ(CAnnotate::ParsePositionValues(face, x, y, is_data), 1);
    EXPECT_EQ(is_data, 1) << "the first Data found decides";
    EXPECT_EQ(x, 3.0);
    std::string line = "annot text Data 1 2 LineBra 3 4 LineKet BoxBra 5 6 BoxKet";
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
    EXPECT_EQ(a.GetCommand(), "annot text peak Data 284.5 900 RGB(1,2,3)  Font(20,0,700,0,Arial) Vertical Angle(900)");
    qx::LogFont back;
    EXPECT_EQ(a.GetFont(back, vertical), 1);
    EXPECT_EQ(back.height, -20);
    EXPECT_EQ(vertical, 1);

    CAnnotate plain;
    plain.Set("annot text Display 0.5 0.5", "t");
    EXPECT_FALSE(plain.GetPeakLabel(text, x, y));
    plain.ReplaceFontToken(font, false);
    EXPECT_EQ(plain.GetCommand(), "annot text Display 0.5 0.5");
}

}  // namespace
