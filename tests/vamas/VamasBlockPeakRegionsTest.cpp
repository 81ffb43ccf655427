// Automatic peak regions: the clipped background estimate and its modes.
#include "support/TestPaths.h"
#include "dataops/MergeVamasFiles.h"
#include "elements/ElementLibraries.h"
#include "processing/BlockPropagation.h"
#include "processing/BlockPeakRegions.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A flat level of 1000 counts with a Gaussian peak of 20000 at channel 250,
// 2 eV wide, on a 0.1 eV step.
std::vector<double> PeakOnFlat(int n = 500)
{
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double u = (i - 250) * 0.1 / 0.85;
        y[static_cast<std::size_t>(i)] = 1000.0 + 20000.0 * std::exp(-u * u);
    }
    return y;
}

void VamasBlockPeakRegionsMakeBlock(CVamasBlock& block, const std::vector<double>& values, double step = 0.1)
{
    vamas_test::FillBlock(block, values, 500.0, step);
}

std::vector<double> VamasBlockPeakRegionsBackground(const CVamasBlock& block)
{
    return block.m_background ? *block.m_background : std::vector<double>();
}

TEST(VamasBlockPeakRegions, BackgroundEstimate)
{
    CVamasBlock copy;
    VamasBlockPeakRegionsMakeBlock(copy, PeakOnFlat(1000));
    EXPECT_EQ(FindPeakRegions(copy, CElementLibraries(), 99), 1);
    EXPECT_EQ(VamasBlockPeakRegionsBackground(copy), PeakOnFlat(1000));

    CVamasBlock block;
    VamasBlockPeakRegionsMakeBlock(block, PeakOnFlat());
    EXPECT_EQ(FindPeakRegions(block, CElementLibraries(), 1), 1);
    const std::vector<double> b = VamasBlockPeakRegionsBackground(block);
    ASSERT_EQ(b.size(), 500u);
    // Under the peak the estimate stays near the flat level; away from it, it
    // follows the data.
    EXPECT_LT(b[250], 2000.0);
    EXPECT_NEAR(b[100], 1000.0, 5.0);
    EXPECT_NEAR(b[400], 1000.0, 5.0);
    // The data are never changed.
    double* y = nullptr;
    int n = 0;
    block.GetOrdinateArray(0, n, y);
    EXPECT_EQ(std::vector<double>(y, y + n), PeakOnFlat());
}

TEST(VamasBlockPeakRegions, ModesKeepOrReplaceTheRegions)
{
    CVamasBlock keep;
    VamasBlockPeakRegionsMakeBlock(keep, PeakOnFlat());
    keep.AddRegion(CQuantRegion(1));
    EXPECT_EQ(FindPeakRegions(keep, CElementLibraries(), 0), 1);
    EXPECT_EQ(keep.GetNumberOfRegions(), 1);
    CVamasBlock replace;
    VamasBlockPeakRegionsMakeBlock(replace, PeakOnFlat());
    replace.AddRegion(CQuantRegion(1));
    EXPECT_EQ(FindPeakRegions(replace, CElementLibraries(), 2), 1);  // no element markers: no regions
    EXPECT_EQ(replace.GetNumberOfRegions(), 0);
}

TEST(VamasBlockPeakRegions, RefusesWhatItCannotEstimate)
{
    CVamasBlock one;
    VamasBlockPeakRegionsMakeBlock(one, {5.0});
    EXPECT_EQ(FindPeakRegions(one, CElementLibraries(), 0), 0);
    EXPECT_FALSE(one.m_background);
    // Fifteen points: no window fits, the estimate is the smoothed data.
    std::vector<double> small(15, 100.0);
    small[7] = 400.0;
    CVamasBlock block;
    VamasBlockPeakRegionsMakeBlock(block, small, 1.0);
    EXPECT_EQ(FindPeakRegions(block, CElementLibraries(), 1), 1);
    EXPECT_EQ(VamasBlockPeakRegionsBackground(block).size(), 15u);
}

}  // namespace

#include "elements/ElementLib.h"
#include "elements/ElementTestSupport.h"
#include "platform/headless/HeadlessDesktop.h"
#include "processing/Processing.h"
#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "vamas/VamasFile.h"

#include <random>

namespace {

// An Al survey, binding energies 0 to 1100 eV on the kinetic-energy scale,
// counting data on a flat level with C 1s and O 1s peaks.
class PeakRegionSurvey : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_view.transform = eltest::EnergyScale(1486.6);
        eltest::LoadInstalledLibraries(1486.6, m_main, m_cross_section, m_quant, m_libraries);
        const int n = 2201;
        m_block.SetSourceEnergy(1486.6);
        m_block.SetAnalysisSourceLabel("Al");
        m_block.SetNumberOfCorrespondingVariables(1);
        m_block.InitialiseOrdinates(n);
        m_block.SetAbscissaStart(1486.6 - 1100.0);
        m_block.SetAbscissaIncrement(0.5);
        double* y = nullptr;
        int count = 0;
        m_block.GetOrdinateArray(0, count, y);
        std::mt19937 random(3);
        const double sigma = 1.5 / 2.3548;
        for (int i = 0; i < n; ++i) {
            const double ke = 1486.6 - 1100.0 + 0.5 * i;
            double mean = 2000.0;
            mean += 20000.0 * std::exp(-0.5 * std::pow((ke - (1486.6 - 284.8)) / sigma, 2));
            mean += 50000.0 * std::exp(-0.5 * std::pow((ke - (1486.6 - 532.0)) / sigma, 2));
            y[i] = std::poisson_distribution<int>(mean)(random);
        }
    }

    qx::CHeadlessDesktopScope m_desktop;
    eltest::FakeView m_view;
    CScopedSettings m_settings;
    CElementLib m_main, m_cross_section, m_quant;
    CElementLibraries m_libraries;
    CVamasBlock m_block;
};

TEST_F(PeakRegionSurvey, StripBackgroundMarksTheElementsFound)
{
    std::string text = "stripbg";
    ASSERT_TRUE(CProcessing(m_libraries).ApplyHistoryEntry(text, &m_block));
    EXPECT_EQ(m_block.m_element_markers, (std::vector<std::string>{"O", "C"}));
    EXPECT_EQ(m_block.GetNumberOfRegions(), 0);
    // Regions on the markers' major lines replace any the block had.
    m_block.AddRegion(CQuantRegion(1));
    ASSERT_EQ(FindPeakRegions(m_block, m_libraries, 2), 1);
    ASSERT_EQ(m_block.GetNumberOfRegions(), 2);
    for (int r = 0; r < 2; ++r) {
        const CQuantRegion* region = m_block.GetRegion(r);
        const double centre = 1486.6 - (region->GetName().find('O') != std::string::npos ? 532.0 : 284.8);
        EXPECT_LT(std::min(region->GetStart(), region->GetEnd()), centre) << region->GetName();
        EXPECT_GT(std::max(region->GetStart(), region->GetEnd()), centre) << region->GetName();
    }
}

// A saved "stripbg" step is replayed on reading with the libraries the file
// was handed before the read, and the header orders its region names by the
// main library's energies (order 4). Without libraries the step strips the
// background and marks nothing, and the names take no energy.
TEST_F(PeakRegionSurvey, ReadTakesTheLibrariesTheFileWasHanded)
{
    vamas_test::CScratchDir dir;
    m_block.SetSpeciesLabel("C");
    m_block.SetTransitionLabel("1s");
    CVamasFile saved;
    ASSERT_EQ(saved.AppendBlockCopy(m_block, 0), 1);
    saved.GetBlock(0)->InsertHistoryEntry(-1, "stripbg");
    ASSERT_TRUE(saved.Write(dir / "survey.vms").Ok()) << saved.GetLastError();
    m_settings.m_browser_column_order = 4;

    CVamasFile read;
    read.SetLibraries(m_libraries);
    ASSERT_EQ(ReadVamasFile(read, dir / "survey.vms"), 1) << read.GetLastError();
    EXPECT_EQ(read.GetBlock(0)->m_element_markers, (std::vector<std::string>{"O", "C"}));
    ASSERT_EQ(read.GetExperiment().GetSpectralRegionNames(), (std::vector<std::string>{"C 1s"}));
    double energy = 0.0;
    ASSERT_TRUE(m_main.GetEnergyByName("C 1s", energy));
    EXPECT_EQ(read.GetExperiment().GetSpectralRegionSortValues(), (std::vector<double>{energy}));

    CVamasFile bare;
    ASSERT_EQ(ReadVamasFile(bare, dir / "survey.vms"), 1) << bare.GetLastError();
    EXPECT_TRUE(bare.GetBlock(0)->m_element_markers.empty());
    EXPECT_TRUE(bare.GetBlock(0)->m_background);
    EXPECT_EQ(bare.GetExperiment().GetSpectralRegionSortValues(), (std::vector<double>{0.0}));
}

// The other paths that replay a saved "stripbg" step take the libraries they
// are handed: propagation with processing, opening a file and merging files.
// Without libraries each still strips the background and marks nothing.
TEST_F(PeakRegionSurvey, ReplaysTakeTheLibrariesTheyAreHanded)
{
    vamas_test::CScratchDir dir;
    CVamasFile saved;
    ASSERT_EQ(saved.AppendBlockCopy(m_block, 0), 1);
    CVamasBlock& source = *saved.GetBlock(0);
    source.InsertHistoryEntry(-1, "stripbg");
    ASSERT_TRUE(saved.Write(dir / "survey.vms").Ok()) << saved.GetLastError();
    const std::vector<std::string> marked{"O", "C"};

    for (const bool handed : {true, false}) {
        SCOPED_TRACE(handed);
        const std::vector<std::string> expected = handed ? marked : std::vector<std::string>();
        CVamasBlock target;
        target.CopyFrom(source, saved.GetExperiment(), 0, 0, 1, 1);
        ASSERT_EQ(PropagateFrom(target, &source, {.processing = true}, handed ? &m_libraries : nullptr), 1);
        EXPECT_EQ(target.m_element_markers, expected);
        EXPECT_TRUE(target.m_background);

        const std::unique_ptr<CVamasFile> opened = OpenVamasFile(
            dir / "survey.vms", false, nullptr, nullptr, std::string(), handed ? m_libraries : CElementLibraries());
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->GetBlock(0)->m_element_markers, expected);

        CMergeVamasFiles merge = handed ? CMergeVamasFiles(nullptr, std::string(), m_libraries) : CMergeVamasFiles();
        const std::unique_ptr<CVamasFile> merged = merge.MergeByOriginalIndex({dir / "survey.vms"}, false);
        ASSERT_TRUE(merged);
        ASSERT_GE(merged->GetNumberOfBlocks(), 1);
        EXPECT_EQ(merged->GetBlock(0)->m_element_markers, expected);
    }
}

}  // namespace
