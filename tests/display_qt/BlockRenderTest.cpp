// A block drawn by the Qt backend into PNG pictures: the sixteen symbol
// shapes and the bar, and a fitted block with its region, background,
// components, envelope, residual and statistics on linear and log axes.
// With QUORXPS_BLOCK_PICTURES=<folder> the pictures are also written there.
#include "../display/BlockDisplayTestSupport.h"

#include "fit/Component.h"
#include "fit/LineShape.h"
#include "platform/qt/QtImageDrawContext.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "settings/Settings.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

using display_test::BlockScene;

// 254 dots per inch is 10 per millimetre, so the 0.1 mm LoMetric unit is one pixel. LoMetric
// counts y upwards, so logical (220, -740) is pixel column 220, row 740. The pixel windows in the
// tests below rest on this equality and would have to move if the value changed.
constexpr double kDpi = 254.0;  // one 0.1 mm unit per pixel

// Does nothing when the variable is unset or empty, so a normal run leaves no files. The result of
// save() is not looked at: the pictures are an aid for viewing and have no part in a test's
// outcome.
void Keep(const QImage& image, const std::string& name)
{
    const char* folder = std::getenv("QUORXPS_BLOCK_PICTURES");
    if (folder && *folder)
        image.save(QDir(folder).filePath(QString::fromStdString(name)));
}

// Looks for one pixel of exactly this colour in the area, which is first clipped to the image. A
// smoothed edge pixel blended with its neighbour does not count, so the item must cover at least
// one pixel fully and must not be painted over later. QRect's right and bottom are inclusive,
// hence the <= in both loops.
bool HasColour(const QImage& image, const QRect& area, qx::COLORREF colour)
{
    // QImage::pixel() returns alpha in the top byte, so both sides are masked to the 24 colour
    // bits before they are compared.
    const QRgb want = qRgb(qx::GetRValue(colour), qx::GetGValue(colour), qx::GetBValue(colour));
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF))
                return true;
    return false;
}

// Counts the pixels that are not pure white, faint smoothed edges included. Unlike HasColour() it
// does not clip, so the area must lie inside the image, and the image must have been filled with
// white first.
int InkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

// Draws each shape in its own 40-pixel cell and judges it by the amount of ink alone, so small
// changes in rendering do not break the test.
TEST(BlockRender, SixteenSymbolShapesAndTheBar)
{
    CBlockDisplay d;
    d.SetShapeWidth(8);
    d.SetLineWidth(2);
    d.SetEnvelopeColour(qx::RGB(255, 200, 0));
    QImage image(680, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the draw context before the pixels are read below.
        qx::qt::CQtImageDrawContext dc(image, kDpi);
        dc.SetMapMode(qx::MapMode::LoMetric);
        dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 2, qx::RGB(0, 0, 160)});
        dc.SelectBrush(qx::SolidBrush(qx::RGB(200, 0, 0)));
        for (int shape = 0; shape < 16; ++shape)
            d.DrawSymbol(&dc, 20 + 40 * shape, -50, shape, 1);
        // Shape 0 is drawn a second time with bar symbols on. It is placed at row 140, clear of
        // the row of symbols at 50, so the two ink counts cannot mix.
        d.SetBarSymbols(1);
        d.DrawSymbol(&dc, 340, -140, 0, 1);
    }
    Keep(image, "symbols.png");
    // Different shapes may happen to have equal ink, so the set of counts can be smaller than
    // sixteen. Ten distinct values are enough to show that the shape number has an effect.
    std::set<int> inks;
    for (int shape = 0; shape < 16; ++shape) {
        // A 33-pixel window centred on the symbol: shape 2 is drawn at x 20 + 80 = 100 and its
        // window runs from 84 to 116, with rows 34 to 66 around 50. Neighbouring windows are 7
        // pixels apart, so no symbol is counted twice.
        const int ink = InkPixels(image, QRect(4 + 40 * shape, 34, 33, 33));
        EXPECT_GT(ink, 20) << "shape " << shape;
        inks.insert(ink);
    }
    EXPECT_GE(inks.size(), 10u) << "the shapes differ";
    EXPECT_GT(InkPixels(image, QRect(300, 120, 80, 40)), 100) << "the bar";
}

// Builds a block with one region and two components and draws it in full. The line-shape list is
// shared by the whole process, so it is emptied before and after each test. The settings member is
// constructed before SetUp() and destroyed after TearDown(), so it is present during both.
class FittedBlockRender : public ::testing::Test {
protected:
    void SetUp() override { CLineShape::ClearList(); }
    void TearDown() override { CLineShape::ClearList(); }

    // Sets the line shape both as text and in parsed form, so the two agree. The parse is checked
    // with EXPECT because the ASSERT macros need a function that returns void.
    static CComponent Peak(double area, double position, double fwhm, const char* name)
    {
        CComponent c;
        c.m_lineshape_text = "GL(30)";
        EXPECT_TRUE(c.m_lineshape.SetFromText("GL(30)", true, false));
        c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
        c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
        c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
        c.SetName(name);
        return c;
    }

    // A C 1s-like block in binding energy 280..296 eV, drawn high energy on the left.
    std::unique_ptr<BlockScene> Scene(bool log)
    {
        // 321 points from 280 to 296 eV. Point 100 is 285.0 eV, where the sum is 200 + 67 + 3000 +
        // 6 - 23, about 3250, so the highest peak stays under the axis top of 4000. The sine gives
        // the residual some structure to show.
        std::vector<double> y;
        for (int i = 0; i <= 320; ++i) {
            const double x = 280.0 + 0.05 * i;
            const double step = 300.0 / (1.0 + std::exp(-(x - 285.5) / 0.4));
            y.push_back(200.0 + step + 3000.0 * std::exp(-std::pow((x - 285.0) / 0.6, 2)) +
                        1200.0 * std::exp(-std::pow((x - 286.6) / 0.7, 2)) + 25.0 * std::sin(i * 1.3));
        }
        // The logarithmic axis starts at 100 because zero has no logarithm. The same lower limit
        // must be given to SetTransform() below.
        auto s = std::make_unique<BlockScene>(y, 280.0, 0.05, CDataPoint(296, 280), CDataPoint(log ? 100 : 0, 4000));
        CQuantRegion r = vamas_test::FitRegion(0, 282.0, 290.0);
        r.SetName("C 1s");
        s->Block().AddRegion(r);
        // The background is worked out over the region's limits, so the region has to be in the
        // block first, and the drawing calls in Render() come after both.
        CalculateBackground(s->Block());
        // No fit is run. The values are set close to the synthetic peaks: exp(-(x/0.6)^2) has a
        // full width of 1.2 * sqrt(ln 2), about 1.0, and an area of 3000 * 0.6 * sqrt(pi), about
        // 3190, against the 3100 used here.
        s->Block().GetComponents() = {Peak(3100, 285.0, 1.0, "C-C"), Peak(1450, 286.6, 1.15, "C-O")};
        CBlockDisplay& d = s->display;
        // The corners are paired bottom left with (296, lower limit) and top right with (280,
        // 4000). Giving 296 to the left edge is what makes the energy fall from left to right.
        d.SetTransform(nullptr, qx::CPoint(220, -740), qx::CPoint(1160, -190), CDataPoint(296, log ? 100 : 0),
                       CDataPoint(280, 4000));
        d.SetRescaleXAxis(0);
        d.SetDataMapping(0, 0.0, 0, 1.0);
        d.SetLogScale(log);
        d.SetLineWidth(2);
        d.SetSymbolStyle(qx::RGB(0, 0, 0), 0, 0);
        // Each item gets a colour of its own, because the test recognises the items by colour
        // alone. Two equal colours here would let one item stand in for another that was not
        // drawn.
        const qx::COLORREF comps[2] = {qx::RGB(0, 0, 255), qx::RGB(200, 0, 160)};
        d.SetComponentColours(comps, 2, 0);
        d.SetEnvelopeColour(qx::RGB(255, 120, 0));
        d.SetResidualColour(qx::RGB(0, 150, 0));
        const qx::COLORREF limits[1] = {qx::RGB(220, 220, 255)};
        d.SetRegionLimitColours(limits, 1, 0);
        d.SetBackgroundColour(qx::RGB(120, 120, 120));
        d.SetGrid(1, qx::RGB(190, 190, 190));
        return s;
    }

    // The order of the calls is the stacking order: the filled bands and backgrounds go first,
    // then the envelope, components and spectrum over them. Filling later would hide curves whose
    // colours the test looks for.
    QImage Render(BlockScene& s, bool log)
    {
        QImage image(1200, 880, QImage::Format_RGB32);
        image.fill(Qt::white);
        qx::qt::CQtImageDrawContext dc(image, kDpi);
        dc.SetMapMode(qx::MapMode::LoMetric);
        CBlockDisplay& d = s.display;
        // The strip directly above the plot, pixel rows 50 to 190. The residual and its statistics
        // are drawn in it, apart from the data area that starts at row 190.
        const CWinPosition band(qx::CPoint(220, -190), qx::CPoint(1160, -50));
        qx::LogFont font;
        font.height = -26;
        font.face = "DejaVu Sans";
        dc.SelectFont(font);
        d.DrawRegionBands(&s.file, &dc, 1, 0, 0, 1, band, 0, 1);
        d.DrawRegionBackgrounds(&s.file, &dc, 1, 0, 0);
        d.DrawEnvelope(&s.file, &dc, 0, 1, {});
        d.DrawComponents(&s.file, &dc, 0, 1, 0, {}, 0, 0);
        d.DrawSpectrum(&s.file, &dc, 0, 0, 0, 1, 0, 0, 0, 0);
        d.DrawRegionLabels(&s.file, &dc, font, 0, 0, 1);
        dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 2, qx::RGB(0, 0, 0)});
        d.m_transform.DrawAbscissaTicks(&dc, 0, nullptr, nullptr, nullptr, 1);
        d.m_transform.DrawOrdinateTicks(&dc, 0, 0, 0, nullptr, nullptr, nullptr);
        qx::LogFont title = font;
        title.height = -32;
        d.DrawAbscissaLabel(&dc, title, font, qx::RGB(0, 0, 0), "Binding Energy (eV)", 0);
        d.DrawOrdinateLabel(&dc, title, font, qx::RGB(0, 0, 0), log ? "Counts" : "Counts %s", 1, 0, 0, 1);
        d.DrawResidual(&s.file, &dc, band, 1, font, 0, 1, 1, 0, 0, {});
        d.DrawResidualStatistics(&s.file, &dc, band, 10, 10, font, qx::RGB(0, 0, 0), 0, {});
        return image;
    }

    CScopedSettings m_settings;
};

TEST_F(FittedBlockRender, LinearAndLogAxesWithRegionComponentsAndResidual)
{
    // Each pass builds a new scene, so nothing set for the linear axis is carried over to the
    // logarithmic one.
    for (const bool log : {false, true}) {
        const auto scene = Scene(log);
        const QImage image = Render(*scene, log);
        Keep(image, log ? "fitted-block-log.png" : "fitted-block.png");
        // The plot rectangle from Scene() in pixels: columns 220 to 1159 and rows 190 to 739.
        const QRect data(220, 190, 940, 550);
        // This is the one colour looked for that Scene() does not set; it comes from the display
        // itself. The background fill on the next check is the region limit colour.
        EXPECT_TRUE(HasColour(image, data, qx::RGB(230, 255, 255))) << "the region band";
        EXPECT_TRUE(HasColour(image, data, qx::RGB(220, 220, 255))) << "the background fill";
        EXPECT_TRUE(HasColour(image, data, qx::RGB(0, 0, 255))) << "component 1";
        EXPECT_TRUE(HasColour(image, data, qx::RGB(200, 0, 160))) << "component 2";
        EXPECT_TRUE(HasColour(image, data, qx::RGB(255, 120, 0))) << "the envelope";
        EXPECT_TRUE(HasColour(image, QRect(220, 50, 940, 140), qx::RGB(0, 150, 0))) << "the residual";
        // The windows for the tick labels end at column 214 and start at row 745, a few pixels
        // clear of the axes at 220 and 740, so the axis lines do not count as label ink.
        EXPECT_GT(InkPixels(image, QRect(0, 190, 215, 550)), 200) << "ordinate tick labels";
        EXPECT_GT(InkPixels(image, QRect(220, 745, 940, 50)), 200) << "abscissa tick labels";
    }
}

// At 96 dpi a pixel is 2.65 units of 0.1 mm, so the 2300 units of plot width cover about 870 pixel
// columns, with some 23 points in each.
TEST(BlockRender, ThinnedDenseSpectrumPaintsTheSamePixels)
{
    // 20,000 noisy points on a 96 dpi picture in 0.1 mm units: several
    // logical columns share a pixel column, so the curve is thinned per pixel.
    std::vector<double> y;
    // The values stay between 10 and 90, inside the 0 to 100 axis, so the curve is not cut at the
    // top or bottom and both ways of drawing see the same points.
    for (int i = 0; i < 20000; ++i)
        y.push_back(50.0 + 40.0 * std::sin(i * 0.37) * std::cos(i * 0.0011));
    BlockScene s(y, 0.0, 0.05, CDataPoint(0, 999.95), CDataPoint(0, 100));
    s.display.SetTransform(nullptr, qx::CPoint(100, -900), qx::CPoint(2400, -100), CDataPoint(0, 0),
                           CDataPoint(999.95, 100));
    s.display.SetSymbolStyle(qx::RGB(0, 0, 0), 0, 0);
    // Draws the same data on a fresh image, through DrawSpectrum() or as one polyline through all
    // 20,000 points. Both use the same transform, so a difference in ink can only come from how
    // the curve is drawn.
    const auto picture = [&](bool thinned) {
        QImage image(1000, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        qx::qt::CQtImageDrawContext dc(image, 96.0);
        dc.SetMapMode(qx::MapMode::LoMetric);
        if (thinned) {
            EXPECT_EQ(s.display.DrawSpectrum(&s.file, &dc, 0, 0, 0, 1, 0, 0, 0, 0), 1);
        } else {
            const CBlockTransform& t = s.display.m_transform;
            std::vector<qx::CPoint> curve;
            for (int i = 0; i < 20000; ++i)
                curve.emplace_back(t.XToClient(0.05 * i), t.YToClient(y[static_cast<std::size_t>(i)]));
            dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 0, qx::RGB(0, 0, 0)});
            dc.Polyline(curve);
        }
        return image;
    };
    const QImage thinned = picture(true), whole = picture(false);
    Keep(thinned, "dense-thinned.png");
    Keep(whole, "dense-whole.png");
    // Guards the comparison below, which two blank pictures would also pass.
    EXPECT_GT(InkPixels(whole, QRect(0, 0, 1000, 400)), 5000);
    // The same pixels inked; smoothed edges darken with overdraw, so only
    // their shade may differ.
    int differ = 0;
    // Adds one where a pixel is white in one picture and inked in the other. Thinning has to keep
    // the full vertical extent of the curve in each pixel column to bring this to zero.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 1000; ++x)
            differ += ((thinned.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) != ((whole.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF);
    EXPECT_EQ(differ, 0);
}

}  // namespace
