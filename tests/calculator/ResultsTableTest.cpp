// The results table's cells and its report and clipboard texts.
#include "calculator/ResultsTable.h"

#include <gtest/gtest.h>

namespace {

// Checks a results table's cell texts, its report and clipboard forms, and the default report
// name. The table tests start from this sample, whose values are stored by column and whose last
// column is one value short. Later steps alter the table in place, so their order matters.
CResultsTable Sample()
{
    CResultsTable table;
    table.m_titles = {"Factor", "A", "B"};
    table.m_row_labels = {"one", "", "three"};
    table.m_values = {{4.0, 0.5, 2.0}, {-1.0, 9.0}};
    return table;
}

TEST(ResultsTable, CellTexts)
{
    const CResultsTable table = Sample();
    EXPECT_EQ(table.CellText(0, 0), "1:one");
    EXPECT_EQ(table.CellText(1, 0), "2");
    // A row past the last label still gets its number.
    EXPECT_EQ(table.CellText(3, 0), "4");
    EXPECT_EQ(table.CellText(1, 1), "0.5");
    // Column B has no third value, so the cell is a single blank.
    EXPECT_EQ(table.CellText(2, 2), " ");
    EXPECT_EQ(table.CellText(0, 3), " ");
}

TEST(ResultsTable, ReportAndClipboardTexts)
{
    CResultsTable table = Sample();
    std::string text;
    ASSERT_TRUE(table.WriteTable(text));
    EXPECT_EQ(text, "\tFactor\tA\tB\n"
                    "\tone\t4.000000e+00\t-1.000000e+00\n"
                    "\t\t5.000000e-01\t9.000000e+00\n"
                    "\tthree\t2.000000e+00\n");
    table.m_std_dev_column = true;
    ASSERT_TRUE(table.BuildClipboardText(text));
    // Row 0: sqrt(4); row 1: sqrt(9); row 2: no value column 2, so 0.
    EXPECT_EQ(text, "\tFactor\tA\tB\t\tSTD DEV\r\n"
                    "\tone\t4\t-1\t\t2\r\n"
                    "\t\t0.5\t9\t\t3\r\n"
                    "\tthree\t2\t\t0\r\n");
    // A negative value on the diagonal drops that row's deviation together with its extra tab.
    table.m_values[0][0] = -4.0;
    ASSERT_TRUE(table.BuildClipboardText(text));
    EXPECT_EQ(text.substr(text.find("\tone"), 12), "\tone\t-4\t-1\r\n");

    // Two titles no longer cover the label column and two value columns, so both writers refuse.
    table.m_titles.pop_back();
    EXPECT_FALSE(table.WriteTable(text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(table.BuildClipboardText(text));
}

TEST(ResultsTable, DefaultReportName)
{
    EXPECT_EQ(CResultsTable::DefaultReportName("C:\\data\\run7.vms"), "run7.txt");
    EXPECT_EQ(CResultsTable::DefaultReportName("/data/run7.vms"), "run7.txt");
    EXPECT_EQ(CResultsTable::DefaultReportName("/data/a.vm"), "report.txt");
    EXPECT_EQ(CResultsTable::DefaultReportName(""), "report.txt");
}

}  // namespace
