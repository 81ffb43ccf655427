// Markup text, scaled fonts, tile key entries and the room of vertical
// peak labels (the annotation services that tiles draw through).
#include "TileTestSupport.h"

#include "annotations/Annotate.h"

#include <gtest/gtest.h>

namespace {

struct Glyph {
    char c;
    int y;
    int height;
    int weight;
    bool underline;
};

std::vector<Glyph> Draw(const std::string& text, int& width)
{
    tile_test::MetricContext dc;
    qx::LogFont font;
    font.height = -40;
    CAnnotate::DrawMarkupText(&dc, 100, 500, font, text, width, 0, 0);
    std::vector<Glyph> glyphs;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        glyphs.push_back({c.text[0], c.points[0].y, c.font.height, c.font.weight, c.font.underline});
    return glyphs;
}

TEST(AnnotateMarkup, SubscriptsSuperscriptsAndEmphasis)
{
    int width = 0;
    auto g = Draw("C*6H*12O*6", width);
    ASSERT_EQ(g.size(), 7u);
    EXPECT_EQ(g[0].y, 500);
    EXPECT_LT(g[1].y, 500);             // lowered
    EXPECT_EQ(g[1].height, -30);        // small font
    EXPECT_EQ(g[2].y, 500);             // "H" ends the run
    EXPECT_LT(g[3].y, 500);
    EXPECT_LT(g[4].y, 500);

    g = Draw("SO*4<2->", width);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_LT(g[2].y, 500);
    EXPECT_GT(g[3].y, 500);             // raised
    EXPECT_GT(g[4].y, 500);             // "-" stays in the group

    g = Draw("x<(a)b>", width);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_GT(g[1].y, 500);             // "(" raised
    EXPECT_EQ(g[3].y, 500);             // ")" on the base line
    EXPECT_EQ(g[3].height, -40);
    EXPECT_EQ(g[4].y, 500);             // "b" small on the base line
    EXPECT_EQ(g[4].height, -30);

    g = Draw("~Ab_x\\y", width);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].weight, 700);
    EXPECT_EQ(g[1].weight, 0);
    EXPECT_TRUE(g[2].underline);
    EXPECT_TRUE(g[3].underline && g[3].weight == 700);

    g = Draw("a>b-c*d-e", width);
    ASSERT_EQ(g.size(), 7u);
    EXPECT_LT(g[5].y, 500);             // "-" after the unmatched ">" stays lowered
    EXPECT_LT(g[6].y, 500);

    g = Draw("*<>~", width);
    EXPECT_TRUE(g.empty());
    EXPECT_EQ(width, 0);

    // A character of several bytes is one glyph: "µ" and "°" stay whole.
    tile_test::MetricContext dc;
    qx::LogFont font;
    font.height = -40;
    CAnnotate::DrawMarkupText(&dc, 100, 500, font, "2 \xC2\xB5m*2\xC2\xB0", width, 0, 0);
    std::vector<std::string> texts;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"2", " ", "\xC2\xB5", "m", "2", "\xC2\xB0"}));
}

TEST(AnnotateMarkup, MeasureEqualsDrawAndStripping)
{
    tile_test::MetricContext dc;
    qx::LogFont font;
    font.height = -40;
    int measured = 0, drawn = 0;
    CAnnotate::DrawMarkupText(&dc, 0, 0, font, "Fe<3+>O*2", measured, 1, 0);
    EXPECT_TRUE(dc.CallsOf("TextOut").empty());
    CAnnotate::DrawMarkupText(&dc, 0, 0, font, "Fe<3+>O*2", drawn, 0, 0);
    EXPECT_EQ(measured, drawn);
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(CAnnotate::DrawMarkupText(nullptr, 0, 0, font, "x", drawn, 0, 0), 0);

    std::string s = "A$12B|D#E";
    CAnnotate::StripMarkup(s);
    EXPECT_EQ(s, "ABDE");
    s = "C*6<2+>";
    CAnnotate::StripMarkup(s);
    EXPECT_EQ(s, "C62+");
    s = "ab$1";
    CAnnotate::StripMarkup(s);
    EXPECT_EQ(s, "ab");

    const double old = CAnnotate::GetFontFactor();
    qx::LogFont f;
    f.height = -35;
    CAnnotate::SetFontFactor(1.1);
    CAnnotate::CreateScaledFont(f);
    EXPECT_EQ(f.height, -38);
    f.height = -35;
    CAnnotate::SetFontFactor(0.9);
    CAnnotate::CreateScaledFont(f);
    EXPECT_EQ(f.height, -31);
    CAnnotate::SetFontFactor(old);
}

TEST(AnnotateKey, EntriesDrawOnTheirSide)
{
    CTransform t(qx::CPoint(0, 0), qx::CPoint(1000, 800), CDataPoint(0, 0), CDataPoint(1, 1));
    tile_test::MetricContext dc;
    CAnnotate right, left, other;
    right.Set("annot key Right Display 0.9 0.1 RGB(255,0,0) Font(40,18,400,0,Times New Roman)", "Fe");
    left.Set("annot key Left Display 0.1 0.1 RGB(0,0,255) Font(40,18,400,0,Times New Roman)", "Cu");
    other.Set("annot text Display 0.5 0.5 RGB(0,0,0) Font(40,18,400,0,Times New Roman)", "x");
    int symbols = 0;
    const CAnnotate::SymbolDrawer symbol = [&symbols](qx::CDrawContext*, int, int, int) { ++symbols; };
    right.DrawSymbolKeyEntry(t, &dc, 1, 0, 0, 1, 0, 0, &symbol);
    left.DrawSymbolKeyEntry(t, &dc, 1, 1, 0, 0, 0, 0, &symbol);
    EXPECT_EQ(other.DrawSymbolKeyEntry(t, &dc, 1, 0, 0, 1, 0, 0, &symbol), 1);
    EXPECT_EQ(symbols, 1);  // only where symbols are asked for
    const auto texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text_colour, qx::RGB(255, 0, 0));
    EXPECT_LT(texts[1].points[0].x, 900);  // a right entry ends at its anchor
    EXPECT_EQ(texts[2].points[0].x, 100);
    EXPECT_LT(texts[2].points[0].y, texts[0].points[0].y);  // row 1 lower

    // A line entry: the dash style follows the sample index.
    dc.ClearCalls();
    right.DrawLineKeyEntry(t, &dc, 1, 2, 0, 2, 0, 0, 0, nullptr);
    const auto lines = dc.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen.style, qx::PenStyle::Dot);
    EXPECT_GE(std::abs(lines[0].points.back().x - 900), 100);  // at least a tenth of the width

    // Scale entries: segments at least 2 high, labels at the bar's ends.
    dc.ClearCalls();
    for (int i = 0; i < 100; ++i)
        right.DrawScaleKeyEntry(t, &dc, 100, i, i, 0, 0, 0);
    const auto bars = dc.CallsOf("FillSolidRect");
    ASSERT_EQ(bars.size(), 100u);
    EXPECT_EQ(std::abs(bars[0].rect.Height()), 5);  // 800 x 5/8 / 100
    EXPECT_EQ(dc.CallsOf("TextOut").size(), 4u);   // "Fe" above the top and below the bottom
}

TEST(AnnotateKey, VerticalPeakLabelRoom)
{
    CTransform t(qx::CPoint(0, 0), qx::CPoint(1000, 800), CDataPoint(0, 0), CDataPoint(1000, 100));
    tile_test::MetricContext dc;
    CAnnotate peak, flat;
    peak.Set("annot text peak Data 500 50 RGB(0,0,0) Font(40,18,400,0,Arial) Vertical", "C 1s");
    flat.Set("annot text peak Data 500 50 RGB(0,0,0) Font(40,18,400,0,Arial)", "C 1s");
    int x = 0, lo = 0, hi = 0;
    ASSERT_EQ(peak.GetPeakLabelExtent(t, &dc, x, lo, hi, 1), 1);
    EXPECT_EQ(x, 500);
    EXPECT_GT(lo, 400);
    EXPECT_GT(hi, lo + 40);
    EXPECT_EQ(peak.GetPeakLabelExtent(t, &dc, x, lo, hi, 0), 0);
    EXPECT_EQ(flat.GetPeakLabelExtent(t, &dc, x, lo, hi, 1), 0);
}

}  // namespace
