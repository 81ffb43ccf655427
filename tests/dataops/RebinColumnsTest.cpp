// Rebinning columns of the selection onto their first block's abscissa;
// resampled values from numpy.interp (tests/tools/dataops_reference.py).
#include "dataops/RebinColumns.h"

#include "DataOpsTestSupport.h"

namespace {

using dataops_test::MakeFile;
using dataops_test::Spectrum;
using dataops_test::Values;

TEST(RebinColumns, ResamplesEachColumnOntoItsReference)
{
    std::vector<Spectrum> s = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 10.0, 0.5, "S1", "C", "1s"},
        {{5, 9, 4, 6, 11, 3, 8, 7, 2, 10}, 10.2, 0.4, "S2", "C", "1s", 3, 0.25},
        {{1, 1, 1}, 525.0, 1.0, "S1", "O", "1s"},
        {{4, 5, 6}, 526.0, 1.0, "S2", "O", "1s"},
        {{7, 7, 7, 7}, 100.0, 1.0, "S3", "C", "1s"},
    };
    auto file = MakeFile(s);
    file->SetPath("/data/run 3.vms");
    file->GetBlock(1)->AddCommentLine("second");
    // C 1s column: blocks 0, 1 and 4; O 1s column: blocks 2 and 3.
    CNewFileResult result =
        dataops::RebinSelectedSpectra(*file, {0, 1, 4, -1, 2, 3, -1}, 1, dataops::RebinReference::kFirstBlock, nullptr, true);
    ASSERT_TRUE(result);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 5);
    const CVamasBlock& ref = *result.file->GetBlock(0);
    EXPECT_EQ(Values(ref), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const CVamasBlock& rebinned = *result.file->GetBlock(1);
    dataops_test::ExpectNear(Values(rebinned),
                             {5.0, 8.000000000000004, 4.0, 7.250000000000017, 6.999999999999982, 6.750000000000005,
                              7.0, 4.000000000000027, 10.0},
                             1e-9);
    double start = 0, step = 0;
    int n = 0;
    rebinned.GetAbscissa(start, step, n, 0);
    EXPECT_EQ(start, 10.0);
    EXPECT_EQ(step, 0.5);
    EXPECT_EQ(rebinned.GetSampleIdentifier(), "S2");
    EXPECT_EQ(rebinned.GetNumberOfScans(), 3);
    EXPECT_EQ(rebinned.GetSignalCollectionTime(), 0.25);
    std::vector<std::string> lines;
    rebinned.GetCommentLines(lines);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "C 1s   vb0 ");
    EXPECT_EQ(lines[2], "second");
    // Outside its range a source takes its end values.
    EXPECT_EQ(Values(*result.file->GetBlock(2)), (std::vector<double>(9, 7.0)));
    EXPECT_EQ(Values(*result.file->GetBlock(4)), (std::vector<double>{4, 4, 5}));
    EXPECT_EQ(result.name.substr(0, 16), "run_3_re-binned-");
    EXPECT_EQ(result.path, result.name + ".vms");
    EXPECT_EQ(dataops::RebinSelectedSpectra(*file, {0, 1, -1}, 1).name.substr(0, 16), "run 3_re-binned-")
        << "the calculator page keeps the blanks";

    // Rebinning the result again does not repeat the suffix.
    result.file->SetPath(result.path);
    CNewFileResult again =
        dataops::RebinSelectedSpectra(*result.file, {0, 1, -1}, 1, dataops::RebinReference::kFirstBlock, nullptr, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.name.find("_re-binned"), again.name.rfind("_re-binned"));
    EXPECT_EQ(again.name.substr(0, 16), "run_3_re-binned-");
}

TEST(RebinColumns, EmptySelectionAndSingleBlockColumns)
{
    auto file = MakeFile({{{1, 2, 3}}, {{4, 5, 6}}});
    CNewFileResult none = dataops::RebinSelectedSpectra(*file, {}, 1);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.message, "Please selected VAMAS blocks in Right-Hand Pane.");
    CNewFileResult singles = dataops::RebinSelectedSpectra(*file, {0, -1, 1, -1}, 1);
    EXPECT_FALSE(singles);
    EXPECT_TRUE(singles.message.empty());
    // A block missing from the file is left out of its column.
    CNewFileResult missing = dataops::RebinSelectedSpectra(*file, {0, 7, 1, -1}, 1);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing.file->GetNumberOfBlocks(), 2);
}

}  // namespace
