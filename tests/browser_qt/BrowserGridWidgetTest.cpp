// The browser on the Qt grid widget: rows painted by the browser (selection,
// highlighted row, marked cell), clicks with modifiers reaching its own
// selection. Set QUORXPS_BROWSER_PICTURES to a folder to keep the picture.
#include "app/QuorXPSApp.h"
#include "browser/BrowserGridView.h"
#include "platform/qt/QtGridWidget.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include "platform_qt/QtHostedView.h"
#include "platform_qt/QtTestDesktop.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct FileDocument : IBrowserDocument {
    CVamasFile file;
    CVamasFile* GetVamasFile() override { return &file; }
};

// Ten etch times by C 1s, O 1s, N 1s and Si 2p.
void MakeFile(CVamasFile& file)
{
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    const char* species[] = {"C", "O", "N", "Si"};
    const char* transitions[] = {"1s", "1s", "1s", "2p"};
    file.SetNumberOfBlocks(40);
    for (int i = 0; i < 40; ++i) {
        CVamasBlock& b = *file.GetBlock(i);
        b.SetSpeciesLabel(species[i % 4]);
        b.SetTransitionLabel(transitions[i % 4]);
        b.SetBlockIdentifier(std::string(species[i % 4]) + " " + transitions[i % 4] + "/" + std::to_string(i / 4));
        b.SetExperimentalVariableValue(30.0 * (i / 4));
    }
}

struct HostedBrowser {
    HostedBrowser() : hosted(QSize(400, 300))
    {
        hosted.view.GetBrowser().SetDocument(&document);
        MakeFile(document.file);
        hosted.view.OnUpdate(nullptr, 0);
        widget = dynamic_cast<qx::qt::CQtGridWidget*>(hosted.host->Widget());
    }
    QPoint CellCentre(int row, int col) const
    {
        return QPoint(widget->columnViewportPosition(col) + widget->columnWidth(col) / 2,
                      widget->rowViewportPosition(row) + widget->rowHeight(row) / 2);
    }
    QRgb PixelNear(const QImage& image, int row, int col, int dx) const
    {
        const QPoint p = widget->viewport()->mapTo(widget, CellCentre(row, col));
        return image.pixel(p.x() + dx, p.y()) & 0xFFFFFF;
    }
    CQuorXPSApp app;
    FileDocument document;
    test::CHostedView<CBrowserGridView> hosted;
    qx::qt::CQtGridWidget* widget = nullptr;
};

QRgb ToRgb(qx::COLORREF c) { return qRgb(qx::GetRValue(c), qx::GetGValue(c), qx::GetBValue(c)) & 0xFFFFFF; }

}  // namespace

TEST(BrowserGridWidget, PaintsTheBrowsersRowsAndTakesClicksWithModifiers)
{
    test::CQtTestDesktopScope desktop;
    HostedBrowser h;
    ASSERT_TRUE(h.widget);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.hosted.top));
    EXPECT_EQ(h.widget->model()->rowCount(), 10);
    EXPECT_EQ(h.widget->model()->columnCount(), 5);

    // Clicks: row 2's O 1s, then Ctrl on row 3's N 1s, then Shift on row 5's N 1s.
    QTest::mouseClick(h.widget->viewport(), Qt::LeftButton, Qt::NoModifier, h.CellCentre(2, 2));
    QTest::mouseClick(h.widget->viewport(), Qt::LeftButton, Qt::ControlModifier, h.CellCentre(3, 3));
    EXPECT_EQ(h.hosted.view.GetSelectedBlocks(), (std::vector<int>{9, 14}));
    QTest::mouseClick(h.widget->viewport(), Qt::LeftButton, Qt::ShiftModifier, h.CellCentre(5, 3));
    EXPECT_EQ(h.hosted.view.GetSelectedBlocks(), (std::vector<int>{14, 18, 22}));
    // The grid's own selection stays out of it.
    EXPECT_TRUE(h.widget->selectionModel()->selectedIndexes().isEmpty());

    // Mark the first displayed block as the spectrum view does.
    h.hosted.view.MarkDisplayedBlocks({18}, {qx::RGB(255, 0, 0)}, false, false);
    h.hosted.view.Repaint();
    QApplication::processEvents();
    const QImage image = h.hosted.top.grab().toImage();
    if (const char* folder = std::getenv("QUORXPS_BROWSER_PICTURES"); folder && *folder)
        image.save(QDir(folder).filePath("browser-grid.png"));

    const auto& colours = h.hosted.view.GetBrowser().GetColours();
    // A selected cell: the highlight colour around its text.
    EXPECT_EQ(h.PixelNear(image, 3, 3, -24), ToRgb(colours[2]));
    // An unselected cell of a row with a selection: the row-highlight colour.
    EXPECT_EQ(h.PixelNear(image, 3, 1, -24), ToRgb(colours[4]));
    // A row without selection: the window colour.
    EXPECT_EQ(h.PixelNear(image, 7, 1, -24), ToRgb(colours[0]));
    // The marked cell shows its red band at the left of the cell.
    EXPECT_EQ(h.PixelNear(image, 4, 3, -h.widget->columnWidth(3) / 2 + 3), 0xFF0000u);
}

TEST(BrowserGridWidget, PaintsTheBrowserBackgroundBelowTheRows)
{
    test::CQtTestDesktopScope desktop;
    HostedBrowser h;
    ASSERT_TRUE(h.widget);
    h.app.m_browser_background_colour = qx::RGB(10, 200, 30);
    h.document.file.SetNumberOfBlocks(4);
    h.hosted.view.OnUpdate(nullptr, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.hosted.top));
    ASSERT_EQ(h.widget->model()->rowCount(), 1);
    h.widget->viewport()->update();
    QApplication::processEvents();
    const QImage image = h.hosted.top.grab().toImage();
    const QWidget* viewport = h.widget->viewport();
    const QPoint below = viewport->mapTo(&h.hosted.top, QPoint(viewport->width() / 2, viewport->height() - 5));
    EXPECT_EQ(image.pixel(below) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
}

TEST(BrowserGridWidget, ShowsTheProgramsLogoInTheLowerRightCorner)
{
    test::CQtTestDesktopScope desktop;
    HostedBrowser h;
    ASSERT_TRUE(h.widget);
    h.app.m_browser_background_colour = qx::RGB(10, 200, 30);
    h.document.file.SetNumberOfBlocks(4);
    h.hosted.view.OnUpdate(nullptr, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.hosted.top));
    h.widget->viewport()->update();
    QApplication::processEvents();
    const QImage image = h.hosted.top.grab().toImage();
    if (const char* folder = std::getenv("QUORXPS_BROWSER_PICTURES"); folder && *folder)
        image.save(QDir(folder).filePath("browser-logo.png"));
    // The logo's box: 106 x 122 ending at 99 % of the viewport; its middle
    // shows the logo, its surroundings the background.
    const QWidget* viewport = h.widget->viewport();
    const double ratio = image.devicePixelRatio();
    const auto pixel = [&](int x, int y) {
        const QPoint p = viewport->mapTo(&h.hosted.top, QPoint(x, y));
        return image.pixel(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio)) & 0xFFFFFF;
    };
    const QRgb background = qRgb(10, 200, 30) & 0xFFFFFF;
    const int right = viewport->width() * 99 / 100;
    const int bottom = viewport->height() * 99 / 100;
    int logo = 0;
    for (int y = bottom - 100; y < bottom - 20; y += 4)
        for (int x = right - 90; x < right - 15; x += 4)
            logo += pixel(x, y) != background ? 1 : 0;
    EXPECT_GT(logo, 100);
    EXPECT_EQ(pixel(right - 130, bottom - 60), background);
}

TEST(BrowserGridWidget, ASecondDoubleClickOnARowLabelOpensItsEditorInEditMode)
{
    test::CQtTestDesktopScope desktop;
    for (const bool edit_mode : {true, false}) {
        SCOPED_TRACE(edit_mode);
        HostedBrowser h;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.hosted.top));
        h.document.file.m_row_label_mode = edit_mode ? 1 : 0;
        h.hosted.view.OnUpdate(nullptr, 0);
        const QPoint label = h.CellCentre(2, 0);
        QTest::mouseClick(h.widget->viewport(), Qt::LeftButton, Qt::NoModifier, label);
        QTest::mouseDClick(h.widget->viewport(), Qt::LeftButton, Qt::NoModifier, label);
        EXPECT_EQ(h.widget->findChild<QLineEdit*>(), nullptr);
        QTest::mouseDClick(h.widget->viewport(), Qt::LeftButton, Qt::NoModifier, label);
        QApplication::processEvents();
        auto* editor = h.widget->findChild<QLineEdit*>();
        if (!edit_mode) {
            EXPECT_EQ(editor, nullptr);
            EXPECT_FALSE(h.hosted.view.GetGridCtrl().IsEditing());
            continue;
        }
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(h.hosted.view.GetGridCtrl().GetEditRow(), 2);
        EXPECT_FALSE(editor->text().isEmpty());
        EXPECT_EQ(editor->selectedText(), editor->text());  // the whole label
        // What is typed replaces it and Enter stores it as the row's label.
        QTest::keyClicks(editor, "anneal");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(h.document.file.GetRowLabel(2), "anneal");
        EXPECT_FALSE(h.hosted.view.GetGridCtrl().IsEditing());
    }
}

// The browser's columns keep their widths, however long their titles and
// texts: column 0 is 100 wide, the cell columns take the browser column width
// of the settings or else 64.
TEST(BrowserGridWidget, ColumnsKeepTheBrowserWidthsWhateverTheirTexts)
{
    test::CQtTestDesktopScope desktop;
    HostedBrowser h;
    ASSERT_TRUE(h.widget);
    CVamasFile& file = h.document.file;
    file.GetExperiment().SetExperimentalVariable("Cumulative Sputter Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(2);
    for (int i = 0; i < 2; ++i) {
        CVamasBlock& b = *file.GetBlock(i);
        b.SetSpeciesLabel(i == 0 ? "Carbon" : "C");
        b.SetTransitionLabel("1s and its shake-up satellites");
        b.SetBlockIdentifier("a block identifier far wider than its column");
    }
    const qx::CGridCtrl& grid = h.hosted.view.GetGridCtrl();
    for (const int setting : {0, 90}) {
        SCOPED_TRACE(setting);
        h.app.m_browser_column_width = setting;
        h.hosted.view.OnUpdate(nullptr, 0);
        QApplication::processEvents();
        ASSERT_EQ(h.widget->model()->columnCount(), 3);
        const int cells = setting > 0 ? setting : 64;
        EXPECT_EQ(h.widget->columnWidth(0), 100);
        EXPECT_EQ(grid.GetColumn(0).width, 100);
        for (int c = 1; c < 3; ++c) {
            EXPECT_EQ(h.widget->columnWidth(c), cells) << c;
            EXPECT_EQ(grid.GetColumn(c).width, cells) << c;
        }
    }
}
