// Energy alignment and Euclidean normalisation; lengths and scaled values
// from tests/tools/dataops_reference.py.
#include "dataops/Alignment.h"

#include "DataOpsTestSupport.h"
#include "fit/Component.h"

namespace {

using dataops_test::MakeFile;
using dataops_test::Values;

// The lengths are 13, 3 and sqrt(55.5) = 7.44983, so the second spectrum is multiplied by 13 / 3
// and the third by 13 / 7.44983 = 1.745. The first keeps its values since its own length is the
// target.
TEST(EuclideanNorm, ScalesEverySpectrumToTheFirstLength)
{
    auto file = MakeFile({{{3, 4, 12}}, {{1, 2, 2}}, {{0.5, -1.5, 2, 7}}});
    EXPECT_TRUE(dataops::NormaliseTileSpectra(*file, {0, 1, 2}));
    dataops_test::ExpectNear(Values(*file->GetBlock(0)), {3, 4, 12}, 1e-12);
    dataops_test::ExpectNear(Values(*file->GetBlock(1)), {4.333333333333333, 8.666666666666666, 8.666666666666666},
                             1e-12);
    dataops_test::ExpectNear(Values(*file->GetBlock(2)),
                             {0.8725028717782316, -2.6175086153346947, 3.4900114871129264, 12.215040204895242}, 1e-12);
    std::string line;
    // The history line holds the block index and the length before scaling, not the factor.
    const CVamasBlock& third = *file->GetBlock(2);
    ASSERT_TRUE(third.GetHistoryEntry(0, line));
    EXPECT_EQ(line, "calc Spec Processing: norm vb2 = 7.44983");
    // The unprocessed data are kept.
    const double* original = nullptr;
    int n = 0;
    ASSERT_TRUE(third.GetOriginalOrdinateArray(0, n, original));
    EXPECT_EQ(original[3], 7.0);
}

// With a first length of zero the target becomes 10000: {3, 4} has length 5 and is multiplied by
// 2000. Block 7 does not exist, which makes the result false, yet block 1 listed after it is still
// scaled. The zero spectrum stays zero.
TEST(EuclideanNorm, ZeroFirstSpectrumAndMissingBlocks)
{
    auto file = MakeFile({{{0, 0}}, {{3, 4}}});
    EXPECT_FALSE(dataops::NormaliseTileSpectra(*file, {0, 7, 1}));
    dataops_test::ExpectNear(Values(*file->GetBlock(1)), {6000, 8000}, 1e-9);
    EXPECT_EQ(Values(*file->GetBlock(0)), (std::vector<double>{0, 0}));
}

// A component with just its position set, which is the value the alignment reads and moves.
CComponent AlignmentPeak(double position)
{
    CComponent c;
    c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    return c;
}

TEST(EnergyAlignment, MovesEachRowOntoTheFirstPeak)
{
    // Three rows of C 1s + O 1s; the C 1s blocks have a component each.
    std::vector<dataops_test::Spectrum> s;
    // Row r holds C 1s in block 2r and O 1s in block 2r + 1. The carbon blocks run from 270 to
    // 289.5 in steps of 0.5, so the peak positions below lie inside them.
    for (int r = 0; r < 3; ++r) {
        s.push_back({std::vector<double>(40, 10.0), 270.0, 0.5, "S", "C", "1s"});
        s.push_back({std::vector<double>(40, 10.0), 520.0, 0.5, "S", "O", "1s"});
    }
    auto file = MakeFile(s);
    // The first position is the target, so the rows move by 0, -0.4 and +0.3.
    const double peaks[] = {285.0, 285.4, 284.7};
    for (int r = 0; r < 3; ++r)
        file->GetBlock(2 * r)->GetComponents().push_back(AlignmentPeak(peaks[r]));
    // The grid rows match the block pairs above. Only the carbon column is selected; the oxygen
    // blocks are reached through their rows.
    dataops_test::GridTable grid({{0, 1}, {2, 3}, {4, 5}}, {0, 2, 4});
    dataops::CAlignResult result = dataops::AlignEnergyScales(*file, grid, {0, 2, 4}, false);
    EXPECT_TRUE(result.message.empty());
    ASSERT_TRUE(result.changed);
    const char* expected[] = {"Calib M = 285 A = 285 Comps ADD", "Calib M = 285.4 A = 285 Comps ADD",
                              "Calib M = 284.7 A = 285 Comps ADD"};
    for (int r = 0; r < 3; ++r) {
        std::string c, o;
        ASSERT_TRUE(file->GetBlock(2 * r)->GetHistoryEntry(0, c));
        ASSERT_TRUE(file->GetBlock(2 * r + 1)->GetHistoryEntry(0, o));
        EXPECT_EQ(c, expected[r]);
        // The first twelve characters are "Calib M = 28". They show that the oxygen block, which
        // has no component and was not selected, received a calibration entry along with its row.
        EXPECT_EQ(o.substr(0, 12), std::string(expected[r]).substr(0, 12));
        // The component has moved with the energy scale, so all three carbon peaks now sit at 285.
        EXPECT_NEAR(file->GetBlock(2 * r)->GetComponent(0)->GetPosition(), 285.0, 1e-9);
    }
}

TEST(EnergyAlignment, RefusesMixedColumnsAndMissingModels)
{
    auto file = MakeFile({{std::vector<double>(10, 1.0), 280, 1, "S", "C", "1s"},
                          {std::vector<double>(10, 1.0), 520, 1, "S", "O", "1s"},
                          {std::vector<double>(10, 1.0), 280, 1, "S", "C", "1s"}});
    file->GetBlock(0)->GetComponents().push_back(AlignmentPeak(285));
    file->GetBlock(1)->GetComponents().push_back(AlignmentPeak(530));
    // Blocks 0 and 2 share the first column and block 1 is alone in the second; -1 fills the empty
    // cell. Blocks 0 and 1 have a component and block 2 has none.
    dataops_test::GridTable grid({{0, 1}, {2, -1}}, {0, 1, 2});
    // Both blocks have a peak model, so the different columns are the sole reason for this
    // refusal.
    dataops::CAlignResult mixed = dataops::AlignEnergyScales(*file, grid, {0, 1}, false);
    EXPECT_FALSE(mixed.changed);
    EXPECT_EQ(mixed.message, "Selected VAMAS blocks must all be in the same Right-Hand-Side Column.  \n\n"
                             "C 1s Mismatch = O 1s : O 1s [1]");
    // The column is right this time, but block 2 has no component. The message names the block by
    // its label and index.
    dataops::CAlignResult bare = dataops::AlignEnergyScales(*file, grid, {0, 2}, false);
    EXPECT_EQ(bare.message, "Selected VAMAS block is without a peak model.\n\nC 1s [2]");
    // A refusal leaves no history in any block, including block 0, which was valid in both calls.
    for (int b = 0; b < 3; ++b) {
        std::string line;
        EXPECT_FALSE(file->GetBlock(b)->GetHistoryEntry(0, line));
    }
    EXPECT_FALSE(dataops::AlignEnergyScales(*file, grid, {}, false).changed);
}

}  // namespace
