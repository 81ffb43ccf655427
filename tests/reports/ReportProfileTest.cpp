/*
 * Checks the building of profile files, VAMAS files that plot report columns against their first
 * column. A table comes either straight from a custom report or from browser rows, which are first
 * gathered into cycles; each further column then becomes one block. A fixed time is passed in, so
 * the dated file names can be compared exactly.
 */
#include "quant_report/ReportProfile.h"

#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant_report/StandardReportColumns.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

std::vector<CDoubleArray> ReportProfileTable(const std::vector<std::vector<double>>& columns)
{
    std::vector<CDoubleArray> table;
    for (const auto& column : columns)
        table.emplace_back(static_cast<int>(column.size()), column.data());
    return table;
}

// Copies the values out, so the result does not depend on the block's own storage. A variable that
// cannot be read gives an empty vector, which fails the comparison and does not crash.
std::vector<double> Values(const CVamasBlock& block, int variable)
{
    int n = 0;
    const double* values = nullptr;
    if (!block.GetOrdinateArray(variable, n, values) || values == nullptr)
        return {};
    return std::vector<double>(values, values + n);
}

// Saturday 12 December 2026, 14:05:09 local time.
std::time_t Saturday()
{
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 12;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Kind 1 makes a region row, any other kind a component row. The value goes into the column label,
// the column that TagTable is asked to read below.
CBrowserQuantInfo ReportProfileRow(int kind, const std::string& name, const std::string& variable, const std::string& value)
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
    row.SetColumnLabel(value);
    return row;
}

}  // namespace

TEST(ReportProfile, Names)
{
    const std::time_t when = Saturday();
    struct Case {
        std::string path;
        std::string suffix;
        std::string expected;
    };
    const std::string date = "-Saturday-December-12-2026-14h05m09s-";
    // Only the last extension is removed, so "run.2.vms" keeps "run.2". Blanks in the name become
    // underscores, the folder is dropped together with its blanks, and an empty path leaves a name
    // that starts with the date's hyphen.
    for (const Case& c : {Case{"C:\\data\\Sample 1.vms", "profile", "Sample_1" + date + "profile"},
                          Case{"/my data/run 2.vms", "profile", "run_2" + date + "profile"},
                          Case{"/data/run.2.vms", "profile_tag", "run.2" + date + "profile_tag"},
                          Case{"", "profile", date + "profile"}})
        EXPECT_EQ(CReportProfile::ProfileName(c.path, when, c.suffix), c.expected) << c.path;
}

TEST(ReportProfile, CustomReportBlocks)
{
    CVamasFile main;
    main.SetPath("/data/etch.vms");
    main.SetFileDescription("  wafer 3 ");
    const auto table = ReportProfileTable({{0, 60, 120}, {10, 20, 30}, {30, 20}, {25, 50, 75}, {75, 50, 25}});
    auto file = CReportProfile::FromCustomReport(main, {"Carbon", "Oxygen"}, 0, " [CPSeV]", table, Saturday());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetNumberOfBlocks(), 4);
    EXPECT_EQ(file->GetFileDescription(), "  wafer 3 ");
    EXPECT_EQ(file->GetFileName(), "etch-Saturday-December-12-2026-14h05m09s-profile.vms");
    std::string label;
    // Starts with a different unit, so the check cannot pass on a value that was never written.
    e_units units = kUnitsEV;
    ASSERT_TRUE(file->GetExperiment().GetExperimentalVariable(0, label, units));
    EXPECT_EQ(label, "Profile");
    EXPECT_EQ(units, kUnitsDimensionless);

    struct Case {
        int block;
        std::string identifier;
        std::string variable;
        e_units units;
        double exp_value;
        std::vector<double> y;
    };
    // Blocks take table columns 3, 4, 1 and 2. The experimental variable separates the groups, 1
    // for percentages and 2 for areas, and the missing third Oxygen area becomes 0. The sample
    // identifier is the trimmed description, while the file keeps its blanks.
    for (const Case& c : {Case{0, "Carbon %", "Atomic Concentration (%)", kUnitsDimensionless, 1, {25, 50, 75}},
                          Case{1, "Oxygen %", "Atomic Concentration (%)", kUnitsDimensionless, 1, {75, 50, 25}},
                          Case{2, "Carbon CPSeV", "Area", kUnitsCPSeV, 2, {10, 20, 30}},
                          Case{3, "Oxygen CPSeV", "Area", kUnitsCPSeV, 2, {30, 20, 0}}}) {
        const CVamasBlock& block = *file->GetBlock(c.block);
        EXPECT_EQ(block.GetBlockIdentifier(), c.identifier);
        EXPECT_EQ(block.GetSampleIdentifier(), "wafer 3");
        std::string transition;
        block.GetTransitionLabel(transition);
        EXPECT_EQ(transition, " ");
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), c.exp_value);
        std::string variable;
        e_units variable_units = kUnitsEV;
        block.GetCorrespondingVariable(1, variable, variable_units);
        EXPECT_EQ(variable, c.variable);
        EXPECT_EQ(variable_units, c.units);
        // Column 0 is repeated as the abscissa of each block, so a block can be plotted on its
        // own.
        EXPECT_EQ(Values(block, 0), (std::vector<double>{0, 60, 120}));
        EXPECT_EQ(Values(block, 1), c.y) << c.identifier;
    }

    // Height and tag-defined reports; a report without percentages.
    auto height = CReportProfile::FromCustomReport(main, {"Carbon", "Oxygen"}, 1, "", table, Saturday());
    EXPECT_EQ(height->GetBlock(2)->GetBlockIdentifier(), "Carbon CPS");
    // One name and two columns leave no percentages, hence one block. The variable label loses the
    // square brackets of the units text but keeps its leading blank; the block identifier keeps
    // the brackets.
    auto tagged = CReportProfile::FromCustomReport(main, {"C"}, 2, " [Energy (Binding eV)]",
                                                   ReportProfileTable({{1, 2}, {5, 6}}), Saturday());
    ASSERT_EQ(tagged->GetNumberOfBlocks(), 1);
    std::string variable;
    e_units variable_units = kUnitsEV;
    tagged->GetBlock(0)->GetCorrespondingVariable(1, variable, variable_units);
    EXPECT_EQ(variable, " Energy (Binding eV)");
    EXPECT_EQ(variable_units, kUnitsDimensionless);
    EXPECT_EQ(tagged->GetBlock(0)->GetBlockIdentifier(), "C [Energy (Binding eV)]");
}

TEST(ReportProfile, TagTableByCycles)
{
    // Three browser lines of Ti and O; the third has its items swapped and
    // a non-number variable, the second lacks O.
    QuantRows rows = {ReportProfileRow(1, "Ti", "0", "40"),   ReportProfileRow(2, "O", "0", "60"),    ReportProfileRow(1, "Ti", "30", "45"),
                      ReportProfileRow(1, "O", "60", "50"),   ReportProfileRow(1, "Ti", "left", "x"), ReportProfileRow(2, "Extra", "", "9")};
    // The marks cut the six rows into cycles of rows 0 and 1, row 2, and rows 3 to 5. Items are
    // matched by their position inside a cycle.
    rows[0].MarkGroupStart();
    rows[2].MarkGroupStart();
    rows[3].MarkGroupStart();
    std::vector<std::string> names;
    std::vector<CDoubleArray> table;
    ASSERT_TRUE(CReportProfile::TagTable(rows, COLUMN_LABEL, names, table));
    // The first cycle sets the names and their number, so "Extra", third in the last cycle, gets
    // no column.
    EXPECT_EQ(names, (std::vector<std::string>{"Variable", "Ti", "O"}));
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].GetArray(), (std::vector<double>{0, 30, 60}));
    EXPECT_EQ(table[1].GetArray(), (std::vector<double>{40, 45, 50}));  // by position, not by name
    // A missing item gives 0, and a text that is not a number gives the cycle's number counted
    // from 1: "x" in the third cycle becomes 3.
    EXPECT_EQ(table[2].GetArray(), (std::vector<double>{60, 0, 3}));    // missing row 0; "x" gives cycle 3

    // One cycle makes no table.
    QuantRows single(rows.begin(), rows.begin() + 2);
    EXPECT_FALSE(CReportProfile::TagTable(single, COLUMN_LABEL, names, table));

    CVamasFile main;
    main.SetPath("/data/tio2.vms");
    main.SetFileDescription("TiO2");
    rows[4].SetVariableText("left");
    ASSERT_TRUE(CReportProfile::TagTable(rows, COLUMN_LABEL, names, table));
    auto file = CReportProfile::FromTagTable(main, names, table, Saturday());
    ASSERT_TRUE(file);
    // The first name and the first column belong to the variable, so three names make two blocks,
    // both taken as percentages.
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetFileDescription(), "");
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "Ti %");
    EXPECT_EQ(file->GetBlock(1)->GetBlockIdentifier(), "O %");
    EXPECT_EQ(Values(*file->GetBlock(1), 1), (std::vector<double>{60, 0, 3}));
    const std::string path = file->GetFileName();
    // The suffix "profile_tag.vms" has 15 characters. It tells this file from a custom report
    // profile made at the same second.
    EXPECT_EQ(path.substr(path.size() - 15), "profile_tag.vms");
    // A table without an item column, or with an empty variable column, gives a null pointer, so
    // callers must test the result before use.
    EXPECT_FALSE(CReportProfile::FromTagTable(main, {"Variable"}, ReportProfileTable({{1, 2}}), Saturday()));
    EXPECT_FALSE(CReportProfile::FromTagTable(main, names, ReportProfileTable({{}, {1}}), Saturday()));
}
