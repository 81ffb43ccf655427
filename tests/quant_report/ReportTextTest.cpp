/*
 * Checks the text form of a report, character by character where it matters, since tabs and CRLF
 * line ends are part of the format. A ReportTextSource combines headings, a column list and a
 * pointer to rows, and AppendCompactReport turns it into sections of text. The rows are either
 * empty or collected from a small file, which covers the bare headings as well as the layout of
 * groups.
 */
#include "quant_report/QuantReportFixture.h"

#include "geometry/BlockTransform.h"
#include "quant_report/ReportText.h"
#include "quant_report/StandardReportColumns.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace quant_report_test;

TEST(ReportText, EmptyViewGivesHeadersOnly)
{
    QuantRows rows;
    // The source only points to the rows, so they must stay alive until the text is written. The
    // third text replaces the heading of the VARIABLE column in the output.
    ReportTextSource source{"", "", "Etch Time", {{"Variable", VARIABLE}, {"Name", NAME}}, &rows, REPORT_BOTH};
    std::string text;
    qx::report::AppendCompactReport(text, source, true);
    EXPECT_EQ(text,
              "\r\n\r\nEtch Time\tName\t\r\n"
              "\r\n\r\nPeak Area Results Compact form (Atomic Concentrations)\r\n"
              "Name\t%Conc\tEtch Time\r\n\tSt.Dev.\r\n"
              "\r\n\r\nPeak Area Results Compact form (RSF Corrected Peak Intensities and St.Dev.)\r\n"
              "Name\tArea\tEtch Time\r\n\tSt.Dev.\r\n"
              "\r\n\r\nPeak Area Results\r\n"
              "\r\n\r\nPeak Area Results (RSF Corrected Intensities and St.Dev.)\r\n");
}

TEST(ReportText, GroupsAndSections)
{
    CScopedSettings settings;
    settings.m_order_by_position = false;
    // The second group has a region with a zero RSF and a component of 30/3 = 10. Only the
    // component enters the sum, so it reaches 100 % while the region reads "Unknown".
    auto file = MakeFile({{{"C 1s", 100.0, 1.0, 1200.0, 12.0}}, {{"O 1s", 0.0, 0.0, 950.0, 16.0}}},
                         {{}, {{"O-C", 30.0, 3.0, 1000.0, 16.0}}});
    CQuantRowCollector collector(Select(file.get(), {{0}, {1}}));
    QuantRows rows;
    // Code 6 is needed here: it keeps the O 1s row in spite of its zero RSF.
    ASSERT_EQ(collector.CollectQuantRows(false, 6, CBlockTransform(), rows, false), 3);
    ReportTextSource source{"/data/a.vms", "desc", "Etch", {{"Variable", VARIABLE}, {"Name", NAME}}, &rows,
                            REPORT_REGIONS};
    std::string text;
    qx::report::AppendCompactReport(text, source, false);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The second group shows 0 too, although Select gives its cell the text 1.
    EXPECT_EQ(text.rfind("/data/a.vms\tdesc\r\n\r\nEtch\tName\t\r\n0\tC 1s\t\r\n0\tO 1s\t\r\n\tO-C\t\r\n", 0), 0u);
    // Section 3: one name line and two value lines per group, no final EOL.
    EXPECT_NE(text.find("Peak Area Results\r\n\r\n0\tC 1s\t\r\n%Conc\t100\t\r\nSt.Dev.\t \t"
                        "\r\n0\tO 1s\tO-C\t\r\n%Conc\tUnknown\t100\t\r\nSt.Dev.\t \t \t\r\n\r\n"),
              std::string::npos);
    // Corrected intensity "0" for a zero RSF.
    EXPECT_NE(text.find("O 1s\t0\t0\r\n"), std::string::npos);
    EXPECT_NE(text.find("Peak to Peak Results"), std::string::npos);
    // Section 11: the component shows its effective RSF, the region its RSF.
    const std::size_t last = text.find("Effective RSF\r\n");
    ASSERT_NE(last, std::string::npos);
    // Takes everything to the end of the text, so it also proves that nothing follows this
    // section.
    EXPECT_EQ(text.substr(last), "Effective RSF\r\n\r\n0\tC 1s\t\r\n\t1.0\t\r\n0\tO 1s\tO-C\t\r\n\t0.0\t0\t");

    std::string file_form;
    qx::report::AppendCompactReport(file_form, source, true);
    // The form written with true is an exact beginning of the one written with false, so a section
    // added to one must keep that order.
    EXPECT_EQ(text.substr(0, file_form.size()), file_form);
    EXPECT_EQ(file_form.find("Mass Concentration"), std::string::npos);
}

TEST(ReportText, DateLine)
{
    const std::string line = qx::report::ReportDateLine(0);
    // Only the fixed start and end are compared; the text between them is left open.
    EXPECT_EQ(line.rfind("Report Copied on: ", 0), 0u);
    EXPECT_EQ(line.substr(line.size() - 3), "\t\r\n");
}
