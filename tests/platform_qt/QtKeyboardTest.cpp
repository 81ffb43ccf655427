// The keyboard in dialogs and sheets on real widgets: a window opens with the
// keyboard on its first control, Escape closes it whichever control has the
// keyboard, and Tab visits the controls in the order they are read.
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "pages/calculator/PCAResultsDlg.h"
#include "pages/processing/ProcessHist.h"
#include "pages/processing/ProcessingPrSh.h"
#include "pages/quant/QuantifyDlg.h"
#include "pages/quant/RegionsPage.h"
#include "platform/DrawContext.h"
#include "platform/qt/QtSheetHost.h"

#include "QtTestDesktop.h"
#include "support/DialogFixtures.h"
#include "support/PCAResultsFixture.h"
#include "support/TestPaths.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The declared control that has the keyboard (0: none; -1: a widget of no control).
int FocusedControl()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return 0;
    for (QObject* o = focus; o; o = o->parent())
        if (const QVariant id = o->property("qx_control_id"); id.isValid())
            return id.toInt();
    return -1;
}

void Activate(QWidget* window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void PressEscape()
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_TRUE(target);
    QTest::keyClick(target, Qt::Key_Escape);
    QApplication::processEvents();
}

// A modeless window of the program, opened and closed as the user does.
struct Opened {
    const char* name;
    int first_control;  // where the keyboard is when it opens
    std::function<void(std::function<void()> at_open)> run;  // runs at_open while the window is up, then checks it is gone
};

// Property sheets open modeless (the F7 and F8 sheets of the main window).
template <class Sheet>
void RunSheet(std::function<void()> at_open)
{
    Sheet sheet(nullptr);
    ASSERT_TRUE(sheet.Create());
    auto* host = dynamic_cast<qx::qt::CQtSheetHost*>(sheet.Host());
    ASSERT_TRUE(host);
    QDialog* window = test::QtWindowOf(host);
    Activate(window);
    at_open();
    EXPECT_FALSE(sheet.HasWindow()) << "Escape closes the sheet";
}

TEST(QtKeyboard, WindowsOpenWithTheKeyboardOnTheirFirstControlAndEscapeClosesThem)
{
    test::CQtTestDesktopScope desktop;
    const std::vector<Opened> windows = {
        {"Spectrum Processing", CProcessHist::kList, RunSheet<CProcessingPrSh>},
        {"Quantification Parameters", CRegionsPage::IDC_BLOCK_IDENTIFIER, RunSheet<CQuantifyDlg>},
        {"Principal Component Analysis Results", CResultsTableDlg::kList,
         [](std::function<void()> at_open) {
             CPCAResultsDlg results(test::PCAResultsSource());
             ASSERT_TRUE(results.Create());
             QDialog* window = test::QtWindowOf(results);
             Activate(window);
             at_open();
             // A modeless table hides; its owner keeps it until it makes the next.
             EXPECT_FALSE(window->isVisible()) << "Escape hides the table";
             EXPECT_TRUE(results.HasWindow());
             results.DestroyWindow();
         }},
        {"Merge Files by Order of Selection", CFileInfoBrowserDlg::kListId,
         [](std::function<void()> at_open) {
             const int mode = CFileInfoBrowserDlg::FileBrowserMode();
             CFileInfoBrowserDlg::FileBrowserMode() = 9;
             CFileInfoBrowserDlg merge;
             merge.m_folder_text = std::string(QUORXPS_SOURCE_DIR) + "/examples";
             QTimer::singleShot(0, qApp, [&] {
                 Activate(test::QtWindowOf(merge));
                 at_open();
                 if (test::QtWindowOf(merge)->isVisible())
                     merge.EndDialog(-1);  // not closed: end the test's loop
             });
             EXPECT_EQ(merge.DoModal(), qx::IDCANCEL);
             std::vector<std::string> chosen;
             EXPECT_EQ(merge.GetSelectedFiles(chosen), 0) << "nothing to merge";
             CFileInfoBrowserDlg::FileBrowserMode() = mode;
         }},
    };
    for (const Opened& w : windows) {
        SCOPED_TRACE(w.name);
        bool opened = false;
        w.run([&] {
            opened = true;
            EXPECT_EQ(QApplication::activeWindow()->windowTitle().toStdString(), w.name);
            EXPECT_EQ(FocusedControl(), w.first_control);
            PressEscape();
        });
        EXPECT_TRUE(opened);
        EXPECT_TRUE(desktop->messages.empty());
    }
}

// One control of each kind, any of which may have the keyboard when Escape comes.
class CEveryKindDlg : public qx::CDialog {
public:
    enum : int { kEdit = 1, kNumber, kNumberSpin, kText, kCombo, kListBox, kList, kCheck, kRadio, kSlider, kOwner, kButton };
    CEveryKindDlg() : CDialog(0, "Every Kind")
    {
        AddEdit(kEdit);
        AddEdit(kNumber);
        test::AddSpin(*this, kNumberSpin);
        AddEdit(kText, {}, qx::kStyleMultiline);
        test::AddComboBox(*this, kCombo).items = {"Linear", "Shirley"};
        test::AddListBox(*this, kListBox).items = {"C 1s", "O 1s"};
        AddList(kList);
        AddCheckBox(kCheck, "Fill Below");
        AddRadioButton(kRadio, "Linear", {}, qx::kStyleGroup);
        Add({kSlider, qx::ControlKind::Slider, {}, {}, 0});
        AddOwnerDraw(kOwner, "Colour", [](qx::CDrawContext&, const qx::OwnerDrawItem&) {});
        AddButton(kButton, "Apply");
        AddButton(qx::IDOK, "OK", qx::kStyleDefault);
        AddButton(qx::IDCANCEL, "Cancel");
    }
    bool OnInitDialog() override
    {
        List(kList).InsertColumn(0, "Name", qx::ListAlign::Left, 120);
        List(kList).InsertItem(0, "C 1s");
        return CDialog::OnInitDialog();
    }
};

TEST(QtKeyboard, EscapeCancelsWhicheverControlHasTheKeyboard)
{
    test::CQtTestDesktopScope desktop;
    for (const int id : {int{CEveryKindDlg::kEdit}, int{CEveryKindDlg::kNumber}, int{CEveryKindDlg::kText},
                         int{CEveryKindDlg::kCombo}, int{CEveryKindDlg::kListBox}, int{CEveryKindDlg::kList},
                         int{CEveryKindDlg::kCheck}, int{CEveryKindDlg::kRadio}, int{CEveryKindDlg::kSlider},
                         int{CEveryKindDlg::kOwner}, int{CEveryKindDlg::kButton}}) {
        SCOPED_TRACE(id);
        CEveryKindDlg dlg;
        QTimer::singleShot(0, qApp, [&] {
            Activate(test::QtWindowOf(dlg));
            test::QtHostOf(dlg)->ControlWidget(id)->setFocus();
            EXPECT_EQ(FocusedControl(), id);
            PressEscape();
            if (test::QtWindowOf(dlg) && test::QtWindowOf(dlg)->isVisible())
                dlg.EndDialog(-1);  // not closed: end the test's loop
        });
        EXPECT_EQ(dlg.DoModal(), qx::IDCANCEL);
    }
}

// The controls that Tab visits from the one with the keyboard, until it comes back to it.
std::vector<int> TabCycle(int steps_at_most = 60)
{
    std::vector<int> ids;
    QWidget* start = QApplication::focusWidget();
    for (int k = 0; k < steps_at_most && start; ++k) {
        ids.push_back(FocusedControl());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            break;
    }
    return ids;
}

TEST(QtKeyboard, TabOnTheRegionsPageReadsRowsTopToBottomAndLeftToRight)
{
    test::CQtTestDesktopScope desktop;
    CQuantifyDlg sheet(nullptr);
    ASSERT_TRUE(sheet.Create());
    auto* host = dynamic_cast<qx::qt::CQtSheetHost*>(sheet.Host());
    Activate(test::QtWindowOf(host));
    ASSERT_EQ(FocusedControl(), CRegionsPage::IDC_BLOCK_IDENTIFIER);
    using P = CRegionsPage;
    // Each row of the page left to right; the intensity calibration box is
    // read whole where it stands, before "Copy Names" beside it.
    const std::vector<int> expected = {
        P::IDC_BLOCK_IDENTIFIER, P::IDC_CALC_MAX, P::IDC_REGIONS_LIST,
        P::IDC_CREATE, P::IDC_ORDER, P::IDC_ERROR_BARS, P::IDC_DELETE, P::IDC_COPY,
        P::IDC_FROM_LABELS, P::IDC_SAVE_REGIONS, P::IDC_PASTE, P::IDC_COPY_ALL,
        P::IDC_PASTE_TO_TILES, P::IDC_COPY_AND_PASTE,
        P::IDC_AUTOMATIC, P::IDC_MFP_EXPONENT, P::IDC_UPDATE, P::IDC_COPY_NAMES,
        P::IDC_COPY_RSF,
        P::IDC_COPY_START_END,
        P::IDC_STO, P::IDC_RCL, P::IDC_RST, P::IDC_COPY_AV_WIDTH,
        -1,  // the row of tabs, then the page again
    };
    EXPECT_EQ(TabCycle(), expected);
    // Escape on any page closes the sheet: here from a control of the Components page.
    host->Tabs()->setCurrentIndex(1);
    host->Tabs()->tabBar()->setFocus();
    QTest::keyClick(host->Tabs()->tabBar(), Qt::Key_Tab);
    EXPECT_TRUE(host->Tabs()->widget(1)->isAncestorOf(QApplication::focusWidget()));
    PressEscape();
    EXPECT_FALSE(sheet.HasWindow());
    if (sheet.HasWindow())
        sheet.DestroyWindow();
}

// Placed controls declared in another order than they are read: the window
// opens on the top one and Tab reads on from there.
TEST(QtKeyboard, FocusAndTabFollowTheLayoutNotTheDeclaration)
{
    enum : int { kApply = 10, kName = 11, kFrame = 12, kShift = 13, kAuto = 14, kCheck = 15 };
    class CPlacedDlg : public qx::CDialog {
    public:
        CPlacedDlg() : CDialog(0, "Placed", qx::CSize(200, 110))
        {
            AddButton(kApply, "Apply", 0, qx::CRect(7, 88, 57, 102));
            AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(140, 88, 190, 102));
            AddCheckBox(kCheck, "Max", qx::CRect(140, 9, 190, 19));
            AddGroupBox(kFrame, "Calibration", qx::CRect(7, 28, 120, 80));
            AddEdit(kShift, qx::CRect(60, 42, 110, 56));
            AddCheckBox(kAuto, "Auto", qx::CRect(14, 44, 54, 54));
            AddEdit(kName, qx::CRect(7, 7, 120, 21));
        }
    };
    // A form declared with its buttons first: they go to the bottom row.
    enum : int { kLeft = 20, kRight = 21, kBelow = 22 };
    class CFormDlg : public qx::CDialog {
    public:
        CFormDlg() : CDialog(0, "Form")
        {
            AddButton(qx::IDOK, "OK", qx::kStyleDefault);
            AddButton(qx::IDCANCEL, "Cancel");
            BeginColumns();
            AddStatic(-1, "Start:");
            AddEdit(kLeft);
            NextColumn();
            AddStatic(-1, "End:");
            AddEdit(kRight);
            EndColumns();
            AddCheckBox(kBelow, "Fill Below");
        }
    };
    test::CQtTestDesktopScope desktop;
    struct Case {
        std::function<std::unique_ptr<qx::CDialog>()> make;
        std::vector<int> cycle;
    };
    const std::vector<Case> cases = {
        {[] { return std::make_unique<CPlacedDlg>(); }, {kName, kCheck, kAuto, kShift, kApply, qx::IDCANCEL}},
        {[] { return std::make_unique<CFormDlg>(); }, {kLeft, kRight, kBelow, qx::IDOK, qx::IDCANCEL}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<qx::CDialog> dlg = c.make();
        SCOPED_TRACE(dlg->GetCaption());
        QTimer::singleShot(0, qApp, [&] {
            Activate(test::QtWindowOf(*dlg));
            EXPECT_EQ(dlg->GetFocusId(), c.cycle.front());
            EXPECT_EQ(TabCycle(), c.cycle);
            PressEscape();
        });
        EXPECT_EQ(dlg->DoModal(), qx::IDCANCEL);
    }
}

// A list with the keyboard shows it, also with no row to put it on.
TEST(QtKeyboard, AListWithTheKeyboardShowsIt)
{
    test::CQtTestDesktopScope desktop;
    CPCAResultsDlg results;  // no analysis: an empty table
    ASSERT_TRUE(results.Create());
    QDialog* window = test::QtWindowOf(results);
    Activate(window);
    auto* list = qobject_cast<QAbstractScrollArea*>(test::QtHostOf(results)->ControlWidget(CResultsTableDlg::kList));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->hasFocus());
    QApplication::processEvents();
    const QImage focused = list->viewport()->grab().toImage();
    // The list paints again when the keyboard leaves and when it comes back.
    class CPaints : public QObject {
    public:
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    list->viewport()->installEventFilter(&paints);
    test::QtHostOf(results)->ControlWidget(CResultsTableDlg::kSaveReportFile)->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(list->hasFocus());
    EXPECT_GT(paints.count, 0);
    EXPECT_TRUE(list->viewport()->grab().toImage() != focused) << "the list looks the same with the keyboard and without";
    paints.count = 0;
    list->setFocus();
    QApplication::processEvents();
    EXPECT_GT(paints.count, 0);
    list->viewport()->removeEventFilter(&paints);
    results.DestroyWindow();
}

}  // namespace
