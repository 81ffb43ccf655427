/*
 * Draws region and ratio tables into a recording draw context and checks the texts, rectangles and
 * flags that come out. A block is filled with two fixed regions, a command string with position,
 * colour and font is drawn over a plot whose client units equal its data units, and the recorded
 * calls are either sorted into columns by header or examined in drawing order. Expected values
 * follow from the regions' areas, sensitivity factors and heights, so changing those numbers
 * changes nearly every expectation.
 */
#include "annotations/Annotate.h"
#include "annotations/AnnotationTable.h"
#include "geometry/Transform.h"
#include "platform/StringUtil.h"
#include "platform/headless/RecordingDrawContext.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <map>

namespace {

CTransform AnnotateRegionTablePlot()
{
    // Client and data rectangles coincide, so "Data 100 900" anchors a table at client point (100,
    // 900) and positions can be read straight from the command.
    return CTransform(qx::CPoint(0, 0), qx::CPoint(1000, 1000), CDataPoint(0.0, 0.0), CDataPoint(1000.0, 1000.0));
}

// Two regions whose areas over sensitivity factors are 20 and 40: 33.33 and
// 66.67 atomic %; peak-to-peak heights 5 and 15.
void AnnotateRegionTableAddRegions(CVamasBlock& block)
{
    // Areas over factors are 10 / 0.5 = 20 and 40 / 1 = 40; heights are 6 - 1 = 5 and 20 - 5 = 15.
    const struct {
        const char* name;
        const char* tag;
        double area, rsf, max, min;
    } regions[] = {{"Si 2p", "Si", 10.0, 0.5, 6.0, 1.0}, {"O 1s", "O*", 40.0, 1.0, 20.0, 5.0}};
    for (const auto& r : regions) {
        CQuantRegion q;
        q.m_name = r.name;
        q.SetTag(r.tag);
        q.m_area = r.area;
        q.m_rsf = r.rsf;
        q.m_max_height = r.max;
        q.m_min_height = r.min;
        // The same stored concentration for both regions: a table that printed it would show 60
        // twice, while the tests expect 33.33 and 66.67 from the areas.
        q.SetConcentration(60.0);
        block.AddRegion(q);
    }
}

// The cells drawn, by column header, top to bottom.
std::map<std::string, std::vector<std::string>> Columns(const std::vector<qx::DrawCall>& calls, int y)
{
    std::map<int, std::string> header_at;
    std::map<std::string, std::vector<std::string>> columns;
    // Headers stand in the band just below the anchor; cells are matched to
    // the header whose column contains their right edge.
    std::vector<std::pair<qx::CRect, std::string>> headers;
    // Headers are gathered in a pass of their own, so matching does not depend on the order in
    // which headers and cells were drawn. Here y must be the anchor's client ordinate.
    for (const qx::DrawCall& c : calls)
        if (c.op == "DrawText" && c.rect.top == y)
            headers.push_back({c.rect, c.text});
    for (const qx::DrawCall& c : calls) {
        if (c.op != "DrawText" || c.rect.top == y)
            continue;
        // A right-aligned cell belongs to the header with the same right edge, any other cell to
        // the one with the same left edge. The comparison is exact, and a cell that meets no
        // header is dropped.
        for (const auto& [rect, header] : headers)
            if ((c.flags & qx::DT_RIGHT) ? c.rect.right == rect.right : c.rect.left == rect.left)
                columns[header].push_back(c.text);
    }
    return columns;
}

// The recorder is local, so the calls are returned by value and outlive it.
std::vector<qx::DrawCall> DrawTable(const std::string& command, CVamasBlock& block)
{
    CAnnotate a;
    a.Set(command, "");
    qx::CRecordingDrawContext dc;
    a.Draw(&block, AnnotateRegionTablePlot(), &dc, nullptr, 1, 0, 1);
    return dc.Calls();
}

// A table command: kind and switches, then the style.
std::string AnnotateRegionTableTable(const char* head) { return qx::Format("%s Data 100 900 RGB(0,0,0) Font(9,0,400,0,Arial)", head); }

TEST(AnnotateRegionTable, RegionsTableHoldsTheQuantification)
{
    CScopedSettings settings;
    CVamasBlock block;
    AnnotateRegionTableAddRegions(block);
    // The first region is the unit of the Ratio column: 20 / 20 = 1 and 40 / 20 = 2.
    auto cols = Columns(DrawTable(AnnotateRegionTableTable("annot regions v2315 InRatio InRSF ExPosition ExFWHM"), block), 900);
    EXPECT_EQ(cols["At%"], (std::vector<std::string>{"33.33", "66.67"}));
    EXPECT_EQ(cols["Ratio"], (std::vector<std::string>{"1.00", "2.00"}));
    // Looked up with count because operator[] would insert an empty column.
    EXPECT_EQ(cols.count("Pos."), 0u);
    EXPECT_EQ(cols.count("FWHM"), 0u);
    ASSERT_EQ(cols["RSF"].size(), 2u);
    std::string rsf;
    // The expected factor is taken from the region's own report text, so this check does not fix
    // its number format.
    block.GetRegion(1)->GetFieldTextForReport(1, rsf);
    EXPECT_EQ(cols["RSF"][1], rsf);

    // The ratios must follow the setting at the next draw, going from two decimals to three.
    settings.SetConcentrationDecimalPlaces(3);
    cols = Columns(DrawTable(AnnotateRegionTableTable("annot regions InRatio"), block), 900);
    EXPECT_EQ(cols["Ratio"], (std::vector<std::string>{"1.000", "2.000"}));
    EXPECT_EQ(cols["Name"], (std::vector<std::string>{"Si 2p", "O 1s"})) << "plain names without v2315";

    // The switches' order does not matter.
    const auto a = DrawTable(AnnotateRegionTableTable("annot regions InRSF InBGType ExArea"), block);
    const auto b = DrawTable(AnnotateRegionTableTable("annot regions ExArea InBGType InRSF"), block);
    // Must hold before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text);
        EXPECT_EQ(a[i].rect, b[i].rect);
    }
}

TEST(AnnotateRegionTable, RatioTableDividesByTheFirstStoredHeight)
{
    CVamasBlock block;
    AnnotateRegionTableAddRegions(block);
    auto cols = Columns(DrawTable(AnnotateRegionTableTable("annot ratio height USE_TAG_LABEL"), block), 900);
    EXPECT_EQ(cols["Height"], (std::vector<std::string>{"5.00", "15.00"}));
    EXPECT_EQ(cols["Ratio"], (std::vector<std::string>{"1.00", "3.00"}));
    EXPECT_EQ(cols["Name"], (std::vector<std::string>{"Si", "O*"})) << "tag labels under a Name header";
    // With a first height of 0 the heights themselves.
    block.GetRegion(0)->m_max_height = 1.0;
    // The first height is now 1 - 1 = 0, which cannot serve as a divisor, so the column shows 0
    // and 15 undivided.
    cols = Columns(DrawTable(AnnotateRegionTableTable("annot ratio"), block), 900);
    EXPECT_EQ(cols["Ratio"], (std::vector<std::string>{"0.00", "15.00"}));
}

TEST(AnnotateRegionTable, LayoutAndBadInput)
{
    CVamasBlock block;
    AnnotateRegionTableAddRegions(block);
    // USE_TAG_LABEL drops the regions table's Name header.
    auto calls = DrawTable(AnnotateRegionTableTable("annot regions USE_TAG_LABEL"), block);
    for (const qx::DrawCall& c : calls)
        EXPECT_NE(c.text, "Name");
    // Rows step down one cell height (10) from the anchor; columns one
    // height apart.
    calls = DrawTable(AnnotateRegionTableTable("annot regions ExPosition ExFWHM ExConcentration"), block);
    std::vector<qx::DrawCall> texts;
    for (const qx::DrawCall& c : calls)
        if (c.op == "DrawText")
            texts.push_back(c);
    // The order is column by column, each header followed by its cells, which the indexes below
    // rely on.
    ASSERT_EQ(texts.size(), 6u);  // Name, 2 names, Area, 2 areas
    EXPECT_EQ(texts[0].rect, qx::CRect(100, 900, 125, 890));  // "Name": 4 characters of 5
    // Client ordinates grow upwards on this plot, so each lower row has a smaller top: 900, 890,
    // 880.
    EXPECT_EQ(texts[1].rect.top, 890);
    EXPECT_EQ(texts[2].rect.top, 880);
    EXPECT_EQ(texts[3].text, "Area");
    // Left edge of the first column, its width of 25, then the gap of 10: 135.
    EXPECT_EQ(texts[3].rect.left, 100 + 25 + 10);
    EXPECT_TRUE(texts[3].flags & qx::DT_CENTER);
    EXPECT_TRUE(texts[4].flags & qx::DT_RIGHT);

    EXPECT_TRUE(DrawTable("annot regions Data 100 900 Font(9,0,400,0,Arial)", block).empty()) << "no colour";
    EXPECT_TRUE(DrawTable("annot regions Data 100 900 RGB(0,0,0)", block).empty()) << "no font";
    CVamasBlock empty;
    CAnnotate a;
    a.Set(AnnotateRegionTableTable("annot regions"), "");
    qx::CRecordingDrawContext dc;
    // Draw returns 1 even though nothing is recorded, so its result does not tell whether a table
    // appeared.
    EXPECT_EQ(a.Draw(&empty, AnnotateRegionTablePlot(), &dc, nullptr, 1, 0, 1), 1);
    EXPECT_TRUE(dc.Calls().empty()) << "no regions: not even the header";
    // Places of -1 and 9 both fall back to two decimals, while 0 is honoured and rounds 0.67 up to
    // 1.
    EXPECT_EQ(CAnnotationTable::Number(2.0 / 3.0, -1), "0.67");
    EXPECT_EQ(CAnnotationTable::Number(2.0 / 3.0, 0), "1");
    EXPECT_EQ(CAnnotationTable::Number(2.0 / 3.0, 9), "0.67");
}

}  // namespace
