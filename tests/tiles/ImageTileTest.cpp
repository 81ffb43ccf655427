// Image tiles: the false-colour palettes, the cached picture of one image
// (contrast stretch, LUT bands, zones, recording into the zone map), its
// drawing in a tile, and the RGB overlay of several images.
#include "TileTestSupport.h"
#include "support/TestEnvironment.h"

#include "images/ImageZoneMap.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tile_test::MetricContext;

using tile_test::MakeImageFile;

CTileDisplay ImageTile(int blocks)
{
    CTileDisplay tile;
    tile.m_tile_rect = qx::CRect(0, -1000, 1600, 0);
    tile.m_draw_graph_box = 0;
    tile.m_colour_background = qx::RGB(255, 255, 255);
    std::vector<int> indices;
    for (int i = 0; i < blocks; ++i)
        indices.push_back(i);
    tile.SetBlockIndices(indices);
    return tile;
}

std::uint32_t Word(qx::COLORREF c)
{
    return (static_cast<std::uint32_t>(qx::GetRValue(c)) << 16) | (static_cast<std::uint32_t>(qx::GetGValue(c)) << 8) |
           qx::GetBValue(c);
}

TEST(ImageTile, PalettesMatchTheirReferenceEntries)
{
    // Entries 0, 128 and 255 of each colour-scale type.
    const std::uint32_t table[15][3] = {
        {0x000000, 0x808080, 0xFFFFFF}, {0x000000, 0xDD8000, 0xFFFFFC}, {0x000000, 0xD61616, 0xFFFEFE},
        {0x00FEFF, 0x000000, 0xFFFE00}, {0x0D2916, 0xFF8001, 0xFFFFFF}, {0x000000, 0xDFDFDF, 0xFFFFFF},
        {0x0000B2, 0x00D800, 0xFF0000}, {0x000000, 0x808080, 0xFFFFFF}, {0x7F007F, 0x9F7F9F, 0xBEFEBE},
        {0xFF007F, 0xFF7F9F, 0xFFFEBE}, {0x000000, 0x1616D6, 0xFEFEFF}, {0x000000, 0x16D616, 0xFEFFFE},
        {0x000000, 0xD6D616, 0xFFFFFE}, {0x000000, 0xD616D6, 0xFFFEFF}, {0x000000, 0x16D6D6, 0xFEFFFF},
    };
    for (int type = 0; type < 15; ++type) {
        CTileDisplay::ColourScale palette{};
        CTileDisplay::BuildImagePalette(type, palette);
        EXPECT_EQ(Word(palette[0]), table[type][0]) << "type " << type;
        EXPECT_EQ(Word(palette[128]), table[type][1]) << "type " << type;
        EXPECT_EQ(Word(palette[255]), table[type][2]) << "type " << type;
        EXPECT_EQ(Word(palette[256]), 0x0000FFu);
    }
    CTileDisplay::ColourScale grey{};
    CTileDisplay::BuildImagePalette(99, grey);
    EXPECT_EQ(Word(grey[77]), 0x4D4D4Du);
    EXPECT_EQ(CTileDisplay::ScaleToPaletteIndex(-0.1), 0);
    EXPECT_EQ(CTileDisplay::ScaleToPaletteIndex(0.5), 127);
    EXPECT_EQ(CTileDisplay::ScaleToPaletteIndex(1.5), 255);
}

TEST(ImageTile, FalseColourPictureMatchesReferencePixelByPixel)
{
    // tests/tools/image_false_colour_reference.py (palette cuts 85 and 213).
    const std::uint32_t expected[10][12] = {
        {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000},
        {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000},
        {0x000000, 0x000000, 0x000000, 0x2C0000, 0x820000, 0x8B0000, 0xB60505, 0xD41414, 0xD91919, 0xED4141, 0xF04949, 0xFB9191},
        {0x000000, 0x000000, 0x000000, 0x7F0000, 0x900000, 0x9F0101, 0xC90C0C, 0xD31313, 0xEC3B3B, 0xF04C4C, 0xF56464, 0xFEC9C9},
        {0x000000, 0x2C0000, 0x630000, 0x820000, 0x9C0101, 0xB00303, 0xD91919, 0xE42929, 0xED4141, 0xF45D5D, 0xF98484, 0xFFFEFE},
        {0x000000, 0x000000, 0x5B0000, 0x880000, 0xA50202, 0xBF0707, 0xD31313, 0xE22525, 0xEE4343, 0xF76F6F, 0xFCA4A4, 0xFEECEC},
        {0x000000, 0x570000, 0x8B0000, 0xB00303, 0xCC0D0D, 0xCC0D0D, 0xE12323, 0xF04949, 0xF98484, 0xFECFCF, 0xFECFCF, 0xFFFEFE},
        {0x220000, 0x7F0000, 0xAE0303, 0xB40404, 0xD31313, 0xD71616, 0xEC3B3B, 0xF87B7B, 0xFA8888, 0xFEECEC, 0xFFFEFE, 0xFFFEFE},
        {0x570000, 0x9C0101, 0xAA0202, 0xD01010, 0xD91919, 0xE12323, 0xF45D5D, 0xF77373, 0xFEE6E6, 0xFFFEFE, 0xFFFEFE, 0xFFFEFE},
        {0x720000, 0xB40404, 0xC40909, 0xD31313, 0xDE1F1F, 0xE93434, 0xFA8888, 0xFDB9B9, 0xFEECEC, 0xFFFEFE, 0xFFFEFE, 0xFFFEFE},
    };
    auto file = MakeImageFile(12, 10, {[](int x, int y) {
                                  return y < 2 ? 0.0 : 100.0 + 40.0 * x + 25.0 * y + ((x * y) % 5) * 10.0;
                              }});
    CTileDisplay tile = ImageTile(1);
    tile.m_colour_scale_type = 2;
    ASSERT_EQ(tile.BuildImageBitmap(file.get(), 0, nullptr, 0, 0, 0), 1);
    ASSERT_EQ(tile.m_image_bitmap.Width(), 12);
    ASSERT_EQ(tile.m_image_bitmap.Height(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(Word(tile.m_image_bitmap.GetPixel(x, y)), expected[y][x]) << x << "," << y;
    const double max = 100.0 + 40.0 * 11 + 25.0 * 9 + 10.0 * ((11 * 9) % 5);
    EXPECT_DOUBLE_EQ(tile.m_image_max, max);
    EXPECT_DOUBLE_EQ(tile.m_image_min, 0.0);
    EXPECT_DOUBLE_EQ(tile.m_colour_scale_max, max);
    EXPECT_DOUBLE_EQ(tile.m_image_scale_upper, max * 213 / 255.0);
    EXPECT_DOUBLE_EQ(tile.m_image_scale_lower, max * 85 / 255.0);
    EXPECT_EQ(tile.m_max_abscissa, 12.0);

    // With the bar: 2 pixels of gap and 2 of bar, the top row the top of the scale.
    ASSERT_EQ(tile.BuildImageBitmap(file.get(), 0, nullptr, 0, 1, 0), 1);
    EXPECT_EQ(tile.m_image_bitmap.Width(), 16);
    EXPECT_EQ(Word(tile.m_image_bitmap.GetPixel(13, 5)), 0xFFFFFFu);
    EXPECT_EQ(Word(tile.m_image_bitmap.GetPixel(14, 0)), 0xFFFEFEu);
    CTileDisplay::ColourScale palette{};
    CTileDisplay::BuildImagePalette(2, palette);
    EXPECT_EQ(tile.m_image_bitmap.GetPixel(15, 9), palette[255 - 229]);
}

TEST(ImageTile, BadImagesBuildNothing)
{
    CTileDisplay tile = ImageTile(1);
    // A constant zero image has an empty autoscaled range; a constant 5 is widened.
    auto zero = MakeImageFile(4, 4, {[](int, int) { return 0.0; }});
    EXPECT_EQ(tile.BuildImageBitmap(zero.get(), 0, nullptr, 0, 1, 0), 0);
    auto five = MakeImageFile(4, 4, {[](int, int) { return 5.0; }});
    EXPECT_EQ(tile.BuildImageBitmap(five.get(), 0, nullptr, 0, 1, 0), 1);
    EXPECT_DOUBLE_EQ(tile.m_colour_scale_max, 5.5);
    EXPECT_DOUBLE_EQ(tile.m_colour_scale_min, 4.5);
    // Values that fill no grid, a missing block, a bad slot.
    auto odd = MakeImageFile(5, 3, {[](int x, int) { return x; }});
    odd->m_blocks[0].SetImageDimensions(4, 4);
    EXPECT_EQ(tile.BuildImageBitmap(odd.get(), 0, nullptr, 0, 1, 0), 0);
    tile.SetBlockIndices({3});
    EXPECT_EQ(tile.BuildImageBitmap(five.get(), 0, nullptr, 0, 1, 0), 0);
    EXPECT_EQ(tile.BuildImageBitmap(five.get(), 0, nullptr, 3, 1, 0), 0);
    EXPECT_EQ(tile.BuildImageBitmap(nullptr, 0, nullptr, 0, 1, 0), 0);
}

// A tile squeezed to no width or no height draws its image at no size and
// still succeeds, its ranges following the drawn image.
TEST(ImageTile, ATileOfNoSizeDrawsAnImageOfNoSize)
{
    auto file = MakeImageFile(4, 4, {[](int x, int y) { return x + y; }});
    for (const qx::CRect rect : {qx::CRect(0, -1000, 0, 0), qx::CRect(0, 0, 1600, 0)}) {
        CTileDisplay tile = ImageTile(1);
        tile.m_tile_rect = rect;
        MetricContext dc;
        EXPECT_EQ(tile.DrawImageTile(&dc, file.get(), 0, 1), 1);
        EXPECT_EQ(tile.m_max_abscissa, 0.0);
        EXPECT_EQ(tile.m_max_ordinate, 0.0);
    }
}

TEST(ImageTile, LutBandsZonesAndRecordingIntoTheZoneMap)
{
    auto file = MakeImageFile(10, 10, {[](int x, int y) { return 10.0 * y + x; }});
    CVamasBlock& block = file->m_blocks[0];
    block.InsertHistoryEntry(-1, "Image LUT 20 , 40 RGB(255,0,0)");
    block.InsertHistoryEntry(-1, "Image LUT 80 , 60 RGB(0,0,255)");
    block.InsertHistoryEntry(-1, "Image ZONE ( 0 , 0 ) ( 4 , 9 )");
    CTileDisplay tile = ImageTile(1);
    tile.m_colour_scale_type = 7;
    tile.m_autoscale_flag = 0;
    tile.m_colour_scale_min = 0.0;
    tile.m_colour_scale_max = 100.0;
    CImageZoneMap& map = CImageZoneMap::Instance();
    map.FitTo(3, 3);
    map.m_record_pending = 1;
    ASSERT_EQ(tile.BuildImageBitmap(file.get(), 1, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(map.m_record_pending, 0);
    EXPECT_EQ(map.m_lut_description, "Image 0 : map.vms");
    ASSERT_TRUE(map.Matches(10, 10));
    const qx::CImageBuffer& image = tile.m_image_bitmap;
    // Inside the zone (away from its green outline) the bands show; the
    // falling band is applied as rising.
    EXPECT_EQ(Word(image.GetPixel(2, 3)), 0xFF0000u);  // 32
    EXPECT_EQ(Word(image.GetPixel(2, 7)), 0x0000FFu);  // 72
    EXPECT_EQ(Word(image.GetPixel(2, 5)), 0x848484u);  // 52: plain grey
    EXPECT_EQ(Word(image.GetPixel(0, 0)), 0x00FF00u);  // outline
    // Outside the zone the base palette, without bands.
    EXPECT_EQ(Word(image.GetPixel(7, 3)), 0x5E5E5Eu);  // 37 -> index 94
    // The classes recorded: band number inside the zone, -1 elsewhere.
    EXPECT_EQ(map.m_labels[3 * 10 + 2], 0);
    EXPECT_EQ(map.m_labels[7 * 10 + 2], 1);
    EXPECT_EQ(map.m_labels[5 * 10 + 2], -1);
    EXPECT_EQ(map.m_labels[3 * 10 + 7], -1);
    EXPECT_EQ(map.m_labels[0], -1);  // 0 is marked out of range, but no band
    // Below the scale inside the zone the out-of-range mark.
    EXPECT_EQ(Word(image.GetPixel(2, 0)), 0x00FF00u);
    block.RemoveHistoryEntry(2);
    ASSERT_EQ(tile.BuildImageBitmap(file.get(), 0, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(Word(tile.m_image_bitmap.GetPixel(0, 0)), 0xB400B4u);
    EXPECT_EQ(Word(tile.m_image_bitmap.GetPixel(9, 9)), Word(qx::RGB(252, 252, 252)));

    // Another scale type records no classes.
    map.m_record_pending = 1;
    tile.m_colour_scale_type = 1;
    ASSERT_EQ(tile.BuildImageBitmap(file.get(), 1, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(map.m_lut_description, "None Defined: Please use False Colour Image.");
    map.Forget();
}

// A desktop whose image contexts hand the texts drawn on them to the test.
class ImageTextDesktop : public qx::CHeadlessDesktop {
public:
    std::vector<std::string> texts;
    std::unique_ptr<qx::CDrawContext> CreateImageContext(qx::CImageBuffer& image, double dpi) override
    {
        class Context : public qx::CRecordingDrawContext {
        public:
            Context(const qx::DeviceCaps& caps, qx::CImageBuffer* image, std::vector<std::string>& out)
                : qx::CRecordingDrawContext(caps, image), m_out(out)
            {
            }
            using qx::CRecordingDrawContext::TextOut;
            void TextOut(qx::CPoint p, std::string_view text) override
            {
                m_out.emplace_back(text);
                qx::CRecordingDrawContext::TextOut(p, text);
            }

        private:
            std::vector<std::string>& m_out;
        };
        qx::DeviceCaps caps;
        caps.dpi_x = caps.dpi_y = dpi;
        caps.size = qx::CSize(image.Width(), image.Height());
        return std::make_unique<Context>(caps, &image, texts);
    }
};

// Zones are numbered in the order of the block's lines, boxes before
// circles; a line outside the image keeps its number but draws nothing.
TEST(ImageTile, ZonesAreNumberedInTheirLinesOrderInvalidOnesCounted)
{
    auto file = MakeImageFile(20, 20, {[](int x, int y) { return 1.0 * x + y; }});
    CVamasBlock& block = file->m_blocks[0];
    block.InsertHistoryEntry(-1, "Image CZONE ( 12 , 12 ) ( 18 , 18 )");
    block.InsertHistoryEntry(-1, "Image ZONE ( 0 , 0 ) ( 5 , 5 )");
    block.InsertHistoryEntry(-1, "Image ZONE ( 10 , 10 ) ( 40 , 40 )");
    block.InsertHistoryEntry(-1, "Image ZONE ( 0 , 12 ) ( 6 , 18 )");
    CTileDisplay tile = ImageTile(1);
    ImageTextDesktop desktop;
    qx::IDesktopServices* previous = qx::InstalledDesktop();
    qx::SetDesktop(&desktop);
    const int built = tile.BuildImageBitmap(file.get(), 0, nullptr, 0, 0, 0);
    qx::SetDesktop(previous);
    ASSERT_EQ(built, 1);
    EXPECT_EQ(desktop.texts, (std::vector<std::string>{"0", "2", "3"}));
    EXPECT_EQ(Word(tile.m_image_bitmap.GetPixel(0, 0)), 0x00FF00u) << "box outline";
    EXPECT_EQ(Word(tile.m_image_bitmap.GetPixel(12, 12)), 0xFF0000u) << "circle outline";
}

// Texts drawn on a recording context.
std::vector<std::string> Texts(const MetricContext& dc)
{
    std::vector<std::string> texts;
    for (const qx::DrawCall& c : dc.Calls())
        if (c.op == "TextOut" || c.op == "DrawText")
            texts.push_back(c.text);
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(ImageTile, OneImageDrawsCentredWithLabelsAndScaleBar)
{
    auto file = MakeImageFile(40, 20, {[](int x, int y) { return x + 2.0 * y; }});
    file->m_blocks[0].SetFieldOfView(1.5, 1.5);
    CTileDisplay tile = ImageTile(1);
    MetricContext dc;
    EXPECT_EQ(tile.Draw(&dc, file.get(), 0, TileDrawSwitches{}), 1);
    const auto stretches = dc.CallsOf("StretchImage");
    ASSERT_EQ(stretches.size(), 1u);
    const qx::DrawCall& s = stretches[0];
    // 40 x 20 pixels with a bar of 2 + 2: 44 x 20 stretched by a whole factor or a tenth less.
    EXPECT_EQ(s.image_size, qx::CSize(44, 20));
    qx::CRect device = dc.LPtoDP(tile.m_tile_rect);
    device.NormalizeRect();
    const double o = s.rect.Width() / 44.0;
    EXPECT_NEAR(s.rect.Height(), o * 20, 1.0);
    EXPECT_NEAR(s.rect.left + (o * 40) / 2, device.CenterPoint().x, 1.0);
    EXPECT_NEAR(s.rect.top + (o * 20) / 2, device.CenterPoint().y, 1.0);
    EXPECT_LE(s.rect.Width() + 3 * static_cast<int>(0.075 * device.Width()), device.Width());
    EXPECT_EQ(tile.m_image_cached, 1);
    // The queries of the view's image commands.
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(tile.GetImageOrigin(&dc, file.get(), x, y), 1);
    ASSERT_EQ(tile.GetImageDrawnSize(&dc, file.get(), w, h), 1);
    EXPECT_NEAR(x, s.rect.left, 1);
    EXPECT_NEAR(y, s.rect.top, 1);
    EXPECT_NEAR(w, o * 40, 1.0);
    EXPECT_NEAR(h, o * 20, 1.0);

    const auto texts = Texts(dc);
    EXPECT_TRUE(Has(texts, "Max: 77.0"));
    EXPECT_TRUE(Has(texts, "Min: 0.0"));
    EXPECT_TRUE(Has(texts, "750 nm"));  // half of 1.5 um

    // A second paint only stretches the cached picture again; without value
    // labels and with a field of view of 100 um.
    file->m_blocks[0].SetFieldOfView(100.0, 100.0);
    tile.m_label_y_axis = 0;
    dc.ClearCalls();
    tile.m_image_max = -1.0;
    tile.Draw(&dc, file.get(), 1, TileDrawSwitches{});
    EXPECT_EQ(tile.m_image_max, -1.0);
    const auto again = Texts(dc);
    EXPECT_FALSE(Has(again, "Max: -1.0"));
    EXPECT_TRUE(Has(again, "50 um"));
    tile.ReleaseImageCache();
    EXPECT_EQ(tile.m_image_cached, 0);
    EXPECT_TRUE(tile.m_image_bitmap.IsEmpty());
}

TEST(ImageTile, TheScaleBarMakesRoomForTheMaxLabelWhetherOrNotItIsShown)
{
    // A bar as long as the image runs into the place of the right-aligned
    // "Max:" label and moves left by the overlap and one text height; the
    // label's place counts even when the value labels are off.
    auto file = MakeImageFile(40, 20, {[](int x, int y) { return 1e7 * (x + 2.0 * y); }});
    file->m_blocks[0].SetFieldOfView(2.0, 2.0);
    for (const int labels : {1, 0}) {
        CTileDisplay tile = ImageTile(1);
        tile.m_tile_rect = qx::CRect(0, -300, 400, 0);
        tile.m_label_y_axis = labels;
        MetricContext dc;
        ASSERT_EQ(tile.Draw(&dc, file.get(), 0, TileDrawSwitches{}), 1);
        const qx::CRect image = dc.DPtoLP(dc.CallsOf("StretchImage").at(0).rect);
        bool found = false;
        for (const qx::DrawCall& c : dc.CallsOf("DrawText")) {
            if (c.text != "1 um")
                continue;
            found = true;
            EXPECT_LT(std::min(c.rect.left, c.rect.right), std::min(image.left, image.right)) << labels;
        }
        EXPECT_TRUE(found) << labels;
    }
}

TEST(ImageTile, OverlayOfTwoAndFourImages)
{
    const int W = 8, H = 6;
    auto file = MakeImageFile(W, H,
                              {[](int x, int) { return x < 4 ? 0.0 : 100.0; }, [](int, int y) { return y < 3 ? 0.0 : 50.0; },
                               [](int x, int y) { return (x + y) % 2 ? 10.0 : 0.0; }, [](int, int) { return 0.0; }});
    CTileDisplay two = ImageTile(2);
    two.m_autoscale_flag = 0;
    two.m_overlay_red_min = two.m_overlay_green_min = 0.0;
    two.m_overlay_red_max = 100.0;
    two.m_overlay_green_max = 50.0;
    ASSERT_EQ(two.BuildOverlayBitmap(file.get()), 1);
    // b = 1, g = 2: W + 3 + 2.
    EXPECT_EQ(two.m_image_bitmap.Width(), W + 5);
    EXPECT_EQ(Word(two.m_image_bitmap.GetPixel(5, 4)), 0xFFFF00u);
    EXPECT_EQ(Word(two.m_image_bitmap.GetPixel(5, 1)), 0xFF0000u);
    EXPECT_EQ(Word(two.m_image_bitmap.GetPixel(1, 4)), 0x00FF00u);
    // Key bars red, yellow, green at W + 2, W + 3, W + 4, full at the top.
    EXPECT_EQ(Word(two.m_image_bitmap.GetPixel(W + 2, 0)), 0xFF0000u);
    EXPECT_EQ(Word(two.m_image_bitmap.GetPixel(W + 3, 0)), 0xFFFF00u);
    EXPECT_EQ(Word(two.m_image_bitmap.GetPixel(W + 4, 0)), 0x00FF00u);
    EXPECT_EQ(Word(two.m_image_bitmap.GetPixel(W + 1, 0)), 0xFFFFFFu);

    CTileDisplay four = ImageTile(4);
    four.m_autoscale_flag = 0;
    four.m_overlay_red_max = 100.0;
    four.m_overlay_green_max = 50.0;
    four.m_overlay_blue_max = 10.0;
    four.m_colour_scale_min = 0.0;
    four.m_colour_scale_max = 1.0;
    int count = 0;
    double* grey = nullptr;
    ASSERT_TRUE(file->m_blocks[3].GetOrdinateArray(0, count, grey));
    grey[0] = 1.0;
    ASSERT_EQ(four.BuildOverlayBitmap(file.get()), 1);
    EXPECT_EQ(four.m_image_bitmap.Width(), W + 9 + 6);
    // Grey alone at 40 %; elsewhere colours at 60 % over 2/3 of that grey.
    EXPECT_EQ(Word(four.m_image_bitmap.GetPixel(0, 0)), 0x666666u);
    EXPECT_EQ(Word(four.m_image_bitmap.GetPixel(5, 4)), Word(qx::RGB(153, 153, 153)));

    // Images of different sizes build nothing.
    file->m_blocks[1].SetImageDimensions(6, 8);
    EXPECT_EQ(two.BuildOverlayBitmap(file.get()), 0);
    MetricContext dc;
    two.m_image_cached = 0;
    EXPECT_EQ(two.DrawOverlayTile(&dc, file.get(), 0, 1), 0);
}

TEST(ImageTile, OverlayTileDrawsKeyLines)
{
    auto file = MakeImageFile(16, 16, {[](int x, int) { return x; }, [](int, int y) { return y; },
                                       [](int x, int y) { return x + y; }});
    CTileDisplay tile = ImageTile(3);
    MetricContext dc;
    EXPECT_EQ(tile.Draw(&dc, file.get(), 0, TileDrawSwitches{}), 1);
    ASSERT_EQ(dc.CallsOf("StretchImage").size(), 1u);
    std::string joined;
    for (const std::string& t : Texts(dc))
        joined += t;
    EXPECT_NE(joined.find("Image 0 : Scale ["), std::string::npos);
    EXPECT_NE(joined.find("Image 1: Scale ["), std::string::npos);
    EXPECT_NE(joined.find("Image 2 : Scale ["), std::string::npos);
}

TEST(ImageTile, ThreeDTilePlacesEachImageOnItsPlane)
{
    // Three images at label values 0, 1, 2 in a 3D tile: each picture lands
    // centred in its own block's plane, drawn from the back one to the front.
    auto file = MakeImageFile(8, 8, {[](int x, int) { return x; }, [](int, int y) { return y; },
                                     [](int x, int y) { return x + y; }});
    file->GetExperiment().AddExperimentalVariable("Energy", kUnitsEV);
    for (int b = 0; b < 3; ++b) {
        file->GetBlock(b)->SetNumberOfExperimentalVariables(1);
        file->SetBlockLabelVariableValue(b, b);
    }
    CTileDisplay tile = ImageTile(3);
    tile.m_tile_geometry = 1;
    MetricContext dc;
    tile.CalcLayout(&dc);
    tile.SetBlocks(0, &dc, file.get(), {0, 1, 2}, 1);
    tile.PrepareBlockTransforms(&dc, file.get());
    for (int reverse : {0, 1}) {
        tile.m_reverse_flag = reverse;
        dc.ClearCalls();
        EXPECT_EQ(tile.Draw(&dc, file.get(), 1, TileDrawSwitches{}), 1);
        const auto images = dc.CallsOf("StretchImage");
        ASSERT_EQ(images.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const int slot = reverse ? i : 2 - i;
            const CBlockTransform& t = tile.m_blocks[slot].GetTransform();
            qx::CRect plane = dc.LPtoDP(qx::CRect(t.GetClientX1(), t.GetClientY1(), t.GetClientX2(), t.GetClientY2()));
            plane.NormalizeRect();  // the pictures are placed in device pixels
            qx::CRect drawn = images[i].rect;
            drawn.NormalizeRect();
            // The image, not its colour bar, is centred.
            const int image_width = drawn.Width() * 8 / images[i].image_size.cx;
            EXPECT_NEAR(drawn.left + image_width / 2, plane.CenterPoint().x, 3) << reverse << " " << i;
            EXPECT_NEAR(drawn.CenterPoint().y, plane.CenterPoint().y, 3) << reverse << " " << i;
            EXPECT_LE(drawn.Width(), plane.Width() + 3);
        }
        // Only the first picture drawn carries the colour bar.
        EXPECT_GT(images[0].image_size.cx, 8);
        EXPECT_EQ(images[1].image_size.cx, 8);
    }
    CTileDisplay empty = ImageTile(0);
    empty.m_tile_geometry = 1;
    EXPECT_EQ(empty.Draw(&dc, file.get(), 0, TileDrawSwitches{}), 0);
}

// A desktop whose image contexts keep what was drawn on them.
struct ImageCallsDesktop : qx::CHeadlessDesktop {
    std::vector<qx::DrawCall> calls;
    struct Context : qx::CRecordingDrawContext {
        Context(qx::CImageBuffer& image, std::vector<qx::DrawCall>& out)
            : qx::CRecordingDrawContext(qx::CRecordingDrawContext::ScreenCaps(), &image), m_out(out)
        {
        }
        ~Context() override { m_out.insert(m_out.end(), Calls().begin(), Calls().end()); }
        std::vector<qx::DrawCall>& m_out;
    };
    std::unique_ptr<qx::CDrawContext> CreateImageContext(qx::CImageBuffer& image, double) override
    {
        return std::make_unique<Context>(image, calls);
    }
};

TEST(ImageTile, EnergyAxesOverOneImage)
{
    // With the major axis lines switched on, a one-image tile draws the
    // image's energy scale twice over the picture in the axis colour.
    ImageCallsDesktop desktop;
    qx::SetDesktop(&desktop);
    auto file = MakeImageFile(40, 30, {[](int x, int y) { return x + y; }, [](int x, int) { return x; }});
    file->m_blocks[0].SetAbscissaStart(100.0);
    file->m_blocks[0].SetAbscissaIncrement(2.0);
    // Drawn in page units (y up) over the picture's pixels.
    qx::CImageBuffer scratch;
    scratch.Create(40, 30);
    qx::CRecordingDrawContext page(qx::CRecordingDrawContext::ScreenCaps(), &scratch);
    page.SetMapMode(qx::MapMode::LoMetric);
    const auto axis_lines = [&](int blocks, int axes) {
        CTileDisplay tile = ImageTile(blocks);
        tile.m_draw_major_axes_lines = axes;
        desktop.calls.clear();
        qx::CImageBuffer image;
        EXPECT_EQ(tile.BuildImageBitmap(file.get(), 0, &image, 0, 1, 0), 1);
        std::vector<int> rows;
        for (const qx::DrawCall& c : desktop.calls)
            if ((c.op == "LineTo" || c.op == "Polyline") && c.pen.colour == qx::RGB(0, 180, 0) && c.points.size() >= 2 &&
                c.points.front().y == c.points.back().y &&
                std::abs(c.points.back().x - c.points.front().x) == page.DPtoLP(qx::CPoint(40, 0)).x)
                rows.push_back(c.points.front().y);
        return rows;
    };
    EXPECT_EQ(axis_lines(1, 1),
              (std::vector<int>{page.DPtoLP(qx::CPoint(0, 27)).y, page.DPtoLP(qx::CPoint(0, 3)).y}));
    EXPECT_TRUE(axis_lines(1, 0).empty());
    EXPECT_TRUE(axis_lines(2, 1).empty());
    test::RestoreEnvironmentDesktop();
}

}  // namespace
