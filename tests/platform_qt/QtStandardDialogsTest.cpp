/*
 * Opens the desktop's colour, font, file and print preview dialogs and operates them as a user
 * would. These calls block until their dialog closes, so a test first hands its actions to
 * OnModal, whose timer fires inside the dialog's own event loop, fills in the widgets and accepts
 * or rejects. After the call returns, the test checks the values handed back. OnModal therefore
 * has to come before the call that opens the dialog.
 */
#include "platform/DrawContext.h"
#include "platform/Printing.h"
#include "platform/qt/QtFontDialog.h"

#include "QtTestDesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs `act` on the next modal window of type T once it is up.
template <typename T>
void OnModal(std::function<void(T*)> act)
{
    // Allocated on the heap because it must outlive this function: the dialog is opened only after
    // the return.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Polled every 10 ms until the active modal window has the wanted type; a window of
        // another type is passed over.
        if (auto* w = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, since an action may itself run the event loop and
            // would otherwise be started again. Deletion is deferred because the timer is still
            // emitting its signal.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

TEST(QtStandardDialogs, ColourDialogKeepsCustomColoursOnCancel)
{
    test::CQtTestDesktopScope desktop;
    std::array<qx::COLORREF, 16> custom{};
    custom[3] = qx::RGB(10, 20, 30);
    qx::COLORREF colour = qx::RGB(1, 2, 3);
    OnModal<QColorDialog>([](QColorDialog* dlg) {
        // The caller's custom colours have to be in the dialog before it is shown.
        EXPECT_EQ(QColorDialog::customColor(3), QColor(10, 20, 30));
        EXPECT_EQ(dlg->currentColor(), QColor(1, 2, 3));
        QColorDialog::setCustomColor(5, QColor(200, 100, 50));  // edited in the dialog
        dlg->reject();
    });
    EXPECT_FALSE(qx::Desktop().ChooseColour(colour, custom));
    EXPECT_EQ(colour, qx::RGB(1, 2, 3));
    // Cancelling leaves the chosen colour alone, but an edited custom colour is still copied back
    // to the caller's array.
    EXPECT_EQ(custom[5], qx::RGB(200, 100, 50));
    OnModal<QColorDialog>([](QColorDialog* dlg) {
        dlg->setCurrentColor(QColor(0, 128, 255));
        dlg->accept();
    });
    EXPECT_TRUE(qx::Desktop().ChooseColour(colour, custom));
    EXPECT_EQ(colour, qx::RGB(0, 128, 255));
}

TEST(QtStandardDialogs, FontDialogWithColourUnderlineAndStrikeOut)
{
    test::CQtTestDesktopScope desktop;
    qx::FontChoice choice;
    choice.font.face = "Times New Roman";
    choice.font.height = -16;  // 12 points on the screen
    choice.colour = qx::RGB(0, 0, 0);
    OnModal<qx::qt::CQtFontDialog>([](qx::qt::CQtFontDialog* dlg) {
        // The portable face name is shown as the installed substitute and translated back on
        // acceptance, so the caller never sees the substitute.
        EXPECT_EQ(dlg->m_face->currentFont().family(), "Liberation Serif");
        EXPECT_EQ(dlg->m_size->value(), 12);
        dlg->m_size->setValue(18);
        dlg->m_bold->setChecked(true);
        dlg->m_underline->setChecked(true);
        dlg->m_strike_out->setChecked(true);
        dlg->accept();
    });
    ASSERT_TRUE(qx::Desktop().ChooseFont(choice));
    EXPECT_EQ(choice.font.face, "Times New Roman") << "stored under the portable name";
    // Heights are negative pixels at 96 to the inch: 16 pixels are 12 points, and the 18 points
    // set above become 18 * 96 / 72 = 24.
    EXPECT_EQ(choice.font.height, -24);
    EXPECT_EQ(choice.font.weight, 700);
    EXPECT_TRUE(choice.font.underline);
    EXPECT_TRUE(choice.font.strike_out);
}

TEST(QtStandardDialogs, SaveDialogAddsTheDefaultExtensionAndFiltersParse)
{
    test::CQtTestDesktopScope desktop;
    QTemporaryDir dir;
    OnModal<QFileDialog>([&](QFileDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Save VAMAS File");
        // The filter text is pairs of description and pattern separated by bars, with a double bar
        // at the end. The pattern "*.*" becomes "*", which also matches names without a dot.
        EXPECT_EQ(dlg->nameFilters(), (QStringList{"VAMAS Files (*.vms)", "All Files (*)"}));
        // Typed as a user would: selectFile leaves a name field that has
        // the keyboard as it is.
        auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("spectra");
        // accept is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dlg)->accept();
    });
    qx::FileDialogSpec spec{"Save VAMAS File", "VAMAS Files (*.vms)|*.vms|All Files (*.*)|*.*||", "new.vms", "vms",
                            dir.path().toStdString(), false};
    const auto path = qx::Desktop().ChooseSaveFile(spec);
    ASSERT_TRUE(path);
    // "spectra" was typed without an extension, so the default "vms" is added.
    EXPECT_EQ(*path, QDir(dir.path()).filePath("spectra.vms").toStdString());
}

TEST(QtStandardDialogs, OpenDialogGivesTheFileChosen)
{
    test::CQtTestDesktopScope desktop;
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath(QStringLiteral("a.vms")));
    // The file has to exist, because an open dialog does not accept the name of a missing one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    OnModal<QFileDialog>([&](QFileDialog* dlg) {
        auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("a.vms");
        static_cast<QDialog*>(dlg)->accept();
    });
    qx::FileDialogSpec spec{"Open", "VAMAS Files (*.vms)|*.vms||", "", "", dir.path().toStdString(), false};
    const auto paths = qx::Desktop().ChooseOpenFiles(spec);
    ASSERT_TRUE(paths);
    // Only the bare name was typed; the result is the full path in the start folder.
    EXPECT_EQ(*paths, std::vector<std::string>{QDir(dir.path()).filePath("a.vms").toStdString()});
}

// The names a file dialog lists once its folder has been read (at least
// `expected` of them arrive together).
QStringList ListedNames(QFileDialog* dlg, int expected)
{
    auto* view = dlg->findChild<QTreeView*>();
    QStringList names;
    if (!view)
        return names;
    // The dialog's file model reads the folder in the background, so the rows arrive some time
    // after the dialog is up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= expected; }, 2000));
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    // The sort compares character codes, which puts capitals first: "B.CSV" comes before "a.csv".
    names.sort();
    return names;
}

// Filters match names in either case (a "*.CSV" filter lists "a.csv"), and
// the size, type and date columns show their texts whole.
TEST(QtStandardDialogs, FileFiltersMatchEitherCaseAndColumnsShowWhole)
{
    test::CQtTestDesktopScope desktop;
    QTemporaryDir dir;
    for (const char* name : {"a.csv", "B.CSV", "c.txt"}) {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 12600 bytes are 12600 / 1024 = 12.3 KiB, a text long enough to test the width of the
        // size column.
        file.write(QByteArray(12600, 'x'));
    }
    QStringList listed;
    int size_column = 0, size_text = 0;
    OnModal<QFileDialog>([&](QFileDialog* dlg) {
        listed = ListedNames(dlg, 2);
        if (auto* view = dlg->findChild<QTreeView*>()) {
            size_column = view->header()->sectionSize(1);
            const QString text = view->model()->index(0, 1, view->rootIndex()).data().toString();
            // The width of the text in the view's font plus 8 pixels for the space around it in
            // the cell.
            size_text = view->fontMetrics().horizontalAdvance(text) + 8;
        }
        dlg->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/layout/FileDialog.png"));
        dlg->reject();
    });
    // The first filter is the one in force, so both CSV files are listed in spite of their case
    // and c.txt is not.
    qx::FileDialogSpec spec{"Export", "Text (*.CSV)|*.CSV|Text (*.TXT)|*.TXT|All Files (*.*)|*.*||", "", "",
                            dir.path().toStdString(), false};
    EXPECT_FALSE(qx::Desktop().ChooseOpenFiles(spec));
    EXPECT_EQ(listed, (QStringList{"B.CSV", "a.csv"}));
    // Cleared so that the names from the open dialog cannot satisfy the check of the save dialog.
    listed.clear();
    OnModal<QFileDialog>([&](QFileDialog* dlg) {
        listed = ListedNames(dlg, 2);
        dlg->reject();
    });
    EXPECT_FALSE(qx::Desktop().ChooseSaveFile(spec));
    EXPECT_EQ(listed, (QStringList{"B.CSV", "a.csv"})) << "saving too";
    EXPECT_GE(size_column, size_text) << "the size column shows \"12.3 KiB\" whole";
}

// A three-page document that counts the pages drawn and notes whether the last one was drawn for a
// preview.
class CPages : public qx::IPrintable {
public:
    bool OnPreparePrinting(qx::CPrintInfo& info) override
    {
        info.max_page = 3;
        return true;
    }
    void OnPrint(qx::CDrawContext& dc, qx::CPrintInfo& info) override
    {
        ++printed;
        preview = info.preview;
        dc.TextOut(0, 0, "page");
    }
    int printed = 0;
    bool preview = false;
};

TEST(QtStandardDialogs, PrintPreviewDrawsThePages)
{
    test::CQtTestDesktopScope desktop;
    CPages pages;
    // The preview is closed as soon as it is up; the pages must have been drawn by then.
    OnModal<QPrintPreviewDialog>([](QPrintPreviewDialog* dlg) { dlg->reject(); });
    EXPECT_EQ(qx::Desktop().Print(pages, qx::PrintRequest{true, false, {}, {}, {}}), 3);
    // At least three, not exactly three, as a preview may draw a page more than once.
    EXPECT_GE(pages.printed, 3);
    EXPECT_TRUE(pages.preview);
}

}  // namespace
