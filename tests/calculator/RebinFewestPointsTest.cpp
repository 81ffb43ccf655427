// "No. Bins": every block of a column on the step and number of points of
// the column's shortest block, each keeping its own start.
#include "dataops/RebinColumns.h"

#include "../dataops/DataOpsTestSupport.h"

namespace {

using dataops_test::MakeFile;
using dataops_test::Values;

TEST(RebinFewestPoints, ShortestBlockSetsStepAndCount)
{
    // Blocks of 7, 5 and 5 points: the second is the reference.
    auto file = MakeFile({{{1, 2, 3, 4, 5, 6, 7}, 100.0, 1.0},
                          {{10, 20, 30, 40, 50}, 200.0, 1.0},
                          {{3, 6, 9, 12, 15}, 300.0, 0.5},
                          {{1, 1, 1}, 0.0, 1.0}});
    file->SetPath("/data/run1_no_nodes-Mar0524143015.vms");
    file->GetBlock(1)->SetBlockIdentifier("ref");
    std::string status;
    CNewFileResult result = dataops::RebinSelectedSpectra(*file, {0, 1, 2, -1, 3, -1}, 1,
                                                          dataops::RebinReference::kFewestPoints, &status);
    ASSERT_TRUE(result);
    EXPECT_EQ(status, "Error: Please load more than one spectrum into the active tile.");
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 3);
    // A longer block is cut; a shorter span holds its last value.
    EXPECT_EQ(Values(*result.file->GetBlock(0)), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Values(*result.file->GetBlock(1)), (std::vector<double>{10, 20, 30, 40, 50}));
    EXPECT_EQ(Values(*result.file->GetBlock(2)), (std::vector<double>{3, 9, 15, 15, 15}));
    const double starts[] = {100.0, 200.0, 300.0};
    for (int k = 0; k < 3; ++k) {
        double start = 0, step = 0;
        int n = 0;
        ASSERT_TRUE(result.file->GetBlock(k)->GetAbscissa(start, step, n, 0));
        EXPECT_EQ(start, starts[k]);
        EXPECT_EQ(step, 1.0);
        EXPECT_EQ(n, 5);
        std::vector<std::string> lines;
        result.file->GetBlock(k)->GetCommentLines(lines);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "ref   vb1 ");
    }
    EXPECT_EQ(result.name.substr(0, 14), "run1_no_nodes-");
    EXPECT_EQ(result.name.find("_no_nodes"), result.name.rfind("_no_nodes"));

    file->GetExperiment().SetScanMode(kScanIrregular);
    EXPECT_FALSE(dataops::RebinSelectedSpectra(*file, {0, 1, -1}, 1, dataops::RebinReference::kFewestPoints));
}

TEST(RebinFewestPoints, EachBlockStartsWhereItsSourceIsShown)
{
    // A calibration shift of 2 on the longer block, then on the reference:
    // every result starts at its source's displayed start.
    for (int shifted : {0, 1}) {
        auto file = MakeFile({{{1, 2, 3, 4, 5, 6, 7}, 100.0, 1.0}, {{10, 20, 30, 40, 50}, 200.0, 1.0}});
        file->GetBlock(shifted)->SetCalibrationShift(2.0, 0, 0, 0);
        CNewFileResult result =
            dataops::RebinSelectedSpectra(*file, {0, 1, -1}, 1, dataops::RebinReference::kFewestPoints);
        ASSERT_TRUE(result);
        for (int k = 0; k < 2; ++k) {
            double shown = 0, start = 0, step = 0;
            int n = 0;
            ASSERT_TRUE(file->GetBlock(k)->GetAbscissa(shown, step, n, 0));
            ASSERT_TRUE(result.file->GetBlock(k)->GetAbscissa(start, step, n, 0));
            EXPECT_EQ(start, shown) << "shifted " << shifted << ", block " << k;
        }
    }
}

TEST(RebinFewestPoints, TheCalculatorPageDropsAColumnNamingAMissingBlock)
{
    // The page's columns give no file when an index names no block; the
    // main frame's re-bin passes such an index over.
    auto file = MakeFile({{{1, 2, 3}, 0.0, 1.0}, {{4, 5, 6}, 0.0, 1.0}, {{7, 8, 9}, 0.0, 1.0}});
    for (auto reference : {dataops::RebinReference::kFirstBlock, dataops::RebinReference::kFewestPoints}) {
        std::string status;
        CNewFileResult page =
            dataops::RebinSelectedSpectra(*file, {0, 7, 1, -1, 1, 2, -1}, 1, reference, &status, false, true);
        ASSERT_TRUE(page);
        ASSERT_EQ(page.file->GetNumberOfBlocks(), 2);
        EXPECT_EQ(Values(*page.file->GetBlock(0)), (std::vector<double>{4, 5, 6}));
        EXPECT_FALSE(dataops::RebinSelectedSpectra(*file, {0, 7, 1, -1}, 1, reference, &status, false, true));
    }
    CNewFileResult frame = dataops::RebinSelectedSpectra(*file, {0, 7, 1, -1}, 1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame.file->GetNumberOfBlocks(), 2);
}

}  // namespace
