/*
 * Checks the Qt drawing backend by painting into image buffers and reading back single pixels, the
 * bounds of the ink or the whole image. Most drawing tests open a context in an inner block and
 * look at the image after the block, when the context is gone and its painting is complete. Many
 * draw in the LoMetric mapping, where a unit is 0.1 mm and y grows upwards, so points on the
 * surface have negative y. The later tests take pictures, printed pages and clipboard data through
 * the desktop and examine the files or bytes that result.
 */
#include "platform/DrawContext.h"
#include "platform/ImageBuffer.h"
#include "platform/Picture.h"
#include "platform/Printing.h"
#include "platform/VectorLanes.h"
#include "platform/headless/VectorLanesSwitch.h"
#include "platform/qt/QtDrawContext.h"
#include "support/ImageFixture.h"

#include "QtTestDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qx::CPoint;
using qx::CRect;
using qx::RGB;

// Both the usual background and the mark of an untouched pixel: InkBox counts whatever differs
// from it.
constexpr qx::COLORREF kWhite = RGB(255, 255, 255);
constexpr qx::COLORREF kBlack = RGB(0, 0, 0);

// Starts inside out, with left and top huge and right and bottom at -1, so the first pixel sets
// all four sides. The sides are inclusive: a single pixel at (5, 7) gives 5, 7, 5, 7.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

// Bounding box of the pixels that differ from white.
Box InkBox(const qx::CImageBuffer& image)
{
    // The image must start out white for this to work. A faint antialiased pixel counts as ink,
    // while something drawn in pure white does not.
    Box box;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.GetPixel(x, y) != kWhite) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Holds the desktop scope as a member, so that it exists before a test's body starts and outlasts
// the contexts made there.
class QtDrawing : public ::testing::Test {
protected:
    std::unique_ptr<qx::CDrawContext> Context(qx::CImageBuffer& image, double dpi = 96.0)
    {
        // The context paints into the caller's image, which must outlive it. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        auto dc = qx::Desktop().CreateImageContext(image, dpi);
        EXPECT_TRUE(dc);
        return dc;
    }
    test::CQtTestDesktopScope m_desktop;
};

TEST_F(QtDrawing, LinesLandOnTheirPixelsInEveryMapping)
{
    qx::CImageBuffer image(200, 200, kWhite);
    {
        // 254 dots per inch are 10 per millimetre, so one LoMetric unit is exactly one pixel and
        // the coordinates below can be read as pixels with y negated.
        auto dc = Context(image, 254.0);  // 0.1 mm per pixel
        dc->MoveTo(5, 10);
        dc->LineTo(50, 10);
        dc->SetMapMode(qx::MapMode::LoMetric);
        // A pen of width 0 draws one pixel wide in whatever mapping is set; column 21 beside the
        // line must stay white.
        dc->SelectPen(qx::Pen{qx::PenStyle::Solid, 0, RGB(255, 0, 0)});
        dc->MoveTo(20, -100);
        dc->LineTo(20, -150);  // x = 20 px, y from 100 to 150 px
        dc->SelectPen(qx::Pen{qx::PenStyle::Solid, 5, RGB(0, 0, 255)});
        dc->MoveTo(100, -180);
        dc->LineTo(190, -180);  // 5 units wide: five pixels
    }
    // This line was drawn before a pen was selected: the default pen is black and one pixel wide,
    // so the rows above and below are white.
    EXPECT_EQ(image.GetPixel(20, 10), kBlack);
    EXPECT_EQ(image.GetPixel(20, 9), kWhite);
    EXPECT_EQ(image.GetPixel(20, 11), kWhite);
    EXPECT_EQ(image.GetPixel(4, 10), kWhite);
    EXPECT_EQ(image.GetPixel(20, 120), RGB(255, 0, 0));
    EXPECT_EQ(image.GetPixel(21, 120), kWhite);
    int blue = 0;
    // Counts across the thick line at x = 150. Its centre is at y = 180, well inside the 20 rows
    // searched. Pixels must match the blue exactly, so a blended edge would not be counted.
    for (int y = 170; y < 190; ++y)
        blue += image.GetPixel(150, y) == RGB(0, 0, 255) ? 1 : 0;
    EXPECT_EQ(blue, 5);
}

// A spectrum can have far more points than one polyline call of some
// platforms takes; every segment is drawn, the last ones included.
TEST_F(QtDrawing, LongPolylinesDrawToTheirLastPoint)
{
    qx::CImageBuffer image(200, 100, kWhite);
    std::vector<CPoint> points;
    // These points run to and fro between x = 10 and x = 20 on one row. The last index, 34999, is
    // odd, so the run ends at (20, 10).
    for (int i = 0; i < 35000; ++i)
        points.push_back({i % 2 == 0 ? 10 : 20, 10});
    // The second run goes from (20, 50) to x = 20 + 4999 * 170 / 4999 = 190. The segment joining
    // the two runs drops down column 20, which is why (20, 30) is tested.
    for (int i = 0; i < 5000; ++i)
        points.push_back({20 + i * 170 / 4999, 50});
    {
        auto dc = Context(image);
        dc->Polyline(points);
    }
    // Antialiased joins may leave a vertex pixel a little lighter than black.
    auto dark = [&](int x, int y) { return qx::GetGValue(image.GetPixel(x, y)) < 100; };
    EXPECT_TRUE(dark(15, 10));
    EXPECT_TRUE(dark(20, 30)) << "the step down after point 35,000";
    // One pixel before the end point at 190, so this fails if the tail of the line is cut off; 192
    // lies beyond the end.
    EXPECT_TRUE(dark(189, 50));
    EXPECT_EQ(image.GetPixel(192, 50), kWhite);
}

TEST_F(QtDrawing, ClipsToARectangleAndAUnion)
{
    qx::CImageBuffer image(100, 100, kWhite);
    {
        auto dc = Context(image);
        // SelectClipRect sets the first rectangle and AddClipRect joins a second to it; painting
        // reaches both, not the space between them.
        dc->SelectClipRect(CRect(10, 10, 30, 30));
        dc->AddClipRect(CRect(60, 60, 80, 80));
        dc->SelectBrush(qx::SolidBrush(RGB(0, 128, 0)));
        // Without a pen the rectangle has no outline, so the brush alone colours the tested
        // pixels.
        dc->SelectPen(qx::kNullPen);
        dc->Rectangle(CRect(0, 0, 100, 100));
    }
    EXPECT_EQ(image.GetPixel(20, 20), RGB(0, 128, 0));
    EXPECT_EQ(image.GetPixel(70, 70), RGB(0, 128, 0));
    EXPECT_EQ(image.GetPixel(45, 45), kWhite);
    // This point has the second rectangle's x and the first one's y. It would be green if the clip
    // were the box around both.
    EXPECT_EQ(image.GetPixel(70, 20), kWhite);
}

// Draws marks over a mixed scene twice and expects the first picture back, byte for byte. XOR with
// the same value twice cancels out, but a pixel blended at a soft edge would not return.
TEST_F(QtDrawing, XorTwiceRestoresThePicture)
{
    qx::CImageBuffer image(160, 120, kWhite);
    auto scene = [&] {
        auto dc = Context(image);
        dc->FillSolidRect(CRect(0, 0, 80, 120), RGB(30, 90, 200));
        dc->SelectPen(qx::Pen{qx::PenStyle::Dash, 0, RGB(250, 10, 10)});
        dc->Ellipse(CRect(20, 20, 140, 100));
        dc->SetTextColor(RGB(0, 120, 0));
        dc->TextOut(10, 50, "C 1s");
    };
    scene();
    // A full copy, taken before the marks, to compare with afterwards.
    const qx::CImageBuffer original = image;
    auto marks = [&] {
        auto dc = Context(image);
        // At 96 dpi a unit is about 0.38 pixels, so 300 units come to about 113 pixels. Both
        // passes must round these fractions alike, or leftovers would remain.
        dc->SetMapMode(qx::MapMode::LoMetric);  // marks in the view's units
        dc->SetROP2(qx::RasterOp::XorPen);
        dc->SelectPen(qx::kWhitePen);
        dc->SelectBrush(qx::kNullBrush);
        const std::vector<CPoint> band{{10, -10}, {10, -250}, {300, -250}, {300, -10}, {10, -10}};
        dc->Polyline(band);
        dc->SelectPen(qx::Pen{qx::PenStyle::Dot, 0, kWhite});
        dc->MoveTo(150, 0);
        dc->LineTo(150, -300);
        // This mode inverts the XOR result. A brush value of 220 on white gives the inverse of 255
        // ^ 220 = 35, which is 220; drawn again on 220 it gives the inverse of 0, which is 255.
        // The brush thus shows its own colour on white and still cancels out.
        dc->SetROP2(qx::RasterOp::NotXorPen);
        dc->SelectBrush(qx::SolidBrush(RGB(255, 220, 220)));
        dc->SelectPen(qx::kNullPen);
        dc->Polygon(std::vector<CPoint>{{50, -50}, {250, -60}, {120, -200}});
        // The focus rectangle has to disappear on the second pass as well.
        dc->DrawFocusRect(CRect(20, -20, 200, -200));
    };
    marks();
    // Needed beside the final check, which would also hold if the marks drew nothing at all.
    EXPECT_NE(image, original) << "the marks show";
    marks();
    EXPECT_EQ(image, original) << "drawn again they are gone";
}

TEST_F(QtDrawing, RotatedTextStaysInsideItsRectangle)
{
    // The escapement turns from logical x towards logical -y: with y growing
    // upwards (the views' metric mapping) -900 reads upwards.
    struct Case {
        qx::MapMode mode;
        // In tenths of a degree: 900 is a quarter turn.
        int escapement;
        bool reads_up;  // reads upwards, glyph tops face left, the text lies right of the point
    };
    for (const Case& c : {Case{qx::MapMode::Text, 900, true}, Case{qx::MapMode::Text, -900, false},
                          Case{qx::MapMode::LoMetric, -900, true}, Case{qx::MapMode::LoMetric, 900, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", escapement " << c.escapement);
        qx::CImageBuffer image(300, 300, kWhite);
        qx::CSize extent;
        {
            auto dc = Context(image);
            dc->SetMapMode(c.mode);
            qx::LogFont font;
            // A negative height asks for the height of the characters without the cell's extra
            // space. In LoMetric at 96 dpi these 24 units come to about 9 pixels.
            font.height = -24;
            font.face = "Times New Roman";
            font.escapement = c.escapement;
            dc->SelectFont(font);
            dc->SetBkMode(qx::BkMode::Transparent);
            // The extent is that of the text as if unrotated, converted to pixels. For vertical
            // text cx therefore limits the height of the ink and cy its width.
            extent = dc->LPtoDP(dc->GetTextExtent("Binding Energy"));
            // Converting from device coordinates puts the anchor on pixel (150, 150) in both
            // mappings, so the limits below need no case for the mapping.
            dc->TextOut(dc->DPtoLP(CPoint(150, 150)), "Binding Energy");
        }
        const Box ink = InkBox(image);
        ASSERT_FALSE(ink.Empty());
        const int slack = 2;
        if (c.reads_up) {
            // Reading upwards, the text starts at the anchor, runs up by cx and extends to the
            // right by cy; the other branch is the mirror image, down and to the left.
            EXPECT_GE(ink.left, 150 - slack);
            EXPECT_LE(ink.right, 150 + extent.cy + slack);
            EXPECT_GE(ink.top, 150 - extent.cx - slack);
            EXPECT_LE(ink.bottom, 150 + slack);
        } else {
            EXPECT_GE(ink.left, 150 - extent.cy - slack);
            EXPECT_LE(ink.right, 150 + slack);
            EXPECT_GE(ink.top, 150 - slack);
            EXPECT_LE(ink.bottom, 150 + extent.cx + slack);
        }
        // The limits alone could be met by less ink than expected; this ratio rules out text that
        // lies flat.
        EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left)) << "the text runs vertically";
    }
}

// Needs the Liberation fonts on the machine, since the family that is really used gets compared,
// not the one asked for.
TEST_F(QtDrawing, FontsMapToMetricCompatibleFacesAndMeasure)
{
    qx::CImageBuffer image(10, 10);
    auto dc = Context(image);
    auto* qt = dynamic_cast<qx::qt::CQtDrawContext*>(dc.get());
    ASSERT_TRUE(qt);
    qx::LogFont font;
    font.height = -20;
    for (const auto& [face, installed] : std::vector<std::pair<std::string, std::string>>{
             {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"}, {"MS Sans Serif", "Liberation Sans"}}) {
        font.face = face;
        dc->SelectFont(font);
        // QFontInfo reports the font that Qt settled on, whereas QFont would repeat the request.
        // The context is still in its pixel mapping here, so -20 is also the height in pixels.
        const QFont drawn = qx::qt::CQtDrawContext::MakeFont(font, -20, dc->Caps().dpi_y);
        EXPECT_EQ(QFontInfo(drawn).family().toStdString(), installed) << face;
    }
    // The font measured is the last one the loop selected, at height -20. The cell may be taller
    // than the 20 asked for, but not lower.
    const qx::TextMetrics tm = dc->GetTextMetrics();
    EXPECT_GE(tm.height, 20);
    EXPECT_EQ(tm.height, tm.ascent + tm.descent);
    const qx::CSize one = dc->GetTextExtent("1");
    const qx::CSize mg = dc->GetTextExtent("Mg");
    EXPECT_GT(mg.cx, one.cx);
    EXPECT_EQ(mg.cy, tm.height);
    // A positive height asks for the cell height.
    font.height = 30;
    dc->SelectFont(font);
    EXPECT_NEAR(dc->GetTextMetrics().height, 30, 1);
    // The same font at 0.1 mm on a 254 dpi surface: heights are in logical units.
    qx::CImageBuffer print(10, 10);
    auto fine = Context(print, 254.0);
    fine->SetMapMode(qx::MapMode::LoMetric);
    // 50 units are the height of the characters; the expected 57 is the whole cell. The result
    // must be in logical units, which are one pixel each on this surface.
    font.height = -50;
    fine->SelectFont(font);
    EXPECT_NEAR(fine->GetTextMetrics().height, 57, 3);
}

// Yellow differs from white, so the ink box measures the whole background block behind the text.
// Its middle can be compared with the rectangle's, whatever the shapes of the letters.
TEST_F(QtDrawing, CentredSingleLineTextAndOpaqueBackground)
{
    qx::CImageBuffer image(200, 100, kWhite);
    {
        auto dc = Context(image);
        qx::LogFont font;
        font.height = -16;
        dc->SelectFont(font);
        dc->SetBkMode(qx::BkMode::Opaque);
        dc->SetBkColor(RGB(255, 255, 0));
        CRect r(0, 0, 200, 100);
        dc->DrawText("Error Opening VAMAS File", r,
                     qx::DT_CENTER | qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX);
    }
    const Box ink = InkBox(image);
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 3);
    EXPECT_EQ(image.GetPixel(ink.left, ink.top), RGB(255, 255, 0)) << "opaque background behind the text";
}

TEST_F(QtDrawing, ImagesStretchWithoutSmoothingAndRoundTripThroughPng)
{
    // Two by two pixels stretched to 100 by 100, so each source pixel becomes a block of 50 by 50.
    const qx::CImageBuffer tile =
        qx::test::ImageOfRows({{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), RGB(10, 20, 30)}});
    qx::CImageBuffer image(100, 100, kWhite);
    {
        auto dc = Context(image);
        dc->StretchImage(tile, CRect(0, 0, 100, 100));
        // Drawn after the stretch, so the edge lies over the tile's outermost pixels.
        dc->DrawEdgeRaised(CRect(0, 0, 100, 100));
    }
    EXPECT_EQ(image.GetPixel(25, 25), RGB(255, 0, 0));
    EXPECT_EQ(image.GetPixel(75, 25), RGB(0, 255, 0));
    // Columns 49 and 50 in row 50 are neighbours in different blocks: the change of colour has to
    // fall exactly between them.
    EXPECT_EQ(image.GetPixel(49, 50), RGB(0, 0, 255));
    EXPECT_EQ(image.GetPixel(50, 50), RGB(10, 20, 30));
    // Row 30 crosses red and green. The two outermost columns on either side are left out because
    // the raised edge covers them.
    for (int x = 2; x < 98; ++x) {
        const qx::COLORREF c = image.GetPixel(x, 30);
        EXPECT_TRUE(c == RGB(255, 0, 0) || c == RGB(0, 255, 0)) << "no blended column at " << x;
    }
    EXPECT_EQ(image.GetPixel(0, 50), qx::GetSysColour(qx::SysColour::ButtonLight));
    EXPECT_EQ(image.GetPixel(99, 50), qx::GetSysColour(qx::SysColour::ButtonDarkShadow));

    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("tile.png").toStdString();
    ASSERT_TRUE(qx::Desktop().SaveImage(image, path));
    const auto loaded = qx::Desktop().LoadImage(path);
    ASSERT_TRUE(loaded);
    // PNG is lossless, so the image read back must be equal in every pixel.
    EXPECT_EQ(*loaded, image);
    EXPECT_FALSE(qx::Desktop().LoadImage(QDir(dir.path()).filePath("missing.bmp").toStdString()));
    // A missing folder makes saving fail, and a missing file above gives an empty result; neither
    // call may report success.
    EXPECT_FALSE(qx::Desktop().SaveImage(image, QDir(dir.path()).filePath("no/such/dir/x.png").toStdString()));
}

// Two pages of text for the print tests.
class CTwoPages : public qx::IPrintable {
public:
    bool OnPreparePrinting(qx::CPrintInfo& info) override
    {
        // The page count set here makes OnPrint run once for page 1 and once for page 2.
        info.max_page = 2;
        return true;
    }
    // This mapping is why OnPrint uses negative y.
    void OnPrepareDC(qx::CDrawContext& dc, qx::CPrintInfo*) override { dc.SetMapMode(qx::MapMode::LoMetric); }
    void OnPrint(qx::CDrawContext& dc, qx::CPrintInfo& info) override
    {
        // Noted from inside the callback, because the print context is not available to the test
        // itself.
        printing = dc.IsPrinting();
        dpi = dc.Caps().dpi_x;
        dc.TextOut(100, -100, info.current_page == 1 ? "first page" : "second page");
        dc.Rectangle(CRect(100, -200, 1000, -1000));
    }
    // Both start at values that fail the test if OnPrint does not run.
    bool printing = false;
    double dpi = 0;
};

TEST_F(QtDrawing, DenseCurveWrittenIntoTheImageMatchesThePaintedRectangles)
{
    // A one-pixel curve of about six points per pixel column, or of 1.6,
    // rising and falling, reaches the image as column runs: written
    // straight into the pixels under a single clip rectangle, painted as
    // rectangles under a clip of two. The same region both ways must give
    // the same bytes, whichever way the curve runs.
    std::vector<CPoint> curve, sparse;
    // Integer division puts six points in each of the columns 20 to 219. The waves add up to at
    // most 75, so y stays between 25 and 175 and the uncut curve fits the image.
    for (int i = 0; i < 1200; ++i)
        curve.emplace_back(20 + i / 6, 100 + static_cast<int>(std::lround(60.0 * std::sin(i * 0.05) +
                                                                          15.0 * std::sin(i * 1.7))));
    // 320 points over the same 200 columns, 1.6 per column. The step is 3.75 times as long, and so
    // are the factors: 0.05 becomes 0.1875 and 1.7 becomes 6.375. It is the same curve, sampled
    // more thinly.
    for (int i = 0; i < 320; ++i)
        sparse.emplace_back(20 + i * 5 / 8, 100 + static_cast<int>(std::lround(60.0 * std::sin(i * 0.1875) +
                                                                               15.0 * std::sin(i * 6.375))));
    std::vector<CPoint> leftwards(curve.rbegin(), curve.rend());
    struct Case {
        const char* name;
        CRect clip;  // split into its top and bottom halves for the painted path
    };
    const Case cases[] = {
        {"whole image", CRect(0, 0, 240, 200)},
        {"cut on all sides", CRect(50, 70, 180, 140)},
        {"outside the curve", CRect(225, 0, 240, 200)},
    };
    // Wide lanes allowed again however the test ends.
    struct QtDrawingLanesReset {
        // A destructor also runs when an ASSERT leaves the test early. The inner loop ends with
        // wide lanes off, and that setting would otherwise carry over to later tests.
        ~QtDrawingLanesReset() { qx::AllowWideVectorLanes(true); }
    } lanes_reset;
    for (const Case& c : cases) {
        for (const std::vector<CPoint>* points : {&curve, &leftwards, &sparse}) {
            for (const bool wide : {true, false}) {
                // The runs written with 256-bit lanes where the processor has them, and with 128-bit.
                qx::AllowWideVectorLanes(wide);
                SCOPED_TRACE(testing::Message() << c.name
                                                << (points == &curve ? "" : points == &sparse ? ", sparse" : ", leftwards")
                                                << (wide ? "" : ", narrow lanes"));
                const auto draw = [&](bool split) {
                    qx::CImageBuffer image(240, 200, kWhite);
                    auto dc = Context(image);
                    // The halves meet at this row without gap or overlap, so both clips cover the
                    // same region: 70 to 140 splits at 105.
                    const int middle = (c.clip.top + c.clip.bottom) / 2;
                    if (split) {
                        dc->SelectClipRect(CRect(c.clip.left, c.clip.top, c.clip.right, middle));
                        dc->AddClipRect(CRect(c.clip.left, middle, c.clip.right, c.clip.bottom));
                    } else {
                        dc->SelectClipRect(c.clip);
                    }
                    dc->SelectPen(qx::Pen{qx::PenStyle::Solid, 0, RGB(200, 30, 40)});
                    dc->Polyline(points->data(), static_cast<int>(points->size()));
                    // The context refers to the local image, so it is ended before the image is
                    // returned; its painting is then complete.
                    dc.reset();
                    return image;
                };
                const qx::CImageBuffer direct = draw(false), painted = draw(true);
                EXPECT_EQ(direct, painted);
                const Box ink = InkBox(direct);
                // 219 is the last column of the curve. A clip that starts beyond it must leave the
                // image white, and the remaining checks do not apply.
                if (c.clip.left > 219) {
                    EXPECT_TRUE(ink.Empty());
                    continue;
                }
                ASSERT_FALSE(ink.Empty());
                // The tighter of the curve's own limits and the clip's applies. For the clip from
                // 50 to 180 the ink lies in columns 50 to 179, as the right side is exclusive.
                EXPECT_GE(ink.left, std::max(20, c.clip.left));
                EXPECT_LE(ink.right, std::min(219, c.clip.right - 1));
                EXPECT_GE(ink.top, c.clip.top);
                EXPECT_LE(ink.bottom, c.clip.bottom - 1);
                // Uncut, every column of the curve is inked: no gaps between the runs.
                for (int x = ink.left; c.clip.top == 0 && x <= ink.right; ++x) {
                    // Reached for the whole image alone: the cut clip starts at row 70, and the
                    // one outside the curve has already been skipped.
                    bool inked = false;
                    for (int y = 0; y < 200 && !inked; ++y)
                        inked = direct.GetPixel(x, y) != kWhite;
                    EXPECT_TRUE(inked) << "column " << x;
                }
            }
        }
    }
}

TEST_F(QtDrawing, PicturesAsSvgAndPrintingToPdf)
{
    QTemporaryDir dir;
    const std::string svg_path = QDir(dir.path()).filePath("page_Page001-of-001.svg").toStdString();
    qx::PictureSpec spec{svg_path, qx::CSize(15240, 11854), 96.0, "tiles"};
    auto picture = qx::Desktop().CreatePicture(spec);
    ASSERT_TRUE(picture);
    qx::CDrawContext& dc = picture->Context();
    EXPECT_TRUE(dc.IsPicture());
    // A picture records drawing commands, so it does not report itself as a raster surface.
    EXPECT_FALSE(dc.Caps().raster);
    dc.SetMapMode(qx::MapMode::LoMetric);
    dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 3, RGB(200, 0, 0)});
    dc.MoveTo(0, 0);
    dc.LineTo(1000, -1000);
    dc.TextOut(100, -100, "Survey");
    // Finish completes the picture; the file and Data are read after it.
    ASSERT_TRUE(picture->Finish());
    QFile file(QString::fromStdString(svg_path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    EXPECT_TRUE(svg.contains("<svg"));
    // The word can be found in the file because text is stored as text, not as outlines.
    EXPECT_TRUE(svg.contains("Survey"));
    // The bytes in memory and those on disk have to be the same.
    EXPECT_EQ(picture->Data(), svg.toStdString());

    CTwoPages pages;
    const std::string pdf = QDir(dir.path()).filePath("report.pdf").toStdString();
    // The result is the number of pages printed.
    EXPECT_EQ(qx::Desktop().Print(pages, qx::PrintRequest{false, true, pdf, "", ""}), 2);
    EXPECT_TRUE(pages.printing);
    EXPECT_GE(pages.dpi, 300.0);
    QFile out(QString::fromStdString(pdf));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.read(5).startsWith("%PDF"));
    // The SVG and the PDF are the two files expected in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
}

TEST_F(QtDrawing, ClipboardCarriesTextAndPictures)
{
    // Tabs and carriage returns must survive the round trip unchanged, as they separate the cells
    // and rows of a table.
    ASSERT_TRUE(qx::Desktop().SetClipboardText("Name\tArea\r\nC 1s\t1234.5\r\n"));
    EXPECT_EQ(qx::Desktop().GetClipboardText(), std::optional<std::string>("Name\tArea\r\nC 1s\t1234.5\r\n"));
    qx::CImageBuffer bitmap(20, 10, RGB(1, 2, 3));
    auto picture = qx::Desktop().CreatePicture({{}, qx::CSize(2540, 2540), 96.0, ""});
    picture->Context().Rectangle(CRect(10, 10, 50, 50));
    ASSERT_TRUE(picture->Finish());
    // One call puts the picture on the clipboard in two forms, the vector data and the bitmap, so
    // that a program can take the one it understands.
    ASSERT_TRUE(qx::Desktop().SetClipboardPicture(picture->Data(), &bitmap));
    // Reads through Qt's own clipboard rather than the desktop, to see the formats that other
    // programs are offered.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat("image/svg+xml"));
    EXPECT_TRUE(data->hasFormat("image/png"));
    EXPECT_TRUE(data->data("image/svg+xml").contains("<svg"));
}

}  // namespace
