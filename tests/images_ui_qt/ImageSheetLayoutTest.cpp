// The four pages of the "Image Processing" sheet on real widgets (offscreen,
// DejaVu Sans): no button or label text is cut, no two controls overlap, the
// window fits a 1024 x 768 screen, Escape closes it, and a PNG of each page goes to
// <build>/tests/image_pages/ for a person to look at.
#include "../platform_qt/QtTestDesktop.h"

#include "images/ui/ImageContext.h"
#include "images/ui/ImagePhSheet.h"
#include "platform/qt/QtSheetHost.h"
#include "settings/Settings.h"
#include "tiles/TileDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts the whole image-processing sheet on offscreen widgets and measures it as a user would see
// it. The test creates the sheet over a context that has no block and no file, shows each page in
// turn, lets Qt process its events, and then has Faults inspect only the widgets visible at that
// moment. Each fault becomes a separate test failure, and a picture of the page is saved either
// way. The last step sends Escape to an edit field and checks both the callback and the loss of
// the window.
struct NoViewContext : IImageContext {
    CTileDisplay tile;
    bool GetActiveTileDisplay(CTileDisplay& out) override
    {
        out = tile;
        return true;
    }
    bool SetActiveTileDisplay(const CTileDisplay& in) override
    {
        tile = in;
        return true;
    }
    CVamasBlock* GetActiveBlock() override { return nullptr; }
    CVamasFile* GetCurrentFile() override { return nullptr; }
    void RescaleAllTiles() override {}
    void InvalidateView(bool) override {}
    void UpdateProcessingSheet() override {}
    void AddImageLutRanges(double, double) override {}
    bool DefineImageZone(bool) override { return false; }
    bool PlaceImageLineScan(bool) override { return false; }
};

// Gives the text as it is drawn: an ampersand not followed by another one is dropped, so "&Save"
// becomes "Save" and "A && B" becomes "A & B". Measuring the raw text would count mnemonic marks
// that take no room.
QString Plain(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// Cut texts and overlapping controls on the shown page.
std::vector<std::string> Faults(QWidget* window)
{
    std::vector<std::string> faults;
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets of the pages not shown must be left out, since pages share the same area and
        // would seem to overlap.
        if (!w->isVisible())
            continue;
        // Labels without text are skipped because they have nothing to cut and may lie behind
        // other controls.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty());
        if (!control)
            continue;
        controls.push_back(w);
        QString text;
        int room = w->width();
        // QPushButton is itself a QAbstractButton, so it has to be tested first to get its own
        // margin.
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            text = Plain(b->text());
            room -= 8;
        } else if (auto* c = qobject_cast<QAbstractButton*>(w)) {
            text = Plain(c->text());
            // The size hint less the text width is what the indicator and its spacing need; the
            // rest of the widget is left for text.
            room -= c->sizeHint().width() - c->fontMetrics().horizontalAdvance(Plain(c->text()));
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
        }
        if (!text.isEmpty() && w->fontMetrics().horizontalAdvance(text) > room)
            faults.push_back("\"" + text.toStdString() + "\" is cut");
    }
    // Controls may have different parents, so their rectangles are compared in window coordinates.
    auto in_window = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    // Starting j after i compares each pair once and no control with itself. Rectangles that only
    // touch do not intersect: columns 0 to 9 and 10 to 19 share no pixel.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (in_window(controls[i]).intersects(in_window(controls[j])))
                faults.push_back(controls[i]->objectName().toStdString() + " \"" +
                                 Plain(controls[i]->property("text").toString()).toStdString() + "\" overlaps \"" +
                                 Plain(controls[j]->property("text").toString()).toStdString() + "\"");
    if (window->width() > 1024 || window->height() > 768)
        faults.push_back("the window is larger than 1024 x 768");
    return faults;
}

TEST(ImageSheetLayout, EveryPageShowsItsControlsWholeAndApart)
{
    test::CQtTestDesktopScope desktop;
    // The font belongs to the whole application, so the old one is kept and put back at the end
    // for later tests.
    QFont previous = QApplication::font();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
    CScopedSettings settings;
    NoViewContext context;
    CImagePhSheet sheet(&context);
    ASSERT_TRUE(sheet.Create());
    auto* host = dynamic_cast<qx::qt::CQtSheetHost*>(sheet.Host());
    ASSERT_TRUE(host);
    QDialog* window = test::QtWindowOf(host);
    window->show();
    QApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/image_pages");
    QDir().mkpath(dir);
    for (int page = 0; page < sheet.GetPageCount(); ++page) {
        ASSERT_TRUE(sheet.SetActivePage(page));
        // The page change has to be carried out by the event loop before visibility and sizes are
        // read.
        QApplication::processEvents();
        for (const std::string& fault : Faults(window))
            ADD_FAILURE() << "page " << page + 1 << ": " << fault;
        window->grab().save(dir + QStringLiteral("/page%1.png").arg(page + 1));
    }
    // Escape in any control closes the sheet and tells the main frame.
    int closed = 0;
    sheet.on_closed = [&closed] { ++closed; };
    QLineEdit* edit = nullptr;
    // Without a break, the last visible edit field found is the one used.
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->isVisible())
            edit = e;
    ASSERT_TRUE(edit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(sheet.HasWindow());
    sheet.DestroyWindow();
    QApplication::setFont(previous);
}

}  // namespace
