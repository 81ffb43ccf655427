// The owner-drawn lists paint through the drawing context: rows drawn into
// a Qt image are checked pixel by pixel and kept as a PNG in the build folder.
#include "pages/display/ColoursAndShapesDlg.h"
#include "pages/display/DrawShapeDefaultList.h"
#include "platform/qt/QtImageDrawContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// With these sizes row 0 covers y 0 to 19 and row 2 is drawn below it at y 20 to 39.
constexpr int kWidth = 160;
constexpr int kRow = 20;

qx::COLORREF Pixel(const QImage& image, int x, int y)
{
    // Converted to a COLORREF so that a pixel compares directly with the colours handed to the
    // lists.
    const QColor c = image.pixelColor(x, y);
    return qx::RGB(c.red(), c.green(), c.blue());
}

void Keep(const QImage& image, const char* name)
{
    // applicationDirPath needs a live QCoreApplication. Neither mkpath nor save is checked, so an
    // unwritable folder fails no test.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/layout");
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + QLatin1String(name));
}

TEST(OwnerDrawListPixels, ColourRowShowsSwatchTextAndBackground)
{
    CColoursAndShapesDlg dialog;
    qx::COLORREF colours[16] = {};
    colours[0] = qx::RGB(0, 0, 255);
    colours[2] = qx::RGB(255, 0, 0);
    const qx::COLORREF background = qx::RGB(255, 255, 240);
    dialog.SetTileColours(colours, 16, background);
    qx::CListCtrl control;
    dialog.ColourList().InitList(control);
    QImage image(kWidth, 2 * kRow, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The inner scope ends the context before the image is saved and sampled.
        qx::qt::CQtImageDrawContext dc(image, 96.0);
        dialog.ColourList().DrawItem(&dc, 0, qx::CRect(0, 0, kWidth, kRow));     // selected
        dialog.ColourList().DrawItem(&dc, 2, qx::CRect(0, kRow, kWidth, 2 * kRow));
    }
    Keep(image, "ColourListRows.png");
    // The centre of the second row is (80, 30). The samples at x 74 and 86 fall on the squares,
    // and x 80 on the circle between them.
    const int cx = kWidth / 2, cy = kRow + kRow / 2;
    EXPECT_EQ(Pixel(image, kWidth - 3, cy), background);
    // Each channel lies 70 under the background: 255 gives 185 and 240 gives 170.
    EXPECT_EQ(Pixel(image, kWidth - 3, kRow / 2), qx::RGB(185, 185, 170)) << "selected: the contrast of the background";
    EXPECT_EQ(Pixel(image, cx - 6, cy), qx::RGB(255, 0, 0)) << "the left square";
    EXPECT_EQ(Pixel(image, cx + 6, cy), qx::RGB(255, 0, 0)) << "the right square";
    EXPECT_EQ(Pixel(image, cx, cy), qx::RGB(255, 80, 80)) << "the circle in the contrast colour";
    // Counts pixels in the left 40 columns, y 22 to 37, that are clearly red. The background has
    // green 255 and fails the test, while blended glyph edges may still pass.
    int text_ink = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = kRow + 2; y < 2 * kRow - 2; ++y) {
            const QColor c = image.pixelColor(x, y);
            text_ink += c.red() > 150 && c.green() < 120 ? 1 : 0;
        }
    EXPECT_GT(text_ink, 8) << "\" 2 :\" in the row's colour";
}

TEST(OwnerDrawListPixels, ShapeRowShowsTheSelectedBackgroundAndTheShape)
{
    qx::CListCtrl control;
    CDrawShapeDefaultList list;
    list.InitList(control);
    QImage image(kWidth, kRow, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        qx::qt::CQtImageDrawContext dc(image, 96.0);
        list.DrawItem(&dc, 0, qx::CRect(0, 0, kWidth, kRow));
    }
    Keep(image, "ShapeListRow.png");
    EXPECT_EQ(Pixel(image, kWidth - 3, kRow / 2), qx::RGB(100, 200, 100));
    EXPECT_EQ(Pixel(image, kWidth / 2, kRow / 2), qx::RGB(0, 0, 0)) << "shape 0, a black square";
}

}  // namespace
