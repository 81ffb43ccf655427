/*
 * Checks the texts of profile reports, in which rows of regions and components are gathered into
 * cycles and laid out with one column per name. A row marked as a group start opens a cycle, and a
 * new header is written when the names differ from those of the cycle before. The rows are built
 * by hand with chosen texts, so expected tables can be written out in full. The last test gives
 * the whole reports no rows, which leaves just the head and the section titles.
 */
#include "quant_report/ProfileReportText.h"

#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant_report/StandardReportColumns.h"

#include <gtest/gtest.h>

using namespace qx::report;

namespace {

// A row of `kind` (1 region, 2 component) named `name`, its VARIABLE and
// COLUMN_LABEL texts given; `start` marks it.
CBrowserQuantInfo ProfileReportTextRow(int kind, const std::string& name, const std::string& variable, const std::string& value,
                      bool start = false)
{
    CBrowserQuantInfo row;
    if (kind == 1) {
        CQuantRegion region;
        region.SetName(name);
        row.FillFromRegion(&region, CBlockTransform(), nullptr);
    } else {
        CComponent component;
        component.SetName(name);
        row.FillFromComponent(&component, CBlockTransform(), nullptr, false);
    }
    row.SetVariableText(variable);
    // The column label is free text, so tables asked for COLUMN_LABEL show exactly this value and
    // need no computed quantity.
    row.SetColumnLabel(value);
    if (start)
        row.MarkGroupStart();
    return row;
}

}  // namespace

TEST(ProfileReportText, HeadersFollowTheNames)
{
    // The row above the first start belongs to no cycle and is dropped. Cycles 1 and 2 share the
    // names C, O and so one header; cycle 3 has them as O, C and cycle 4 has only O, so each gets
    // its own. The cycle numbers run on across headers.
    const QuantRows rows = {ProfileReportTextRow(1, "Early", "x", "0"),           // above the first cycle
                            ProfileReportTextRow(1, "C", "0", "1", true),  ProfileReportTextRow(1, "O", "0", "2"),
                            ProfileReportTextRow(1, "C", "10", "3", true), ProfileReportTextRow(1, "O", "10", "4"),
                            ProfileReportTextRow(1, "O", "20", "5", true), ProfileReportTextRow(1, "C", "20", "6"),
                            ProfileReportTextRow(1, "O", "30", "7", true)};
    std::string text;
    AppendCycleTable(text, rows, COLUMN_LABEL);
    EXPECT_EQ(text,
              "\r\n\r\nCycle\tVariable\tC\tO\t\r\n1\t0\t1\t2\t\r\n2\t10\t3\t4\t\r\n"
              "\r\n\r\nCycle\tVariable\tO\tC\t\r\n3\t20\t5\t6\t\r\n"
              "\r\n\r\nCycle\tVariable\tO\t\r\n4\t30\t7\t\r\n");

    // The factor line shows the factors of the cycle that wrote the header.
    text.clear();
    // These are two cycles with the names in opposite order, so each writes a header. The cells
    // show the variable, 0 and 20, while the factor line shows the labels, 1 and 2, then 5 and 6.
    AppendCycleTableWithFactorRow(text, {rows[1], rows[2], rows[5], rows[6]}, VARIABLE, COLUMN_LABEL, "Total RSF");
    EXPECT_EQ(text,
              "\r\n\r\n\t\tC\tO\t\r\n\tTotal RSF\t1\t2\t\r\nCycle\tVariable\t\t\r\n1\t0\t0\t0\t\r\n"
              "\r\n\r\n\t\tO\tC\t\r\n\tTotal RSF\t5\t6\t\r\nCycle\tVariable\t\t\r\n2\t20\t20\t20\t\r\n");

    text.clear();
    // Each quantity takes one column per name, so with two names every title appears twice and the
    // names repeat below.
    AppendAreaFwhmPositionTable(text, {rows[1], rows[2]});
    EXPECT_EQ(text.rfind("\r\n\r\n\t\tArea\tArea\tFWHM\tFWHM\tPosition\tPosition\t\r\nCycle\tVariable\tC\tO\tC\tO\tC\t", 0), 0u) << text;
    text.clear();
    AppendRawAreaConcentrationTable(text, {rows[1], rows[2]});
    EXPECT_EQ(text.rfind("\r\n\r\n\t\tRaw Area\tRaw Area\t%Atom Conc.\t%Atom Conc.\t\r\nCycle\tVariable\tC\t", 0), 0u) << text;
    text.clear();
    AppendPositionFwhmConcentrationBlocks(text, {rows[1], rows[2]});
    EXPECT_EQ(text.rfind("\r\n\r\n\tVariable\tC\tO\t\r\nPeak Position\t0\t", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST(ProfileReportText, TagCyclesBeginAtRegions)
{
    // With the last argument true, a component's start mark does not open a cycle. "Loose" is
    // dropped although it is marked, and the marked TiO2 stays in the cycle of the Ti above it.
    const QuantRows rows = {ProfileReportTextRow(2, "Loose", "x", "9", true),  // a component before the first region
                            ProfileReportTextRow(1, "Ti", "0", "1", true), ProfileReportTextRow(2, "TiO2", "0", "2", true),
                            ProfileReportTextRow(1, "Ti", "30", "3", true), ProfileReportTextRow(2, "TiO2", "30", "4")};
    std::string text;
    AppendCycleTable(text, rows, COLUMN_LABEL, true);
    EXPECT_EQ(text, "\r\n\r\nCycle\tVariable\tTi\tTiO2\t\r\n1\t0\t1\t2\t\r\n2\t30\t3\t4\t\r\n");
}

TEST(ProfileReportText, EmptyViewGivesTheHeadAndBareTitles)
{
    const QuantRows none;
    ReportTextSource source;
    source.path = "/data/a.vms";
    // This name replaces the title of the VARIABLE column in the head, so "Variable" does not
    // appear there.
    source.label_name = "Etch Time";
    source.columns = {{"Variable", VARIABLE}, {"Name", NAME}};
    // The source keeps only a pointer, so the rows must outlive it.
    source.rows = &none;
    std::string text;
    AppendTagProfileReport(text, source);
    EXPECT_EQ(text,
              "/data/a.vms\t\r\n\r\nEtch Time\tName\t\r\n"
              "\r\n\r\n\r\nAtomic Concentration [%]\r\n\r\n\r\nMass Concentration [%]\r\n\r\n\r\nPeak Position"
              "\r\n\r\n\r\nFWHM\r\n\r\n\r\nArea/RSF/T\r\n\r\n\r\nEffective RSF\r\n\r\n\r\nComponent Effective RSF"
              "\r\n\r\n\r\nAcquisition Time (s)");
    text.clear();
    AppendProfileReport(text, source);
    std::size_t titles = 0;
    // Each title follows three line ends. The head's own line end makes a run of four before the
    // first title, but stepping on by 6 counts that run once.
    for (std::size_t at = 0; (at = text.find("\r\n\r\n\r\n", at)) != std::string::npos; at += 6)
        ++titles;
    EXPECT_EQ(titles, 23u);
    // The 46 characters are the three line ends, 6, and the last title, 40, so nothing may follow
    // that title.
    EXPECT_EQ(text.substr(text.size() - 46), "\r\n\r\n\r\nRaw Area (CPSeV) and %Atom Concentration");
    EXPECT_NE(text.find("\r\n\r\n\r\nArea/RSF/T\tFWHM\tPosition\r\n\r\n\r\nPosition\tFWHM\tAtomic Concentration\r\n"),
              std::string::npos);
}
