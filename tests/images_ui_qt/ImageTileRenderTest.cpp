// Image tiles of the synthetic map example drawn by the Qt backend: a PNG
// (offscreen raster) and an SVG picture of a false-colour tile and of the
// RGB overlay of its three images. With QUORXPS_TILE_PICTURES=<folder> the
// PNGs are also written there.
#include "../tiles/TileTestSupport.h"

#include "platform/Picture.h"
#include "platform/qt/QtImageDrawContext.h"
#include "platform/qt/QtSvgPicture.h"
#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Draws tiles of the synthetic map through the Qt contexts and compares the result with the bitmap
// the tile itself built. A MapScene loads the file and sets up the tile, Render paints it into a
// raster image, and the tests then read both the image and the tile's cached bitmap, so drawing
// has to come first. The SVG case sends the same scene through a picture context and searches the
// finished data.
constexpr double kDpi = 96.0;

// Converts pixels to tenths of a millimetre, 254 to the inch: 96 pixels give 254, and 600 pixels
// give 1587.5, rounded to 1588.
int Logical(int pixels) { return static_cast<int>(std::lround(pixels / kDpi * 254.0)); }

struct MapScene {
    // Members are constructed in this order and destroyed in reverse, so the settings scope
    // encloses the life of the file and the tile.
    CScopedSettings settings;
    CVamasFile file;
    CTileDisplay tile;
    explicit MapScene(std::vector<int> blocks)
    {
        EXPECT_EQ(ReadVamasFile(file, std::string(QUORXPS_SOURCE_DIR) + "/examples/synthetic-map.vms"), 1);
        tile.m_colour_scale_type = 1;
        tile.SetBlockIndices(blocks);
    }
    void Draw(qx::CDrawContext& dc, int width, int height)
    {
        dc.SetMapMode(qx::MapMode::LoMetric);
        // In LoMetric y grows upwards, so a tile hanging down from the origin runs from minus its
        // height to 0.
        tile.m_tile_rect = qx::CRect(0, -Logical(height), Logical(width), 0);
        tile.Draw(&dc, &file, 1, TileDrawSwitches{});
    }
};

QImage Render(MapScene& scene, int width, int height, const std::string& name)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it gives the parts the tile leaves alone a known
    // white.
    image.fill(Qt::white);
    {
        // The inner block ends the context's life before the image is saved or returned.
        qx::qt::CQtImageDrawContext dc(image, kDpi);
        scene.Draw(dc, width, height);
    }
    if (const char* folder = std::getenv("QUORXPS_TILE_PICTURES"); folder && *folder)
        image.save(QDir(folder).filePath(QString::fromStdString(name)));
    return image;
}

TEST(ImageTileRender, FalseColourTileToPngAndSvg)
{
    MapScene scene({0});
    ASSERT_EQ(scene.file.GetNumberOfBlocks(), 3);
    const QImage image = Render(scene, 800, 600, "image-tile.png");
    // The picture fills the middle of the tile with the palette's colours,
    // pixel for pixel as built (no smoothing).
    const qx::CImageBuffer& bitmap = scene.tile.m_image_bitmap;
    ASSERT_EQ(bitmap.Height(), 64);
    int x0 = 0, y0 = 0, w = 0, h = 0;
    // The probe only answers size questions; it needs the same resolution and map mode as the
    // drawing for its pixel positions to agree.
    qx::qt::CQtImageDrawContext probe(const_cast<QImage&>(image), kDpi);
    probe.SetMapMode(qx::MapMode::LoMetric);
    ASSERT_EQ(scene.tile.GetImageOrigin(&probe, &scene.file, x0, y0), 1);
    ASSERT_EQ(scene.tile.GetImageDrawnSize(&probe, &scene.file, w, h), 1);
    ASSERT_GT(w, 64);
    int matching = 0;
    for (int py = 8; py < 64; py += 8)
        for (int px = 8; px < 64; px += 8) {
            // Aims at the centre of a source pixel once enlarged: with w = 512, px = 8 gives 8.5 *
            // 512 / 64 = 68, clear of the edges of its 8-pixel square.
            const int dx = x0 + static_cast<int>((px + 0.5) * w / 64.0), dy = y0 + static_cast<int>((py + 0.5) * h / 64.0);
            // The mask drops the alpha byte, leaving only the colour to compare.
            matching += (image.pixel(dx, dy) & 0xFFFFFF) == (qx::CImageBuffer::ToPixel(bitmap.GetPixel(px, py)) & 0xFFFFFF);
        }
    // Steps of 8 from 8 to 56 give 7 positions each way, so all 49 samples must match.
    EXPECT_EQ(matching, 49);

    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("image.svg").toStdString();
    // The size is in hundredths of a millimetre: 800 pixels at 96 dpi are 211.67 mm and 600 are
    // 158.75 mm, the same tile as in the PNG.
    qx::qt::CQtSvgPicture picture(qx::PictureSpec{path, qx::CSize(21167, 15875), kDpi, "image"});
    MapScene svg_scene({0});
    svg_scene.Draw(picture.Context(), 800, 600);
    ASSERT_TRUE(picture.Finish());
    EXPECT_NE(picture.Data().find("<image"), std::string::npos);
    EXPECT_NE(picture.Data().find("Max: "), std::string::npos);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

TEST(ImageTileRender, OverlayTileOfThreeElements)
{
    MapScene scene({0, 1, 2});
    const QImage image = Render(scene, 800, 600, "overlay-tile.png");
    ASSERT_EQ(scene.tile.m_image_cached, 1);
    // Zone 0 is silicon-rich (red), zone 2 carbon-rich (blue).
    const qx::CImageBuffer& bitmap = scene.tile.m_image_bitmap;
    const qx::COLORREF si = bitmap.GetPixel(15, 30), c = bitmap.GetPixel(45, 50);
    EXPECT_GT(qx::GetRValue(si), qx::GetBValue(si));
    EXPECT_GT(qx::GetBValue(c), qx::GetRValue(c));
    int coloured = 0;
    // Samples 80 x 60 points. White, black and grey have equal channels and do not count, so only
    // real colour can pass the limit.
    for (int y = 0; y < image.height(); y += 10)
        for (int x = 0; x < image.width(); x += 10)
            coloured += qRed(image.pixel(x, y)) != qGreen(image.pixel(x, y)) ||
                        qGreen(image.pixel(x, y)) != qBlue(image.pixel(x, y));
    EXPECT_GT(coloured, 200);
}

}  // namespace
