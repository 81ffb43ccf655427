/*
 * Checks how formulas over quantification item names become tables of numbers, and how those
 * tables end up on the file. The fixture builds a small file, selects some of its blocks as report
 * lines and fetches the item names that formulas are parsed against. The tests pass these rows and
 * names to CCustomReport, or to CCalcQuant directly, and compare columns, error texts and what the
 * file has stored. In a value table the formula columns start at index 1, and percentage columns,
 * where present, follow them in the same order.
 */
#include "quant_report/QuantReportFixture.h"

#include "quant_report/CalcQuant.h"
#include "quant_report/CustomReport.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace quant_report_test;

namespace {

// The framework builds a new fixture for each test, so a test may rename items or store a report
// on the file without affecting the others.
class Formulas : public ::testing::Test {
protected:
    // Line 0: two blocks, both with a C 1s region; line 1: one block; line 2
    // nothing selected.
    void SetUp() override
    {
        m_file = MakeFile({{{"C 1s", 100.0, 1.0, 1200.0, 12.0, 10.0}, {"Al 2p 1/2", 10.0, 1.0, 1400.0}},
                           {{"C 1s", 50.0, 2.0, 1200.0, 12.0, 5.0}, {"Al 2p 3/2", 20.0, 1.0, 1401.0}, {"Fe 2p", 25.0, 1.0, 700.0, 0.0, 10.0}},
                           {{"C 1s", 30.0, 1.0, 1200.0, 12.0, 0.0}, {"O 1s", -90.0, 3.0, 950.0}}},
                          {{}, {}, {{"C-O", 8.0, 2.0, 1100.0}}});
        // The empty third line adds no report row, so the value columns below have two entries,
        // not three.
        m_rows = std::make_unique<CQuantRowCollector>(Select(m_file.get(), {{0, 1}, {2}, {}}));
        // Code 5 fetches the full set of names. A formula can refer only to names in the list it
        // is given.
        m_rows->GetQuantItemNames(5, m_names, nullptr);
    }
    CScopedSettings m_settings;
    // Declared before m_rows because the selection holds a raw pointer to this file. Members are
    // destroyed in reverse order, so the file outlives the collector.
    std::unique_ptr<CVamasFile> m_file;
    std::unique_ptr<CQuantRowCollector> m_rows;
    std::vector<std::string> m_names;
};

}  // namespace

TEST_F(Formulas, ItemNames)
{
    // Region and component names are merged and listed once each, although C 1s occurs in three
    // blocks. They are in byte order, where a space sorts before a hyphen, so C 1s precedes C-O.
    // The STDEV: forms repeat that order and the $ names come last.
    EXPECT_EQ(m_names, (std::vector<std::string>{
                           "Al 2p 1/2", "Al 2p 3/2", "C 1s", "C-O", "Fe 2p", "O 1s", "STDEV:Al 2p 1/2",
                           "STDEV:Al 2p 3/2", "STDEV:C 1s", "STDEV:C-O", "STDEV:Fe 2p", "STDEV:O 1s", "$VALUE0", "$VALUE1", "$VALUE2", "$VALUE3",
                           "$VALUE4", "$VALUE5", "$PHOTON", "$PASSENERGY", "$ACQTIME", "$OPTION"}));
    std::vector<std::string> components;
    EXPECT_EQ(m_rows->GetQuantItemNames(2, components, nullptr), 2);  // two report rows
    EXPECT_EQ(components, (std::vector<std::string>{"C-O"}));
    std::vector<double> labels;
    EXPECT_EQ(m_rows->GetRowLabelValues(labels), 2);
}

TEST_F(Formulas, ValuesAndErrors)
{
    struct Case {
        const char* formula;
        std::vector<double> values;  // empty: `message` is the error
        const char* message;
    };
    // Results are compared exactly. That works because the arithmetic here, such as 12.5 * 100 /
    // 125 = 10, leaves no rounding error.
    const std::vector<Case> cases = {
        {"C 1s", {125.0, 30.0}, ""},                                 // summed over the line's blocks
        {"Al 2p 1/2 + Al 2p 3/2", {30.0, 0.0}, ""},                  // names, not a division
        {"STDEV:C 1s", {12.5, 0.0}, ""},
        {"(STDEV:C 1s * 100.0) / C 1s", {10.0, 0.0}, ""},
        {"C 1s / Al 2p 1/2", {12.5, 30.0}, ""},                      // a zero divisor keeps the dividend
        {"2 * C-O", {0.0, 8.0}, ""},
        {"C 1s +", {}, "Error in Formula : C 1s +"},
        {"N 1s", {}, "Error in Formula : N 1s"},                     // not an item name
        {"sqrt(C 1s", {}, "Error in Formula : sqrt(C 1s"},
        {"", {}, "Error in Formula : "},
    };
    for (const Case& c : cases) {
        std::vector<CDoubleArray> table;
        std::string message;
        // The flag true selects the rules of a custom report, and false leaves negative values in
        // the percentage sums.
        const bool ok = CCustomReport::BuildValueTable(*m_rows, {c.formula}, m_names, 0, 0, 0.0, true, false, table,
                                                       message);
        if (c.values.empty()) {
            EXPECT_FALSE(ok) << c.formula;
            EXPECT_EQ(message, c.message);
            continue;
        }
        ASSERT_TRUE(ok) << c.formula << ": " << message;
        // A plain formula brings a value and a percentage column, a STDEV: formula only the value
        // column, so the size is 3 or 2 here.
        ASSERT_GE(table.size(), 2u);
        EXPECT_EQ(table[1].GetArray(), c.values) << c.formula;
    }
}

TEST_F(Formulas, NothingSelectedHasNoValue)
{
    // The name is known, since m_names comes from the fixture's rows, so the formula parses. It
    // fails one step later because two empty lines yield no value, hence the longer message.
    CQuantRowCollector empty(Select(m_file.get(), {{}, {}}));
    std::vector<CDoubleArray> table;
    std::string message;
    EXPECT_FALSE(CCustomReport::BuildValueTable(empty, {"C 1s"}, m_names, 0, 0, 0.0, true, false, table, message));
    EXPECT_EQ(message, "Error in Formula : C 1s. No Value found");
    // Without item names nothing parses.
    EXPECT_FALSE(CCustomReport::BuildValueTable(*m_rows, {"C 1s"}, {}, 0, 0, 0.0, true, false, table, message));
    EXPECT_EQ(message, "Error in Formula : C 1s");
}

TEST_F(Formulas, PercentagesAndClipping)
{
    // Line 0: C 1s 125, O 1s 0. Line 1: C 1s 30, O 1s -30, summing to 0.
    struct Case {
        bool clip;
        std::vector<double> c_percent, o_percent;
    };
    for (const Case& c : {Case{false, {100.0, 0.0}, {0.0, 0.0}}, Case{true, {100.0, 100.0}, {0.0, 0.0}}}) {
        std::vector<CDoubleArray> table;
        std::string message;
        ASSERT_TRUE(CCustomReport::BuildValueTable(*m_rows, {"C 1s", "O 1s"}, m_names, 0, 0, 0.0, true, c.clip,
                                                   table, message));
        ASSERT_EQ(table.size(), 5u);
        // Clipping touches only the percentages: the value column keeps its -30 in both cases.
        EXPECT_EQ(table[2].GetArray(), (std::vector<double>{0.0, -30.0}));
        EXPECT_EQ(table[3].GetArray(), c.c_percent) << c.clip;
        EXPECT_EQ(table[4].GetArray(), c.o_percent) << c.clip;
    }
    // A deviation formula: no percentage columns in a custom report, always
    // in an item report.
    std::vector<CDoubleArray> table;
    std::string message;
    ASSERT_TRUE(CCustomReport::BuildValueTable(*m_rows, {"C 1s", "STDEV:C 1s"}, m_names, 0, 0, 0.0, true, false,
                                               table, message));
    EXPECT_EQ(table.size(), 3u);
    ASSERT_TRUE(CCustomReport::BuildValueTable(*m_rows, {"C 1s", "STDEV:C 1s"}, m_names, 0, 0, 0.0, false, false,
                                               table, message));
    // The table still held three columns from the call before, so 5 also shows that it is rebuilt
    // and not extended.
    EXPECT_EQ(table.size(), 5u);
}

TEST_F(Formulas, ComputeCustomReportStoresOnTheFile)
{
    ReportTable spec{{"Carbon", "Broken"}, {"C 1s", "C 1s *"}};
    std::string message;
    EXPECT_FALSE(CCustomReport::ComputeCustomReport(*m_rows, spec, m_names, 1, 0.0, message));
    EXPECT_EQ(message, "Error in Formula : C 1s *");
    EXPECT_EQ(m_file->GetReportMode(), 1);  // stored before the error
    EXPECT_EQ(m_file->GetReportUnitsText(), "  TAG");
    std::vector<CDoubleArray> stored;
    // The first formula is valid, yet no column is stored: one bad formula drops the whole table.
    EXPECT_EQ(m_file->GetReportValues(stored), 0);
    EXPECT_EQ(m_file->GetFileDescription(), "sample 0");

    spec = {{"Carbon"}, {"C 1s"}};
    EXPECT_TRUE(CCustomReport::ComputeCustomReport(*m_rows, spec, m_names, 0, 0.0, message));
    m_file->GetReportValues(stored);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].GetArray(), (std::vector<double>{125.0, 30.0}));
    // With a single column each row is its own total: 125/125 and 30/30.
    EXPECT_EQ(stored[2].GetArray(), (std::vector<double>{100.0, 100.0}));
}

TEST_F(Formulas, GeneratedTables)
{
    ReportTable table;
    std::string message, warning;
    CCustomReport::BuildStDevTable(*m_rows, table, warning);
    // Six items with three entries each: value, deviation and relative error. C 1s is third in
    // name order, so its entries start at index 6.
    ASSERT_EQ(table.names.size(), 18u);
    EXPECT_EQ(table.names[6], "C 1s");
    EXPECT_EQ(table.names[7], "STDEV:C 1s");
    EXPECT_EQ(table.names[8], "%Rel. Error:C 1s");
    EXPECT_EQ(table.formulas[8], "(STDEV:C 1s * 100.0) / C 1s");
    EXPECT_EQ(warning, "");

    // A ratio needs a divisor name. The refused call also empties the table filled above.
    EXPECT_FALSE(CCustomReport::BuildRatioTable(*m_rows, 1, 100, "", table, message, warning));
    EXPECT_EQ(message, "Please select a name from the above set\n of quantification items.");
    EXPECT_TRUE(table.names.empty());
    EXPECT_TRUE(CCustomReport::BuildRatioTable(*m_rows, 1, 100, "O 1s", table, message, warning));
    // Code 1 takes the five region names, including the divisor itself.
    ASSERT_EQ(table.formulas.size(), 5u);
    EXPECT_EQ(table.formulas[2], "100 * C 1s / O 1s");
    // Code 2 takes components only, while the divisor may still be a region. A factor of 0 leaves
    // the multiplication out of the formula text.
    EXPECT_TRUE(CCustomReport::BuildRatioTable(*m_rows, 2, 0, "C 1s", table, message, warning));
    EXPECT_EQ(table.formulas, (std::vector<std::string>{"C-O / C 1s"}));

    // A component named like a region.
    m_file->GetBlock(2)->GetComponent(0)->SetName("O 1s");
    CCustomReport::BuildStDevTable(*m_rows, table, warning);
    EXPECT_EQ(warning, "Warning: Regions and Components have been assigned the same names.");

    ReportTable items;
    EXPECT_TRUE(CCustomReport::ComputeItemReport(*m_rows, 1, 0, 0.0, items, message, warning));
    // In an item report each item name serves as its own formula.
    EXPECT_EQ(items.formulas, items.names);
    std::vector<std::string> names, formulas;
    m_file->GetReportSpec(names, formulas);
    EXPECT_EQ(names, items.names);
}

TEST_F(Formulas, ReportValueAccess)
{
    std::vector<CDoubleArray> table(2);
    EXPECT_TRUE(CCustomReport::AppendReportValue(table, 1, 4.5));
    EXPECT_FALSE(CCustomReport::AppendReportValue(table, 2, 1.0));
    double value = 0.0;
    EXPECT_TRUE(CCustomReport::GetReportValue(table, 1, 0, value));
    EXPECT_EQ(value, 4.5);
    // Column 1 holds one value, so row 1 is already out of range.
    EXPECT_FALSE(CCustomReport::GetReportValue(table, 1, 1, value));
    EXPECT_FALSE(CCustomReport::GetReportValue(table, -1, 0, value));
}

TEST_F(Formulas, ThresholdDropsItsFraction)
{
    // Line 0's C 1s: areas 100 and 50 with deviations 10 and 5 pass a
    // threshold of 2.7 but not 10.5.
    auto value = [&](double threshold) {
        CCalcQuant calc("C 1s", 1, 3, threshold, m_rows.get());
        EXPECT_TRUE(calc.Evaluate(m_names));
        int count = 0;
        const double* values = nullptr;
        EXPECT_TRUE(calc.GetResult(count, values));
        // The -1 marks a wrong row count and cannot be confused with 0.0, the expected result when
        // both areas are rejected.
        return count == 2 ? values[0] : -1.0;
    };
    EXPECT_EQ(value(2.7), 125.0);
    // 10.5 acts as 10, and the comparison is strict: 100 > 10 * 10 and 50 > 10 * 5 both fail.
    EXPECT_EQ(value(10.5), 0.0);
    EXPECT_EQ(value(-4.0), 125.0);
    // Fe 2p: area 25, deviation 10; 2.7 acts as 2 (25 > 20).
    CCalcQuant calc("Fe 2p", 1, 3, 2.7, m_rows.get());
    ASSERT_TRUE(calc.Evaluate(m_names));
    int count = 0;
    const double* values = nullptr;
    ASSERT_TRUE(calc.GetResult(count, values));
    ASSERT_EQ(count, 2);
    // With the fraction kept, 25 would be compared with 2.7 * 10 = 27 and rejected.
    EXPECT_EQ(values[0], 25.0);
}
