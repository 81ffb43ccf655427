// Tiles drawn by the Qt backend: PNG (offscreen raster), SVG and PDF
// pictures of 1, 10 and 100 blocks, a few pixels, the small golden
// pictures and the exact undoing of XOR drag marks.
//
// Golden pictures live in tests/tiles/golden. After a deliberate change of
// the drawing, regenerate them with
//   QUORXPS_REGENERATE_GOLDEN=1 build/release/tests/test_tiles_qt --gtest_filter='TileGolden.*'
// and look at the new pictures before committing them. With
// QUORXPS_TILE_PICTURES=<folder> every picture drawn here is also written
// there.
#include "../tiles/TileTestSupport.h"
#include "TileGoldenSupport.h"

#include "platform/Picture.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtImageDrawContext.h"
#include "platform/qt/QtSvgPicture.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Draws synthetic spectra and images through the Qt backend and checks the results as raster, SVG
// and PDF output. Most tests go through Scene, which owns the settings, the file and the tile, and
// whose Draw does layout, ranges and drawing in that order on whatever context it is given. The
// tile keeps its computed positions and colours after drawing, and the tests read these back to
// know which pixels to look at. The 3D image stack and the PDF page call the layout steps
// themselves.
constexpr double kDpi = 96.0;

// Logical (0.1 mm) size of `pixels` at kDpi.
int Logical(int pixels) { return static_cast<int>(std::lround(pixels / kDpi * 254.0)); }

// The settings come first among the members because members are built in order and destroyed in
// reverse: they are in place before the file and the tile exist and outlast both.
struct Scene {
    CScopedSettings settings;  // the program's colour tables
    std::unique_ptr<CVamasFile> file;
    CTileDisplay tile;
    explicit Scene(int n)
    {
        file = tile_test::MakeXpsFile(n, 401);
        tile.m_draw_tile_key = 1;
        tile.m_draw_box_on_header = 1;
        tile.m_draw_block_comments = 1;
    }
    // Lays the tile out on `dc` over a page of width x height pixels, less
    // the page margins of the view, and draws it.
    void Draw(qx::CDrawContext& dc, int width, int height, int active = 0)
    {
        // The map mode has to be set before the layout, since the page below is given in 0.1 mm
        // units with y counted upwards.
        dc.SetMapMode(qx::MapMode::LoMetric);
        // For 1600 x 1000 pixels the margin is 25 pixels or 66 units, and the page becomes (66,
        // -2580, 4167, -66).
        const int margin = Logical(std::min(width, height) / 40);
        const qx::CRect page(margin, -Logical(height) + margin, Logical(width) - margin, -margin);
        tile_test::LayOut(tile, dc, *file, tile_test::FirstBlocks(static_cast<int>(file->GetNumberOfBlocks())),
                          page);
        // These lines are set after LayOut has run, so the layout and the ranges are calculated
        // again before drawing; otherwise the drawing would rest on a layout made without them.
        tile.m_describe_lines = {"Synthetic C 1s series", "Al Ka 1486.6 eV"};
        tile.CalcLayout(&dc);
        tile.CalcRanges(0, &dc, file.get(), 1);
        tile.Draw(&dc, file.get(), active, TileDrawSwitches{});
    }
};

QImage Render(Scene& scene, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the drawing context before the image is handed to the caller.
        qx::qt::CQtImageDrawContext dc(image, kDpi);
        scene.Draw(dc, width, height);
    }
    return image;
}

using tile_golden::DifferingShare;
using tile_golden::GoldenPath;
using tile_golden::Keep;

TEST(TileRender, PngOfOneTenAndHundredBlocks)
{
    for (int n : {1, 10, 100}) {
        Scene scene(n);
        const QImage image = Render(scene, 1600, 1000);
        Keep(image, "tile-" + std::to_string(n) + ".png");
        // Background white in the corner, the graph box drawn in black.
        EXPECT_EQ(image.pixel(2, 998) & 0xFFFFFF, 0xFFFFFFu);
        const CWinPosition g = scene.tile.m_graph_position;
        // Device coordinates of the box's left edge, half way up.
        const int x = static_cast<int>(std::lround(g.m_corner1.x / 254.0 * kDpi));
        // The inverse of Logical, with the sign turned because page y is negative and image y runs
        // downwards. Corners at -2500 and -100 give 1300 units, which is row 491.
        const int y = static_cast<int>(std::lround(-(g.m_corner1.y + g.m_corner2.y) / 2 / 254.0 * kDpi));
        bool dark = false;
        // Rounding can put the line one pixel to either side, so three neighbouring columns are
        // tried and one dark pixel is enough.
        for (int dx = -1; dx <= 1; ++dx)
            dark = dark || qGray(image.pixel(x + dx, y)) < 100;
        EXPECT_TRUE(dark) << n;
        // The first block's colour appears inside the graph area.
        const qx::COLORREF c = scene.tile.m_colour_spectra[0];
        // The tile keeps a COLORREF while the image yields QRgb, so the colour is rebuilt channel
        // by channel before comparing.
        const QRgb want = qRgb(qx::GetRValue(c), qx::GetGValue(c), qx::GetBValue(c));
        bool found = false;
        // The scan runs over the whole image and stops at the first exact match. A blended edge
        // pixel does not count, so some part of the curve must be drawn in the pure colour.
        for (int yy = 0; yy < image.height() && !found; yy += 1)
            for (int xx = 0; xx < image.width() && !found; ++xx)
                found = (image.pixel(xx, yy) & 0xFFFFFF) == (want & 0xFFFFFF);
        EXPECT_TRUE(found) << n;
    }
}

TEST(TileRender, SvgAndPdfPictures)
{
    QTemporaryDir dir;
    Scene scene(10);
    const std::string svg_path = QDir(dir.path()).filePath("tile.svg").toStdString();
    {
        // The size is in 0.01 mm and matches the pixel size given to Draw: 1600 / 96 * 2540 =
        // 42333 and 1000 / 96 * 2540 = 26458.
        qx::qt::CQtSvgPicture picture(qx::PictureSpec{svg_path, qx::CSize(42333, 26458), kDpi, "tile"});
        scene.Draw(picture.Context(), 1600, 1000);
        // Finish comes before Data is read, and a failure ends the test there.
        ASSERT_TRUE(picture.Finish());
        EXPECT_NE(picture.Data().find("<svg"), std::string::npos);
        // The axis title must be found as one run of characters, so the SVG has to keep it as text
        // and not as outlines or single letters.
        EXPECT_NE(picture.Data().find("Binding Energy"), std::string::npos);
    }
    const QString pdf_path = QDir(dir.path()).filePath("tile.pdf");
    {
        QPdfWriter writer(pdf_path);
        // Resolution, page size and orientation are set before the painter starts, because the
        // first page takes its form when painting begins.
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&writer);
        // The context learns about the device only from these values, so the dpi has to equal the
        // writer's resolution and the size its paintable area in the same 300 dpi pixels.
        qx::DeviceCaps caps;
        caps.dpi_x = caps.dpi_y = 300;
        caps.printing = true;
        caps.picture = true;
        caps.raster = false;
        const QRect r = writer.pageLayout().paintRectPixels(300);
        caps.size = qx::CSize(r.width(), r.height());
        qx::qt::CQtDrawContext dc(painter, caps);
        dc.SetMapMode(qx::MapMode::LoMetric);
        // 280 x 200 mm, a little smaller than the 297 x 210 mm of a landscape A4 sheet.
        const qx::CRect page(0, -2000, 2800, 0);
        tile_test::LayOut(scene.tile, dc, *scene.file, tile_test::FirstBlocks(10), page);
        scene.tile.Draw(&dc, scene.file.get(), 0, TileDrawSwitches{});
    }
    // The file is opened only after the block above has destroyed the painter and the writer,
    // which completes the PDF on disk.
    QFile pdf(pdf_path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 2000);
}

TEST(TileRender, XorDragMarksUndoThemselves)
{
    Scene scene(10);
    QImage image = Render(scene, 800, 500);
    // A deep copy, so the marks drawn later into the image cannot reach it.
    const QImage before = image.copy();
    const CWinPosition g = scene.tile.m_graph_position;
    // The box is inset from the graph's corners by 10 mm at corner 1 and by 30 mm and 5 mm at
    // corner 2. A result other than 1 ends the test, as the marks below depend on this box.
    ASSERT_EQ(scene.tile.SetZoomBox(qx::CRect(g.m_corner1.x + 100, g.m_corner1.y + 100, g.m_corner2.x - 300,
                                              g.m_corner2.y - 50),
                                    g.m_corner1, g.m_corner2),
              1);
    {
        qx::qt::CQtImageDrawContext dc(image, kDpi);
        dc.SetMapMode(qx::MapMode::LoMetric);
        scene.tile.DrawZoomBoxMark(&dc);
        scene.tile.DrawZoomLineMark(&dc);
    }
    // Guards the final check: if the marks changed nothing, the image would equal its copy without
    // any undoing.
    EXPECT_NE(image, before);
    {
        // A second context draws the same marks again, so the undoing has to come from the pixels
        // alone and not from anything the first context remembered.
        qx::qt::CQtImageDrawContext dc(image, kDpi);
        dc.SetMapMode(qx::MapMode::LoMetric);
        scene.tile.DrawZoomBoxMark(&dc);
        scene.tile.DrawZoomLineMark(&dc);
    }
    EXPECT_EQ(image, before);
}

TEST(TileRender, ImageStackIn3D)
{
    // Three images at three label values: each picture in its own plane,
    // the back one first, partly hidden by those in front.
    CScopedSettings settings;
    auto file = tile_test::MakeImageFile(16, 16, {[](int x, int) { return x; }, [](int, int y) { return y; },
                                                  [](int x, int y) { return x * y; }});
    // The variable is added to the experiment first, then each block gets its one value: 0, 10 and
    // 20.
    file->GetExperiment().AddExperimentalVariable("Energy", kUnitsEV);
    for (int b = 0; b < 3; ++b) {
        file->GetBlock(b)->SetNumberOfExperimentalVariables(1);
        file->SetBlockLabelVariableValue(b, 10.0 * b);
    }
    CTileDisplay tile;
    tile.m_tile_geometry = 1;
    tile.m_colour_background = qx::RGB(255, 255, 255);
    QImage image(480, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        qx::qt::CQtImageDrawContext dc(image, kDpi);
        dc.SetMapMode(qx::MapMode::LoMetric);
        tile.m_tile_rect = qx::CRect(0, -Logical(300), Logical(480), 0);
        tile.CalcLayout(&dc);
        // Scene::Draw is not used here, so the order is kept by hand: rectangle, layout, blocks,
        // transforms, drawing.
        tile.SetBlocks(0, &dc, file.get(), {0, 1, 2}, 1);
        tile.PrepareBlockTransforms(&dc, file.get());
        EXPECT_EQ(tile.Draw(&dc, file.get(), 0, TileDrawSwitches{}), 1);
    }
    Keep(image, "tile-image-stack-3d.png");
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Counts pixels whose channels are not all equal, so white paper, black lines and grey
            // text add nothing. More than 14400 of the 144000 must be coloured.
            coloured += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
    EXPECT_GT(coloured, 480 * 300 / 10);
}

TEST(TileGolden, SmallPicturesMatch)
{
    struct Case {
        const char* name;
        int blocks;
        int geometry;
    };
    // Geometry 7 pins down what is drawn for an unknown geometry number.
    const Case cases[] = {{"tile-2d.png", 10, 0}, {"tile-unknown-geometry.png", 3, 7}};
    const bool regenerate = std::getenv("QUORXPS_REGENERATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        Scene scene(c.blocks);
        // The geometry must be set before Render, whose call to Scene::Draw does the layout.
        scene.tile.m_tile_geometry = c.geometry;
        const QImage image = Render(scene, 480, 300);
        Keep(image, c.name);
        const std::string path = GoldenPath(c.name);
        // The variable only has to exist, even if empty. The picture is then written and not
        // compared, so such a run proves nothing about the drawing.
        if (regenerate) {
            ASSERT_TRUE(image.save(QString::fromStdString(path)));
            continue;
        }
        QImage golden(QString::fromStdString(path));
        ASSERT_FALSE(golden.isNull()) << "missing golden " << path;
        EXPECT_LT(DifferingShare(image.convertToFormat(QImage::Format_RGB32),
                                 golden.convertToFormat(QImage::Format_RGB32)),
                  0.02)
            << c.name;
    }
}

}  // namespace
