/*
 * Checks how selected blocks become the rows of a quantification report: which regions and
 * components are taken, in what order, and what their columns show. The Collect tests build a
 * small file in memory, pass a selection and a code to CollectQuantRows and read the rows back as
 * text through Column. Another test does the same with an example file and known concentrations.
 * The TagRows tests follow the tagged path, where CollectTaggedQuantRows delivers regions and
 * components in separate lists, components share the percentage of the region with their tag, and
 * MatchQuantRows joins both lists into one table.
 */
#include "quant_report/QuantReportFixture.h"
#include "processing/ReadVamasFile.h"
#include "support/TestPaths.h"

#include "geometry/BlockTransform.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant_report/StandardReportColumns.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quant_report_test;

namespace {

// Text that is not a number, such as "Unknown", gives a value far outside any tolerance, so a
// comparison fails instead of passing by accident with 0.
double Number(const CBrowserQuantInfo& row, int column)
{
    double value = 0.0;
    return qx::ParseDoublePrefix(Column(row, column), value) ? value : -1e300;
}

// Keeps the row order, so comparing the result checks sorting as well as content.
std::vector<std::string> Names(const QuantRows& rows)
{
    std::vector<std::string> names;
    for (const CBrowserQuantInfo& row : rows)
        names.push_back(row.GetName());
    return names;
}

class Collect : public ::testing::Test {
protected:
    // C 1s, O 1s and N 1s of one sample, one region each.
    void SetUp() override
    {
        // The areas are 100 times the RSF values, so each region has a corrected intensity of 100
        // and they share a line equally.
        m_file = MakeFile({{{"C 1s", 100.0, 1.0, 1200.0, 12.0, 1.0}},
                           {{"O 1s", 290.0, 2.9, 950.0, 16.0, 2.0}},
                           {{"N 1s", 180.0, 1.8, 1080.0, 14.0, 3.0}}});
    }
    // Uses a new collector for each call, so changes to the settings or the blocks show in the
    // next result. Among the codes used here, 1 takes regions, 2 takes components, 0 takes both
    // but drops regions overlapped by components, 3 takes regions and tries a Monte Carlo
    // estimate, and 6 also keeps items with a zero RSF.
    QuantRows Rows(const std::vector<std::vector<int>>& lines, int code, bool sort_by_name = false)
    {
        CQuantRowCollector collector(Select(m_file.get(), lines));
        QuantRows rows;
        const int count = collector.CollectQuantRows(false, code, CBlockTransform(), rows, sort_by_name);
        // This has to be an EXPECT: the ASSERT macros leave the function with a plain return,
        // which does not compile in a function that returns a value.
        EXPECT_EQ(count, static_cast<int>(rows.size()));
        return rows;
    }
    CScopedSettings m_settings;
    std::unique_ptr<CVamasFile> m_file;
};

}  // namespace

TEST_F(Collect, OneLineIsOneGroupOfHundredPercent)
{
    const QuantRows rows = Rows({{0, 1, 2}}, 1);
    ASSERT_EQ(rows.size(), 3u);
    double sum = 0.0;
    for (const CBrowserQuantInfo& row : rows)
        sum += Number(row, CONCENTRATION);
    // The texts are rounded before they are added: 3 * 33.33 = 99.99, so the tolerance must be
    // wider than 0.01.
    EXPECT_NEAR(sum, 100.0, 0.02);
    EXPECT_EQ(Column(rows[0], CONCENTRATION), "33.33");
    EXPECT_EQ(rows[0].IsGroupStart(), 1);
    EXPECT_EQ(rows[1].IsGroupStart(), 0);
    // Only the first row of a group carries the variable. The rows after it leave the column
    // empty, and MatchQuantRows relies on the same pattern.
    EXPECT_EQ(Column(rows[0], VARIABLE), "0");
    EXPECT_EQ(Column(rows[1], VARIABLE), "");
    EXPECT_EQ(Column(rows[2], VAMAS_BLOCK_INDEX), "vb2");
    EXPECT_EQ(Column(rows[1], VAMAS_BLOCK_SAMPLE_ID), "sample 1");
}

TEST_F(Collect, EachLineNormalisedByItself)
{
    const QuantRows rows = Rows({{0}, {1}, {2}}, 1);
    ASSERT_EQ(rows.size(), 3u);
    for (const CBrowserQuantInfo& row : rows) {
        EXPECT_EQ(Column(row, CONCENTRATION), "100");
        EXPECT_EQ(row.IsGroupStart(), 1);
    }
    EXPECT_TRUE(Rows({{}, {}}, 1).empty());
    CQuantRowCollector nothing(QuantSelection{});
    // The list starts with two rows to show that it is emptied even when there is nothing to
    // collect.
    QuantRows rows_out(2);
    EXPECT_EQ(nothing.CollectQuantRows(false, 1, CBlockTransform(), rows_out, false), 0);
    EXPECT_TRUE(rows_out.empty());
}

TEST_F(Collect, OrderOfRows)
{
    m_settings.m_order_by_position = false;
    // Without any sorting the rows follow the order of the selected blocks.
    EXPECT_EQ(Names(Rows({{0, 1, 2}}, 1)), (std::vector<std::string>{"C 1s", "O 1s", "N 1s"}));
    EXPECT_EQ(Names(Rows({{0, 1, 2}}, 1, true)), (std::vector<std::string>{"C 1s", "N 1s", "O 1s"}));
    m_settings.m_order_by_position = true;
    // Ascending position: 950, 1080, 1200.
    EXPECT_EQ(Names(Rows({{0, 1, 2}}, 1)), (std::vector<std::string>{"O 1s", "N 1s", "C 1s"}));
    // Byte order: every upper-case initial before any lower-case one.
    CVamasBlock* block = m_file->GetBlock(0);
    block->AddRegion(MakeRegion({"a", 1.0, 1.0, 10.0}));
    block->AddRegion(MakeRegion({"Zn", 1.0, 1.0, 20.0}));
    // Ordering by position is still switched on and would give a, Zn, C 1s, so the sort by name
    // takes precedence.
    EXPECT_EQ(Names(Rows({{0}}, 1, true)), (std::vector<std::string>{"C 1s", "Zn", "a"}));
}

TEST_F(Collect, ZeroRsfLeftOutExceptByCodeSix)
{
    m_file->GetBlock(2)->GetRegion(0)->SetParameter(CQuantRegion::PARAM_RSF, 0.0);
    m_settings.m_order_by_position = false;
    const QuantRows kept = Rows({{0, 1, 2}}, 1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(Column(kept[0], CONCENTRATION), "50");
    const QuantRows all = Rows({{0, 1, 2}}, 6);
    ASSERT_EQ(all.size(), 3u);
    // The extra row takes no part in the sum: the other two still get 100 / 200 = 50 %, and the
    // row without a usable RSF shows a word in place of a number.
    EXPECT_EQ(Column(all[0], CONCENTRATION), "50");
    EXPECT_EQ(Column(all[2], CONCENTRATION), "Unknown");
}

TEST_F(Collect, ClipConcentrationInGroup)
{
    m_settings.m_order_by_position = false;
    m_file = MakeFile({{{"A", 3.0, 1.0, 1.0}, {"B", 1.0, 1.0, 2.0}, {"C", -1.0, 1.0, 3.0}}});
    m_settings.m_clip_concentration = true;
    QuantRows rows = Rows({{0}}, 1);
    ASSERT_EQ(rows.size(), 3u);
    // Clipped, -1 counts as 0 and the sum is 3 + 1 = 4, giving 75, 25 and 0.
    EXPECT_EQ(Column(rows[0], CONCENTRATION), "75");
    EXPECT_EQ(Column(rows[1], CONCENTRATION), "25");
    EXPECT_EQ(Column(rows[2], CONCENTRATION), "0");
    m_settings.m_clip_concentration = false;
    rows = Rows({{0}}, 1);
    // Unclipped, the sum is 3 + 1 - 1 = 3, so the single shares can reach or pass 100 while the
    // total stays 100.
    EXPECT_EQ(Column(rows[0], CONCENTRATION), "100");
    EXPECT_EQ(Column(rows[1], CONCENTRATION), "33.33");
    EXPECT_EQ(Column(rows[2], CONCENTRATION), "-33.33");
}

TEST_F(Collect, ErrorBarsNeedEveryDeviation)
{
    QuantRows rows = Rows({{0, 1, 2}}, 1);
    for (const CBrowserQuantInfo& row : rows)
        EXPECT_NE(Column(row, ERROR_BAR), " ");
    rows = Rows({{0, 1, 2}}, 0);  // only codes 1 and 3 give error bars
    for (const CBrowserQuantInfo& row : rows)
        EXPECT_EQ(Column(row, ERROR_BAR), " ");
    // A deviation of zero counts as missing. One such row is enough to blank the error bars of the
    // whole group, including the two rows that have deviations.
    m_file->GetBlock(1)->GetRegion(0)->SetParameterErrors(0.0, 0.0, 0.0);
    rows = Rows({{0, 1, 2}}, 1);
    for (const CBrowserQuantInfo& row : rows)
        EXPECT_EQ(Column(row, ERROR_BAR), " ");
}

TEST_F(Collect, FilmThicknessMetric)
{
    m_settings.m_order_by_position = false;
    m_file = MakeFile({{{"Si 2p", 500.0, 1.0, 1387.0, 28.0}, {"Si 2s", 400.0, 1.0, 1336.0, 28.0}}});
    QuantRows rows = Rows({{0}}, 1);
    ASSERT_EQ(rows.size(), 2u);
    // The first of two rows with equal mass shows N/A and the second carries the metric. Once the
    // masses differ, 28 against 29, the second row is left blank.
    EXPECT_EQ(Column(rows[0], FILM_THICKNESS_METRIC), "N/A");
    EXPECT_NE(Column(rows[1], FILM_THICKNESS_METRIC), "N/A");
    EXPECT_NE(Column(rows[1], FILM_THICKNESS_METRIC), " ");
    m_file->GetBlock(0)->GetRegion(1)->SetMass(29.0);
    rows = Rows({{0}}, 1);
    EXPECT_EQ(Column(rows[1], FILM_THICKNESS_METRIC), " ");
}

TEST_F(Collect, RegionsOverlappedByComponentsOnlyWithRegionCodes)
{
    m_settings.m_order_by_position = false;
    m_file = MakeFile({{{"C 1s", 100.0, 1.0, 1200.0}}}, {{{"C-C", 60.0, 1.0, 1200.0}, {"C-O", 40.0, 1.0, 1198.5}}});
    // The region and the C-C component both sit at 1200. Code 0 then reports the components alone,
    // so the same intensity is not listed twice.
    EXPECT_EQ(Names(Rows({{0}}, 0)), (std::vector<std::string>{"C-C", "C-O"}));
    EXPECT_EQ(Names(Rows({{0}}, 1)), (std::vector<std::string>{"C 1s"}));
    const QuantRows components = Rows({{0}}, 2);
    ASSERT_EQ(components.size(), 2u);
    // Components are labelled with letters in the order they have in the block.
    EXPECT_EQ(Column(components[0], COLUMN_LABEL), "A");
    EXPECT_EQ(Column(components[1], COLUMN_LABEL), "B");
    EXPECT_EQ(Column(components[0], CONCENTRATION), "60");
    EXPECT_EQ(Column(components[0], DEGREES_OF_FREEDOM), "0");
}

TEST_F(Collect, FitStatisticsNoiseAndMonteCarloOnBlocksWithoutData)
{
    m_settings.m_order_by_position = false;
    m_file = MakeFile({{{"C 1s", 100.0, 1.0, 1200.0, 12.0, 3.0}}, {{"O 1s", 100.0, 1.0, 950.0, 16.0, 4.0}}},
                      {{{"C-C", 60.0, 1.0, 1100.0}}});
    m_file->GetBlock(1)->SetTechnique(7);  // SIMS: no signal-to-noise text
    // A block never fitted holds no statistic (-1): shown as it is, not as a root.
    const QuantRows components = Rows({{0}}, 2);
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(Column(components[0], GOODNESS_OF_FIT), "-1");
    // Code 3: blocks without data give no Monte Carlo estimate; their rows
    // are collected all the same.
    const QuantRows regions = Rows({{0, 1}}, 3);
    ASSERT_EQ(regions.size(), 2u);
    // Both blocks lack data, so the blank in the second row comes from its technique and not from
    // the missing data.
    EXPECT_NE(Column(regions[0], SIGNAL_TO_NOISE), " ");
    EXPECT_EQ(Column(regions[1], SIGNAL_TO_NOISE), " ");
    // The failed estimate does not touch the concentrations: two equal intensities still give 50
    // each.
    EXPECT_EQ(Column(regions[0], CONCENTRATION), "50");
    CProcessing engine;
    // Called directly, the engine reports failure for such a block; the collector above carries on
    // regardless.
    EXPECT_FALSE(engine.MonteCarloRegions(m_file.get(), m_file->GetBlock(0)));
    EXPECT_FALSE(engine.MonteCarloComponents(m_file.get(), m_file->GetBlock(0)));
}

// The example's regions against tests/tools/quant_report_reference.py.
TEST(CollectExample, ConcentrationsMatchIndependentComputation)
{
    CScopedSettings settings;
    // Rows are compared with the expected tables by index, so they must come in file order.
    settings.m_order_by_position = false;
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"), 1);
    struct Expected {
        const char* name;
        double atomic, mass, error, atomic_weight;
    };
    const std::vector<Expected> survey = {
        {"O 1s", 45.88824969, 39.76574564, 0.321356318, 15.9994},
        {"C 1s", 25.36059106, 16.49801263, 0.3219372759, 12.0107},
        {"Si 2p", 28.75115925, 43.73624174, 0.3558299044, 28.0855},
    };
    const std::vector<Expected> narrow = {
        {"C 1s", 26.07486972, 16.40239221, 0.3070438442, 12.0107},
        {"O 1s", 39.72014714, 33.28367485, 0.2861116383, 15.9994},
        {"Si 2p", 34.20498315, 50.31393294, 0.3450971316, 28.0855},
    };
    // The weights are looked up in the survey table only, which is enough because the narrow table
    // lists the same three names and weights.
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        CVamasBlock* block = file.GetBlock(b);
        for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
            CQuantRegion* region = block->GetRegion(i);
            for (const Expected& e : survey)
                if (region->GetName() == e.name)
                    region->SetMass(e.atomic_weight);
            // Error bars appear only if every row of the group has a deviation. The square root of
            // the area is the usual estimate for counted events.
            region->SetParameterErrors(std::sqrt(region->GetArea()), 0.0, 0.0);
        }
    }
    struct Case {
        std::vector<std::vector<int>> lines;
        const std::vector<Expected>* expected;
    };
    // Block 0 holds the survey regions on its own. Blocks 1 to 3 hold one narrow region each and
    // are put on one line, so they are normalised together.
    for (const Case& c : {Case{{{0}}, &survey}, Case{{{1, 2, 3}}, &narrow}}) {
        CQuantRowCollector collector(Select(&file, c.lines));
        QuantRows rows;
        collector.CollectQuantRows(false, 1, CBlockTransform(), rows, false);
        // Stops here on a mismatch, since the loop indexes the expected table with the row number.
        ASSERT_EQ(rows.size(), c.expected->size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Expected& e = (*c.expected)[i];
            EXPECT_EQ(rows[i].GetName(), e.name);
            // Four significant digits in the report texts.
            EXPECT_NEAR(Number(rows[i], CONCENTRATION), e.atomic, 0.006) << e.name;
            EXPECT_NEAR(Number(rows[i], MASS_CONC), e.mass, 0.006) << e.name;
            // 0.321356 is shown as 0.3214. Rounding can shift a text by up to 0.00005, and the
            // concentrations above by up to 0.005, so each tolerance is slightly larger than that.
            EXPECT_NEAR(Number(rows[i], ERROR_BAR), e.error, 0.00006) << e.name;
        }
    }
}

TEST(TagRows, NormaliseByTagAndMatch)
{
    CScopedSettings settings;
    settings.m_order_by_position = false;
    // One region tagged "C" at 25 % of its line; two components tagged "C"
    // sharing it 40/60, one tagged "X" that matches no region and one untagged.
    auto file = MakeFile({{{"C 1s", 100.0, 1.0, 1200.0, 0.0, 0.0, "C"}, {"O 1s", 300.0, 1.0, 950.0}},
                          {{"O 1s", 300.0, 1.0, 950.0, 0.0, 0.0, "O"}}},
                         {{{"C-C", 40.0, 1.0, 1100.0, 0.0, 0.0, "C"},
                           {"C-O", 60.0, 1.0, 1101.0, 0.0, 0.0, "C"},
                           {"Z", 10.0, 1.0, 1102.0, 0.0, 0.0, "X"},
                           {"U", 10.0, 1.0, 1103.0}}});
    CQuantRowCollector collector(Select(file.get(), {{0, 1}}));
    QuantRows regions, components;
    ASSERT_EQ(collector.CollectTaggedQuantRows(CBlockTransform(), regions, components), 1);
    ASSERT_EQ(regions.size(), 2u);  // the untagged O 1s is left out
    // 100 / (100 + 300) = 25 %.
    EXPECT_EQ(Column(regions[0], CONCENTRATION), "25");
    ASSERT_EQ(components.size(), 3u);
    // The components split the 25 % of their region by area: 25 * 40 / 100 = 10 and 25 * 60 / 100
    // = 15.
    EXPECT_EQ(Column(components[0], CONCENTRATION), "10");
    EXPECT_EQ(Column(components[1], CONCENTRATION), "15");
    EXPECT_EQ(Column(components[2], CONCENTRATION), "No Match");

    QuantRows table;
    // Both regions come first, then the two components with a percentage. The one marked "No
    // Match" is not copied.
    EXPECT_EQ(CQuantRowCollector::MatchQuantRows(table, regions, components), 4);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"C 1s", "O 1s", "C-C", "C-O"}));
    EXPECT_EQ(Column(table[2], VARIABLE), "C:");

    QuantRows none;
    // An empty list is refused, and so is an index outside the list. With three components, 3 is
    // the first invalid index.
    EXPECT_FALSE(CQuantRowCollector::NormaliseRowsByTag(none, 0));
    EXPECT_FALSE(CQuantRowCollector::NormaliseRowsByTag(components, -1));
    EXPECT_FALSE(CQuantRowCollector::NormaliseRowsByTag(components, 3));
}

TEST(TagRows, PositionsAgainstEachBlocksSourceEnergy)
{
    // A binding-energy display: each block's kinetic energies are shown
    // against its own source, as in the other reports.
    CScopedSettings settings;
    settings.m_order_by_position = false;
    // Both lines lie at the same binding energy: 1486.6 - 1201.6 = 285 and 1253.6 - 968.6 = 285.
    // Using the first source for both blocks would put the second at 518.
    auto file = MakeFile({{{"C 1s", 100.0, 1.0, 1201.6, 0.0, 0.0, "C"}}, {{"C 1s Mg", 100.0, 1.0, 968.6, 0.0, 0.0, "C"}}});
    file->GetBlock(0)->SetSourceEnergy(1486.6);
    file->GetBlock(1)->SetSourceEnergy(1253.6);
    CBlockTransform transform;
    transform.SetDataMapping(1, 0.0, 0, 1.0);
    CQuantRowCollector collector(Select(file.get(), {{0}, {1}}));
    QuantRows regions, components, plain;
    ASSERT_EQ(collector.CollectTaggedQuantRows(transform, regions, components), 1);
    collector.CollectQuantRows(false, 1, transform, plain, false);
    ASSERT_EQ(regions.size(), 2u);
    ASSERT_EQ(plain.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(Column(regions[i], POSITION), Column(plain[i], POSITION)) << i;
    // Row 1 is the telling one, because its block has a different source from the first block.
    EXPECT_EQ(Column(regions[1], CENTROID), Column(plain[1], CENTROID));
}

TEST(TagRows, MatchWaitsForTheGroupOfItsVariable)
{
    // Builds a row by hand, without a file. An empty variable makes it a continuation of the group
    // above, and the concentration text keeps it from looking unmatched.
    auto row = [](const char* name, const char* variable) {
        CBrowserQuantInfo r;
        r.SetText(CBrowserQuantInfo::T_NAME, name);
        r.SetVariableText(variable);
        r.SetText(CBrowserQuantInfo::T_CONCENTRATION, "1");
        return r;
    };
    const QuantRows regions = {row("r1", "1"), row("r1b", ""), row("r2", "2")};
    QuantRows components = {row("c2", "2"), row("c2b", "")};
    QuantRows out;
    EXPECT_EQ(CQuantRowCollector::MatchQuantRows(out, regions, components), 5);
    // No component belongs to variable 1, so c2 is held back until the group of variable 2 has
    // been copied, and c2b follows as part of the same group.
    EXPECT_EQ(Names(out), (std::vector<std::string>{"r1", "r1b", "r2", "c2", "c2b"}));
    // These rows have no tag, so the "C:" marks a component row and is not derived from a tag
    // named C.
    EXPECT_EQ(Column(out[4], VARIABLE), "C:");
}
