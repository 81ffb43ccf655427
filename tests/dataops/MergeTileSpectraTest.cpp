// The spectra of each tile joined end to end into a new last block.
#include "dataops/MergeTileSpectra.h"

#include "DataOpsTestSupport.h"
#include "quant/QuantRegion.h"

namespace {

using dataops_test::MakeFile;
using dataops_test::Values;

TEST(MergeTileSpectra, JoinsEndToEndInCountsPerSecondOrPerBin)
{
    std::vector<double> a(11, 10.0), b(11, 20.0);
    auto file = MakeFile({{a, 100, 1, "A", "C", "1s", 10, 0.1}, {b, 115, 1, "B", "O", "1s", 4, 0.5}});
    file->GetBlock(1)->AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 117.0, 123.0));
    dataops::CMergeTilesResult result = dataops::MergeTileSpectra(*file, {{0, 1}}, 0);
    EXPECT_TRUE(result.complete);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    const CVamasBlock& merged = *file->GetBlock(2);
    std::vector<double> expected(11, 10.0);
    expected.insert(expected.end(), 11, 10.0);  // 20 counts over 2 s
    EXPECT_EQ(Values(merged), expected);
    EXPECT_EQ(merged.GetBlockIdentifier(), "Counts per Second");
    EXPECT_EQ(merged.GetNumberOfRegions(), 0);
    std::vector<std::string> lines;
    merged.GetCommentLines(lines);
    EXPECT_EQ(lines.back(), "Energy offsets:  1:5");
    EXPECT_EQ(merged.GetSampleIdentifier(), "A B");
    // Each source named at its first largest merged value.
    ASSERT_EQ(merged.GetNumberOfAnnotations(), 2);
    const char* const texts[] = {"C 1s", "O 1s"};
    const char* const places[] = {"annot text peak Data 100 10", "annot text peak Data 111 10"};
    for (int i = 0; i < 2; ++i) {
        std::string command, text;
        ASSERT_TRUE(merged.GetAnnotationText(i, command, text));
        EXPECT_EQ(text, texts[i]);
        EXPECT_EQ(command.rfind(places[i], 0), 0u) << command;
    }

    result = dataops::MergeTileSpectra(*file, {{0, 1}}, 1);
    ASSERT_TRUE(result.complete);
    const CVamasBlock& per_bin = *file->GetBlock(3);
    EXPECT_EQ(Values(per_bin)[15], 20.0);
    ASSERT_EQ(per_bin.GetNumberOfRegions(), 1);
    // The region moved 5 lower onto the merged abscissa.
    EXPECT_NEAR(per_bin.GetRegion(0)->GetStart(), 112.0, 1e-9);
}

// Every later source adds a blank and its identifier, also after an empty
// first identifier.
TEST(MergeTileSpectra, JoinsSampleIdentifiersWithABlankBeforeEachLaterOne)
{
    auto file = MakeFile({{{1, 2, 3}, 100, 1, "", "C", "1s", 1, 1}, {{4, 5, 6}, 102, 1, "B", "O", "1s", 1, 1}});
    ASSERT_TRUE(dataops::MergeTileSpectra(*file, {{0, 1}}, 0).complete);
    EXPECT_EQ(file->GetBlock(2)->GetSampleIdentifier(), " B");
}

// Merged per bin, the block takes the first block's experimental-variable
// values, the first replaced by that block's label-variable value.
TEST(MergeTileSpectra, PerBinKeepsTheFirstBlocksExperimentalVariables)
{
    for (const int label : {0, 1}) {
        SCOPED_TRACE(label);
        auto file = MakeFile({{{1, 2, 3}, 100, 1}, {{4, 5, 6}, 102, 1}});
        file->GetExperiment().AddExperimentalVariable("Angle", kUnitsDegree);
        file->GetExperiment().SetLabelVariableIndex(label);
        for (int i = 0; i < 2; ++i) {
            CVamasBlock* block = file->GetBlock(i);
            block->SetNumberOfExperimentalVariables(2);
            block->SetExperimentalVariableValueAt(0, 30.0 * (i + 1));
            block->SetExperimentalVariableValueAt(1, 45.0 + i);
        }
        ASSERT_TRUE(dataops::MergeTileSpectra(*file, {{1, 0}}, 1).complete);
        ASSERT_EQ(file->GetNumberOfBlocks(), 3);
        const CVamasBlock& merged = *file->GetBlock(2);
        ASSERT_EQ(merged.GetNumberOfExperimentalVariableValues(), 2);
        EXPECT_EQ(merged.GetExperimentalVariableValueAt(0), label == 0 ? 60.0 : 46.0);
        EXPECT_EQ(merged.GetExperimentalVariableValueAt(1), 46.0);
    }
}

TEST(MergeTileSpectra, RefusesDifferentSteps)
{
    auto file = MakeFile({{{1, 2}, 0, 0.1}, {{1, 2}, 5, 0.10000001}});
    dataops::CMergeTilesResult result = dataops::MergeTileSpectra(*file, {{0, 1}}, 0);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.message, "Error: Spectra contain different energy steps");
    EXPECT_EQ(file->GetNumberOfBlocks(), 2);
}

// A tile refused after another was merged keeps the earlier merge; a tile
// naming no block is a silent failure that appends nothing for it.
TEST(MergeTileSpectra, ARefusedTileEndsTheRunAndKeepsEarlierTiles)
{
    auto file = MakeFile({{{1, 2}, 0, 0.1}, {{1, 2}, 5, 0.1}, {{1, 2}, 0, 0.1}, {{1, 2}, 5, 0.10000001}});
    dataops::CMergeTilesResult result = dataops::MergeTileSpectra(*file, {{0, 1}, {2, 3}, {0, 1}}, 0);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.message, "Error: Spectra contain different energy steps");
    EXPECT_EQ(result.appended, 1);
    EXPECT_EQ(file->GetNumberOfBlocks(), 5);

    result = dataops::MergeTileSpectra(*file, {{0, 1}, {99}}, 0);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.appended, 1);
    EXPECT_EQ(file->GetNumberOfBlocks(), 6);
}

}  // namespace
