// The quantification sheet on real widgets with regions and components on
// the active block: every cell text reaches the owner-drawn tables, a row
// label that does not fit its column is drawn shortened, the tables open
// with every row in view and widen with the sheet, the cell editor works as
// an item view's editor does, and a PNG of each page goes to
// <build>/tests/quant_pages/ for a person to look at.
#include "../pages_quant/QuantPagesTestSupport.h"
#include "../platform_qt/QtTestDesktop.h"

#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/DisplaySettings.h"
#include "settings/QuantSettings.h"
#include "pages/quant/QuantTable.h"
#include "pages/quant/QuantifyDlg.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/ListCtrl.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtListWidget.h"
#include "platform/qt/QtSheetHost.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every row whole in view, and four columns: the row labels, two items
// whole and at least an ordinary column's width of the third (the last
// column is wider than the others).
void ExpectRowsAndFourColumnsInView(const qx::CListCtrl& list, int rows)
{
    EXPECT_EQ(list.GetItemCount(), rows);
    EXPECT_GE(list.GetCountPerPage(), rows) << "every row is in view";
    ASSERT_GE(list.GetColumnCount(), 4);
    EXPECT_LE(list.GetSubItemRect(0, 3).left + list.GetColumnWidth(1), list.GetClientSize().cx)
        << "four columns are in view";
}

class QuantSheetOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        CVamasBlock& block = *m_context.GetActiveBlock();
        block.AddRegion(quant_pages_test::MakeRegion("C 1s", 1195.0, 1240.0));
        for (double start : {1240.0, 1250.0, 1260.0})
            block.AddRegion(quant_pages_test::MakeRegion("O 1s", start, start + 10.0));
        block.AppendComponents({vamas_test::FitPeak(8000.0, 1216.0, 8.0, 10.0), vamas_test::FitPeak(800.0, 1225.0, 4.0, 5.0),
                                vamas_test::FitPeak(500.0, 1230.0, 4.0, 5.0)});
        CalculateBackground(block);
        CalculateRegionAreas(block);
        CalculateComponentConcentrations(block);
        ASSERT_TRUE(m_sheet.Create());
        auto* host = dynamic_cast<qx::qt::CQtSheetHost*>(m_sheet.Host());
        ASSERT_TRUE(host);
        m_window = test::QtWindowOf(host);
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    }
    void TearDown() override { m_sheet.DestroyWindow(); }
    void Save(const char* name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/quant_pages");
        QDir().mkpath(dir);
        m_window->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
    }
    qx::CListCtrl& Regions() { return m_sheet.GetRegionsPage().List(CRegionsPage::IDC_REGIONS_LIST); }
    // The list widget shown on the active page.
    qx::qt::CQtListWidget* Table()
    {
        for (auto* w : m_window->findChildren<qx::qt::CQtListWidget*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    test::CQtTestDesktopScope m_desktop;
    CScopedSettings m_settings;
    quant_pages_test::CFakeQuantContext m_context;
    CQuantifyDlg m_sheet{&m_context};
    QDialog* m_window = nullptr;
};

TEST_F(QuantSheetOnScreen, PagesShowTheActiveBlockWithEveryRowInView)
{
    m_sheet.GetRegionsPage().GetRegionsList().SetCurrentRegion(1);
    m_sheet.UpdateFromActiveBlock();
    QApplication::processEvents();
    const qx::CListCtrl& regions = Regions();
    EXPECT_EQ(regions.GetColumnCount(), 5);
    EXPECT_EQ(regions.GetItemText(0, 2), "O 1s");
    // The row labels' column is as wide as a region's; a label that does not
    // fit is drawn shortened.
    EXPECT_EQ(regions.GetColumnWidth(0), regions.GetColumnWidth(1));
    ExpectRowsAndFourColumnsInView(regions, CRegionsList::kRowCount);
    Save("regions.png");

    ASSERT_TRUE(m_sheet.SetActivePage(1));
    m_sheet.GetComponentsPage().SelectComponent(0);
    QApplication::processEvents();
    const qx::CListCtrl& comps = m_sheet.GetComponentsPage().List(CComponentPage::IDC_COMPONENT_LIST);
    EXPECT_EQ(comps.GetColumnCount(), 4);
    EXPECT_EQ(comps.GetItemText(2, 1), "GL(30)");
    // The component table's columns are fractions of its width, the labels
    // shortened to theirs.
    const int width = comps.GetClientSize().cx;
    EXPECT_EQ(comps.GetColumnWidth(0), width / 4);
    EXPECT_EQ(comps.GetColumnWidth(3), 3 * width / 8);
    ExpectRowsAndFourColumnsInView(comps, CCompList::kRowCount);
    Save("components.png");
}

// A larger sheet: each table keeps its left, top and bottom edges, its right
// edge goes to 10 pixels inside the page, and the buttons stay where they were.
TEST_F(QuantSheetOnScreen, TablesWidenWithTheSheetAndTheButtonsStay)
{
    struct Page {
        int index;
        const char* button;
        qx::qt::CQtListWidget* table = nullptr;
        QPushButton* push = nullptr;
        QRect table_before{}, button_before{};
    };
    Page pages[] = {{0, "Calculate Error Bars"}, {1, "Fit Components"}};
    for (Page& p : pages) {
        ASSERT_TRUE(m_sheet.SetActivePage(p.index));
        QApplication::processEvents();
        p.table = Table();
        ASSERT_TRUE(p.table);
        for (auto* b : m_window->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == p.button)
                p.push = b;
        ASSERT_TRUE(p.push) << p.button;
        p.table_before = p.table->geometry();
        p.button_before = p.push->geometry();
    }
    m_window->resize(m_window->size() + QSize(200, 150));
    QApplication::processEvents();
    for (Page& p : pages) {
        SCOPED_TRACE(p.index);
        ASSERT_TRUE(m_sheet.SetActivePage(p.index));
        QApplication::processEvents();
        const QRect after = p.table->geometry();
        EXPECT_EQ(after.left(), p.table_before.left());
        EXPECT_EQ(after.top(), p.table_before.top());
        EXPECT_EQ(after.bottom(), p.table_before.bottom());
        EXPECT_EQ(after.right() + 1, p.table->parentWidget()->width() - 10);
        EXPECT_GT(after.width(), p.table_before.width());
        EXPECT_EQ(p.push->geometry(), p.button_before);
    }
    ASSERT_TRUE(m_sheet.SetActivePage(0));
    QApplication::processEvents();
    EXPECT_EQ(Regions().GetClientSize().cx, pages[0].table->viewport()->width()) << "the list model knows its new width";
    EXPECT_GT(Regions().GetColumnWidth(1), 0);
    Save("regions_enlarged.png");
    ASSERT_TRUE(m_sheet.SetActivePage(1));
    QApplication::processEvents();
    Save("components_enlarged.png");
}

// Enter commits and moves the editor one row down, where it keeps the
// keyboard and shows the new cell's text; Ctrl+A selects the text; the
// editor is one line, as high as its cell, its text centred vertically.
TEST_F(QuantSheetOnScreen, TheCellEditorKeepsTheKeyboardFromRowToRow)
{
    qx::qt::CQtListWidget* table = Table();
    ASSERT_TRUE(table);
    const qx::CRect rsf = Regions().GetSubItemRect(1, 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->ToViewport(qx::CPoint(rsf.left + 5, rsf.top + 5)));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "the editor has the keyboard";
    EXPECT_EQ(editor->text().toStdString(), "1.0");
    EXPECT_FALSE(editor->hasFrame());
    EXPECT_TRUE(editor->alignment() & Qt::AlignVCenter);
    EXPECT_EQ(editor->geometry(), QRect(table->ToViewport(rsf.TopLeft()), QSize(rsf.Width(), rsf.Height())));
    EXPECT_GE(editor->height(), editor->fontMetrics().height()) << "the text is not cut";
    EXPECT_EQ(editor->font(), qx::qt::CQtDrawContext::MakeFont(qx::LogFont{}, 0, editor->logicalDpiY()))
        << "the editor shows its text in the font the table draws with";

    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedText().toStdString(), "1.0");
    QTest::keyClicks(editor, "2.5");
    const int modified = m_context.modified, repaints = m_context.repaints;
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    CVamasBlock& block = *m_context.GetActiveBlock();
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetRSF(), 2.5);
    // The concentrations follow the new factor; the document is modified and
    // the spectrum painted again.
    double total = 0.0;
    for (int i = 0; i < block.GetNumberOfRegions(); ++i)
        total += block.GetRegion(i)->GetArea() / block.GetRegion(i)->GetRSF();
    EXPECT_NEAR(block.GetRegion(0)->GetConcentration(), 100.0 * block.GetRegion(0)->GetArea() / 2.5 / total, 1e-9);
    EXPECT_EQ(m_context.modified, modified + 1);
    EXPECT_GT(m_context.repaints, repaints);

    auto* next = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(next) << "the editor keeps the keyboard on the next row";
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(next->text().toStdString(), "1195");
    const qx::CRect start = Regions().GetSubItemRect(2, 1);
    EXPECT_EQ(next->geometry().topLeft(), table->ToViewport(start.TopLeft()));
    // Typing right away reaches the cell.
    QTest::keyClick(next, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(next, "1200");
    const double area = block.GetRegion(0)->GetArea();
    const int limits = m_context.limits_changed;
    QTest::keyClick(next, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetStart(), 1200.0);
    EXPECT_NE(block.GetRegion(0)->GetArea(), area) << "the area of the narrower region";
    EXPECT_EQ(m_context.limits_changed, limits + 1) << "the view hears of the new limits";
    EXPECT_TRUE(m_desktop->messages.empty()) << m_desktop->messages.front();
}

// The wide-sheet settings grow the sheet by their width and height apart;
// the narrow sheet grows by the dialog enlargement in both directions.
TEST(QuantSheetWindow, OpensGrownByTheSheetSettings)
{
    test::CQtTestDesktopScope desktop;
    CScopedSettings settings;
    quant_pages_test::CFakeQuantContext context;
    const auto opened_size = [&](bool wide, int w, int h, int e, const char* png) {
        GetQuantSettings()->m_use_quant_windows = wide;
        GetQuantSettings()->m_wide_quant_window = w;
        GetQuantSettings()->m_height_quant_window = h;
        GetDisplaySettings()->m_dialog_font_size = e;
        CQuantifyDlg sheet(&context);
        EXPECT_TRUE(sheet.Create());
        auto* host = dynamic_cast<qx::qt::CQtSheetHost*>(sheet.Host());
        QDialog* window = host ? test::QtWindowOf(host) : nullptr;
        if (!window)
            return QSize();
        window->show();
        QApplication::processEvents();
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/quant_pages");
        QDir().mkpath(dir);
        window->grab().save(dir + QLatin1String(png));
        const QSize size = window->size();
        sheet.DestroyWindow();
        return size;
    };
    const QSize plain = opened_size(false, 0, 0, 0, "/sheet_plain.png");
    const QSize wide = opened_size(true, 300, 100, 0, "/sheet_wide.png");
    const QSize enlarged = opened_size(false, 300, 100, 60, "/sheet_enlarged.png");
    EXPECT_EQ(wide - plain, QSize(300, 100));
    EXPECT_EQ(enlarged - plain, QSize(60, 60));
}

}  // namespace
