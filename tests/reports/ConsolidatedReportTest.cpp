/*
 * Checks the tab-separated quantification tables made from the report a Vamas file holds.
 * FormatCustomReportTable only formats what SetReportSpec and SetReportValues stored, so most
 * tests start from StoredReport and change one thing in it. Build goes a step further: it works
 * out the report from the regions selected in each browser, stores it in the file and appends the
 * tables. Both append to the caller's string, which is why it is cleared between calls.
 */
#include "quant_report/QuantReportFixture.h"

#include "quant_report/ConsolidatedReport.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace quant_report_test;

namespace {

// A file whose stored report holds items O 1s and C 1s over three rows.
std::unique_ptr<CVamasFile> StoredReport()
{
    auto file = std::make_unique<CVamasFile>();
    file->SetPath("/data/a.vms");
    file->SetFileDescription("oxide");
    file->SetReportSpec({"O 1s", "C 1s"}, {"O 1s", "C 1s"});
    // The columns are the row value, one intensity per item, then one percentage per item, with
    // items in the order of the names. Row 1 has intensities 300 and 100, hence 75 and 25 percent.
    const std::vector<std::vector<double>> columns = {
        {1, 2, 3}, {300, 200, 100}, {100, 200, 300}, {75, 50, 25}, {25, 50, 75}};
    std::vector<CDoubleArray> table;
    for (const auto& column : columns)
        table.emplace_back(static_cast<int>(column.size()), column.data());
    file->SetReportValues(table);
    return file;
}

}  // namespace

TEST(ConsolidatedReport, TableModesAndUnits)
{
    auto file = StoredReport();
    struct Case {
        int table_mode;
        int unit_mode;
        std::string expected;
    };
    const std::string head = "/data/a.vms\toxide\r\n\r\nNone\t";
    // Table mode 0 gives percentages, 1 intensities and 2 both, intensities first. The unit mode
    // changes only the heading, CPSeV or CPS: the numbers 300 and 100 are the same under either.
    const Case cases[] = {
        {0, 0, head + "O 1s %\tC 1s %\t\r\n1\t75\t25\t\r\n2\t50\t50\t\r\n3\t25\t75\t\r\n"},
        {1, 0, head + "O 1s CPSeV\tC 1s CPSeV\t\r\n1\t300\t100\t\r\n2\t200\t200\t\r\n3\t100\t300\t\r\n"},
        {1, 1, head + "O 1s CPS\tC 1s CPS\t\r\n1\t300\t100\t\r\n2\t200\t200\t\r\n3\t100\t300\t\r\n"},
        {2, 1, head + "O 1s CPS\tC 1s CPS\tO 1s %\tC 1s %\t\r\n1\t300\t100\t75\t25\t\r\n2\t200\t200\t50\t50\t\r\n"
                      "3\t100\t300\t25\t75\t\r\n"},
    };
    for (const Case& c : cases) {
        // The text put in beforehand must survive, which shows that the table is appended.
        std::string text = "before";
        EXPECT_EQ(CConsolidatedReport::FormatCustomReportTable(file.get(), c.table_mode, c.unit_mode, text), 1);
        EXPECT_EQ(text, "before" + c.expected) << c.table_mode << " " << c.unit_mode;
    }
}

TEST(ConsolidatedReport, ShortColumnReadsNotAvailable)
{
    auto file = StoredReport();
    std::vector<CDoubleArray> table;
    file->GetReportValues(table);
    // Column 2 is the C 1s intensity, so its third row, 300, goes missing. Only the intensity
    // table shows N/A there; the percentages are read from their own stored columns and still give
    // 25 and 75.
    table[2].GetArray().pop_back();
    file->SetReportValues(table);
    std::string intensity, percent;
    CConsolidatedReport::FormatCustomReportTable(file.get(), 1, 0, intensity);
    CConsolidatedReport::FormatCustomReportTable(file.get(), 0, 0, percent);
    EXPECT_NE(intensity.find("\r\n3\t100\tN/A\t\r\n"), std::string::npos) << intensity;
    EXPECT_NE(percent.find("\r\n3\t25\t75\t\r\n"), std::string::npos) << percent;
}

TEST(ConsolidatedReport, RowLabelsAndSpatialAreas)
{
    auto file = StoredReport();
    file->SetRowLabelMode(1);
    // Labels are looked up by row number counted from 1, so label 0 is not shown, row 1 reads
    // "first", and row 3, which has no label, reads "Not Specified".
    file->AddRowLabel("zero");
    file->AddRowLabel("first");
    file->AddRowLabel("second");
    file->SetNumberOfSpatialAreas(1);
    std::string text;
    CConsolidatedReport::FormatCustomReportTable(file.get(), 0, 0, text);
    EXPECT_NE(text.find("\r\nSample Identifier\tO 1s %\tC 1s %\t\r\nfirst\t75\t25\t\r\nsecond\t50\t50\t\r\n"
                        "Not Specified\t25\t75\t\r\n"),
              std::string::npos)
        << text;

    // A label variable naming a position index shows each row's area.
    file->SetRowLabelMode(0);
    file->GetExperiment().AddExperimentalVariable("Sample Position Index", kUnitsDimensionless);
    // With a position index and more than one area, two area columns follow the row value. Value 1
    // takes the texts of area 0. Value 3 lies beyond the two areas, and its cells stay empty but
    // keep their tabs so that the later columns line up.
    file->SetNumberOfSpatialAreas(2);
    file->SetSpatialAreaDescription(0, "spot A");
    file->SetSpatialAreaDefinition(0, "x=1");
    file->SetSpatialAreaDescription(1, "spot B");
    text.clear();
    CConsolidatedReport::FormatCustomReportTable(file.get(), 0, 0, text);
    EXPECT_NE(text.find("\r\nSample Position Index\tArea Description\tArea Definition\tO 1s %\tC 1s %\t\r\n"
                        "1\tspot A\tx=1\t75\t25\t\r\n2\t\t\t50\t50\t\r\n3\t\t\t25\t75\t\r\n"),
              std::string::npos)
        << text;
}

TEST(ConsolidatedReport, MissingReport)
{
    std::string text;
    EXPECT_EQ(CConsolidatedReport::FormatCustomReportTable(nullptr, 0, 0, text), -1);
    EXPECT_EQ(text, "");
    CVamasFile empty;
    // A null file leaves the text alone, but a file without a report has its head appended before
    // -1 is returned. Callers must therefore not take -1 to mean that the text is unchanged.
    EXPECT_EQ(CConsolidatedReport::FormatCustomReportTable(&empty, 0, 0, text), -1);
    EXPECT_EQ(text, "\r\n\r\nNone\t");
    auto names_only = StoredReport();
    names_only->SetReportValues({});
    text.clear();
    EXPECT_EQ(CConsolidatedReport::FormatCustomReportTable(names_only.get(), 2, 0, text), -1);
    EXPECT_EQ(text, "/data/a.vms\toxide\r\n\r\nNone\t");
}

TEST(ConsolidatedReport, BuildsEveryBrowserAndStoresTheItemReport)
{
    CScopedSettings settings;
    settings.m_order_by_position = false;
    // Each region gives name, area, sensitivity factor and position. The area is divided by the
    // factor: O 1s in the first block is 300 / 3 = 100, equal to C 1s at 100 / 1, so both read 50
    // percent.
    auto first = MakeFile({{{"O 1s", 300.0, 3.0, 950.0}, {"C 1s", 100.0, 1.0, 1200.0}},
                           {{"O 1s", 200.0, 1.0, 950.0}, {"C 1s", 200.0, 1.0, 1200.0}}});
    auto second = MakeFile({{}});
    first->SetPath("/data/first.vms");
    std::vector<OpenBrowser> browsers(3);
    // One browser line per inner list gives one table row each. The third browser is left without
    // a selection and, like the second, adds nothing to the text.
    browsers[0].selection = Select(first.get(), {{0}, {1}});
    browsers[1].selection = Select(second.get(), {{0}});  // no regions: nothing added
    std::string text = "head";
    EXPECT_TRUE(CConsolidatedReport::Build(browsers, 1, text));
    std::vector<std::string> names, formulas;
    // Building also changes the file: its report spec now names the items in the column order of
    // the tables, C 1s before O 1s although the regions were made the other way round.
    first->GetReportSpec(names, formulas);
    EXPECT_EQ(names, (std::vector<std::string>{"C 1s", "O 1s"}));
    const std::string file_line = "/data/first.vms\tsample 0\r\n\r\nNone\t";
    // The file has no variables: every row value is 0.
    EXPECT_EQ(text, "head\r\n" + file_line + "C 1s %\tO 1s %\t\r\n0\t50\t50\t\r\n0\t50\t50\t\r\n\r\n" + file_line +
                        "C 1s CPSeV\tO 1s CPSeV\t\r\n0\t100\t100\t\r\n0\t200\t200\t\r\n");

    text.clear();
    EXPECT_TRUE(CConsolidatedReport::Build({}, 0, text));
    EXPECT_EQ(text, "");
}
