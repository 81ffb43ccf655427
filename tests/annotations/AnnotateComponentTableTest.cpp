/*
 * Draws component tables into a recording context and compares the cell texts, in drawing order,
 * and their colours with expected values. One set of three components feeds the table tests: a
 * helper completes a table's heading to a full annotation command, and another runs it through
 * CAnnotate and reduces the recorded calls to texts and colours. The expected numbers follow from
 * the areas 20, 30 and 50. The last test draws nothing and asks directly for the colour number of
 * a linked component.
 */
#include "annotations/Annotate.h"
#include "geometry/Transform.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "platform/headless/RecordingDrawContext.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One client unit per data unit on both axes, so the Data 100 900 position of the commands lies
// inside the plot.
CTransform AnnotateComponentTablePlot()
{
    return CTransform(qx::CPoint(0, 0), qx::CPoint(1000, 1000), CDataPoint(0.0, 0.0), CDataPoint(1000.0, 1000.0));
}

std::string AnnotateComponentTableTable(const char* head) { return qx::Format("%s Data 100 900 RGB(1,2,3) Font(9,0,400,0,Arial)", head); }

// Components A (index 3, 20 %), B (index 1, 30 %), C (index 3, 50 %).
void AddComponents(CVamasBlock& block)
{
    const struct {
        const char* name;
        int index;
        double area, rsf, position;
    } comps[] = {{"A", 3, 20.0, 1.0, 103.0}, {"B", 1, 30.0, 1.0, 101.0}, {"C", 3, 50.0, 0.0, 102.0}};
    for (const auto& c : comps) {
        CComponent k;
        k.SetName(c.name);
        k.SetCompIndex(c.index);
        k.m_area = c.area;
        k.m_rsf = 1.0;
        k.m_position = c.position;
        // The percentage is worked out while the factor is still 1, which gives C its 50 %. C's
        // factor becomes 0 only afterwards; set earlier, it would enter the calculation.
        k.CalculatePercentConcentration(100.0);
        k.m_rsf = c.rsf;
        block.GetComponents().push_back(k);
    }
}

struct AnnotateComponentTableDrawn {
    std::vector<std::string> texts;
    std::map<std::string, qx::COLORREF> colours;
};

// The texts keep the order of the calls, repeats included. The map holds one colour per text, that
// of the last call, so a colour check needs a text that stands in one cell only.
AnnotateComponentTableDrawn AnnotateComponentTableDraw(const std::string& command, CVamasBlock& block, const qx::COLORREF* palette, int by_index = 0)
{
    CAnnotate a;
    a.Set(command, "");
    qx::CRecordingDrawContext dc;
    a.Draw(&block, AnnotateComponentTablePlot(), &dc, palette, 1, by_index, 1);
    AnnotateComponentTableDrawn d;
    for (const qx::DrawCall& c : dc.Calls())
        if (c.op == "DrawText" || c.op == "TextOut") {
            d.texts.push_back(c.text);
            d.colours[c.text] = c.text_colour;
        }
    return d;
}

// Sixteen distinct reds, 0 to 150 in steps of 10, so a colour tells which entry was used; none
// equals the RGB(1,2,3) of the commands.
struct Palette {
    qx::COLORREF c[16];
    Palette()
    {
        for (int i = 0; i < 16; ++i)
            c[i] = qx::RGB(10 * i, 0, 0);
    }
};

TEST(AnnotateComponentTable, RowsColumnsAndColours)
{
    CScopedSettings settings;
    CVamasBlock block;
    AddComponents(block);
    const Palette p;
    AnnotateComponentTableDrawn d = AnnotateComponentTableDraw(AnnotateComponentTableTable("annot comps ExPosition ExFWHM ExLineShape ExArea"), block, p.c);
    EXPECT_EQ(d.texts, (std::vector<std::string>{"Name", "A", "B", "C", "%Area", "20.00", "30.00", "50.00"}));
    EXPECT_EQ(d.colours["B"], p.c[1]) << "name cells by component number";
    EXPECT_EQ(d.colours["%Area"], qx::RGB(1, 2, 3));
    // A stands at position 0 but has Comp Index 3, so it shows which number picks the colour. B
    // could not, as both its numbers are 1.
    d = AnnotateComponentTableDraw(AnnotateComponentTableTable("annot comps ExPosition ExFWHM ExLineShape ExArea"), block, p.c, 1);
    EXPECT_EQ(d.colours["A"], p.c[3]) << "by Comp Index";

    // InRatio regroups by Comp Index: B (1), then A and C (3).
    d = AnnotateComponentTableDraw(AnnotateComponentTableTable("annot comps InRatio ExPosition ExFWHM ExLineShape ExArea ExConcentration"), block, p.c);
    // The ratios are taken to B's 30: A gives 20 / 30 = 0.67 and C 50 / 30 = 1.67.
    EXPECT_EQ(d.texts, (std::vector<std::string>{"Name", "B", "A", "C", "Ratio", "1.00", "0.67", "1.67"}));

    // The sensitivity-factor table leaves C (factor 0) out.
    d = AnnotateComponentTableDraw(AnnotateComponentTableTable("annot rsfcomps ExPosition ExFWHM ExLineShape ExArea"), block, p.c);
    EXPECT_EQ(d.texts, (std::vector<std::string>{"Name", "A", "B", "%Area", "20.00", "30.00"}));
    CVamasBlock empty;
    CAnnotate a;
    a.Set(AnnotateComponentTableTable("annot comps"), "");
    qx::CRecordingDrawContext dc;
    // A block without components counts as success, but not even the headers are drawn.
    EXPECT_EQ(a.Draw(&empty, AnnotateComponentTablePlot(), &dc, p.c, 1, 0, 1), 1);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST(AnnotateComponentTable, IndexTableSumsItsGroups)
{
    CScopedSettings settings;
    CVamasBlock block;
    AddComponents(block);
    const Palette p;
    // Decimal places not set: the numeric columns show their headers only.
    AnnotateComponentTableDrawn d = AnnotateComponentTableDraw(AnnotateComponentTableTable("annot indexcomps InRatio"), block, p.c);
    // A group takes its place and its name from its first member: [3]A stands for A and C
    // together.
    EXPECT_EQ(d.texts, (std::vector<std::string>{"Name", "[3]A", "[1]B", "%Area", "Ratio"}));
    settings.SetConcentrationDecimalPlaces(2);
    d = AnnotateComponentTableDraw(AnnotateComponentTableTable("annot indexcomps InRatio"), block, p.c);
    // Index 3 sums A and C to 20 + 50 = 70, and its ratio to the 30 of index 1 is 2.33.
    EXPECT_EQ(d.texts,
              (std::vector<std::string>{"Name", "[3]A", "[1]B", "%Area", "70.00", "30.00", "Ratio", "2.33", "1.00"}));
    EXPECT_EQ(d.colours["[3]A"], p.c[3]);
    EXPECT_EQ(d.colours["70.00"], p.c[3]);
    EXPECT_EQ(d.colours["%Area"], qx::RGB(1, 2, 3));
    d = AnnotateComponentTableDraw(AnnotateComponentTableTable("annot indexcomps USE_TAG_LABEL"), block, p.c);
    EXPECT_EQ(d.texts.front(), "NoTag") << "tags alone, no Name header";

    // With every index negative no group is left, and a single line of advice replaces the table.
    for (CComponent& c : block.GetComponents())
        c.SetCompIndex(-1);
    d = AnnotateComponentTableDraw(AnnotateComponentTableTable("annot indexcomps"), block, p.c);
    EXPECT_EQ(d.texts, (std::vector<std::string>{"Table for Comp Indices >= 0"}));
}

TEST(AnnotateComponentTable, ConstraintColours)
{
    CVamasBlock block;
    // Eighteen components make 17 a valid link target that lies beyond the sixteen palette
    // entries.
    for (int i = 0; i < 18; ++i)
        block.GetComponents().emplace_back();
    block.GetComponent(0)->SetPositionLinkIndex(17);
    block.GetComponent(1)->SetAreaLinkIndex(2);
    block.GetComponent(2)->SetCompIndex(-1);
    // Number 8 follows the position link, here to component 17, which comes back as 15, the last
    // palette entry.
    EXPECT_EQ(CAnnotate::GetConstraintColourIndex(&block, 8, 0, 0), 15);
    // Number 4 follows the area link to component 2. With the last argument 1, that component's
    // Comp Index is wanted instead.
    EXPECT_EQ(CAnnotate::GetConstraintColourIndex(&block, 4, 1, 0), 2);
    EXPECT_EQ(CAnnotate::GetConstraintColourIndex(&block, 4, 1, 1), 15) << "linked component without index";
    EXPECT_EQ(CAnnotate::GetConstraintColourIndex(&block, 6, 1, 0), -1) << "not linked";
    // Number 7 yields the component's own number, although its area is linked to another.
    EXPECT_EQ(CAnnotate::GetConstraintColourIndex(&block, 7, 1, 0), 1);
    // Component 40 is not in the block; its number is returned unchanged, without the limit of 15.
    EXPECT_EQ(CAnnotate::GetConstraintColourIndex(&block, 8, 40, 0), 40);
}

}  // namespace
