// The periodic table page paints through the drawing context: the whole
// table is drawn into a Qt image, kept as a PNG in the build folder, and the
// Fe cell checked pixel by pixel, marked and not.
#include "pages_elements/FakeElementTarget.h"

#include "pages/elements/PeriodicPage.h"
#include "platform/qt/QtImageDrawContext.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr int kScale = 3;  // pixels per dialog unit

int RedInk(const QImage& image, const qx::CRect& r)
{
    int ink = 0;
    for (int x = r.left + 3; x < r.right - 3; ++x)
        for (int y = r.top + 3; y < r.bottom - 3; ++y) {
            const QColor c = image.pixelColor(x, y);
            ink += c.red() > 180 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    return ink;
}

// Every button of the page drawn at its place.
QImage DrawTable(CPeriodicPage& page)
{
    QImage image(290 * kScale, 135 * kScale, QImage::Format_RGB32);
    image.fill(Qt::white);
    qx::qt::CQtImageDrawContext dc(image, 96.0);
    for (int id = CPeriodicPage::kElementBase + 1; id <= CPeriodicPage::kActinides; ++id) {
        const qx::CRect r = page.Control(id)->decl.rect;
        page.DrawButton(dc, qx::OwnerDrawItem{id, qx::CRect(r.left * kScale, r.top * kScale, r.right * kScale,
                                                            r.bottom * kScale)});
    }
    return image;
}

TEST(PeriodicTablePixels, MarkedElementShowsARedCaption)
{
    CScopedSettings settings;
    test::CFakeElementTarget view;
    CPeriodicPage page;
    const qx::CRect cell = page.Control(CPeriodicPage::kElementBase + 26)->decl.rect;
    const qx::CRect fe(cell.left * kScale, cell.top * kScale, cell.right * kScale, cell.bottom * kScale);

    const QImage plain = DrawTable(page);
    EXPECT_EQ(RedInk(plain, fe), 0);
    view.GetActiveBlock()->AddElementMarker("Fe");
    const QImage marked = DrawTable(page);
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/layout");
    QDir().mkpath(dir);
    marked.save(dir + QStringLiteral("/PeriodicTableMarkedFe.png"));
    EXPECT_GT(RedInk(marked, fe), 10) << "the caption in red";
    // The raised edge's light top line turns dark when the cell is sunken.
    const QColor top_plain = plain.pixelColor(fe.left + fe.Width() / 2, fe.top);
    const QColor top_marked = marked.pixelColor(fe.left + fe.Width() / 2, fe.top);
    EXPECT_GT(top_plain.lightness(), top_marked.lightness());
    const qx::CRect co = page.Control(CPeriodicPage::kElementBase + 27)->decl.rect;
    EXPECT_EQ(RedInk(marked, qx::CRect(co.left * kScale, co.top * kScale, co.right * kScale, co.bottom * kScale)), 0);
}

}  // namespace
