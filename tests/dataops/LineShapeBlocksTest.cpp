// Line-shape blocks from background-subtracted data.
#include "dataops/LineShapeBlocks.h"

#include "DataOpsTestSupport.h"
#include "quant/QuantRegion.h"

namespace {

using dataops_test::Values;

// The linear background runs from 10 at the first point to 14 at the last, so it is 10, 11, 12,
// 13, 14 and only 30 - 12 = 18 is left.
TEST(LineShapeBlocks, SubtractsBackgroundsAndMarksTheCopies)
{
    auto file = dataops_test::MakeFile({{{10, 11, 30, 13, 14}}, {{1, 2, 3, 4, 5}}});
    file->GetBlock(0)->AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 0.0, 4.0));
    // Stands in for the step that copies the blocks. It appends them to the same file and returns
    // true to say that the copies were made; false means cancelled.
    auto copy_all = [](CVamasFile& f) {
        for (int b = 0; b < 2; ++b)
            f.AppendBlockCopy(*f.GetBlock(b), 0);
        return true;
    };
    // The result lists the indices of the appended blocks, which follow the two that were there.
    const std::vector<int> created = dataops::CreateLineShapeBlocks(*file, {0, 1}, copy_all);
    EXPECT_EQ(created, (std::vector<int>{2, 3}));
    // Copies are marked by a prefix on the identifier. They are taken after the subtraction, so
    // they hold the reduced data.
    EXPECT_EQ(file->GetBlock(2)->GetBlockIdentifier(), "%&<>C 1s");
    dataops_test::ExpectNear(Values(*file->GetBlock(2)), {0, 0, 18, 0, 0}, 1e-9);
    // Block 1 has no region, so its data pass through unchanged and it gets no history entry.
    EXPECT_EQ(Values(*file->GetBlock(3)), (std::vector<double>{1, 2, 3, 4, 5}));
    std::string line;
    ASSERT_TRUE(file->GetBlock(0)->GetHistoryEntry(0, line));
    EXPECT_EQ(line, "BackgroundSubtract");
    EXPECT_FALSE(file->GetBlock(1)->GetHistoryEntry(0, line));

    // Cancelled: the subtraction stays, nothing is added.
    auto again = dataops_test::MakeFile({{{10, 11, 30, 13, 14}}});
    again->GetBlock(0)->AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 0.0, 4.0));
    // The subtraction comes before the callback is asked, which is why a cancelled call still
    // changes block 0.
    EXPECT_TRUE(dataops::CreateLineShapeBlocks(*again, {0}, [](CVamasFile&) { return false; }).empty());
    EXPECT_EQ(again->GetNumberOfBlocks(), 1);
    dataops_test::ExpectNear(Values(*again->GetBlock(0)), {0, 0, 18, 0, 0}, 1e-9);
    EXPECT_TRUE(dataops::CreateLineShapeBlocks(*again, {}, copy_all).empty());
}

}  // namespace
