// Shifts by a dragged vector, column copies and turns along a line.
#include "images/ImageRotation.h"
#include "images/ImageShift.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

TEST(ImageShift, PlainShiftFillsTheMarginWithTheFirstPixel)
{
    auto file = MakeImageFile({Img(8, 6), Img(8, 6)});
    Documents documents;
    // Only the difference of the ends counts: (13, 8) - (10, 10) = (3, -2), so output (x, y) shows
    // source (x - 3, y + 2).
    ASSERT_EQ(images::ShiftImages(false, Source(*file, documents), {0, 1}, 10, 10, 13, 8, 0, 0), 1);
    EXPECT_EQ(documents.titles[0], "sample_Shifted");
    const std::vector<double> in = TestImage(8, 6);
    for (int b = 0; b < 2; ++b) {
        const std::vector<double> out = Values(*documents.Last().GetBlock(b));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // Two bounds are enough, since x - 3 cannot pass the right edge nor y + 2 the top
                // one. Output (5, 1) shows source (2, 3); row 4 would need row 6 and is filled.
                const bool inside = x >= 3 && y + 2 < 6;
                EXPECT_EQ(out[y * 8 + x], inside ? in[(y + 2) * 8 + x - 3] : in[0]) << x << "," << y;
            }
    }
}

TEST(ImageShift, LinearShiftInProportionToTheLabel)
{
    std::vector<Grid> grids(5, Img(8, 4));
    auto file = MakeImageFile(grids);
    Documents documents;
    // Label values 0..4 over the range 0..4: shares 0, 1/4, 1/2, 3/4, 1 of (2, 0).
    ASSERT_EQ(images::ShiftImages(true, Source(*file, documents), {0, 1, 2, 3, 4}, 0, 0, 2, 0, 0, 4), 1);
    const std::vector<double> in = TestImage(8, 4);
    // Share 1/4: x - 0.5 truncates to 0 for x = 0 and 1, then x - 1.
    const std::vector<double> quarter = Values(*documents.Last().GetBlock(1));
    EXPECT_EQ(quarter[0], in[0]);
    EXPECT_EQ(quarter[1], in[0]);
    // A share of 1/4 moves by 0.5 pixels: 5 - 0.5 = 4.5 truncates to 4.
    EXPECT_EQ(quarter[5], in[4]);
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), in);
    EXPECT_EQ(Values(*documents.Last().GetBlock(4))[5], in[3]);
    // Equal tile values take the range of the selection; no range fails.
    EXPECT_EQ(images::ShiftImages(true, Source(*file, documents), {0, 4}, 0, 0, 2, 0, 3, 3), 1);
    // A single image has one label, so the selection cannot supply a range either.
    EXPECT_EQ(images::ShiftImages(true, Source(*file, documents), {2}, 0, 0, 2, 0, 0, 0), 0);
    // Block 9 does not exist, and the valid block 2 is not shifted on its own.
    EXPECT_EQ(images::ShiftImages(false, Source(*file, documents), {2, 9}, 0, 0, 2, 0, 0, 0), 0);
}

TEST(ImageColumns, EvenColumnsRepeat)
{
    // Counted from 1, column 2 takes the values of column 1 and column 4 those of column 3. The
    // fifth has no partner and stays.
    auto file = MakeImageFile({{5, 4, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}}, Img(3, 8)});
    Documents documents;
    ASSERT_EQ(images::CopyImageColumns(Source(*file, documents), {0}), 1);
    EXPECT_EQ(documents.titles[0], "sample_copy_line");
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)),
              (std::vector<double>{1, 1, 3, 3, 5, 1, 1, 3, 3, 5, 1, 1, 3, 3, 5, 1, 1, 3, 3, 5}));
    // The 3-wide second image refuses the whole call, although the first alone was accepted.
    EXPECT_EQ(images::CopyImageColumns(Source(*file, documents), {0, 1}), 0);
}

TEST(ImageRotationAlongLine, CopyOrQuarterTurnInTheSameFrame)
{
    auto file = MakeImageFile({Img(6, 5)});
    Documents documents;
    ASSERT_EQ(images::RotateImagesAlongLine(Source(*file, documents), {0}, 0, 0, 10, 0), 1);
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), TestImage(6, 5));
    ASSERT_EQ(images::RotateImagesAlongLine(Source(*file, documents), {0}, 0, 0, 0, 0), 1);
    // The frame stays 6 x 5 even for a quarter turn; it does not become 5 x 6.
    ExpectSize(*documents.Last().GetBlock(0), 6, 5);
    // As a line of 3 pixels is too short to give a direction, it is refused, unlike equal ends.
    EXPECT_EQ(images::RotateImagesAlongLine(Source(*file, documents), {0}, 0, 0, 3, 0), 0);
}

}  // namespace
