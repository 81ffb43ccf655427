// The PCA results and loadings tables of a region analysis against numpy
// (tests/tools/pca_reference.py).
#include "factor/FactorAnalysis.h"
#include "factor/PCAResultsTables.h"

#include "PCAReferenceData.h"
#include "platform/RecordingReporter.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a file of pca_ref::kSpectra blocks, gives each one region and its background, then runs
// the region analysis once. The tables are filled afterwards from what the analysis left in the
// file, so a caller needs nothing but the returned file.
std::unique_ptr<CVamasFile> PCAResultsTablesAnalysedFile()
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(pca_ref::kSpectra);
    std::vector<int> blocks;
    for (int j = 0; j < pca_ref::kSpectra; ++j) {
        CVamasBlock& block = *file->GetBlock(j);
        vamas_test::FillCounts(block, 100.0, 0.5, pca_ref::Spectrum(j));
        block.SetBlockIdentifier("S" + std::to_string(j));
        CQuantRegion region;
        // Channel 5 lies at 100 + 5 * 0.5 = 102.5 and channel 34 at 117.0. The limits sit 0.01
        // outside them, so rounding cannot drop an end channel.
        region.SetParameter(CQuantRegion::PARAM_START, 102.49);  // channels 5 .. 34
        region.SetParameter(CQuantRegion::PARAM_END, 117.01);
        block.AddRegion(region);
        CalculateBackground(block, 0);  // as the program keeps it for a block with regions
        blocks.push_back(j);
    }
    file->BuildSpectralRegionList();
    qx::CRecordingReporter reporter;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and this function must
    // return the file.
    EXPECT_TRUE(CFactorAnalysis(reporter).PCAFromRegions(*file, blocks, 2, 0, 0));
    return file;
}

// The tolerance is relative for expected values above 1 and absolute below. An expected 200 with
// 1e-6 allows 2e-4, while an expected 0 still allows 1e-6.
void PCAResultsTablesExpectRelative(double actual, double expected, double tolerance)
{
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << "expected " << expected;
}

TEST(CPCAResultsTables, ResultsOfARegionAnalysisMatchNumpy)
{
    qx::CRecordingReporter reporter;
    auto file = PCAResultsTablesAnalysedFile();
    CResultsTable table;
    ASSERT_TRUE(CPCAResultsTables::FillResults(reporter, table, *file, *file->GetBlock(2)));
    EXPECT_TRUE(reporter.Texts().empty());
    ASSERT_TRUE(table.IsConsistent());
    ASSERT_EQ(table.GetRowCount(), 6);
    // The titles include the row label column and m_values does not, so title 3 belongs to
    // m_values[2].
    EXPECT_EQ(table.m_titles[3], "RE (RSD)");
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        PCAResultsTablesExpectRelative(table.m_values[0][k], pca_ref::kRegionEigenvalues[k], 1e-8);
        PCAResultsTablesExpectRelative(table.m_values[1][k], pca_ref::kRegionRMS[k], 1e-6);
        // Row k keeps n = k + 1 factors. The column 4 formula divides by (6 - n) squared, 25 in
        // the first row and 1 in the fifth. In the last row that divisor would be 0, and the table
        // holds 0 there instead.
        if (k < 5) {
            PCAResultsTablesExpectRelative(table.m_values[2][k], pca_ref::kRegionRE[k], 1e-6);
            PCAResultsTablesExpectRelative(table.m_values[3][k], pca_ref::kRegionRE[k] * std::sqrt((k + 1) / 6.0), 1e-6);
            PCAResultsTablesExpectRelative(table.m_values[4][k], pca_ref::kRegionRE[k] * 1000.0 / ((5 - k) * (5 - k)), 1e-6);
        } else {
            EXPECT_EQ(table.m_values[2][k], 0.0);
            EXPECT_EQ(table.m_values[4][k], 0.0);
        }
        PCAResultsTablesExpectRelative(table.m_values[5][k], pca_ref::kRegionChi[k], 1e-6);
        // With n = k + 1 this is (40 - n) * (6 - n): 39 * 5 = 195 in the first row and 34 * 0 = 0
        // in the last. The factors are small whole numbers, so the comparison can be exact.
        EXPECT_EQ(table.m_values[6][k], (40.0 - (k + 1)) * (6 - (k + 1)));
    }
    // rfind with position 0 can match at the very start and nowhere else, which makes this a test
    // for the prefix.
    EXPECT_EQ(table.CellText(0, 0).rfind("1:", 0), 0u) << table.CellText(0, 0);
    std::string text;
    EXPECT_TRUE(table.BuildClipboardText(text));
    EXPECT_NE(text.find("Chi-sq Expected"), std::string::npos);
}

TEST(CPCAResultsTables, LoadingsAreTheSpectraOnTheFactors)
{
    auto file = PCAResultsTablesAnalysedFile();
    CResultsTable table;
    ASSERT_TRUE(CPCAResultsTables::FillLoadings(table, *file, *file->GetBlock(0)));
    ASSERT_TRUE(table.IsConsistent());
    ASSERT_EQ(table.GetRowCount(), 6);
    EXPECT_EQ(table.m_titles, (std::vector<std::string>{"Name", "1", "2", "3", "4", "5", "6"}));
    for (int k = 0; k < 6; ++k) {
        double e = 0.0;
        std::vector<int> list;
        std::vector<double> t;
        // Columns are factors and rows are spectra, so row k of the table must repeat the loadings
        // kept in block k. They are compared exactly because nothing is computed on the way.
        ASSERT_TRUE(file->GetBlock(k)->GetFactorLoadings(e, list, t));
        for (int l = 0; l < 6; ++l)
            EXPECT_EQ(table.m_values[l][k], t[l]);
    }
}

TEST(CPCAResultsTables, NoAnalysisGivesTitlesAndNoRows)
{
    qx::CRecordingReporter reporter;
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    vamas_test::FillCounts(*file.GetBlock(0), 100.0, 0.5, pca_ref::Spectrum(0));
    CResultsTable results, loadings;
    // This refusal is silent. The same reporter is used again below, where its list must hold one
    // message and no more.
    EXPECT_FALSE(CPCAResultsTables::FillResults(reporter, results, file, *file.GetBlock(0)));
    EXPECT_EQ(results.m_titles.size(), 8u);
    EXPECT_EQ(results.GetRowCount(), 0);
    EXPECT_FALSE(CPCAResultsTables::FillLoadings(loadings, file, *file.GetBlock(0)));
    EXPECT_EQ(loadings.GetRowCount(), 0);
    // Not even a title: the table is empty, and its report writes nothing.
    EXPECT_TRUE(loadings.m_titles.empty());
    std::string text;
    EXPECT_FALSE(loadings.WriteTable(text));
    // A spectrum of the analysis without its region: the message.
    auto analysed = PCAResultsTablesAnalysedFile();
    // The region is taken from block 4 while the table is asked for through block 0, so the check
    // has to cover the other spectra of the analysis too.
    analysed->GetBlock(4)->RemoveRegion(0);
    EXPECT_FALSE(CPCAResultsTables::FillResults(reporter, results, *analysed, *analysed->GetBlock(0)));
    EXPECT_EQ(reporter.Texts(), std::vector<std::string>{"A Region MUST be defined for each spectrum."});
    // A false return does not mean an empty table: the six rows are there although the region was
    // missing.
    EXPECT_EQ(results.GetRowCount(), 6);
}

}  // namespace
