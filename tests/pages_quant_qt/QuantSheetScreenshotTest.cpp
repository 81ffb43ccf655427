// The quantification sheet on real widgets with regions and components on
// the active block: every cell text reaches the owner-drawn tables, no row
// label is shortened, and a PNG of each page goes to <build>/tests/quant_pages/
// for a person to look at.
#include "../pages_quant/QuantPagesTestSupport.h"
#include "../platform_qt/QtTestDesktop.h"

#include "app/DisplaySettings.h"
#include "app/QuantSettings.h"
#include "pages/quant/QuantTable.h"
#include "pages/quant/QuantifyDlg.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/ListCtrl.h"
#include "platform/qt/QtSheetHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Every row label fits its column unshortened, measured in the table's font.
void ExpectNoLabelShortened(const qx::CListCtrl& list)
{
    const auto dc = qx::Desktop().CreateMeasureContext();
    ASSERT_TRUE(dc);
    ASSERT_GT(list.GetItemCount(), 0);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        std::string label = list.GetItemText(row, 0);
        EXPECT_TRUE(CQuantTable::FitTextToWidth(*dc, label, list.GetColumnWidth(0), CQuantTable::kLabelMargin))
            << "row " << row << " shows \"" << label << "\"";
    }
}

TEST(QuantSheetOnScreen, PagesShowTheActiveBlock)
{
    test::CQtTestDesktopScope desktop;
    CQuorXPSApp app;
    quant_pages_test::CFakeQuantContext context;
    CVamasBlock& block = *context.GetActiveBlock();
    block.AddRegion(quant_pages_test::MakeRegion("C 1s", 1195.0, 1240.0));
    block.AddRegion(quant_pages_test::MakeRegion("O 1s", 1240.0, 1280.0));
    block.AppendComponents({vamas_test::FitPeak(8000.0, 1216.0, 8.0, 10.0), vamas_test::FitPeak(800.0, 1225.0, 4.0, 5.0)});
    block.CalculateBackground();
    block.CalculateRegionAreas();
    block.CalculateComponentConcentrations();

    CQuantifyDlg sheet(&context);
    ASSERT_TRUE(sheet.Create());
    auto* host = dynamic_cast<qx::qt::CQtSheetHost*>(sheet.Host());
    ASSERT_TRUE(host);
    QDialog* window = host->Window();
    window->show();
    QApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/quant_pages");
    QDir().mkpath(dir);

    sheet.GetRegionsPage().GetRegionsList().SetCurrentRegion(1);
    sheet.UpdateFromActiveBlock();
    QApplication::processEvents();
    const qx::CListCtrl& regions = sheet.GetRegionsPage().List(CRegionsPage::IDC_REGIONS_LIST);
    EXPECT_EQ(regions.GetColumnCount(), 3);
    EXPECT_EQ(regions.GetItemText(0, 2), "O 1s");
    EXPECT_GT(regions.GetClientSize().cx, 300) << "the list has its window's width";
    ExpectNoLabelShortened(regions);
    window->grab().save(dir + QStringLiteral("/regions.png"));

    ASSERT_TRUE(sheet.SetActivePage(1));
    sheet.GetComponentsPage().SelectComponent(0);
    QApplication::processEvents();
    const qx::CListCtrl& comps = sheet.GetComponentsPage().List(CComponentPage::IDC_COMPONENT_LIST);
    EXPECT_EQ(comps.GetColumnCount(), 3);
    EXPECT_EQ(comps.GetItemText(2, 1), "GL(30)");
    ExpectNoLabelShortened(comps);
    window->grab().save(dir + QStringLiteral("/components.png"));

    // A wider sheet widens the component table with it.
    const int narrow = comps.GetClientSize().cx;
    window->resize(window->width() + 240, window->height());
    QApplication::processEvents();
    EXPECT_GT(comps.GetClientSize().cx, narrow + 150);
    window->grab().save(dir + QStringLiteral("/components_wide.png"));
    sheet.DestroyWindow();
}

// The wide-sheet settings grow the sheet by their width and height apart;
// the narrow sheet grows by the dialog enlargement in both directions.
TEST(QuantSheetOnScreen, OpensGrownByTheSheetSettings)
{
    test::CQtTestDesktopScope desktop;
    CQuorXPSApp app;
    quant_pages_test::CFakeQuantContext context;
    const auto opened_size = [&](bool wide, int w, int h, int e, const char* png) {
        GetQuantSettings()->m_use_quant_windows = wide;
        GetQuantSettings()->m_wide_quant_window = w;
        GetQuantSettings()->m_height_quant_window = h;
        GetDisplaySettings()->m_dialog_font_size = e;
        CQuantifyDlg sheet(&context);
        EXPECT_TRUE(sheet.Create());
        auto* host = dynamic_cast<qx::qt::CQtSheetHost*>(sheet.Host());
        QDialog* window = host ? host->Window() : nullptr;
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
