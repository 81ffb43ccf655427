// The test data page's file operations: the Monte Carlo analysis table of a
// tile's fitted spectra, the transmission table from processed/raw pairs
// and the quantification scale of browser rows.
#include "DataOpsTestSupport.h"


#include "dataops/MonteCarloAnalysisTable.h"
#include "dataops/QuantScale.h"
#include "dataops/SpecsLabTransmission.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/Settings.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

// Line shapes and region areas read the settings.
class WithApp : public ::testing::Test {
    CScopedSettings m_settings;
};
using MonteCarloAnalysisTable = WithApp;
using SpecsLabTransmission = WithApp;
using QuantScale = WithApp;

struct TestDataTablesPeak {
    const char* name;
    int comp_index;
};

// `blocks` XPS blocks (Al Ka) each fitted with the listed components at
// kinetic energies 1201.6, 1211.6, ...
std::unique_ptr<CVamasFile> FittedReplicas(int blocks, const std::vector<TestDataTablesPeak>& peaks)
{
    std::vector<dataops_test::Spectrum> spectra(static_cast<size_t>(blocks),
                                                dataops_test::Spectrum(std::vector<double>(50, 10.0), 1190.0, 1.0));
    auto file = dataops_test::MakeFile(spectra);
    for (int b = 0; b < blocks; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        block.SetTechnique(kTechniqueXPS);
        block.SetSourceEnergy(1486.6);
        for (size_t k = 0; k < peaks.size(); ++k) {
            CComponent c = vamas_test::FitPeak(100.0 + b, 1201.6 + 10.0 * k, 1.5, 3.0);
            c.SetName(peaks[k].name);
            c.SetCompIndex(peaks[k].comp_index);
            block.GetComponents().push_back(c);
        }
    }
    return file;
}

std::vector<int> AllBlocks(const CVamasFile& file)
{
    std::vector<int> blocks(static_cast<size_t>(file.GetNumberOfBlocks()));
    std::iota(blocks.begin(), blocks.end(), 0);
    return blocks;
}

TEST_F(MonteCarloAnalysisTable, ComponentTablesByIndexAndByName)
{
    {
        auto file = FittedReplicas(10, {{"C 1s", 0}, {"C-O", 1}, {"C=O", 2}});
        dataops::CMonteCarloAnalysisTable table;
        ASSERT_TRUE(dataops::BuildMonteCarloAnalysisTable(*file, AllBlocks(*file), true, table));
        EXPECT_EQ(table.params, 9);
        EXPECT_EQ(table.quantities, 3);
        EXPECT_EQ(table.rows, 10);
        EXPECT_EQ(table.allocated, 10 * 12);
        EXPECT_EQ(table.labels[0], "Area C 1s");
        EXPECT_EQ(table.labels[1], "FWHM C 1s");
        EXPECT_EQ(table.labels[2], "PositionC 1s");
        EXPECT_EQ(table.labels[10], "Area CompIndex 1");
        // Binding energy of an XPS component at 1201.6 eV kinetic energy.
        EXPECT_NEAR(table.values[2], 285.0, 1e-9);
        // Row 3: areas 103 each, summed per index.
        EXPECT_DOUBLE_EQ(table.values[3 * 12 + 0], 103.0);
        EXPECT_DOUBLE_EQ(table.values[3 * 12 + 9], 103.0);
    }
    {
        // One component without an index: the table by name.
        auto file = FittedReplicas(10, {{"C 1s", 0}, {"C-O", -1}, {"C=O", 2}});
        dataops::CMonteCarloAnalysisTable table;
        ASSERT_TRUE(dataops::BuildMonteCarloAnalysisTable(*file, AllBlocks(*file), true, table));
        EXPECT_EQ(table.quantities, 3);
        EXPECT_EQ(table.labels[9], "%AreaC 1s");
        EXPECT_EQ(table.labels[11], "%AreaC=O");
    }
    {
        // A replica with another component name is left out; 8 rows of 9 needed.
        auto file = FittedReplicas(9, {{"C 1s", 0}, {"C-O", 1}, {"C=O", 2}});
        file->GetBlock(4)->GetComponent(1)->SetName("other");
        dataops::CMonteCarloAnalysisTable table;
        EXPECT_FALSE(dataops::BuildMonteCarloAnalysisTable(*file, AllBlocks(*file), false, table));
        EXPECT_EQ(table.rows, 8);
    }
    {
        // Fewer than two tile blocks: nothing.
        auto file = FittedReplicas(1, {{"C 1s", 0}});
        dataops::CMonteCarloAnalysisTable table;
        EXPECT_FALSE(dataops::BuildMonteCarloAnalysisTable(*file, {0}, true, table));
    }
}

TEST_F(MonteCarloAnalysisTable, KindFollowsTheFirstDecidingBlock)
{
    // Five blocks with a single Step Up region, the first holding a component too.
    auto make = [](bool components_first) {
        auto file = FittedReplicas(5, {});
        for (int b = 0; b < 5; ++b) {
            CQuantRegion step = vamas_test::FitRegion(CQuantRegion::BG_STEP_UP, 1195.0, 1230.0);
            step.SetCrossSection(10.0 + b, 1210.0, 2.0, 0.5);
            file->GetBlock(b)->AddRegion(step);
        }
        CVamasBlock& first = *file->GetBlock(components_first ? 0 : 4);
        CComponent c = vamas_test::FitPeak(50.0, 1201.6, 1.5, 3.0);
        c.SetName("C 1s");
        first.GetComponents().push_back(c);
        return file;
    };
    {
        auto file = make(false);
        dataops::CMonteCarloAnalysisTable table;
        ASSERT_TRUE(dataops::BuildMonteCarloAnalysisTable(*file, AllBlocks(*file), true, table));
        EXPECT_EQ(table.params, 4);
        EXPECT_EQ(table.rows, 5);
        EXPECT_EQ(table.labels[4], "SD a1 - a2");
        const double expected[] = {11.0, 1210.0, 2.0, 0.5, 1208.0, 1212.0};
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(table.values[6 + i], expected[i]) << i;
    }
    {
        // Components first: a one-component table needs 3 rows and finds one.
        auto file = make(true);
        dataops::CMonteCarloAnalysisTable table;
        EXPECT_FALSE(dataops::BuildMonteCarloAnalysisTable(*file, AllBlocks(*file), true, table));
        EXPECT_EQ(table.params, 3);
        EXPECT_EQ(table.rows, 1);
    }
}

// A processed/raw pair at pass energy 20 over kinetic energies 400..1400 eV.
std::unique_ptr<CVamasFile> Pair(double processed_value, double raw_pass = 20.0)
{
    auto file = dataops_test::MakeFile({{std::vector<double>(101, processed_value), 400.0, 10.0},
                                        {std::vector<double>(101, 80.0), 400.0, 10.0}});
    file->GetBlock(0)->SetAnalyserPassEnergy(20.0);
    file->GetBlock(1)->SetAnalyserPassEnergy(raw_pass);
    return file;
}

TEST_F(SpecsLabTransmission, PairsFillTheirRetardingRange)
{
    auto file = Pair(2.0);
    CNewFileResult result = dataops::SpecsLabTransmissionFile(*file);
    ASSERT_TRUE(result);
    const CVamasBlock& block = *result.file->GetBlock(0);
    const std::vector<double> table = dataops_test::Values(block);
    ASSERT_EQ(table.size(), 10001u);
    // 80 / (2 x 20) x 126 inside 400/20 <= j/126 <= 1400/20.
    EXPECT_EQ(table[2519], -1.0);
    EXPECT_NEAR(table[2520], 252.0, 1e-9);
    EXPECT_NEAR(table[5000], 252.0, 1e-9);
    EXPECT_NEAR(table[8820], 252.0, 1e-9);
    EXPECT_EQ(table[8821], -1.0);
    EXPECT_EQ(block.GetBlockIdentifier(), "TF PE126");
    std::string species;
    block.GetSpeciesLabel(species);
    EXPECT_EQ(species, "PE126");
    // The raw block now holds the ratio.
    EXPECT_NEAR(dataops_test::Values(*file->GetBlock(1))[0], 2.0, 1e-12);
}

TEST_F(SpecsLabTransmission, UnusablePairsMakeNothing)
{
    {
        auto file = dataops_test::MakeFile({{{1, 2}}, {{1, 2}}, {{1, 2}}});
        CNewFileResult result = dataops::SpecsLabTransmissionFile(*file);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.message, "Error: VAMAS Blocks must appear in processed/raw pairs.");
        EXPECT_EQ(dataops_test::Values(*file->GetBlock(1))[0], 1.0);
    }
    {
        CNewFileResult result = dataops::SpecsLabTransmissionFile(*Pair(2.0, 20.0001));
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.message.empty());
    }
    {
        // A zero in the processed block stops at that point; earlier points are divided.
        auto file = Pair(2.0);
        double* y = nullptr;
        int n = 0;
        file->GetBlock(0)->GetOrdinateArray(0, n, y);
        y[3] = 0.0;
        EXPECT_FALSE(dataops::SpecsLabTransmissionFile(*file));
        const std::vector<double> raw = dataops_test::Values(*file->GetBlock(1));
        EXPECT_NEAR(raw[2], 2.0, 1e-12);
        EXPECT_EQ(raw[3], 80.0);
    }
}

// Two peaks on a flat background, each in a linear-background region.
std::unique_ptr<CVamasFile> TwoPeakFile()
{
    std::vector<double> y(200);
    for (int i = 0; i < 200; ++i)
        y[i] = 50.0 + 400.0 * std::exp(-0.5 * std::pow((i - 50) / 4.0, 2)) +
               100.0 * std::exp(-0.5 * std::pow((i - 150) / 4.0, 2));
    auto file = dataops_test::MakeFile({{y, 100.0, 0.5}});
    CVamasBlock& block = *file->GetBlock(0);
    block.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 115.0, 135.0));
    block.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 165.0, 185.0));
    CalculateBackground(block);
    CalculateRegionAreas(block);
    return file;
}

TEST_F(QuantScale, RegionsBecomeTheirSharesAndTheRestZero)
{
    auto file = TwoPeakFile();
    CVamasBlock& block = *file->GetBlock(0);
    const double a1 = block.GetRegion(0)->GetArea();
    const double a2 = block.GetRegion(1)->GetArea();
    ASSERT_GT(a1, 3.0 * a2);
    // Sensitivity factors making the corrected areas equal: both shares 50 %.
    block.GetRegion(0)->SetParameter(CQuantRegion::PARAM_RSF, a1 / a2);
    block.GetRegion(1)->SetParameter(CQuantRegion::PARAM_RSF, 1.0);
    CComponent inside = vamas_test::FitPeak(10.0, 125.0, 2.0, 3.0);
    CComponent below = vamas_test::FitPeak(10.0, 110.0, 2.0, 3.0);
    block.GetComponents().push_back(inside);
    block.GetComponents().push_back(below);

    const std::vector<double> y0 = dataops_test::Values(block);
    int count = 0;
    const double* bg = nullptr;
    ASSERT_TRUE(block.GetBackgroundArray(count, bg));
    const std::vector<double> b0(bg, bg + count);
    const double w1 = block.GetRegion(0)->GetRawArea();
    double dwell = 0.0;
    ASSERT_TRUE(block.GetTotalDwellTime(dwell));

    ASSERT_TRUE(dataops::QuantScaleRows(*file, {0, -1}));
    const std::vector<double> y = dataops_test::Values(block);
    const int peak = 50;  // channel of 125 eV
    EXPECT_NEAR(y[peak], dwell * (y0[peak] - b0[peak]) * 50.0 / w1, 1e-9 * std::fabs(y[peak]));
    EXPECT_EQ(y[10], 0.0);   // outside every region
    EXPECT_EQ(y[199], 0.0);
    block.GetBackgroundArray(count, bg);
    EXPECT_EQ(bg[peak], 0.0);
    EXPECT_NEAR(block.GetComponent(0)->GetArea(), 10.0 * dwell * 50.0 / w1, 1e-9);
    EXPECT_EQ(block.GetComponent(1)->GetArea(), 10.0);
    std::string last;
    block.GetHistoryEntry(block.GetNumberOfHistoryEntries() - 1, last);
    EXPECT_EQ(last, "calc quant scale spectra");
}

TEST_F(QuantScale, ARowWithoutAreaEndsTheOperation)
{
    auto file = TwoPeakFile();
    // Rows: the file's block, then a row whose only block has no region area.
    file->SetNumberOfBlocks(2);
    dataops_test::Fill(*file->GetBlock(1), {std::vector<double>(200, 5.0), 100.0, 0.5});
    const std::vector<double> before = dataops_test::Values(*file->GetBlock(1));
    EXPECT_FALSE(dataops::QuantScaleRows(*file, {0, -1, 1, -1}));
    EXPECT_EQ(dataops_test::Values(*file->GetBlock(1)), before);
    EXPECT_EQ(dataops_test::Values(*file->GetBlock(0))[10], 0.0);  // the first row stays scaled
}

}  // namespace
