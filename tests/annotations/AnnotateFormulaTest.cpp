/*
 * Checks how chemical formulas are built from quantified amounts and how formula text is drawn.
 * The first tests call the builders: one works on a block's tagged regions, the other on table
 * rows, given directly or read from a quantification source registered with CAnnotate. In both,
 * amounts are scaled to a reference whose tag contains a star. The later tests draw annotations
 * into a recording context and look at the pieces of text, their heights, positions and colours.
 * Drawing a live formula also replaces the annotation's stored text, so some tests read the text
 * back after the draw.
 */
#include "annotations/Annotate.h"
#include "annotations/FakeQuantSource.h"
#include "geometry/Transform.h"
#include "quant_report/QuantReportFixture.h"
#include "platform/StringUtil.h"
#include "platform/headless/RecordingDrawContext.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

namespace {

// One client unit per data unit, so an annotation at Data 100 200 has its baseline position at
// client y 200, the value the subscript checks compare with.
CTransform AnnotateFormulaPlot()
{
    return CTransform(qx::CPoint(0, 0), qx::CPoint(1000, 1000), CDataPoint(0.0, 0.0), CDataPoint(1000.0, 1000.0));
}

// Regions with the given tags and atomic % concentrations.
void AnnotateFormulaAddRegions(CVamasBlock& block, const std::vector<std::pair<std::string, double>>& regions)
{
    for (const auto& [tag, percent] : regions) {
        CQuantRegion r;
        r.SetTag(tag);
        // With factor 1 and a total of 100 the area is itself the concentration in percent.
        r.m_area = percent;
        r.m_rsf = 1.0;
        r.SetConcentration(100.0);
        block.AddRegion(r);
    }
}

TEST(AnnotateFormula, RegionFormulaIsNormalisedToTheTaggedReference)
{
    // The number after the star is what the reference region counts as, and 1 if there is none.
    // Other amounts are scaled by it: for Fe*3 at 30 and O at 40, O becomes 40 / 30 * 3 = 4.
    // Factors are written with three significant digits, so 3702 / 3 = 1234 appears as 1.23e+03. A
    // reference of zero cannot be divided by and gives a message instead.
    struct Case {
        std::vector<std::pair<std::string, double>> regions;
        const char* formula;
    } cases[] = {
        {{{"Si * 1", 20.0}, {"O", 40.0}}, "Si*1O*2"},
        {{{"Si * 2", 20.0}, {"O", 40.0}}, "Si*2O*4"},
        {{{"C", 20.0}, {"O", 40.0}}, "C*1O*2"},                       // first region, factor 1
        {{{"C*", 20.0}, {" O * ", 40.0}, {"N", 10.0}}, "C*0.5O*1N*0.25"},  // the later reference
        {{{"Fe*3", 30.0}, {"O", 40.0}, {"X", 0.0}}, "Fe*3O*4"},       // nothing of X: left out
        {{{"Si * 1", 0.0}, {"O", 40.0}}, "Si peak above background is too low."},
        {{{"A*", 3.0}, {"B", 1.0}, {"C", 999.5}, {"D", 3702.0}}, "A*1B*0.333C*333D*1.23e+03"},
        {{}, "Please define formula using TAG strings."},
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        AnnotateFormulaAddRegions(block, c.regions);
        std::string text;
        CAnnotate::BuildRegionFormula(&block, text);
        EXPECT_EQ(text, c.formula);
    }
    std::string text;
    // A null block is accepted and gives the same advice as a block without regions.
    CAnnotate::BuildRegionFormula(nullptr, text);
    EXPECT_EQ(text, "Please define formula using TAG strings.");
}

TEST(AnnotateFormula, QuantFormulaTakesTheFirstGroupAndColourNumbers)
{
    using Row = CAnnotate::QuantRow;
    // An amount is the first number divided by the second. A row with an empty label belongs to
    // the group of the row above it, which is why C falls under "20 s". A group can resume later,
    // as "10 s" does for N.
    std::vector<Row> rows = {
        {"10 s", "O", 8.0, 2.0, false, -1},   // region: 4
        {"", "Si*", 2.0, 1.0, true, 7},       // component 0: reference 2
        {"", "Si ox", 6.0, 3.0, true, 9},     // component 1: 2
        {"20 s", "O", 100.0, 1.0, false, -1}, // another group: excluded
        {"", "C", 100.0, 1.0, true, 3},       // still excluded; counts as component 2
        {"10 s", "N", 1.0, 0.0, true, 4},     // same group again; no sensitivity: 0, left out
    };
    std::string text;
    CAnnotate::FormulaFromRows(rows, false, 0, text);
    // Si* is the reference with 2 / 1 = 2, so O is 8 / 2 = 4, twice that, and Si ox is 6 / 3 = 2,
    // the same. Each name follows a colour code: -1 for the region, the running number 0 or 1 for
    // the components.
    EXPECT_EQ(text, "10 s: $-1O*2$ 0Si*1$ 1Si ox*1");
    CAnnotate::FormulaFromRows(rows, true, 1, text);
    // With the flags set the group label disappears and the components carry the numbers from
    // their rows, 7 and 9.
    EXPECT_EQ(text, "$-1O*2$ 7Si*1$ 9Si ox*1");
    CAnnotate::FormulaFromRows({}, false, 0, text);
    EXPECT_EQ(text, "Please select one or more VAMAS blocks.");

}

TEST(AnnotateFormula, QuantFormulaReadsTheActiveBrowsersRows)
{
    using namespace quant_report_test;
    CScopedSettings settings;
    settings.m_order_by_position = false;
    settings.m_browser_edit_mode = true;  // VARIABLE: the browser line's label
    // One browser line: Si 2p (the reference) and O 1s; a second line that
    // the formula leaves out.
    auto file = MakeFile({{{"Si 2p", 20.0, 1.0, 99.0, 0.0, 0.0, "Si*"}},
                          {{"O 1s", 40.0, 1.0, 531.0, 0.0, 0.0, "O"}},
                          {{"N 1s", 40.0, 1.0, 400.0, 0.0, 0.0, "N"}}});
    std::string text;
    CAnnotate::BuildQuantFormula(AnnotateFormulaPlot(), nullptr, text, 0);
    EXPECT_EQ(text, "Please select one or more VAMAS blocks.");  // no browser

    annotation_test::CFakeQuantSource source;
    // Blocks 0 and 1 share the first browser line and block 2 has the second. N from block 2 must
    // therefore not appear in the formula.
    source.selection = Select(file.get(), {{0, 1}, {2}});
    CAnnotate::SetQuantTableSource(&source);
    CAnnotate::BuildQuantFormula(AnnotateFormulaPlot(), nullptr, text, 0);
    EXPECT_EQ(text, "0: $-1Si*1$-1O*2");
    // With a block: its rows alone, no variable prefix.
    CAnnotate::BuildQuantFormula(AnnotateFormulaPlot(), file->GetBlock(1), text, 0);
    // O is now the only row, so it serves as its own reference and its 40 becomes 1.
    EXPECT_EQ(text, "$-1O*1");
    // The live chemical formula draws what the rows give.
    CAnnotate live;
    live.Set("annot text chemformula usequant Display 0.05 0.2 RGB(0,0,0) Font(40,18,400,0,Arial)", "");
    qx::CRecordingDrawContext dc;
    // The draw stores the formula it built in the annotation, which had an empty text before.
    live.Draw(file->GetBlock(0), AnnotateFormulaPlot(), &dc, nullptr, 1, 0, 1);
    EXPECT_EQ(live.GetText(), "0: $-1Si*1$-1O*2");
    // Nothing selected: no rows, advice.
    source.selection = Select(file.get(), {{}});
    CAnnotate::BuildQuantFormula(AnnotateFormulaPlot(), nullptr, text, 0);
    EXPECT_EQ(text, "Please select one or more VAMAS blocks.");
    // CAnnotate holds this pointer beyond the test, while the source is a local object, so it must
    // be reset before the test ends. The EXPECT checks above carry on after a failure; an ASSERT
    // among them could return early and skip this line.
    CAnnotate::SetQuantTableSource(nullptr);
}

struct AnnotateFormulaDrawn {
    std::string text;
    qx::CPoint at;
    int height;
    qx::COLORREF colour;
};

// Returns one entry per TextOut call with its first point. The annotation is not const because
// drawing can replace its text.
std::vector<AnnotateFormulaDrawn> DrawnText(CAnnotate& a, CVamasBlock* block, const qx::COLORREF* palette = nullptr)
{
    qx::CRecordingDrawContext dc;
    a.Draw(block, AnnotateFormulaPlot(), &dc, palette, 1, 0, 1);
    std::vector<AnnotateFormulaDrawn> out;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        out.push_back({c.text, c.points[0], c.font.height, c.text_colour});
    return out;
}

std::string AnnotateFormulaJoined(const std::vector<AnnotateFormulaDrawn>& drawn)
{
    std::string s;
    for (const AnnotateFormulaDrawn& d : drawn)
        s += d.text;
    return s;
}

TEST(AnnotateFormula, FormulaTextKeepsItsSubscriptUntilAPlusOrACloser)
{
    CVamasBlock block;
    CAnnotate a;
    a.Set("annot text formula Data 100 200 RGB(0,0,0) Font(20,0,400,0,Arial)", "C*6H*12");
    auto drawn = DrawnText(a, &block);
    // The characters are drawn one by one, and the star itself is not drawn. Comparing the joined
    // text first also stops the test before the indices below could run past the end.
    ASSERT_EQ(AnnotateFormulaJoined(drawn), "C6H12");
    EXPECT_EQ(drawn[0].height, -20);
    // H is lowered too, as nothing has closed the subscript opened after C. Subscripts use three
    // quarters of the font height: 20 becomes 15.
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].height, -15) << drawn[i].text;
        EXPECT_LT(drawn[i].at.y, 200) << "lowered under y up";
    }
    a.Set("annot text formula Data 100 200 RGB(0,0,0) Font(20,0,400,0,Arial)", "C*6+H*12");
    drawn = DrawnText(a, &block);
    ASSERT_EQ(AnnotateFormulaJoined(drawn), "C6H12");
    // Entry 2 is H: the plus ended the subscript and was not drawn, so full height and the
    // original y return.
    EXPECT_EQ(drawn[2].height, -20);
    EXPECT_EQ(drawn[2].at.y, 200);
    a.Set("annot text formula Data 100 200 RGB(0,0,0) Font(20,0,400,0,Arial)", "Fe<3+>");
    drawn = DrawnText(a, &block);
    ASSERT_EQ(AnnotateFormulaJoined(drawn), "Fe3+");
    // Entries 2 and 3 are "3" and "+". Angle brackets raise their content, and a plus inside them
    // is drawn as text.
    EXPECT_GT(drawn[2].at.y, 200);
    EXPECT_EQ(drawn[3].height, -15);
}

TEST(AnnotateFormula, ChemicalFormulaColourSwitches)
{
    CVamasBlock block;
    qx::COLORREF palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = qx::RGB(i, i, i);
    const qx::COLORREF own = qx::RGB(200, 100, 50);
    CAnnotate a;
    a.Set("annot text chemformula Data 100 200 RGB(200,100,50) Font(20,0,400,0,Arial)", "$ 3A#B|C|D$-1E$abF");
    const auto drawn = DrawnText(a, &block, palette);
    ASSERT_EQ(AnnotateFormulaJoined(drawn), "ABCDEF");
    // A takes palette entry 3 from "$ 3", and "#" returns to the annotation's own colour for B.
    // The first bar selects entry 0 and the second entry 1. The -1 gives E the own colour, and the
    // unreadable number "ab" leaves F in it as well.
    const qx::COLORREF expected[] = {palette[3], own, palette[0], palette[1], own, own};
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i].colour, expected[i]) << drawn[i].text;

    a.Set("annot text chemformula Data 100 200 RGB(200,100,50) Font(20,0,400,0,Arial) Vertical", "$-1E");
    // In vertical text the code -1 means palette entry 15, not the annotation's own colour.
    EXPECT_EQ(DrawnText(a, &block, palette).at(0).colour, palette[15]);
}

TEST(AnnotateFormula, ChemicalFormulaFromRegionsIsKeptInTheAnnotation)
{
    CVamasBlock block;
    AnnotateFormulaAddRegions(block, {{"Si * 1", 20.0}, {"O", 40.0}});
    CAnnotate a;
    a.Set("annot text chemformula useregions Data 100 200 RGB(0,0,0) Font(20,0,400,0,Arial)", "old");
    const auto drawn = DrawnText(a, &block);
    // The stored text keeps the stars; they are missing only from what is drawn.
    EXPECT_EQ(a.GetText(), "Si*1O*2");
    EXPECT_EQ(AnnotateFormulaJoined(drawn), "Si1O2");
    // Unreadable style: nothing drawn, the new text is kept all the same.
    CVamasBlock none;
    // Data has one number instead of two, which makes the style unreadable.
    a.Set("annot text chemformula useregions Data 100 RGB(0,0,0) Font(20,0,400,0,Arial)", "old");
    EXPECT_TRUE(DrawnText(a, &none).empty());
    EXPECT_EQ(a.GetText(), "Please define formula using TAG strings.");
}

}  // namespace
