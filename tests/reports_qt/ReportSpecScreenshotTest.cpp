// The Report Spec. page, the entry editor and the Set TAGs dialog on real
// widgets: the table's columns take their shares of the list's width and a
// PNG of each window goes to <build>/tests/report_spec/ for a person to look at.
#include "../reports/ReportViewFixture.h"
#include "../platform_qt/QtTestDesktop.h"

#include "platform/ListCtrl.h"
#include "platform/PropertySheet.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtSheetHost.h"
#include "quant_report/QuantReportFixture.h"
#include "reports/ReportEntryDlg.h"
#include "reports/ReportSpecPage.h"
#include "reports/SetTagDlg.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Puts the report page and its two dialogs on screen as Qt windows, saves a picture of each, and
// checks column widths, a shortened cell, a formula field and the keyword count. The test creates,
// saves and destroys one window after the other. ShotFolder makes the output folder when needed,
// and an existing one is kept. The pictures are not compared with anything, so only the EXPECT and
// ASSERT lines can fail the test.
QString ShotFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/report_spec");
    QDir().mkpath(dir);
    return dir;
}

void Save(QWidget* window, const char* name)
{
    window->show();
    // Pending show and layout events are handled here, so that grab does not catch a window that
    // is not laid out yet.
    QApplication::processEvents();
    window->grab().save(ShotFolder() + QLatin1Char('/') + QLatin1String(name));
}

}  // namespace

TEST(ReportSpecOnScreen, PageAndDialogs)
{
    test::CQtTestDesktopScope desktop;
    CScopedSettings settings;
    using namespace quant_report_test;
    auto file = MakeFile({{{"C 1s", 100.0, 1.0, 285.0}, {"O 1s", 50.0, 2.0, 531.0}}, {{"Si 2p", 10.0, 1.0, 99.0}}});
    // The fourth formula has 1100 characters, more than a list cell shows, so its cell must read
    // "3 , 1", the row and column counted from zero.
    file->SetReportSpec({"Carbon", "Oxygen", "Oxygen to carbon", "Long"},
                        {"C 1s", "O 1s", "O 1s / C 1s", std::string(1100, 'x')});
    report_view_test::CFakeReportHost host;
    host.file = file.get();
    host.selection = Select(file.get(), {{0, 1}});

    // The page keeps a pointer to the host, and the sheet is given the page by reference, so they
    // are declared in this order and destroyed in reverse.
    CReportSpecPage page(&host);
    qx::CPropertySheet sheet("Quantification");
    sheet.AddPage(page);
    ASSERT_TRUE(sheet.Create());
    auto* sheet_host = dynamic_cast<qx::qt::CQtSheetHost*>(sheet.Host());
    ASSERT_TRUE(sheet_host);
    QApplication::processEvents();
    page.RefreshLists();
    Save(test::QtWindowOf(sheet_host), "page.png");
    const qx::CListCtrl& table = *page.Control(CReportSpecPage::kTable)->list;
    const int width = table.GetClientSize().cx;
    // Guards the share checks: with a width of 0 they would hold for columns of no width.
    ASSERT_GT(width, 200);
    // Whole-number division, with the product taken first for the second column: a width of 503
    // gives 100 and 301, not 100 and 300.
    EXPECT_EQ(table.GetColumnWidth(0), width / 5);
    EXPECT_EQ(table.GetColumnWidth(1), width * 3 / 5);
    EXPECT_EQ(table.GetItemText(3, 1), "3 , 1");
    EXPECT_NE(page.Control(CReportSpecPage::kSetTags), nullptr);
    sheet.DestroyWindow();

    CReportEntryDlg entry;
    entry.m_name = "Oxygen to carbon";
    entry.m_formula = "O 1s / C 1s";
    ASSERT_TRUE(entry.Create());
    // The cast yields null unless the dialog really runs on the Qt host.
    auto* entry_host = dynamic_cast<qx::qt::CQtDialogHost*>(entry.Host());
    ASSERT_TRUE(entry_host);
    Save(test::QtWindowOf(entry), "entry.png");
    EXPECT_EQ(entry.GetDlgItemText(CReportEntryDlg::kFormula), "O 1s / C 1s");
    entry.DestroyWindow();

    CSetTagDlg tags;
    // The dialog's starting values are set before Create, as with the entry editor above.
    tags.m_tag = "%mass";
    tags.m_update_regions = 1;
    ASSERT_TRUE(tags.Create());
    auto* tags_host = dynamic_cast<qx::qt::CQtDialogHost*>(tags.Host());
    ASSERT_TRUE(tags_host);
    Save(test::QtWindowOf(tags), "tags.png");
    EXPECT_EQ(tags.List(CSetTagDlg::kKeywords).GetItemCount(), 13);
    tags.DestroyWindow();
}
