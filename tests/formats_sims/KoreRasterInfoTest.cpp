// Raster-code tables: edge values, a bijection onto the image per frame
// for every code, and the interleaved tables against the base-4 reference
// of tests/tools/sims_list_reference.py.
#include "formats/sims/KoreRasterInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pixel {
    int x, y, frame;
};

// Starts from -9, a value no pixel can have, so a coordinate the call leaves unwritten fails the
// comparison that follows.
Pixel At(int code, int index)
{
    Pixel p{-9, -9, -9};
    EXPECT_EQ(CKoreRasterInfo().RasterIndexToPixel(code, index, p.x, p.y, p.frame), 1) << code << " " << index;
    return p;
}

TEST(KoreRasterInfo, EdgeValues)
{
    // Code 0 starts each row at x = 1 and ends it at x = 0, while code 5 runs plainly from 0 to
    // 511. For codes 10 to 12 each base-4 digit, lowest first, adds half the side, then a quarter
    // and so on: digit 1 to x and y, 2 to y, 3 to x. Index 100 is 1210 in base 4, so code 10 gives
    // x = 128 + 32 = 160 and y = 128 + 64 + 32 = 224.
    const struct {
        int code, index, x, y, frame;
    } cases[] = {
        {0, 0, 1, 0, 0},       {0, 511, 0, 0, 0},       {0, 512, 1, 1, 0},     {0, 262144, 1, 0, 1},
        {5, 0, 0, 0, 0},       {5, 511, 511, 0, 0},     {3, 4095, 63, 63, 0},  {3, 4096, 0, 0, 1},
        {10, 0, 0, 0, 0},      {10, 1, 256, 256, 0},    {10, 2, 0, 256, 0},    {10, 3, 256, 0, 0},
        {10, 4, 128, 128, 0},  {10, 5, 384, 384, 0},    {10, 6, 128, 384, 0},  {10, 7, 384, 128, 0},
        {10, 262143, 511, 0, 0}, {12, 1, 64, 64, 0},
        // sims_list_reference.py, interleaved tables
        {10, 100, 160, 224, 0}, {10, 1000, 48, 192, 0}, {10, 87381, 511, 511, 0},
        {11, 100, 80, 112, 0},  {11, 1000, 24, 96, 0},  {11, 21845, 255, 255, 0}, {11, 65535, 255, 0, 0},
        {12, 100, 40, 56, 0},   {12, 1000, 12, 48, 0},  {12, 5461, 127, 127, 0},  {12, 16383, 127, 0, 0},
    };
    for (const auto& c : cases) {
        const Pixel p = At(c.code, c.index);
        EXPECT_EQ(p.x, c.x) << c.code << " " << c.index;
        EXPECT_EQ(p.y, c.y) << c.code << " " << c.index;
        EXPECT_EQ(p.frame, c.frame) << c.code << " " << c.index;
    }
    CKoreRasterInfo raster;
    int x = 7, y = 7, f = 7, w = 7, h = 7;
    for (int code : {13, -1}) {
        EXPECT_EQ(raster.RasterIndexToPixel(code, 0, x, y, f), 0);
        EXPECT_EQ(raster.GetRasterSize(code, w, h), 0);
    }
    // Five values of 7 make 35: refused codes leave the outputs untouched.
    EXPECT_EQ(x + y + f + w + h, 35);
    const int sides[] = {512, 256, 128, 64, 32, 512, 256, 128, 64, 32, 512, 256, 128};
    for (int code = 0; code <= 12; ++code) {
        ASSERT_EQ(raster.GetRasterSize(code, w, h), 1);
        EXPECT_EQ(w, sides[code]);
        EXPECT_EQ(h, sides[code]);
    }
}

// Every frame visits every pixel exactly once, and the next frame repeats it.
TEST(KoreRasterInfo, EachFrameIsABijection)
{
    CKoreRasterInfo raster;
    for (int code = 0; code <= 12; ++code) {
        int side = 0, height = 0;
        ASSERT_EQ(raster.GetRasterSize(code, side, height), 1);
        const int area = side * side;
        std::vector<char> seen(static_cast<std::size_t>(area), 0);
        // As many indices as pixels, with no pixel hit twice, means that every pixel is hit.
        for (int n = 0; n < area; ++n) {
            int x = -1, y = -1, f = -1;
            ASSERT_EQ(raster.RasterIndexToPixel(code, n, x, y, f), 1);
            ASSERT_TRUE(x >= 0 && x < side && y >= 0 && y < side) << code << " " << n;
            ASSERT_EQ(f, 0);
            char& s = seen[static_cast<std::size_t>(y * side + x)];
            ASSERT_EQ(s, 0) << "code " << code << " index " << n;
            s = 1;
            int x2 = -1, y2 = -1, f2 = -1;
            // Two whole frames later the same pixel must return, with frame number 2.
            raster.RasterIndexToPixel(code, n + 2 * area, x2, y2, f2);
            ASSERT_TRUE(x2 == x && y2 == y && f2 == 2);
        }
    }
}

}  // namespace
