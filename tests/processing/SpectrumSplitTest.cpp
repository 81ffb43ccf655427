// Spectra split into even and odd points: the halves, their abscissae, the
// ordinate pairs, the names of the new documents and the failures.
#include "processing/SpectrumSplit.h"

#include "../tiles/TileTestSupport.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

namespace {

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
    tile_test::AddXpsBlock(source, {0, 1, 2, 3, 4, 5, 6}, 100.0, 0.5, "Seven");
    tile_test::AddXpsBlock(source, {10, 11, 12, 13}, 200.0, 1.0, "Four");
    std::unique_ptr<CVamasFile> out;
    ASSERT_TRUE(CSpectrumSplit::ByAbscissa(source, {0, 1}, false, out));
    ASSERT_EQ(out->GetNumberOfBlocks(), 4);
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(0), 0), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(1), 0), (std::vector<double>{1, 3, 5}));
    EXPECT_DOUBLE_EQ(out->GetBlock(0)->GetDisplayAbscissaStart(), 100.0);
    EXPECT_DOUBLE_EQ(out->GetBlock(1)->GetDisplayAbscissaStart(), 100.5);
    EXPECT_DOUBLE_EQ(out->GetBlock(1)->GetDisplayAbscissaStep(), 1.0);
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(3), 0), (std::vector<double>{11, 13}));
    EXPECT_EQ(out->GetBlock(2)->GetBlockIdentifier(), "Four");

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
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(0), 0), (std::vector<double>{1, 3}));
    EXPECT_EQ(SpectrumSplitValues(*out->GetBlock(0), 1), (std::vector<double>{2, 4}));
    EXPECT_EQ(out->GetBlock(0)->GetActiveVariableIndex(), 1);
}

TEST(SpectrumSplit, ResultNames)
{
    EXPECT_EQ(CSpectrumSplit::ResultName("run 1.vms", "_AbscX2", false), "run 1_AbscX2");
    EXPECT_EQ(CSpectrumSplit::ResultName("run 1.vms", "_AbscX2", true), "run_1_AbscX2");
    EXPECT_EQ(CSpectrumSplit::ResultName("a_Ordx2.vms", "_Ordx2", false), "a_Ordx2");
    EXPECT_EQ(CSpectrumSplit::ResultName(".vms", "_Ordx2", false), ".vms_Ordx2");
}

}  // namespace
