// The image bitmap holder; bitmap and ramp from the bitmap_holder() part of
// tests/tools/image_ops_reference.py.
#include "images/ImageDisplay.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Checks the holder that turns an image block into 8-bit pixels and keeps a colour palette.
// Rebuilding the palette replaces its entries. The colours climb in steps of 4 per entry: blue is
// 255 at entry 239 and 255 - 4 x 39 = 99 at entry 200.
TEST(ImageDisplay, PaletteRamps)
{
    CImageDisplay display;
    EXPECT_FALSE(display.HasPalette());
    display.BuildPalette(1);
    auto rgb = [&](int entry) {
        const CPaletteEntry& e = display.GetPalette()[entry];
        return std::vector<int>{e.red, e.green, e.blue};
    };
    EXPECT_EQ(rgb(239), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(200), (std::vector<int>{255, 255, 99}));
    EXPECT_EQ(rgb(100), (std::vector<int>{211, 0, 0}));
    EXPECT_EQ(rgb(47), (std::vector<int>{0, 0, 0}));
    display.BuildPalette(3);
    EXPECT_EQ(rgb(200), (std::vector<int>{99, 255, 255}));
    display.BuildPalette(2);
    EXPECT_EQ(rgb(200), (std::vector<int>{255, 255, 99}));
    // Entry 200 looks the same in palettes 1 and 2, so this lower entry is needed to see that
    // green is already full while red still climbs.
    EXPECT_EQ(rgb(140), (std::vector<int>{115, 255, 0}));
}

TEST(ImageDisplay, BitmapOfAnImage)
{
    auto file = MakeImageFile({Img(5, 3), {2, 2, {4, 4, 4, 4}}});
    CImageDisplay display;
    ASSERT_TRUE(display.Show(true, file->GetBlock(0)));
    int w = 0;
    int h = 0;
    display.GetBitmapSize(w, h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    // Rows are padded to a multiple of four bytes: 5 pixels take 8, and the last three bytes of
    // each row below are 0.
    EXPECT_EQ(display.GetStride(), 8);
    const std::vector<std::uint8_t> expected = {10, 170, 95,  255, 180, 0, 0, 0, 47, 207, 132, 58,
                                                217, 0, 0, 0, 74,  0,   159, 85, 244, 0, 0, 0};
    EXPECT_EQ(display.GetBits(), expected);
    // A flat image, a switched-off display or no block: no bitmap.
    EXPECT_FALSE(display.BuildBitmap(true, file->GetBlock(1)));
    display.GetBitmapSize(w, h);
    // The failed build must also drop the earlier 5 x 3 bitmap.
    EXPECT_EQ(w + h, 0);
    EXPECT_FALSE(display.BuildBitmap(false, file->GetBlock(0)));
    EXPECT_FALSE(display.BuildBitmap(true, nullptr));
}

}  // namespace
