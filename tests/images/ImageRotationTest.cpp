// Turning images along a drawn line; the quarter turn from
// tests/tools/image_ops_reference.py (numpy.rot90).
#include "images/ImageRotation.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// The line from (10, 20) to (40, 20) has no slope, so the picture keeps its orientation and only
// the frame grows. The new side covers the diagonal: 64 * sqrt(2) is about 90.5, which gives 91.
TEST(ImageRotation, HorizontalLineExpandsAroundTheUnturnedPicture)
{
    auto file = MakeImageFile({Img(64, 64)});
    file->GetBlock(0)->SetFieldOfView(640.0, 1e37);
    Documents documents;
    ASSERT_EQ(images::RotateImages(Source(*file, documents), {0}, 10, 20, 40, 20, true), 1);
    EXPECT_EQ(documents.titles[0], "sample_Rotated");
    const CVamasBlock& block = *documents.Last().GetBlock(0);
    ExpectSize(block, 91, 91);
    std::vector<std::string> comments;
    block.GetCommentLines(comments);
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments.back(), "Rotated Image: Original Size 64 64");
    double fx = 0, fy = 0;
    block.GetFieldOfView(fx, fy);
    // The size of a pixel must survive the larger frame: 640 over 64 pixels is 10 per pixel, so 91
    // pixels span 910.
    EXPECT_NEAR(fx, 640.0 * 91 / 64, 1e-9);
    EXPECT_EQ(fy, 1e37);  // unset stays unset
    const std::vector<double> in = TestImage(64, 64);
    const std::vector<double> out = Values(block);
    // Result (x, y) shows source (x - 45 + 32, y - 45 + 32).
    EXPECT_EQ(out[50 * 91 + 40], in[37 * 64 + 27]);
    // Uncovered corners show the grid of 0.6 m and 0.4 m.
    double sum = 0;
    // The grid is scaled by the mean of the nonzero pixels alone, so n counts those and not all 64
    // * 64.
    int n = 0;
    for (double v : in)
        if (v != 0.0)
            sum += v, ++n;
    EXPECT_NEAR(out[0], 0.6 * sum / n, 1e-12);
    EXPECT_NEAR(out[1 * 91 + 1], 0.4 * sum / n, 1e-12);

    // Again: the marker stops a second expansion and the title.
    Documents second;
    // This source borrows the first result by raw pointer, so `documents` has to stay alive until
    // the second turn is done.
    images::CImageSource rotated{documents.files[0].get(), "sample_Rotated", &second};
    ASSERT_EQ(images::RotateImages(rotated, {0}, 0, 0, 10, 0, true), 1);
    // A second expansion would need a side of about 129, since 91 * sqrt(2) is 128.7.
    ExpectSize(*second.Last().GetBlock(0), 91, 91);
    EXPECT_EQ(second.titles[0], "sample_Rotated");
}

TEST(ImageRotation, WithoutExpansionAHorizontalLineCopies)
{
    auto file = MakeImageFile({Img(6, 6)});
    Documents documents;
    ASSERT_EQ(images::RotateImages(Source(*file, documents), {0}, 0, 0, 5, 0, false), 1);
    // The comparison is exact: a turn by no angle may not bring in any interpolation error.
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), TestImage(6, 6));
}

TEST(ImageRotation, EqualEndsTurnAQuarter)
{
    auto file = MakeImageFile({Img(5, 5)});
    Documents documents;
    // With an odd side of 5 the centre falls on pixel (2, 2), so every pixel lands on another one
    // and no corner needs filling.
    ASSERT_EQ(images::RotateImages(Source(*file, documents), {0}, 2, 2, 2, 2, false), 1);
    // The line runs down the rows: a quarter turn about the centre pixel.
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)),
              (std::vector<double>{8.0,  9.75, 11.0, 0.75, 1.0, 11.5, 2.25, 3.5, 4.25, 4.5, 4.0,  5.75, 7.0,
                                   7.75, -3.0, 7.5,  9.25, -0.5, 0.25, 0.5, 0.0, 1.75, 3.0, 3.75, 4.0}));
}

TEST(ImageRotation, AMarkedImageStopsExpansionForItAndEveryLaterImage)
{
    // `marked` is the block that carries the comment before the call; the sides are those expected
    // of the square results.
    struct Case {
        int marked;
        int first_side;
        int second_side;
    };
    // Order matters: with the mark on block 1, block 0 has already grown to 91 when the mark is
    // met. With the mark on block 0, neither image grows.
    for (const Case& c : {Case{0, 64, 64}, Case{1, 91, 64}}) {
        SCOPED_TRACE(c.marked);
        auto file = MakeImageFile({Img(64, 64), Img(64, 64)});
        file->GetBlock(c.marked)->AddCommentLine("Rotated Image: Original Size 64 64");
        Documents documents;
        ASSERT_EQ(images::RotateImages(Source(*file, documents), {0, 1}, 10, 20, 40, 20, true), 1);
        ExpectSize(*documents.Last().GetBlock(0), c.first_side, c.first_side);
        ExpectSize(*documents.Last().GetBlock(1), c.second_side, c.second_side);
    }
}

TEST(ImageRotation, Refusals)
{
    auto file = MakeImageFile({Img(3, 8), Img(8, 8), {4, 4, std::vector<double>(16, 0.0)}});
    Documents documents;
    EXPECT_EQ(images::RotateImages(Source(*file, documents), {0}, 0, 0, 5, 5, true), 0);
    // Block 1 is large enough here, so the refusal comes from the line, which is only 3 pixels
    // long.
    EXPECT_EQ(images::RotateImages(Source(*file, documents), {1}, 0, 0, 3, 0, true), 0);
    EXPECT_EQ(images::RotateImages(Source(*file, documents), {}, 0, 0, 8, 0, true), 0);
    EXPECT_TRUE(documents.files.empty());
    // All zero: the grid is zero.
    ASSERT_EQ(images::RotateImages(Source(*file, documents), {2}, 0, 0, 8, 0, true), 1);
    // With no nonzero pixel there is no mean to scale the grid by, and the fill must be 0 rather
    // than the result of 0 / 0. The side grows from 4 to 6, as 4 * sqrt(2) is about 5.7, hence 36
    // values.
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), std::vector<double>(36, 0.0));
}

}  // namespace
