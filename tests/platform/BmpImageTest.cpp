// Windows bitmaps of every pixel depth, both row orders and bit-field
// masks decode to the same colours; damaged files are refused.
#include "platform/BmpImage.h"
#include "support/BmpFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using qx::CImageBuffer;
using qxtest::BmpSpec;
using qxtest::MakeBmp;
using qxtest::Put16;
using qxtest::Put32;

// Every case decodes to this 3 x 2 picture: red, green, blue over
// white, black, grey.
const qx::COLORREF kExpected[2][3] = {{qx::RGB(255, 0, 0), qx::RGB(0, 255, 0), qx::RGB(0, 0, 255)},
                                      {qx::RGB(255, 255, 255), qx::RGB(0, 0, 0), qx::RGB(128, 128, 128)}};

// Takes ints so that the rows below need no cast for each byte. It serves for palette indices and
// packed pixels as well as for colours; a value above 255 would keep only its low eight bits.
std::vector<unsigned char> Bgr(std::initializer_list<int> v)
{
    std::vector<unsigned char> out;
    for (int x : v)
        out.push_back(static_cast<unsigned char>(x));
    return out;
}

TEST(BmpImage, EveryDepthAndRowOrderGivesTheSamePicture)
{
    // Blue comes first in the file, so red is 0, 0, 255. The rows are given without padding: 9
    // bytes here, where the format stores 12 to reach a multiple of four.
    const std::vector<unsigned char> top24 = Bgr({0, 0, 255, 0, 255, 0, 255, 0, 0});
    const std::vector<unsigned char> bottom24 = Bgr({255, 255, 255, 0, 0, 0, 128, 128, 128});
    // 16 bits 5-6-5 in bit fields; grey 128 is 16/32 red, 32/64 green, 16/32 blue,
    // which scale to 132, 130, 132: the case checks full scale exactly and grey
    // within the quantisation.
    const std::vector<unsigned char> top565 = Bgr({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00});
    // Pixels are little-endian words: 0x10, 0x84 is 0x8410, which the masks split into 16, 32 and
    // 16.
    const std::vector<unsigned char> bottom565 = Bgr({0xFF, 0xFF, 0x00, 0x00, 0x10, 0x84});
    // The fourth byte of each pixel is 0, and the colours must still come out in full.
    const std::vector<unsigned char> top32 = Bgr({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0});
    const std::vector<unsigned char> bottom32 = Bgr({255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128, 0});
    // Entries are written as 0xRRGGBB, with red in the high byte, unlike a COLORREF. They follow
    // the order of the picture, so its pixels are simply the indices 0 to 5.
    const std::vector<std::uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
    struct Case {
        const char* name;
        BmpSpec spec;
        int grey_tolerance;
    };
    // A positive height means that the bottom row is stored first, a negative one the top row, so
    // the first two cases swap their rows and must give the same picture. In the 4-bit case the
    // high half of a byte is the left pixel: 0x01, 0x20 gives 0, 1, 2 and a filler.
    const Case cases[] = {
        {"24 bits bottom-up", {24, 3, 2, 0, {}, {}, {bottom24, top24}}, 0},
        {"24 bits top-down", {24, 3, -2, 0, {}, {}, {top24, bottom24}}, 0},
        {"32 bits plain", {32, 3, -2, 0, {}, {}, {top32, bottom32}}, 0},
        {"32 bits with masks", {32, 3, -2, 3, {0xFF0000, 0x00FF00, 0x0000FF}, {}, {top32, bottom32}}, 0},
        {"16 bits 5-6-5", {16, 3, -2, 3, {0xF800, 0x07E0, 0x001F}, {}, {top565, bottom565}}, 4},
        {"8 bits indexed", {8, 3, -2, 0, {}, palette, {Bgr({0, 1, 2}), Bgr({3, 4, 5})}}, 0},
        {"4 bits indexed", {4, 3, -2, 0, {}, palette, {Bgr({0x01, 0x20}), Bgr({0x34, 0x50})}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = MakeBmp(c.spec);
        CImageBuffer image;
        ASSERT_TRUE(qx::ReadBmpImage(bytes.data(), bytes.size(), image));
        ASSERT_EQ(image.Width(), 3);
        ASSERT_EQ(image.Height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const qx::COLORREF got = image.GetPixel(x, y);
                const qx::COLORREF want = kExpected[y][x];
                // Only the grey pixel at the lower right may deviate, and only in the 5-6-5 case:
                // 132 against 128 is the allowed 4. Full and zero channels must be exact at every
                // depth.
                const int tolerance = (y == 1 && x == 2) ? c.grey_tolerance : 0;
                EXPECT_NEAR(qx::GetRValue(got), qx::GetRValue(want), tolerance) << x << "," << y;
                EXPECT_NEAR(qx::GetGValue(got), qx::GetGValue(want), tolerance) << x << "," << y;
                EXPECT_NEAR(qx::GetBValue(got), qx::GetBValue(want), tolerance) << x << "," << y;
            }
    }
}

// The leftmost pixel is the highest bit. 0xA0, 0xC0 is 10100000 11000000, of which the first ten
// bits are pixels and the last six are filler.
TEST(BmpImage, OneBitPictureWithItsPalette)
{
    // Rows of 10 pixels: 1010000011 / 0101111100, two palette colours.
    BmpSpec spec{1, 10, -2, 0, {}, {0x102030, 0xF0E0D0}, {Bgr({0xA0, 0xC0}), Bgr({0x5F, 0x00})}};
    const std::vector<unsigned char> bytes = MakeBmp(spec);
    CImageBuffer image;
    ASSERT_TRUE(qx::ReadBmpImage(bytes.data(), bytes.size(), image));
    const char* const rows[] = {"1010000011", "0101111100"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(image.GetPixel(x, y), rows[y][x] == '1' ? qx::RGB(0xF0, 0xE0, 0xD0) : qx::RGB(0x10, 0x20, 0x30))
                << x << "," << y;
}

TEST(BmpImage, DamagedOrUnsupportedFilesAreRefused)
{
    // The undamaged file is read successfully further down, so each refusal is caused by the one
    // change made to it.
    const BmpSpec good{24, 3, 2, 0, {}, {}, {Bgr({1, 2, 3}), Bgr({4, 5, 6})}};
    // Builds the file anew for each case, so the changes do not add up.
    auto damaged = [&](auto change) {
        std::vector<unsigned char> bytes = MakeBmp(good);
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // The extreme numbers aim at the arithmetic: 0x80000000 as a signed height has no positive
    // counterpart in 32 bits, and 0xFFFFFFF0 plus 16 wraps to 0, so a 32-bit sum could seem to lie
    // within the file.
    const Case cases[] = {
        {"empty", {}},
        {"not a bitmap", damaged([](auto& b) { b[0] = 'P'; })},
        {"pixels cut off", damaged([](auto& b) { b.pop_back(); })},
        {"run-length compressed", damaged([](auto& b) { Put32(b, 30, 1); })},
        {"zero width", damaged([](auto& b) { Put32(b, 18, 0); })},
        {"side above the limit", damaged([](auto& b) { Put32(b, 18, 40000); })},
        {"height that overflows when negated", damaged([](auto& b) { Put32(b, 22, 0x80000000u); })},
        {"pixel data beyond the end", damaged([](auto& b) { Put32(b, 10, 0xFFFFFFF0u); })},
        {"2 bits a pixel", damaged([](auto& b) { Put16(b, 28, 2); })},
        {"header size beyond the file", damaged([](auto& b) { Put32(b, 14, 4000); })},
    };
    for (const Case& c : cases) {
        // Starts with a 2 x 2 picture, so that the check for emptiness proves a refusal clears the
        // old contents instead of leaving them.
        CImageBuffer image(2, 2);
        EXPECT_FALSE(qx::ReadBmpImage(c.bytes.data(), c.bytes.size(), image)) << c.name;
        EXPECT_TRUE(image.IsEmpty()) << c.name;
    }
    // From a file: the picture its bytes give; a file cut short, an empty
    // one, a folder or none is refused.
    const qxtest::CTempDir dir;
    const std::vector<unsigned char> bytes = MakeBmp(good);
    const std::string whole(bytes.begin(), bytes.end());
    // The picture read from memory is the reference for the one read from the file.
    CImageBuffer from_bytes;
    ASSERT_TRUE(qx::ReadBmpImage(bytes.data(), bytes.size(), from_bytes));
    CImageBuffer image;
    ASSERT_TRUE(qx::ReadBmpFile(dir.Write("good.bmp", whole), image));
    ASSERT_EQ(image.Width(), from_bytes.Width());
    ASSERT_EQ(image.Height(), from_bytes.Height());
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            EXPECT_EQ(image.GetPixel(x, y), from_bytes.GetPixel(x, y)) << x << "," << y;
    // The short file lacks just its last byte. Here only the result is checked, not what becomes
    // of the picture passed in.
    for (const std::string& path : {dir.Write("short.bmp", whole.substr(0, whole.size() - 1)), dir.Write("empty.bmp", ""),
                                    dir.Path(""), std::string("/nonexistent/Logo.bmp")})
        EXPECT_FALSE(qx::ReadBmpFile(path, image)) << path;
}

}  // namespace
