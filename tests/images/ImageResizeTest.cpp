// Size changes and splits into new documents; references from
// tests/tools/image_ops_reference.py.
#include "images/ImageResize.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Checks operations that turn image blocks into a new document with other dimensions: summing,
// midpoint refinement, repeating pixels and splitting. The tests run them through an image source
// that collects the documents, then look at the last one. The return is 1 for a finished set,
// however many images it has, and 0 for a refused one. Sources keep their values, and one
// unsuitable image means that no document is made at all.
TEST(ImageReduce, SumsOfTwoByTwoBlocks)
{
    auto file = MakeImageFile({Img(5, 7)});
    file->GetBlock(0)->SetNumberOfScans(3);
    file->GetBlock(0)->SetFieldOfView(100.0, 140.0);
    Documents documents;
    ASSERT_EQ(images::ReduceImages(Source(*file, documents), {0}), 1);
    EXPECT_EQ(documents.titles[0], "sample_compressed");
    const CVamasBlock& block = *documents.Last().GetBlock(0);
    ExpectSize(block, 2, 3);
    // The odd last column and row have no partner and drop out, so 5 x 7 gives 2 x 3. The first
    // sum is 0 + 7.5 + 1.75 + 9.25 = 18.5.
    EXPECT_EQ(Values(block), (std::vector<double>{18.5, 23.5, 6.5, 22.5, 8.5, 2.5}));
    // Four pixels are added into one, so the scan count grows alike, 3 x 4 = 12, and the intensity
    // per scan keeps its scale.
    EXPECT_EQ(block.GetNumberOfScans(), 12);
    double fx = 0, fy = 0;
    block.GetFieldOfView(fx, fy);
    EXPECT_EQ(fx, 100.0);
    EXPECT_EQ(fy, 140.0);
    // The source is not changed.
    EXPECT_EQ(Values(*file->GetBlock(0)), TestImage(5, 7));
}

TEST(ImageIncrease, MidpointRefinement)
{
    auto file = MakeImageFile({Img(3, 2)});
    Documents documents;
    ASSERT_EQ(images::IncreaseImages(Source(*file, documents), {0}), 1);
    EXPECT_EQ(documents.titles[0], "sample_expand");
    const CVamasBlock& block = *documents.Last().GetBlock(0);
    // A side of n pixels becomes 2n - 1, as one value goes between each two neighbours: 3.75 = (0
    // + 7.5) / 2 along the row, 0.875 = (0 + 1.75) / 2 down the column, and 4.625 = 18.5 / 4 in
    // the middle of four pixels.
    ExpectSize(block, 5, 3);
    ExpectNear(Values(block),
               {0.0, 3.75, 7.5, 5.75, 4.0, 0.875, 4.625, 8.375, 6.625, 4.875, 1.75, 5.5, 9.25, 7.5, 5.75}, 1e-12);
}

TEST(ImageSizes, ResultSizesAndLimits)
{
    struct Case {
        const char* what;
        int width;
        int height;
        int result_width;  // 0: refused
        int result_height;
    };
    using Op = int (*)(const images::CImageSource&, const std::vector<int>&);
    struct OpCases {
        Op op;
        std::vector<Case> cases;
    };
    // Several cases sit on either side of a limit, such as widths 320 and 321 for increasing.
    // Scaling repeats the step from n to 2n - 1, so 64 x 32 passes through 127 x 63 and 253 x 125
    // to 505 x 249. A side of 1 stays 1, and 300 x 200 keeps its size but still counts as made.
    const OpCases ops[] = {
        {images::ReduceImages, {{"reduce", 3, 100, 0, 0}, {"reduce", 4, 9, 2, 4}}},
        {images::IncreaseImages,
         {{"increase", 320, 256, 639, 511}, {"increase", 321, 10, 0, 0}, {"increase", 10, 257, 0, 0}}},
        {images::ScaleUpImages,
         {{"scale", 256, 256, 511, 511},
          {"scale", 64, 32, 505, 249},
          {"scale", 300, 200, 300, 200},
          {"scale", 129, 129, 0, 0},
          {"scale", 1, 1, 1, 1},
          {"scale", 515, 10, 0, 0}}},
        {images::SplitImagesIntoChessBoard, {{"chess", 31, 64, 0, 0}, {"chess", 32, 35, 8, 8}}},
        {images::SplitImagesIntoFour, {{"four", 5, 3, 0, 0}, {"four", 5, 5, 2, 2}}},
    };
    for (const OpCases& o : ops)
        for (const Case& c : o.cases) {
            auto file = MakeImageFile({Img(c.width, c.height)});
            Documents documents;
            const int made = o.op(Source(*file, documents), {0});
            EXPECT_EQ(made, c.result_width > 0 ? 1 : 0) << c.what << " " << c.width << " x " << c.height;
            // A refused case has no document whose size could be compared.
            if (made && c.result_width > 0)
                ExpectSize(*documents.Last().GetBlock(0), c.result_width, c.result_height);
        }
}

TEST(ImageScaleUp, KeepsTheSourcePixelsOnTheCoarseGrid)
{
    auto file = MakeImageFile({Img(64, 32)});
    Documents documents;
    ASSERT_EQ(images::ScaleUpImages(Source(*file, documents), {0}), 1);
    const std::vector<double> out = Values(*documents.Last().GetBlock(0));
    const std::vector<double> in = TestImage(64, 32);
    EXPECT_EQ(out[0], in[0]);
    // Three refinements put source pixels 8 apart, so column 5 of row 3 is found at column 40 of
    // row 24 in rows of 505. Equality is exact because refinement adds values between the old ones
    // without changing them.
    EXPECT_EQ(out[8 * 505 * 3 + 8 * 5], in[3 * 64 + 5]);
}

TEST(ImageSplit, PixelParityBlocks)
{
    auto file = MakeImageFile({Img(5, 7), Img(5, 7)});
    Documents documents;
    ASSERT_EQ(images::SplitImagesIntoFour(Source(*file, documents), {0, 1}), 1);
    EXPECT_EQ(documents.titles[0], "sample_x4");
    ASSERT_EQ(documents.Last().GetNumberOfBlocks(), 8);
    // Blocks run image by image, four each, with the column parity changing fastest. Block 5 is
    // therefore the second image at odd columns and even rows, and block 2 the first image at even
    // columns and odd rows.
    EXPECT_EQ(Values(*documents.Last().GetBlock(5)), (std::vector<double>{7.5, 11.5, -0.5, 3.5, 0.5, 4.5}));
    EXPECT_EQ(Values(*documents.Last().GetBlock(2)), (std::vector<double>{1.75, 5.75, 3.75, 7.75, 3.75, -3.25}));
    double label = 0;
    ASSERT_TRUE(documents.Last().GetBlockLabelVariableValue(7, &label));
    EXPECT_EQ(label, 1.0);
}

TEST(ImageReplicate, RepeatedPixelsAndCollectionTime)
{
    auto file = MakeImageFile({Img(2, 3)});
    file->GetBlock(0)->SetSignalCollectionTime(0.9);
    Documents documents;
    ASSERT_EQ(images::ReplicateImagePixels(3, Source(*file, documents), {0}), 1);
    const CVamasBlock& block = *documents.Last().GetBlock(0);
    ExpectSize(block, 6, 9);
    // One pixel becomes 3 x 3, so its time is shared out as 0.9 / 9 = 0.1, while the intensities
    // are repeated undivided.
    EXPECT_NEAR(block.GetSignalCollectionTime(), 0.1, 1e-15);
    EXPECT_EQ(Values(block),
              (std::vector<double>{0.0,  0.0,  0.0,  7.5,  7.5,  7.5,  0.0,  0.0,  0.0,  7.5,  7.5,  7.5,  0.0,  0.0,
                                   0.0,  7.5,  7.5,  7.5,  1.75, 1.75, 1.75, 9.25, 9.25, 9.25, 1.75, 1.75, 1.75, 9.25,
                                   9.25, 9.25, 1.75, 1.75, 1.75, 9.25, 9.25, 9.25, 3.0,  3.0,  3.0,  -0.5, -0.5, -0.5,
                                   3.0,  3.0,  3.0,  -0.5, -0.5, -0.5, 3.0,  3.0,  3.0,  -0.5, -0.5, -0.5}));
    // Factor 0 from the first image; limits of 4096 and of the factor.
    auto wide = MakeImageFile({Img(100, 50)});
    // The factor chosen for 100 x 50 is 3, which gives 300 x 150.
    ASSERT_EQ(images::ReplicateImagePixels(0, Source(*wide, documents), {0}), 1);
    ExpectSize(*documents.Last().GetBlock(0), 300, 150);
    auto edge = MakeImageFile({{2048, 1, std::vector<double>(2048)}, {2049, 1, std::vector<double>(2049)}});
    // 2 x 2048 = 4096 just fits, while 2 x 2049 = 4098 does not.
    EXPECT_EQ(images::ReplicateImagePixels(2, Source(*edge, documents), {0}), 1);
    EXPECT_EQ(images::ReplicateImagePixels(2, Source(*edge, documents), {1}), 0);
    // 17 x 100 is well below 4096, so it is the factor itself that is refused; 16 is accepted
    // below.
    EXPECT_EQ(images::ReplicateImagePixels(17, Source(*wide, documents), {0}), 0);
    // A result of 3200 x 3200, more pixels than the sources of other size
    // changes may have, is within the limit of 4096 a side.
    auto small = MakeImageFile({Img(200, 200)});
    ASSERT_EQ(images::ReplicateImagePixels(16, Source(*small, documents), {0}), 1);
    ExpectSize(*documents.Last().GetBlock(0), 3200, 3200);
}

TEST(ImageChessBoard, SixteenLabelledTiles)
{
    auto file = MakeImageFile({Img(32, 32)});
    file->GetBlock(0)->SetTransitionLabel("C 1s");
    Documents documents;
    ASSERT_EQ(images::SplitImagesIntoChessBoard(Source(*file, documents), {0}), 1);
    const CVamasFile& out = documents.Last();
    ASSERT_EQ(out.GetNumberOfBlocks(), 16);
    std::string label;
    out.GetBlock(6)->GetTransitionLabel(label);
    EXPECT_EQ(label, "C 1s 2 1");
    const std::vector<double> in = TestImage(32, 32);
    // Block 6 = 1 x 4 + 2 is the tile in column 2 of row 1, and its label gives the column first.
    // With tiles of 8 x 8 it starts at source column 16 and row 8.
    EXPECT_EQ(Values(*out.GetBlock(6))[3 * 8 + 5], in[(8 + 3) * 32 + 16 + 5]);
}

TEST(ImageSizes, OneUnsuitableImageFailsTheWholeSet)
{
    auto file = MakeImageFile({Img(8, 8), Img(3, 3), Img(8, 8)});
    Documents documents;
    // The 3 x 3 image is too small to reduce, and the good images around it must not yield a
    // partial document.
    EXPECT_EQ(images::ReduceImages(Source(*file, documents), {0, 1, 2}), 0);
    EXPECT_EQ(images::ReduceImages(Source(*file, documents), {}), 0);
    EXPECT_EQ(images::ReduceImages(Source(*file, documents), {0, 7}), 0);
    EXPECT_TRUE(documents.files.empty());
    documents.refuse = true;
    EXPECT_EQ(images::ReduceImages(Source(*file, documents), {0}), 0);
    EXPECT_EQ(Values(*file->GetBlock(0)), TestImage(8, 8));
}

}  // namespace
