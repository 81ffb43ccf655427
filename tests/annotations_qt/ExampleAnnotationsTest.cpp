// The annotations of the shipped example are drawn: each alone leaves ink on
// its block's tile, and a PNG of every block's tile with its annotations
// goes to <build>/tests/examples/ for a person to look at.
#include "../tiles/TileTestSupport.h"

#include "annotations/Annotate.h"
#include "platform/qt/QtImageDrawContext.h"
#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"
#include "vamas/VamasFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kWidth = 900, kHeight = 600;
constexpr double kDpi = 96.0;

// Converts screen pixels to the tenths of a millimetre of LoMetric, 254 to the inch: 96 pixels
// give 254, and 10 pixels give 26.46, rounded to 26.
int Logical(int pixels) { return static_cast<int>(std::lround(pixels / kDpi * 254.0)); }

// Counts each pixel that is not pure white, so the pale edge pixels of smoothed glyphs count too.
int Ink(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    return n;
}

// The tile of `block` laid out on a metric context over a white image.
struct Tile {
    Tile() : image(kWidth, kHeight, QImage::Format_RGB32) { image.fill(Qt::white); }
    // In LoMetric y grows upwards from the top of the page, so the tile lies at negative y: with a
    // margin of 26 it spans y from -1562 to -26 and x from 26 to 2355.
    void LayOut(qx::CDrawContext& dc, CVamasFile& file, int block)
    {
        dc.SetMapMode(qx::MapMode::LoMetric);
        const int margin = Logical(10);
        tile_test::LayOut(tile, dc, file, {block},
                          qx::CRect(margin, -Logical(kHeight) + margin, Logical(kWidth) - margin, -margin));
    }
    QImage image;
    CTileDisplay tile;
};

TEST(ExampleAnnotations, EveryAnnotationOfTheExampleIsDrawn)
{
    CScopedSettings settings;
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"), 1) << file.GetLastError();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/examples");
    QDir().mkpath(dir);
    int annotations = 0;
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        ASSERT_GT(block.GetNumberOfAnnotations(), 0) << "block " << b;
        for (int a = 0; a < block.GetNumberOfAnnotations(); ++a) {
            const CAnnotate& annotation = *block.GetAnnotation(a);
            SCOPED_TRACE(annotation.GetCommand());
            Tile alone;
            {
                qx::qt::CQtImageDrawContext dc(alone.image, kDpi);
                // The tile is laid out for its transform but not drawn, so the ink counted below
                // comes from the annotation alone. The inner braces end the context before the
                // image is read.
                alone.LayOut(dc, file, b);
                const qx::COLORREF palette[2] = {qx::RGB(200, 0, 0), qx::RGB(0, 0, 200)};
                // Drawing can rewrite an annotation's text, as it does for a formula that follows
                // the regions, so a copy is drawn and the block's own annotation stays as loaded.
                CAnnotate copy = annotation;
                copy.Draw(&block, alone.tile.m_blocks[0].m_transform, &dc, palette, 1, 0, 1);
            }
            EXPECT_GT(Ink(alone.image), 100) << "block " << b << " annotation " << a << " leaves no ink";
            ++annotations;
        }
        Tile whole;
        {
            qx::qt::CQtImageDrawContext dc(whole.image, kDpi);
            whole.LayOut(dc, file, b);
            whole.tile.Draw(&dc, &file, 0, TileDrawSwitches{});
        }
        whole.image.save(dir + QStringLiteral("/SiO2-on-Si_block%1.png").arg(b));
    }
    EXPECT_EQ(annotations, 8) << "a title and a table on each of the four blocks";
}

}  // namespace
