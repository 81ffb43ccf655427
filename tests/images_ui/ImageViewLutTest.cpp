// Look-up ranges and zones written as image history lines.
#include "images/ImageTestSupport.h"
#include "images/ImageViewLut.h"
#include "tiles/TileDisplay.h"

#include <gtest/gtest.h>

namespace {

using namespace images_test;

std::array<qx::COLORREF, 257> Table()
{
    std::array<qx::COLORREF, 257> table{};
    for (int i = 0; i < 257; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<qx::COLORREF>(i);  // red = index
    return table;
}

std::unique_ptr<CVamasFile> OneImage(std::vector<double> values, int width, int height)
{
    return MakeImageFile({{width, height, std::move(values)}});
}

TEST(ImageLutRanges, SingleColourStepsEvenWithEqualisation)
{
    auto file = OneImage(TestImage(4, 4), 4, 4);
    CVamasBlock& block = *file->GetBlock(0);
    images::CLutRequest request{10.0, 50.0, 4, true, images::kLutSingle, qx::RGB(10, 20, 30)};
    EXPECT_EQ(images::AddImageLutRanges(block, request, Table()), 4);
    EXPECT_EQ(History(block), (std::vector<std::string>{
                                  "Image LUT 10 , 20 RGB(10,20,30)", "Image LUT 20 , 30 RGB(10,20,30)",
                                  "Image LUT 30 , 40 RGB(10,20,30)", "Image LUT 40 , 50 RGB(10,20,30)"}));
    EXPECT_EQ(images::CountImageLuts(block), 4);
}

TEST(ImageLutRanges, BiColourWithoutEqualisationAscends)
{
    auto file = OneImage(TestImage(4, 4), 4, 4);
    CVamasBlock& block = *file->GetBlock(0);
    // Intensities given high first; steps outside 1..64 are brought in.
    images::CLutRequest request{8.0, 0.0, 2, false, 7, 0};
    EXPECT_EQ(images::AddImageLutRanges(block, request, Table()), 2);
    EXPECT_EQ(History(block), (std::vector<std::string>{"Image LUT 0 , 4 RGB(127,0,0)", "Image LUT 4 , 8 RGB(254,0,0)"}));
    request.steps = 0;
    EXPECT_EQ(images::AddImageLutRanges(block, request, Table()), 1);
}

TEST(ImageLutRanges, EqualisedRangesShareThePixels)
{
    // 0..99 once each: four ranges of about 25 pixels over the whole image.
    std::vector<double> ramp;
    for (int i = 0; i < 100; ++i)
        ramp.push_back(i);
    auto file = OneImage(ramp, 10, 10);
    CVamasBlock& block = *file->GetBlock(0);
    images::CLutRequest request{0.0, 99.0, 4, true, images::kLutBiColour, 0};
    ASSERT_EQ(images::AddImageLutRanges(block, request, Table()), 4);
    const auto lines = History(block);
    // Bins of 99/4000: the first range ends on the lower edge of bin 1010,
    // which holds the 26th pixel (value 25).
    EXPECT_EQ(lines[0], "Image LUT 0 , 24.9975 RGB(0,0,0)");
    EXPECT_EQ(lines[3].substr(lines[3].find(',') + 2, 2), "99");
    // Colours 0, 85, 171, 254 (steps of 256 / 3).
    EXPECT_NE(lines[1].find("RGB(85,0,0)"), std::string::npos);
    EXPECT_NE(lines[3].find("RGB(254,0,0)"), std::string::npos);

    // One value holding most pixels: the ranges stop early.
    std::vector<double> spike(100, 5.0);
    spike[0] = 0.0;
    spike[1] = 10.0;
    auto peaked = OneImage(spike, 10, 10);
    EXPECT_LT(images::AddImageLutRanges(*peaked->GetBlock(0), request, Table()), 4);
    // A flat image gives no range.
    auto flat = OneImage(std::vector<double>(16, 3.0), 4, 4);
    EXPECT_EQ(images::AddImageLutRanges(*flat->GetBlock(0), request, Table()), 0);
}

TEST(ImageZones, ClicksDragsAndOutsideDrags)
{
    auto file = OneImage(TestImage(20, 16), 20, 16);
    CVamasBlock& block = *file->GetBlock(0);
    int width = 10, height = 10;
    struct Case {
        int x1, y1, x2, y2;
        bool circular;
        const char* line;
    };
    const Case cases[] = {
        {2, 3, 2, 3, false, "Image ZONE (2,3) (12,13)"},      // a click: the remembered 10 x 10
        {1, 1, 5, 3, true, "Image CZONE (1,1) (5,3)"},        // a drag: its size is remembered
        {6, 6, 6, 6, false, "Image ZONE (6,6) (10,8)"},       // a click: the last size
        {-10, -10, -5, -5, false, "Image ZONE (1,1) (18,14)"},  // wholly outside
        {-1, 4, 30, 20, false, "Image ZONE (0,4) (19,15)"},   // clamped into the image
    };
    for (const Case& c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_TRUE(images::DefineImageZone(block, 20, 16, c.circular, x1, y1, x2, y2, width, height));
        EXPECT_EQ(History(block).back(), c.line);
    }
    int x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    EXPECT_FALSE(images::DefineImageZone(block, 0, 16, false, x1, y1, x2, y2, width, height));
}

}  // namespace
