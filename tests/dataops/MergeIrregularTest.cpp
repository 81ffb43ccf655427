// Merging the spectra of each tile onto one irregular abscissa.
#include "dataops/MergeIrregular.h"

#include "DataOpsTestSupport.h"

#include <numeric>

namespace {

using dataops_test::MakeFile;
using dataops_test::Spectrum;
using dataops_test::Values;

// Counts up by 1 from the first value: Ramp(3, 5) gives 5, 6, 7.
std::vector<double> Ramp(int n, double first)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), first);
    return v;
}

// The first merged tile joins 100..110 and 120..130, the second interleaves 100..110 with
// 105..115. No values are averaged or dropped where ranges overlap: 11 + 11 points always give 22.
TEST(MergeIrregular, JoinsDisjointAndInterleavesOverlappingRanges)
{
    // Two scans of 0.5 s each: the counts divided by 1.
    auto file = MakeFile({{Ramp(11, 0), 120, 1, "b", "O", "1s", 2, 0.5},
                          {Ramp(11, 100), 100, 1, "a", "C", "1s", 2, 0.5},
                          {Ramp(11, 0), 105, 1, "c", "N", "1s", 4, 0.5}});
    file->SetPath("x");
    // Tile 1 disjoint (listed out of order), tile 2 empty, tile 3 overlapping.
    CNewFileResult result = dataops::MergeIrregularSpectra(*file, {{0, 1}, {}, {1, 2}}, "my data.vms", 1);
    ASSERT_TRUE(result);
    // The empty tile produces no block, so three tiles give two and the third tile's result is at
    // index 1.
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(result.file->GetExperiment().GetScanMode(), kScanIrregular);
    const CVamasBlock& merged = *result.file->GetBlock(0);
    // Irregular data carry their own abscissa: variable 0 holds the energies and variable 1 the
    // counts per second.
    ASSERT_EQ(merged.GetNumberOfCorrespondingVariables(), 2);
    std::vector<double> x = Values(merged, 0);
    // Tile {0, 1} lists the block starting at 120 first, but the merged abscissa begins at 100.
    // The sample and species labels below follow this energy order as well, giving "a b" and "C
    // 1s-O 1s".
    std::vector<double> expected_x = Ramp(11, 100);
    const std::vector<double> upper = Ramp(11, 120);
    expected_x.insert(expected_x.end(), upper.begin(), upper.end());
    EXPECT_EQ(x, expected_x);
    std::vector<double> expected_y = Ramp(11, 100);
    const std::vector<double> second = Ramp(11, 0);
    expected_y.insert(expected_y.end(), second.begin(), second.end());
    EXPECT_EQ(Values(merged, 1), expected_y);
    EXPECT_EQ(merged.GetBlockIdentifier(), "Counts per Second");
    EXPECT_EQ(merged.GetSampleIdentifier(), "a b");
    std::string species;
    merged.GetSpeciesLabel(species);
    EXPECT_EQ(species, "C 1s-O 1s");
    EXPECT_TRUE(merged.HasAbscissaVariable());
    EXPECT_EQ(merged.GetActiveVariableIndex(), 1);

    // Overlap: 100..110 and 105..115 sorted, each shared abscissa twice; the
    // second block's 2 s dwell halves its counts.
    const CVamasBlock& sorted = *result.file->GetBlock(1);
    x = Values(sorted, 0);
    ASSERT_EQ(x.size(), 22u);
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    EXPECT_EQ(std::count(x.begin(), x.end(), 107.0), 2);
    const std::vector<double> y = Values(sorted, 1);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The value tells which block a point came from: the first block gives 100 to 110, the
        // second at most 10 / 2 = 5. At 107 the points are therefore 107 and (107 - 105) / 2 = 1,
        // in either order.
        const bool first_block = y[i] >= 100.0;
        EXPECT_DOUBLE_EQ(first_block ? y[i] : 2.0 * y[i], first_block ? x[i] : x[i] - 105.0) << i;
    }
    EXPECT_EQ(result.name.substr(0, 18), "my_data_irregular-");
}

// A tile with one block is accepted and keeps its own label with "(CPS)" added, unlike a merged
// block.
TEST(MergeIrregular, OneBlockAndBadInput)
{
    auto file = MakeFile({{{2, 4}, 10, 1, "s"}, {{1, 1, 1}, 0, 1}});
    // Gives block 1 a second corresponding variable, which is why the tile {0, 1} is refused below
    // although block 0 alone is fine.
    file->GetBlock(1)->SetNumberOfCorrespondingVariables(2);
    CNewFileResult one = dataops::MergeIrregularSpectra(*file, {{0}}, "t", 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one.file->GetBlock(0)->GetBlockIdentifier(), "C 1s(CPS)");
    EXPECT_EQ(Values(*one.file->GetBlock(0), 1), (std::vector<double>{2, 4}));
    EXPECT_FALSE(dataops::MergeIrregularSpectra(*file, {{0, 1}}, "t", 1));
    // With no block in any tile there is nothing to write, so no file results. In the next call
    // block 5 does not exist.
    EXPECT_FALSE(dataops::MergeIrregularSpectra(*file, {{}, {}}, "t", 1));
    EXPECT_FALSE(dataops::MergeIrregularSpectra(*file, {{0, 5}}, "t", 1));
    // Set last, because the scan mode belongs to the whole file. The tile {0} that was merged
    // above is now refused with a message.
    file->GetExperiment().SetScanMode(kScanIrregular);
    CNewFileResult irregular = dataops::MergeIrregularSpectra(*file, {{0}}, "t", 1);
    EXPECT_FALSE(irregular);
    EXPECT_EQ(irregular.message.substr(0, 46), "Attempted Merge Operation is for regular step-");
}

}  // namespace
