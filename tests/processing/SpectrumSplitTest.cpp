// Spectra split into even and odd points: the halves, their abscissae, the
// ordinate pairs, the names of the new documents and the failures.
#include "processing/SpectrumSplit.h"

#include "../tiles/TileTestSupport.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

namespace {

// Copies the column into a vector, so a test can compare all its values and their number with one
// EXPECT_EQ.
std::vector<double> SpectrumSplitValues(const CVamasBlock& block, int variable)
{
    int count = 0;
    const double* values = nullptr;
    block.GetOrdinateArray(variable, count, values);
    return std::vector<double>(values, values + count);
}

TEST(SpectrumSplit, ByAbscissaGivesEvenAndOddHalves)
{
    CVamasFile source;
    // Seven points cannot be halved evenly: the last value, 6, is dropped and both halves keep
    // three points.
    tile_test::AddXpsBlock(source, {0, 1, 2, 3, 4, 5, 6}, 100.0, 0.5, "Seven");
    tile_test::AddXpsBlock(source, {10, 11, 12, 13}, 200.0, 1.0, "Four");
    std::unique_ptr<CVamasFile> out;
    ASSERT_TRUE(CSpectrumSplit::ByAbscissa(source, {0, 1}, false, out));
    // Each selected block gives two neighbouring results, the even points first, so "Seven" fills
    // blocks 0 and 1 and "Four" blocks 2 and 3.
    ASSERT_EQ(out->GetNumberOfBlocks(), 4);
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(0), 0), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(1), 0), (std::vector<double>{1, 3, 5}));
    EXPECT_DOUBLE_EQ(out->GetBlock(0)->GetDisplayAbscissaStart(), 100.0);
    // The odd half starts one source step later, 100.0 + 0.5, and skipping every other point
    // doubles the step from 0.5 to 1.0.
    EXPECT_DOUBLE_EQ(out->GetBlock(1)->GetDisplayAbscissaStart(), 100.5);
    EXPECT_DOUBLE_EQ(out->GetBlock(1)->GetDisplayAbscissaStep(), 1.0);
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(3), 0), (std::vector<double>{11, 13}));
    EXPECT_EQ(out->GetBlock(2)->GetBlockIdentifier(), "Four");

    // One index out of range fails the whole call although block 0 is valid, and the result still
    // held from the call above is cleared.
    EXPECT_FALSE(CSpectrumSplit::ByAbscissa(source, {0, 5}, false, out));
    EXPECT_FALSE(out);
    EXPECT_FALSE(CSpectrumSplit::ByAbscissa(source, {}, false, out));
}

TEST(SpectrumSplit, ByOrdinatePairsConsecutiveValues)
{
    CVamasFile source;
    tile_test::AddXpsBlock(source, {1, 2, 3, 4}, 100.0, 1.0, "Pairs");
    std::unique_ptr<CVamasFile> out;
    ASSERT_TRUE(CSpectrumSplit::ByOrdinate(source, {0}, out));
    ASSERT_EQ(out->GetNumberOfBlocks(), 1);
    // Points 0 and 2 go to variable 0 and points 1 and 3 to variable 1 of a single block, with the
    // second of them left active.
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(0), 0), (std::vector<double>{1, 3}));
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(0), 1), (std::vector<double>{2, 4}));
    EXPECT_EQ(out->GetBlock(0)->GetActiveVariableIndex(), 1);
}

// The new file lists the spectral regions of its own blocks, not those of
// the source's header it was copied from.
TEST(SpectrumSplit, SpectralRegionsOfTheNewBlocks)
{
    CVamasFile source;
    for (const char* species : {"C", "O", "N"}) {
        tile_test::AddXpsBlock(source, {1, 2, 3, 4}, 100.0, 1.0, species);
        source.m_blocks.back().SetSpeciesLabel(species);
    }
    // The source's header must list all three regions before the split, or the check for a single
    // region would prove nothing.
    source.BuildSpectralRegionList();
    std::unique_ptr<CVamasFile> by_ordinate, by_abscissa;
    ASSERT_TRUE(CSpectrumSplit::ByOrdinate(source, {1}, by_ordinate));
    ASSERT_TRUE(CSpectrumSplit::ByAbscissa(source, {1}, false, by_abscissa));
    for (const CVamasFile* out : {by_ordinate.get(), by_abscissa.get()}) {
        const std::vector<std::string>& regions = out->GetExperiment().GetSpectralRegionNames();
        ASSERT_EQ(regions.size(), 1u);
        // rfind with position 0 matches only at the start of the string, so this is a prefix test.
        EXPECT_EQ(regions[0].rfind("O", 0), 0u) << regions[0];
    }
}

TEST(SpectrumSplit, ResultNames)
{
    EXPECT_EQ(CSpectrumSplit::ResultName("run 1.vms", "_AbscX2", false), "run 1_AbscX2");
    EXPECT_EQ(CSpectrumSplit::ResultName("run 1.vms", "_AbscX2", true), "run_1_AbscX2");
    // A suffix the title already ends with is not added twice, while a title that is nothing but
    // an extension, as below, is kept whole.
    EXPECT_EQ(CSpectrumSplit::ResultName("a_Ordx2.vms", "_Ordx2", false), "a_Ordx2");
    EXPECT_EQ(CSpectrumSplit::ResultName(".vms", "_Ordx2", false), ".vms_Ordx2");
}

}  // namespace
