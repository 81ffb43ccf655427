// Spike removal under a region's straight background (numpy reference in
// tests/tools/dataops_reference.py) and satellite subtraction.
#include "dataops/SpikeRemoval.h"

#include "DataOpsTestSupport.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"

namespace {

using dataops_test::Values;

const std::vector<double> kSpike = {10, 11, 12, 13, 14, 500, 16, 17, 18, 19, 20};

void SpikeBlock(CVamasBlock& block)
{
    vamas_test::FillCounts(block, 0.0, 1.0, kSpike);
    block.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 4.0, 8.0));
    CalculateBackground(block);
}

TEST(ParseValuePairs, SourceLabels)
{
    struct Case {
        const char* text;
        bool ok;
        std::vector<double> a, b;
    };
    const Case cases[] = {
        {"Al (9.8, 6.4, 11.8, 3.2)", true, {6.4, 3.2}, {9.8, 11.8}},
        {"Mg(8.4,8.0)", true, {8.0}, {8.4}},
        {"(9.8, 6.4)", false, {}, {}},
        {"X(1, 2, 3)", false, {}, {}},
        {"", false, {}, {}},
        {"Mg 8.4 8.0", false, {}, {}},
        {"Mg ()", false, {}, {}},
        {"Mg (x, 1, y, 2)", true, {2}, {1}},
        {"Mg (1, 2", false, {}, {}},
        {"Mg (5)", false, {}, {}},
        {"Mg (8.4, 8.0) (1, 2)", true, {8.0}, {8.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<double> a = {42}, b = {42};
        EXPECT_EQ(dataops::ParseValuePairs(c.text, a, b), c.ok);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST(SpikeRemoval, BridgesTheSpikeWithTheRegionBackground)
{
    for (bool processed_only : {true, false}) {
        SCOPED_TRACE(processed_only);
        CVamasBlock block;
        SpikeBlock(block);
        dataops::RemoveSpikes(block, processed_only);
        dataops_test::ExpectNear(Values(block), {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 1e-9);
        const double* u = nullptr;
        int n = 0;
        ASSERT_TRUE(block.GetOriginalOrdinateArray(0, n, u));
        EXPECT_EQ(u[5], processed_only ? 500.0 : 15.0);
    }
}

TEST(SpikeRemoval, LeavesBlocksWithoutBackgroundOrValidRegion)
{
    CVamasBlock bare;
    vamas_test::FillCounts(bare, 0.0, 1.0, kSpike);
    dataops::RemoveSpikes(bare, false);
    EXPECT_EQ(Values(bare), kSpike);

    CVamasBlock outside;
    vamas_test::FillCounts(outside, 0.0, 1.0, kSpike);
    outside.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 40.0, 80.0));
    CalculateBackground(outside);
    dataops::RemoveSpikes(outside, false);
    EXPECT_EQ(Values(outside), kSpike);
}

TEST(SatelliteRemoval, Tables)
{
    dataops::CSatelliteTable table;
    ASSERT_TRUE(dataops::SatelliteTableFor(1486.7, false, "", "", "", "", table));
    EXPECT_EQ(table.offsets.size(), 5u);
    EXPECT_EQ(table.passes, 5);
    EXPECT_EQ(table.extra_at, -1);
    ASSERT_TRUE(dataops::SatelliteTableFor(1253.6, true, "", "", "", "", table));
    EXPECT_EQ(table.offsets.size(), 6u);
    EXPECT_EQ(table.offsets[5], 48.0);
    EXPECT_EQ(table.extra_at, 5);
    EXPECT_FALSE(dataops::SatelliteTableFor(1500.0, true, "", "", "", "", table));
    // He I: "( %lg , %lg " from the first "(" of the setting, then of the block's label.
    struct Helium {
        const char* setting;
        const char* label;
        double p1, p2;
    };
    const Helium helium[] = {
        {"He I (1, 1)", "He I (3, 1)", 3, 1},
        {"He I (1, 1)", "He I", 1, 1},
        {"", "He I (4,0.25eV)", 4, 0.25},
        {"He I (1 1)", "He I (3)", 2, 0.5},
    };
    for (const Helium& c : helium) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(dataops::SatelliteTableFor(21.2, false, "", "", c.setting, c.label, table));
        EXPECT_EQ(table.intensities, (std::vector<double>{c.p1 / 100.0, c.p2 / 100.0}));
    }

    // The Al and Mg settings as source labels: pairs of offset and percent; a
    // piece that is not a number is skipped; a label that does not parse
    // (or has nothing between its parentheses) leaves the built-in table, one
    // that parses to no pairs empties it.
    struct Case {
        const char* setting;
        std::vector<double> offsets, intensities;
    };
    const std::vector<double> builtin = {5.6, 9.6, 11.5, 19.8, 23.4};
    const Case cases[] = {
        {"Al (9.8, 6.4, 11.8, 3.2)", {9.8, 11.8}, {0.064, 0.032}},
        {"Al (4.0, 10, x, 9.0, 5)", {4.0, 9.0}, {0.1, 0.05}},
        {"Al (4.0, 10, 9.0, 5", builtin, {}},
        {"(9.8, 6.4)", builtin, {}},
        {"Al (4.0, 10, 9.0)", builtin, {}},
        {"Al ()", builtin, {}},
        {"Al (x, y)", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ASSERT_TRUE(dataops::SatelliteTableFor(1486.6, false, c.setting, "", "", "", table));
        EXPECT_EQ(table.offsets, c.offsets);
        if (!c.intensities.empty()) {
            ASSERT_EQ(table.intensities.size(), c.intensities.size());
            for (size_t k = 0; k < c.intensities.size(); ++k)
                EXPECT_DOUBLE_EQ(table.intensities[k], c.intensities[k]);
        } else {
            EXPECT_EQ(table.intensities.size(), c.offsets.size());
        }
    }
}

TEST(SatelliteRemoval, SubtractsTheSatelliteImageOfTheMainLine)
{
    // A flat background of 100 and a main line; Mg K-alpha on a 0.5 eV step.
    std::vector<double> y(120, 100.0);
    y[10] = 1100.0;
    CVamasBlock block;
    vamas_test::FillCounts(block, 1000.0, 0.5, y);
    block.SetSourceEnergy(1253.6);
    block.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 1000.0, 1059.5));
    CalculateBackground(block);
    dataops::RemoveSatellites(block, false, false, -1);
    const std::vector<double> out = Values(block);
    ASSERT_EQ(out.size(), 120u);
    // Nothing changes up to the first satellite's offset (4.5 eV: 10 channels).
    for (int j = 0; j <= 10; ++j)
        EXPECT_NEAR(out[static_cast<std::size_t>(j)], y[static_cast<std::size_t>(j)], 1e-9) << j;
    // The strong 8.4 and 10 eV lines pull the data below the background.
    double lowest = 1e9;
    for (int j = 24; j < 36; ++j)
        lowest = std::min(lowest, out[static_cast<std::size_t>(j)]);
    EXPECT_LT(lowest, 100.0);
    // The unprocessed copy is kept without the raw flag.
    const double* u = nullptr;
    int n = 0;
    ASSERT_TRUE(block.GetOriginalOrdinateArray(0, n, u));
    EXPECT_EQ(u[30], 100.0);

    CVamasBlock other;
    vamas_test::FillCounts(other, 1000.0, 0.5, y);
    other.SetSourceEnergy(1500.0);
    other.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 1000.0, 1059.5));
    CalculateBackground(other);
    dataops::RemoveSatellites(other, true, true, -1);
    EXPECT_EQ(Values(other), y);
}

}  // namespace
