/*
 * Checks the drawing context by recording instead of showing: each drawing call is kept with its
 * points, pen, brush, raster operation and mapping mode, and the tests read these records back.
 * Logical coordinates pass through the mapping mode and the two origins to reach device pixels,
 * while clips and saved states are followed through changes of mapping. Given a target image, the
 * context also paints fills, pixels and images into it. The image buffer's limits are tested at
 * the end.
 */
#include "platform/DrawContext.h"
#include "platform/ImageBuffer.h"
#include "platform/SysColours.h"
#include "platform/headless/RecordingDrawContext.h"
#include "support/ImageFixture.h"

#include <gtest/gtest.h>

namespace {

using qx::CPoint;
using qx::CRect;
using qx::CSize;
using qx::MapMode;

// A device with the same resolution both ways and a fixed size of 2000 by 1500 pixels, which is
// also the clip box when no clip is set.
qx::DeviceCaps Dpi(double dpi)
{
    qx::DeviceCaps caps;
    caps.dpi_x = caps.dpi_y = dpi;
    caps.size = CSize(2000, 1500);
    return caps;
}

TEST(DrawContext, MappingModesConvertBothWays)
{
    // In the metric and English modes y grows upwards, so a negative logical y lands at a positive
    // device y. At 127 dpi, 100 units of 0.1 mm are 10 mm, which is 10 / 25.4 * 127 = 50 pixels.
    // The values are chosen to come out whole, so the way back gives the same point.
    struct Case {
        MapMode mode;
        double dpi;
        CPoint logical;
        CPoint device;
    };
    // 254 dpi: one 0.1 mm unit is one pixel; 100 dpi: one 0.01 inch unit is one pixel.
    const Case cases[] = {
        {MapMode::Text, 96, {12, 34}, {12, 34}},
        {MapMode::LoMetric, 254, {100, -200}, {100, 200}},
        {MapMode::LoMetric, 127, {100, -200}, {50, 100}},
        {MapMode::HiMetric, 254, {1000, -500}, {100, 50}},
        {MapMode::LoEnglish, 100, {30, -40}, {30, 40}},
        {MapMode::HiEnglish, 100, {300, -400}, {30, 40}},
    };
    for (const Case& c : cases) {
        qx::CRecordingDrawContext dc(Dpi(c.dpi));
        dc.SetMapMode(c.mode);
        EXPECT_EQ(dc.LPtoDP(c.logical), c.device) << static_cast<int>(c.mode);
        EXPECT_EQ(dc.DPtoLP(c.device), c.logical) << static_cast<int>(c.mode);
    }
}

TEST(DrawContext, OriginsMoveTheMapping)
{
    qx::CRecordingDrawContext dc(Dpi(254));
    dc.SetMapMode(MapMode::LoMetric);
    dc.SetViewportOrg(CPoint(-10, -300));  // scrolled by (10, 300) pixels
    EXPECT_EQ(dc.LPtoDP(CPoint(0, 0)), CPoint(-10, -300));
    // The viewport origin is added in pixels: x is 10 - 10 = 0 and y is 300 - 300 = 0.
    EXPECT_EQ(dc.LPtoDP(CPoint(10, -300)), CPoint(0, 0));
    // The window origin is the logical point that lands on the viewport origin, so (5, 5) now maps
    // to (-10, -300).
    dc.SetWindowOrg(CPoint(5, 5));
    EXPECT_EQ(dc.LPtoDP(CPoint(5, 5)), CPoint(-10, -300));
    EXPECT_EQ(dc.LPtoDP(CSize(100, 100)), CSize(100, 100)) << "lengths are positive in every mode";
}

TEST(DrawContext, ClipIsKeptInDeviceUnitsAndRestored)
{
    qx::CRecordingDrawContext dc(Dpi(254));
    // Saved before the mapping and the clip change, so restoring this level brings back text mode
    // and no clip.
    const int level = dc.SaveDC();
    dc.SetMapMode(MapMode::LoMetric);
    dc.SelectClipRect(CRect(100, -100, 300, -200));
    // The second rectangle is joined to the first. On the device they are (100, 100, 300, 200) and
    // (500, 100, 600, 150), and the box around both is (100, 100, 600, 200); the gap between them
    // does not show in it.
    dc.AddClipRect(CRect(500, -100, 600, -150));
    EXPECT_EQ(dc.GetClipBox(), CRect(100, -200, 600, -100));
    // Changing the mapping afterwards does not move the clip on the device.
    dc.SetMapMode(MapMode::Text);
    EXPECT_EQ(dc.GetClipBox(), CRect(100, 100, 600, 200));
    dc.RestoreDC(level);
    EXPECT_FALSE(dc.HasClip());
    EXPECT_EQ(dc.GetMapMode(), MapMode::Text) << "the state saved was MM_TEXT";
    EXPECT_EQ(dc.GetClipBox(), CRect(0, 0, 2000, 1500));
}

TEST(DrawContext, SaveAndRestoreLevels)
{
    qx::CRecordingDrawContext dc;
    dc.SelectPen(qx::Pen{qx::PenStyle::Dash, 3, qx::RGB(1, 2, 3)});
    const int first = dc.SaveDC();
    dc.SetTextColor(qx::RGB(255, 0, 0));
    dc.SaveDC();
    dc.SetROP2(qx::RasterOp::XorPen);
    // -1 returns to the latest save, made after the text colour was set but before the raster
    // operation, so red stays and XorPen goes.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetROP2(), qx::RasterOp::CopyPen);
    EXPECT_EQ(dc.GetTextColor(), qx::RGB(255, 0, 0));
    // The pen was selected before the first save and therefore survives, while the text colour
    // returns to black. Restoring also removes the level, so both later attempts fail.
    EXPECT_TRUE(dc.RestoreDC(first));
    EXPECT_EQ(dc.GetTextColor(), qx::RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPen().width, 3);
    EXPECT_FALSE(dc.RestoreDC(first)) << "that level is gone";
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(DrawContext, RecordsCallsWithTheAttributesInForce)
{
    qx::CRecordingDrawContext dc;
    const qx::Pen red{qx::PenStyle::DashDot, 2, qx::RGB(255, 0, 0)};
    dc.SelectPen(red);
    dc.SelectBrush(qx::SolidBrush(qx::RGB(0, 0, 255)));
    dc.SetROP2(qx::RasterOp::NotXorPen);
    dc.MoveTo(1, 2);
    dc.LineTo(3, 4);
    const std::vector<CPoint> poly{{0, 0}, {10, 0}, {10, 10}};
    dc.BeginPath();
    dc.Polygon(poly);
    dc.EndPath();
    dc.FillPath();

    const auto lines = dc.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    // A LineTo record starts at the current position, here the one set by MoveTo, and so holds
    // both ends of the line.
    EXPECT_EQ(lines[0].points, (std::vector<CPoint>{{1, 2}, {3, 4}}));
    EXPECT_EQ(lines[0].pen, red);
    EXPECT_EQ(lines[0].rop, qx::RasterOp::NotXorPen);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(3, 4));
    const auto polygons = dc.CallsOf("Polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_TRUE(polygons[0].in_path);
    EXPECT_EQ(polygons[0].brush.colour, qx::RGB(0, 0, 255));
    // FillPath comes after EndPath, so it is not marked as part of the path it fills.
    EXPECT_FALSE(dc.CallsOf("FillPath")[0].in_path);
}

TEST(DrawContext, RecordingTextMeasuresAndCalcRect)
{
    qx::CRecordingDrawContext dc;
    qx::LogFont font;
    font.height = -20;  // character height 20
    dc.SelectFont(font);
    const qx::TextMetrics tm = dc.GetTextMetrics();
    EXPECT_EQ(tm.height, 23);
    EXPECT_EQ(tm.ascent + tm.descent, tm.height);
    // The recorder measures with fixed numbers, not a real font: two letters are 20 wide and 23
    // high here, so the measured rectangle below runs from (10, 10) to (10 + 20, 10 + 23).
    EXPECT_EQ(dc.GetTextExtent("Mg"), CSize(20, 23));

    CRect r(10, 10, 10, 10);
    dc.DrawText("Mg", r, qx::DT_CALCRECT | qx::DT_SINGLELINE);
    EXPECT_EQ(r, CRect(10, 10, 30, 33));
    EXPECT_TRUE(dc.CallsOf("DrawText").empty()) << "measuring draws nothing";
    // With y up the rectangle grows downwards, to smaller y.
    dc.SetMapMode(MapMode::LoMetric);
    CRect up(0, 0, 0, 0);
    dc.DrawText("Mg", up, qx::DT_CALCRECT);
    EXPECT_LT(up.bottom, up.top);
}

TEST(DrawContext, RaisedEdgeAndFocusRectWorkInDevicePixels)
{
    qx::CRecordingDrawContext dc(Dpi(254));
    dc.SetMapMode(MapMode::LoMetric);
    dc.SelectPen(qx::kBlackPen);
    dc.DrawEdgeRaised(CRect(10, -10, 110, -60));
    const auto lines = dc.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 8u) << "four sides, outer and inner";
    EXPECT_EQ(lines[0].map_mode, MapMode::Text);
    // The rectangle covers device rows 10 to 60 with the lower edge excluded, so the last row
    // inside it is 59, where the first line starts.
    EXPECT_EQ(lines[0].points.front(), CPoint(10, 59));
    EXPECT_EQ(lines[0].pen.colour, qx::GetSysColour(qx::SysColour::ButtonLight));
    EXPECT_EQ(lines[2].pen.colour, qx::GetSysColour(qx::SysColour::ButtonDarkShadow));
    EXPECT_EQ(dc.GetMapMode(), MapMode::LoMetric) << "the mapping is restored";
    EXPECT_EQ(dc.GetPen(), qx::kBlackPen);

    dc.DrawFocusRect(CRect(0, 0, 100, -100));
    const auto rects = dc.CallsOf("Rectangle");
    ASSERT_EQ(rects.size(), 1u);
    // An exclusive-or pen lets a second drawing of the same rectangle erase it, and the null brush
    // leaves the inside alone.
    EXPECT_EQ(rects[0].rop, qx::RasterOp::XorPen);
    EXPECT_EQ(rects[0].brush.style, qx::BrushStyle::Null);
    EXPECT_EQ(rects[0].rect, CRect(0, 0, 100, 100));
}

TEST(DrawContext, RecordingContextPaintsFillsPixelsAndImagesIntoItsTarget)
{
    qx::CImageBuffer target(8, 4, qx::RGB(255, 255, 255));
    qx::DeviceCaps caps;
    caps.size = CSize(8, 4);
    // The context is given the target's address, so the image must stay alive while the context
    // paints. The size in caps matches the image.
    qx::CRecordingDrawContext dc(caps, &target);
    dc.FillSolidRect(CRect(0, 0, 2, 4), qx::RGB(255, 0, 0));
    dc.SetPixel(CPoint(7, 3), qx::RGB(0, 255, 0));
    // A 2 x 1 image stretched over columns 4..7: each source pixel fills two columns, no blending.
    const qx::CImageBuffer image = qx::test::ImageOfRows({{qx::RGB(10, 20, 30), qx::RGB(40, 50, 60)}});
    dc.StretchImage(image, CRect(4, 0, 8, 2));
    EXPECT_EQ(target.GetPixel(1, 3), qx::RGB(255, 0, 0));
    // The right edge of a fill is excluded: a rectangle from 0 to 2 paints columns 0 and 1 and
    // leaves column 2 white.
    EXPECT_EQ(target.GetPixel(2, 0), qx::RGB(255, 255, 255));
    EXPECT_EQ(target.GetPixel(7, 3), qx::RGB(0, 255, 0));
    EXPECT_EQ(target.GetPixel(4, 1), qx::RGB(10, 20, 30));
    EXPECT_EQ(target.GetPixel(5, 0), qx::RGB(10, 20, 30));
    EXPECT_EQ(target.GetPixel(6, 0), qx::RGB(40, 50, 60));
}

TEST(DrawContext, FitTextToWidthKeepsTheLongestStartThatFitsWithDots)
{
    qx::CRecordingDrawContext dc;
    // Widths are measured from the context itself, so the cases do not depend on the size of the
    // default font.
    const int one = dc.GetTextExtent("a").cx;
    const int dots = dc.GetTextExtent("...").cx;
    struct Case {
        std::string text;
        int width;
        int margin;
        std::string result;
        bool fits;
    };
    // The margin counts against the width: six letters plus 12 just fit, and one pixel less forces
    // dots. The dots take room as well, so only "ab" is kept. When not even one letter fits beside
    // the dots, a single dot is left, even at width 0.
    const Case cases[] = {
        {"abcdef", 6 * one + 12, 12, "abcdef", true},
        {"abcdef", 6 * one + 11, 12, "ab...", false},
        {"", 0, 12, "", true},
        {"abcdefgh", 3 * one + 12 + dots, 12, "abc...", false},
        {"Carbonate", dc.GetTextExtent("Car").cx + dots + 4, 4, "Car...", false},
        {"abcdef", one + 12 + dots - 1, 12, ".", false},
        {"a", 0, 12, ".", false},
    };
    for (const Case& c : cases) {
        // FitTextToWidth shortens the string in place, so each case works on a copy.
        std::string text = c.text;
        EXPECT_EQ(dc.FitTextToWidth(text, c.width, c.margin), c.fits) << c.text << " " << c.width;
        EXPECT_EQ(text, c.result) << c.text << " " << c.width;
    }
}

TEST(ImageBuffer, RefusesBadSizesAndReadsOutOfRangePixelsAsBlack)
{
    qx::CImageBuffer image;
    // A refused size returns false and leaves the image empty, and the same object can still be
    // created with a good size afterwards.
    EXPECT_FALSE(image.Create(0, 10));
    EXPECT_FALSE(image.Create(10, qx::CImageBuffer::kMaxSide + 1));
    EXPECT_TRUE(image.IsEmpty());
    ASSERT_TRUE(image.Create(3, 2, qx::RGB(1, 2, 3)));
    EXPECT_EQ(image.GetPixel(2, 1), qx::RGB(1, 2, 3));
    EXPECT_EQ(image.GetPixel(5, 5), qx::RGB(0, 0, 0));
    EXPECT_EQ(image.GetPixel(-1, 0), qx::RGB(0, 0, 0));
    EXPECT_EQ(image.Data()[0], 0xFF010203u) << "0xFFRRGGBB words";
}

}  // namespace
