// "File Comments" on Qt widgets: the folder's files with their description
// columns as the window shows them. Set QUORXPS_BROWSER_PICTURES to a folder
// to keep the picture.
#include "app/QuorXPSApp.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtListWidget.h"
#include "settings/ImportSettings.h"

#include "platform_qt/QtTestDesktop.h"
#include "support/TestPaths.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void WriteText(const QString& path, const std::string& text)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << text;
}

}  // namespace

TEST(FileCommentsDialog, ListsTheFolderWithItsDescriptionColumns)
{
    test::CQtTestDesktopScope desktop;
    CQuorXPSApp app;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(QUORXPS_TESTDATA_DIR) + "/phi-SnO2_10nm.spe"),
                            dir.filePath("phi-SnO2_10nm.spe")));
    const std::string long_name = "depth-profile-of-the-oxidised-silicon-wafer-after-argon-sputtering.pro";
    WriteText(dir.filePath(QString::fromStdString(long_name)),
              "SOFH\r\nFileDesc: oxidised wafer\r\nSpatialAreaDesc: 1 Centre of sample\r\n"
              "SpectralRegDef: 1 1 O1s 6 1 2\r\nSpectralRegDef: 2 2 Si2p 14 1 2\r\nPlatenDesc: holder 3\r\nEOFH\r\n");
    WriteText(dir.filePath("survey.vms"), "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\n");
    GetImportSettings()->m_default_directory = dir.path().toStdString();
    CFileInfoBrowserDlg::FileBrowserMode() = 0;

    CFileInfoBrowserDlg dlg;
    QTimer::singleShot(0, qApp, [&] {
        auto* list = dynamic_cast<qx::qt::CQtListWidget*>(test::QtHostOf(dlg)->ControlWidget(CFileInfoBrowserDlg::kListId));
        ASSERT_TRUE(list);
        QDialog* window = test::QtWindowOf(dlg);
        ASSERT_TRUE(window);
        QApplication::processEvents();
        const QImage picture = window->grab().toImage();
        if (const char* folder = std::getenv("QUORXPS_BROWSER_PICTURES"); folder && *folder)
            picture.save(QDir(folder).filePath("file-comments.png"));

        // Mode 0 lists the PHI files only, by name; the columns each a quarter
        // of the list wide, two of them titled "File".
        qx::CListCtrl& rows = dlg.List(CFileInfoBrowserDlg::kListId);
        ASSERT_EQ(rows.GetItemCount(), 2);
        QHeaderView* header = list->Header();
        ASSERT_EQ(header->count(), 5);
        const char* const titles[] = {"File", "Area", "Regions", "File", "Plate"};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(header->model()->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
            EXPECT_GE(header->sectionSize(c), 150) << c;
        }
        EXPECT_EQ(rows.on_get_text(0, 0), long_name);
        EXPECT_EQ(rows.on_get_text(0, 1), "[Centre of sample] ");
        EXPECT_EQ(rows.on_get_text(0, 2), "[O1s] [Si2p] ");
        EXPECT_EQ(rows.on_get_text(0, 3), "[oxidised wafer] ");
        EXPECT_EQ(rows.on_get_text(0, 4), "[holder 3] ");
        // The instrument's file: its area has no text after the number, and
        // its regions are defined past the 60 lines read.
        EXPECT_EQ(rows.on_get_text(1, 0), "phi-SnO2_10nm.spe");
        EXPECT_EQ(rows.on_get_text(1, 1), " ");
        EXPECT_EQ(rows.on_get_text(1, 2), " ");
        EXPECT_EQ(rows.on_get_text(1, 3), "[(1, SnO2_10nm)] ");
        QTest::mouseClick(test::QtHostOf(dlg)->ControlWidget(qx::IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDCANCEL);
}
