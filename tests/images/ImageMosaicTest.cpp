// Image mosaics from stage positions: grid sizes and placement worked by
// hand from the position lines and fields of view.
#include "images/ImageMosaic.h"

#include "ImageTestSupport.h"

#include <algorithm>

namespace {

using namespace images_test;

std::unique_ptr<CVamasFile> Tiles(const std::vector<std::string>& positions, int side, double fov)
{
    std::vector<Grid> grids;
    for (std::size_t i = 0; i < positions.size(); ++i)
        grids.push_back({side, side, std::vector<double>(static_cast<std::size_t>(side) * side, i + 1.0)});
    auto file = MakeImageFile(grids);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        CVamasBlock& block = *file->GetBlock(static_cast<int>(i));
        block.SetFieldOfView(fov, fov);
        block.AddCommentLine("Acquired");
        block.AddCommentLine(positions[i]);
    }
    return file;
}

TEST(ImageMosaic, TwoImagesSideBySide)
{
    auto file = Tiles({"( 0 m , 0 m , 0 m )  Angle: 0 degrees", "( 0.001 m , 0 m , 0 m )  Angle: 0 degrees"}, 256,
                      400.0);
    file->GetBlock(0)->SetBlockIdentifier("Si 2p");
    Documents docs;
    ASSERT_TRUE(images::CreateImageMosaic(0.0, Source(*file, docs), {0, 1}));
    EXPECT_EQ(docs.titles, std::vector<std::string>{"sample_image"});
    const CVamasBlock& mosaic = *docs.Last().GetBlock(0);
    ExpectSize(mosaic, 1024, 296);
    EXPECT_EQ(mosaic.GetBlockIdentifier(), "Si 2p");
    double fx = 0.0;
    double fy = 0.0;
    mosaic.GetFieldOfView(fx, fy);
    EXPECT_NEAR(fx, 1540.0, 1e-9);
    EXPECT_NEAR(fy, 440.0, 1e-9);
    // X from -1.27 to 0.27 mm: the image at x = 0.001 m (X0 = -1 mm) lies at
    // the left, the gap between the two stays 0.
    const std::vector<double> v = Values(mosaic);
    auto at = [&](double x, int row) {
        return v[static_cast<std::size_t>(row) * 1024 + static_cast<std::size_t>(1024 * (x + 1.27) / 1.54)];
    };
    EXPECT_EQ(at(-1.0, 148), 2.0);
    EXPECT_EQ(at(0.0, 148), 1.0);
    EXPECT_EQ(at(-0.5, 148), 0.0);
    EXPECT_EQ(at(0.0, 2), 0.0);
}

TEST(ImageMosaic, OneSquareImageAndOverlaps)
{
    auto file = Tiles({"( 0 m , 0 m , 0 m )  Angle: 0 degrees", "( 0.00005 m , 0 m , 0 m )  Angle: 0 degrees"}, 16,
                      100.0);
    Documents docs;
    ASSERT_TRUE(images::CreateImageMosaic(0.0, Source(*file, docs), {0}));
    ExpectSize(*docs.Last().GetBlock(0), 1024, 1028);
    // The later image wins where they overlap; turned by 90 degrees a
    // constant image covers the same footprint.
    for (double degrees : {0.0, 90.0}) {
        ASSERT_TRUE(images::CreateImageMosaic(degrees, Source(*file, docs), {0, 1}));
        const std::vector<double> v = Values(*docs.Last().GetBlock(0));
        int w = 0;
        int h = 0;
        docs.Last().GetBlock(0)->GetImageDimensions(w, h);
        EXPECT_EQ(v[static_cast<std::size_t>(h / 2) * w + w / 2], 2.0) << degrees;
        EXPECT_EQ(v[static_cast<std::size_t>(h / 2) * w + w - w / 8], 1.0) << degrees;
    }
}

TEST(ImageMosaic, AnImageSpansFromHalfItsColumnsBeforeItsCentre)
{
    // 4 x 4 pixels of 0.1 mm (300 um over 3 pitches) at (0, 0): the image
    // spans X0 - 2 pitches to X0 + 1 pitch, -0.2 to 0.1 mm of the mosaic's
    // -0.165 to 0.165 mm, whatever the parity of its side.
    auto file = MakeImageFile({{4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}});
    file->GetBlock(0)->SetFieldOfView(300.0, 300.0);
    file->GetBlock(0)->AddCommentLine("( 0 m , 0 m , 0 m )  Angle: 0 degrees");
    Documents docs;
    ASSERT_TRUE(images::CreateImageMosaic(0.0, Source(*file, docs), {0}));
    ExpectSize(*docs.Last().GetBlock(0), 1024, 1028);
    const std::vector<double> v = Values(*docs.Last().GetBlock(0));
    const std::size_t row = 514;  // image row 2
    EXPECT_EQ(v[row * 1024 + 0], 9.0);
    EXPECT_EQ(v[row * 1024 + 822], 11.0);
    EXPECT_EQ(v[row * 1024 + 823], 0.0);
    EXPECT_EQ(v[row * 1024 + 1023], 0.0);
}

TEST(ImageMosaic, Refusals)
{
    Documents docs;
    // An image without a field of view, even without a position.
    auto file = Tiles({"( 0 m , 0 m , 0 m )  Angle: 0 degrees", "no position"}, 8, 100.0);
    file->GetBlock(1)->SetFieldOfView(1e37, 100.0);
    EXPECT_FALSE(images::CreateImageMosaic(0.0, Source(*file, docs), {0, 1}));
    // A position that is not a number is no position.
    file = Tiles({"( nan m , 0 m , 0 m )  Angle: 0 degrees"}, 8, 100.0);
    EXPECT_FALSE(images::CreateImageMosaic(0.0, Source(*file, docs), {0}));
    // No position at all.
    file = Tiles({"nothing"}, 8, 100.0);
    EXPECT_FALSE(images::CreateImageMosaic(0.0, Source(*file, docs), {0}));
    EXPECT_TRUE(docs.files.empty());

    // A field of view of 0 is set: that image is pasted nowhere, the others are.
    file = Tiles({"( 0 m , 0 m , 0 m )  Angle: 0 degrees", "( 0.0001 m , 0 m , 0 m )  Angle: 0 degrees"}, 8, 100.0);
    file->GetBlock(1)->SetFieldOfView(0.0, 100.0);
    ASSERT_TRUE(images::CreateImageMosaic(0.0, Source(*file, docs), {0, 1}));
    const std::vector<double> pasted = Values(*docs.Last().GetBlock(0));
    EXPECT_EQ(std::count(pasted.begin(), pasted.end(), 2.0), 0);
    EXPECT_GT(std::count(pasted.begin(), pasted.end(), 1.0), 0);
    docs.files.clear();

    // An image without a position is left out of the others' mosaic.
    file = Tiles({"( 0 m , 0 m , 0 m )  Angle: 0 degrees", "no position"}, 8, 100.0);
    ASSERT_TRUE(images::CreateImageMosaic(0.0, Source(*file, docs), {0, 1}));
    for (double v : Values(*docs.Last().GetBlock(0)))
        EXPECT_NE(v, 2.0);

    // Two images at one position overlap wholly: the later one is pasted
    // over the earlier, like any overlap.
    file = Tiles({"( 0 m , 0 m , 0 m )  Angle: 0 degrees", "( 0 m , 0 m , 0 m )  Angle: 0 degrees"}, 8, 100.0);
    ASSERT_TRUE(images::CreateImageMosaic(0.0, Source(*file, docs), {0, 1}));
    const std::vector<double> v = Values(*docs.Last().GetBlock(0));
    EXPECT_EQ(v[v.size() / 2 + 512], 2.0);
    EXPECT_EQ(std::count(v.begin(), v.end(), 1.0), 0);
}

}  // namespace
