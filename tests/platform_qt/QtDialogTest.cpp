/*
 * Drives dialogs and property sheets through real Qt widgets and checks what comes back from them.
 * Most tests follow one path: open a desktop scope, build a dialog, queue a script with During,
 * then call DoModal, whose loop runs the script. The script has to be queued first and has to end
 * by closing the dialog, because DoModal does not return before that. Widgets are looked up by
 * control id through the dialog's Qt host, so a lookup belongs inside the script or after Create.
 * What the dialog stored in its members is checked once DoModal has returned.
 */
#include "platform/DataExchange.h"
#include "platform/DrawContext.h"
#include "platform/PropertySheet.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtSheetHost.h"
#include "platform/qt/QtListWidget.h"

#include "QtTestDesktop.h"
#include "support/DialogFixtures.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using qx::qt::CQtDialogHost;
using qx::qt::CQtSheetHost;

// The result is null when the dialog has no Qt host and also when the widget behind the id is of
// another class, since qobject_cast checks the type at run time. A wrong T therefore looks the
// same as a missing control.
template <typename T>
T* Widget(const qx::CDialog& dlg, int id)
{
    CQtDialogHost* host = test::QtHostOf(dlg);
    return host ? qobject_cast<T*>(host->ControlWidget(id)) : nullptr;
}

// A click on the box of a check or radio button (the widget may be wider than its text).
void ClickIndicator(QWidget* button)
{
    // The point lies 8 pixels from the left edge at half height: (8, 12) on a button 24 pixels
    // high. Without a point, mouseClick takes the widget's centre, which may lie beyond the label
    // and so miss the button's clickable area.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Runs `script` inside the dialog's modal loop.
void During(std::function<void()> script)
{
    // A zero timer fires once an event loop runs, so the script waits until DoModal has entered
    // its loop. The scripts capture locals by reference; DoModal must therefore be called while
    // those locals are alive. An ASSERT that fails in a script returns from the script, not from
    // the test.
    QTimer::singleShot(0, qApp, std::move(script));
}

TEST(QtDialog, ExchangesValuesBothWaysThroughRealWidgets)
{
    test::CQtTestDesktopScope desktop;
    test::CLimitsDlg dlg;
    dlg.m_count = 7;
    dlg.m_scale = 0.25;
    dlg.m_name = "C 1s";
    dlg.m_mode = 2;
    During([&] {
        auto* count = Widget<QLineEdit>(dlg, test::kCount);
        ASSERT_TRUE(count);
        EXPECT_EQ(count->text(), "7");
        EXPECT_EQ(Widget<QLineEdit>(dlg, test::kScale)->text(), "0.25");
        // The radio buttons have consecutive ids from kModeFirst, and the member holds the offset:
        // mode 2 is the button kModeFirst + 2.
        EXPECT_TRUE(Widget<QRadioButton>(dlg, test::kModeFirst + 2)->isChecked());
        EXPECT_EQ(Widget<QComboBox>(dlg, test::kCombo)->count(), 3);
        // Typed text replaces a selection. Without selectAll the digits would join the old ones,
        // giving for instance 764 instead of 64.
        count->selectAll();
        QTest::keyClicks(count, "64");
        auto* scale = Widget<QLineEdit>(dlg, test::kScale);
        scale->selectAll();
        QTest::keyClicks(scale, "12.5");
        ClickIndicator(Widget<QRadioButton>(dlg, test::kModeFirst + 1));
        EXPECT_FALSE(Widget<QRadioButton>(dlg, test::kModeFirst + 2)->isChecked()) << "the group stays exclusive";
        ClickIndicator(Widget<QCheckBox>(dlg, test::kFlag));
        auto* combo = Widget<QComboBox>(dlg, test::kCombo);
        // The Down key moves a closed combo box on by one entry without opening its list, here
        // from index 0 to index 1.
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::mouseClick(Widget<QPushButton>(dlg, qx::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    EXPECT_EQ(dlg.m_count, 64);
    EXPECT_DOUBLE_EQ(dlg.m_scale, 12.5);
    EXPECT_EQ(dlg.m_mode, 1);
    EXPECT_EQ(dlg.m_flag, 1);
    // Selection and text are read after DoModal has returned, so the dialog's control has to keep
    // them beyond the modal loop.
    EXPECT_EQ(dlg.Control(test::kCombo)->cur_sel, 1);
    EXPECT_EQ(dlg.GetDlgItemText(test::kCombo), "Shirley");
    // 64 lies within the 32 to 2048 that the count is checked against, so no message may have come
    // up.
    EXPECT_TRUE(desktop->messages.empty());
}

// Up-down buttons show inside the edit declared before them, placed or in a
// form, and step the number the edit shows; declared after anything else they
// show nothing.
class CStraySpinDlg : public qx::CDialog {
public:
    CStraySpinDlg() : CDialog(314, "Steps")
    {
        AddStatic(-1, "Steps:");
        // The control added just before is a static text, so there is no edit for the spin to
        // attach to. An edit placed between the two would turn this into the ordinary case.
        test::AddSpin(*this, test::kPositionSpin);
        AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    }
};

// Runs one script on two dialogs whose spin follows an edit, then a second script on the dialog
// whose spin does not.
TEST(QtDialog, SpinArrowsStepTheNumberOfTheEditBeforeThem)
{
    struct Case {
        const char* name;
        // A factory rather than a finished dialog, so that the dialog is built after its round's
        // desktop scope and, being declared later, is destroyed before it.
        std::function<std::unique_ptr<qx::CDialog>()> make;
        int edit, spin;
    } cases[] = {
        {"placed", [] { return std::make_unique<test::CPeakPositionDlg>(); }, test::kPosition, test::kPositionSpin},
        {"in a form", [] { return std::make_unique<test::CFitOptionsDlg>(); }, test::kIterations, test::kIterationsSpin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CQtTestDesktopScope desktop;
        std::unique_ptr<qx::CDialog> dlg = c.make();
        During([&] {
            CQtDialogHost* host = test::QtHostOf(*dlg);
            // The id of the edit has to lead to a spin box here, because edit and arrows are one
            // widget that both ids share.
            auto* box = qobject_cast<QAbstractSpinBox*>(host->ControlWidget(c.edit));
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
            EXPECT_EQ(host->ControlWidget(c.spin), box) << "the buttons are the edit's";
            // Range and position are set through the spin's id, while the number shows in the
            // edit. From 40 the keys Up, Up, Down give 41, 42, 41: both directions are used, and
            // the end value differs from the start.
            dlg->SetRange(c.spin, 0, 1500);
            dlg->SetPos(c.spin, 40);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Up);
            QTest::keyClick(box, Qt::Key_Up);
            QTest::keyClick(box, Qt::Key_Down);
            EXPECT_EQ(box->text(), "41");
            // The same 41 must be seen through the widget, the spin's position and the edit's
            // text, which would differ if one of them kept a stale copy.
            EXPECT_EQ(dlg->GetPos(c.spin), 41);
            EXPECT_EQ(dlg->GetDlgItemText(c.edit), "41");
            QTest::keyClick(test::QtWindowOf(*dlg), Qt::Key_Escape);
        });
        dlg->DoModal();
    }
    // The scopes of the loop have ended by now, so there is one desktop scope at a time.
    test::CQtTestDesktopScope desktop;
    CStraySpinDlg stray;
    During([&] {
        QWidget* window = test::QtWindowOf(stray);
        // Spin boxes may exist in the window as long as they are hidden.
        for (QAbstractSpinBox* box : window->findChildren<QAbstractSpinBox*>())
            EXPECT_FALSE(box->isVisible());
        QWidget* spin = test::QtHostOf(stray)->ControlWidget(test::kPositionSpin);
        // Both outcomes are accepted: no widget for the id, or one that does not show.
        EXPECT_TRUE(spin == nullptr || !spin->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
    });
    stray.DoModal();
}

// Sends 3000 to a field that takes 32 to 2048, checks that OK is refused, then corrects the value
// and leaves through another button.
TEST(QtDialog, RangeMessageKeepsTheDialogOpenWithTheFocusOnTheControl)
{
    test::CQtTestDesktopScope desktop;
    test::CLimitsDlg dlg;
    During([&] {
        auto* count = Widget<QLineEdit>(dlg, test::kCount);
        count->selectAll();
        QTest::keyClicks(count, "3000");
        QTest::mouseClick(Widget<QPushButton>(dlg, qx::IDOK), Qt::LeftButton);
        // Comparing the whole list also proves that the refused OK gave exactly one message.
        EXPECT_EQ(desktop->messages, std::vector<std::string>{"Enter an integer between 32 and 2048."});
        EXPECT_TRUE(test::QtWindowOf(dlg)->isVisible());
        EXPECT_EQ(dlg.GetFocusId(), test::kCount);
        EXPECT_EQ(count->selectedText(), "3000") << "the offending text is selected for retyping";
        // There is no selectAll here on purpose: the refusal left 3000 selected, so typing
        // replaces it. With the selection lost, the field would hold both numbers.
        QTest::keyClicks(count, "2000");
        auto* name = Widget<QLineEdit>(dlg, test::kName);
        // Eleven characters are typed and the first eight stay.
        QTest::keyClicks(name, "abcdefghijk");
        EXPECT_EQ(name->text(), "abcdefgh") << "the exchange limited the edit to 8 characters";
        // This button ends the dialog with its own id as the result, and the exchange still runs:
        // m_count is 2000 afterwards.
        QTest::mouseClick(Widget<QPushButton>(dlg, test::kFwhm), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), test::kFwhm) << "an end code beyond OK and Cancel";
    EXPECT_EQ(dlg.m_count, 2000);
}

// Follows a button that starts disabled, is enabled by typing in another control and then runs its
// handler while the dialog stays open.
TEST(QtDialog, HandlersEnableControlsAndEscapeCancels)
{
    test::CQtTestDesktopScope desktop;
    test::CLimitsDlg dlg;
    During([&] {
        auto* apply = Widget<QPushButton>(dlg, test::kApplyNow);
        EXPECT_FALSE(apply->isEnabled());
        QTest::keyClicks(Widget<QLineEdit>(dlg, test::kName), "Fe");
        EXPECT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        // The handler has run by the time mouseClick returns, so the count can be checked at once.
        EXPECT_EQ(dlg.m_applied, 1);
        // Hiding goes through the dialog, and the real widget has to follow immediately, without
        // another turn of the event loop.
        dlg.ShowControl(test::kFlag, false);
        EXPECT_FALSE(Widget<QCheckBox>(dlg, test::kFlag)->isVisible());
        QTest::keyClick(test::QtWindowOf(dlg), Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDCANCEL);
}

// Walks a sheet through its page rules: a page is created when its tab is first shown, a page with
// a bad value cannot be left, and Apply is enabled while there are changes to store.
TEST(QtDialog, PropertySheetCreatesPagesWhenShownAndApplies)
{
    test::CQtTestDesktopScope desktop;
    test::CPageA a;
    test::CPageB b;
    a.m_value = 5;
    b.m_value = 9;
    qx::CPropertySheet sheet("Tile Display Parameters");
    sheet.AddPage(a);
    sheet.AddPage(b);
    During([&] {
        auto* host = dynamic_cast<CQtSheetHost*>(sheet.Host());
        ASSERT_TRUE(host);
        EXPECT_EQ(host->Tabs()->count(), 2);
        EXPECT_EQ(host->Tabs()->tabText(1), "Display");
        // The first page exists as soon as the sheet is open; the second does not until its tab is
        // chosen.
        EXPECT_TRUE(a.IsCreated());
        EXPECT_FALSE(b.IsCreated());
        EXPECT_FALSE(host->ApplyButton()->isEnabled());
        auto* edit = host->Tabs()->widget(0)->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), "5");
        edit->selectAll();
        QTest::keyClicks(edit, "500");
        // Typing alone enables Apply; the value is not checked at this point, as 500 is out of
        // range.
        EXPECT_TRUE(host->ApplyButton()->isEnabled());
        host->Tabs()->setCurrentIndex(1);  // refused: 500 is out of range
        // The tab change makes the sheet check the current page. That check fails, the index is 0
        // again, and the second page remains uncreated. It is also the source of the one message
        // expected after DoModal.
        EXPECT_EQ(host->Tabs()->currentIndex(), 0);
        EXPECT_FALSE(b.IsCreated());
        edit->selectAll();
        QTest::keyClicks(edit, "50");
        // Apply stores 50 in the member and disables its button again, with the sheet still open.
        QTest::mouseClick(host->ApplyButton(), Qt::LeftButton);
        EXPECT_EQ(a.m_value, 50);
        EXPECT_FALSE(host->ApplyButton()->isEnabled());
        QTest::mouseClick(host->OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.DoModal(), qx::IDOK);
    EXPECT_EQ(desktop->messages, std::vector<std::string>{"Enter an integer between 0 and 100."});
    EXPECT_EQ(b.m_value, 9) << "a page never shown exchanges nothing";
    EXPECT_EQ(b.m_inits, 0);
    // One apply comes from the Apply button and one from OK, which applies again although nothing
    // was changed in between. The refused tab change adds none.
    EXPECT_EQ(a.m_applies, 2);
}

// A dialog with a virtual, owner-drawn list control.
class CListDlg : public qx::CDialog {
public:
    CListDlg() : CDialog(246, "Lineshape List")
    {
        // With owner data the list holds no texts: its rows are just a count, and the text of a
        // row is asked for through on_get_text. The tests fetch this control by the same id, 1743.
        AddList(1743, {}, qx::kStyleOwnerData | qx::kStyleOwnerDrawFixed | qx::kStyleSingleSel);
        AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    }
    bool OnInitDialog() override
    {
        qx::CListCtrl& list = List(1743);
        // Columns and callbacks are in place before SetItemCount gives the list rows to ask about.
        list.InsertColumn(0, "Line Shape", qx::ListAlign::Left, 200);
        list.InsertColumn(1, "Width", qx::ListAlign::Right, 80);
        // Row 3 yields "GL(30)". The column is ignored, so both columns get the same text.
        list.on_get_text = [](int row, int) { return "GL(" + std::to_string(row * 10) + ")"; };
        // The fill covers the whole row and no text is drawn over it, so one pixel at the row's
        // centre tells whether the row was drawn as selected: pink if so, white if not.
        list.on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) {
            ++m_drawn;
            dc.FillSolidRect(item.rect, item.selected ? qx::RGB(255, 220, 220) : qx::RGB(255, 255, 255));
        };
        list.on_column_click = [this](int c) { m_column = c; };
        list.SetItemCount(30);
        return CDialog::OnInitDialog();
    }
    // Counts rows drawn, not paint passes; one pass over several rows raises it several times.
    int m_drawn = 0;
    // -1 stands for no header click yet, which keeps it apart from a click on column 0.
    int m_column = -1;
};

// Compares pictures of the list before and after a click on row 3, then moves on by keyboard and
// clicks a header.
TEST(QtDialog, ListControlPaintsRowsAndTakesClicks)
{
    test::CQtTestDesktopScope desktop;
    CListDlg dlg;
    During([&] {
        auto* widget = dynamic_cast<qx::qt::CQtListWidget*>(test::QtHostOf(dlg)->ControlWidget(1743));
        ASSERT_TRUE(widget);
        widget->resize(320, 200);
        // grab paints the viewport at once, so the draw callback has run when it returns. This
        // picture shows row 3 unselected and is compared further down.
        const QImage picture = widget->viewport()->grab().toImage();
        EXPECT_GT(dlg.m_drawn, 0);
        qx::CListCtrl& list = dlg.List(1743);
        const qx::CRect row3 = list.GetItemRect(3);
        // The focus is put on OK first, so that finding it on the list later proves that the click
        // moved it.
        test::QtHostOf(dlg)->ControlWidget(qx::IDOK)->setFocus();
        // GetItemRect answers in the list's coordinates; ToViewport turns them into those of the
        // viewport, which takes the click and is also what the pictures show.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->ToViewport(row3.CenterPoint()));
        EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{3});
        EXPECT_EQ(widget->window()->focusWidget(), widget) << "the clicked list has the keyboard";
        const QImage selected = widget->viewport()->grab().toImage();
        const QPoint centre = widget->ToViewport(row3.CenterPoint());
        EXPECT_EQ(selected.pixelColor(centre), QColor(255, 220, 220)) << "the owner drew the selected row";
        EXPECT_EQ(picture.pixelColor(centre), QColor(255, 255, 255));
        QTest::keyClick(widget, Qt::Key_Down);
        // In a single-selection list Down moves the selection from row 3 to row 4 and does not
        // extend it.
        EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{4});
        // Five pixels past the start of the second section, so the click reports column 1.
        const int x = widget->Header()->sectionPosition(1) + 5;
        QTest::mouseClick(widget->Header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        EXPECT_EQ(dlg.m_column, 1);
        QTest::mouseClick(test::QtHostOf(dlg)->ControlWidget(qx::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
}

// With the keyboard on a list that has no current row, the list is framed;
// the rows its owner drew, the last one included, stay as drawn.
TEST(QtDialog, OwnerDrawnRowsStayWhenTheListHasTheKeyboard)
{
    test::CQtTestDesktopScope desktop;
    CListDlg dlg;
    During([&] {
        auto* widget = dynamic_cast<qx::qt::CQtListWidget*>(test::QtHostOf(dlg)->ControlWidget(1743));
        ASSERT_TRUE(widget);
        widget->resize(320, 200);
        qx::CListCtrl& list = dlg.List(1743);
        const QColor row_colour(200, 230, 255), mark_colour(40, 40, 40);
        // Replaces the callback that the dialog installed. The rows get a colour other than white,
        // so they can be told from the empty area below them.
        list.on_draw_item = [&](qx::CDrawContext& dc, const qx::ListDrawItem& item) {
            dc.FillSolidRect(item.rect, qx::RGB(200, 230, 255));
            qx::CRect mark = item.rect;
            mark.right = mark.left + 4;  // something else drawn last, as a row's text is
            dc.FillSolidRect(mark, qx::RGB(40, 40, 40));
        };
        // Three rows instead of 30 leave bare space under the last one, where the frame can be
        // looked for.
        list.SetItemCount(3);
        QWidget* window = widget->window();
        // A widget has the focus only within the active window, so the window is activated and the
        // pending events are handled before hasFocus is checked.
        window->activateWindow();
        QApplication::setActiveWindow(window);
        widget->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(widget->hasFocus());
        // A negative row means no current row. That is the case under test, hence ASSERT: with a
        // current row the picture would prove nothing about it.
        ASSERT_LT(list.GetFocusedRow(), 0);
        const QImage picture = widget->viewport()->grab().toImage();
        for (int row = 0; row < 3; ++row) {
            const qx::CRect rect = list.GetItemRect(row);
            // 40 units from the left is well past the 4-unit mark, and half height avoids the
            // row's borders, so the sample hits the plain fill.
            const QPoint inside = widget->ToViewport(qx::CPoint(rect.left + 40, (rect.top + rect.bottom) / 2));
            EXPECT_EQ(picture.pixelColor(inside), row_colour) << "row " << row;
        }
        const QPoint below = widget->ToViewport(qx::CPoint(40, list.GetItemRect(2).bottom + 10));
        EXPECT_EQ(picture.pixelColor(below), QColor(255, 255, 255)) << "no row there";
        int framed = 0;  // the dotted frame's left side, below the rows
        // Walks down the pixel column x = 1 and stops two pixels short of the bottom, to keep out
        // the frame's lower side. A dotted line leaves some pixels white, so the test asks for
        // more than none and not for a fixed number.
        for (int y = below.y(); y < picture.height() - 2; ++y)
            framed += picture.pixelColor(QPoint(1, y)) != QColor(255, 255, 255) ? 1 : 0;
        EXPECT_GT(framed, 0) << "the list shows that it has the keyboard";
        QTest::mouseClick(test::QtHostOf(dlg)->ControlWidget(qx::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
}

// A form dialog whose read-only message field its caller fills in.
class QtDialogTestMessageDlg : public qx::CDialog {
public:
    enum : int { kMessage = 1001, kOption = 1002 };
    QtDialogTestMessageDlg() : CDialog(0, "Chemical State Images")
    {
        AddEdit(kMessage, {}, qx::kStyleReadOnly);
        AddCheckBox(kOption, "Use Peak Models");
        // The controls added between BeginRow and EndRow share one row.
        BeginRow();
        AddButton(qx::IDOK, "OK", qx::kStyleDefault);
        AddButton(qx::IDCANCEL, "Cancel");
        EndRow();
    }
    // One call serves both directions, as dx decides. The member has to be set before Create or
    // DoModal for its text to appear.
    void DoDataExchange(qx::CDataExchange& dx) override { qx::DDX_Text(dx, kMessage, m_message); }
    std::string m_message;
};

// Uses Create instead of DoModal, so the test itself has to process events and destroy the window.
TEST(QtDialog, ReadOnlyMessageFieldsGrowTheDialogToShowTheirText)
{
    test::CQtTestDesktopScope desktop;
    QtDialogTestMessageDlg dialog;
    dialog.m_message = "You are about to Paste and Fit 1000 Spectral Blocks.";
    ASSERT_TRUE(dialog.Create());
    // No modal loop runs here; without this call the layout might still be pending when the widths
    // are read.
    QApplication::processEvents();
    auto* edit = Widget<QLineEdit>(dialog, QtDialogTestMessageDlg::kMessage);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text().toStdString(), dialog.m_message);
    // The text is measured in the edit's own font, and the field must be at least 4 pixels wider
    // than it.
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 4);
    EXPECT_TRUE(edit->toolTip().isEmpty());
    dialog.DestroyWindow();

    // A message longer than the screen's width ends in an ellipsis, whole in its tool tip.
    QtDialogTestMessageDlg long_dialog;
    // 40 times 16 characters make a message of 640 characters.
    for (int i = 0; i < 40; ++i)
        long_dialog.m_message += "Spectral Blocks ";
    ASSERT_TRUE(long_dialog.Create());
    QApplication::processEvents();
    edit = Widget<QLineEdit>(long_dialog, QtDialogTestMessageDlg::kMessage);
    ASSERT_TRUE(edit);
    const int screen = edit->screen()->availableGeometry().width();
    // Two thirds of the available width is the limit: 1280 pixels on a screen of 1920.
    EXPECT_LE(edit->width(), screen * 2 / 3);
    EXPECT_TRUE(edit->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(edit->toolTip().toStdString(), long_dialog.m_message);
    // Editable again, it holds the whole text.
    long_dialog.SetReadOnly(QtDialogTestMessageDlg::kMessage, false);
    // This is the widget fetched before the switch, so it has to change its text in place from the
    // shortened to the full one.
    EXPECT_EQ(edit->text().toStdString(), long_dialog.m_message);
    long_dialog.DestroyWindow();
}

// A dialog that shows a report: a multi-line read-only text over its buttons.
class QtDialogTestTextDlg : public qx::CDialog {
public:
    enum : int { kText = 1001, kSave = 1002 };
    QtDialogTestTextDlg() : CDialog(0, "Clipboard Selection")
    {
        // The multi-line style gives a QPlainTextEdit where a single-line edit gives a QLineEdit;
        // the test below has to ask for the matching class.
        AddEdit(kText, {}, qx::kStyleMultiline | qx::kStyleReadOnly | qx::kStyleVScroll);
        BeginRow();
        AddButton(kSave, "Save ...");
        AddButton(qx::IDOK, "OK", qx::kStyleDefault);
        EndRow();
    }
    void DoDataExchange(qx::CDataExchange& dx) override { qx::DDX_Text(dx, kText, m_text); }
    std::string m_text;
};

// Read-only texts open unselected with the caret at their start; the default
// button has the focus.
TEST(QtDialog, ReadOnlyTextsOpenUnselectedAndTheDefaultButtonHasTheFocus)
{
    test::CQtTestDesktopScope desktop;
    QtDialogTestMessageDlg message;
    message.m_message = "You are about to Paste and Fit 1000 Spectral Blocks.";
    During([&] {
        auto* edit = Widget<QLineEdit>(message, QtDialogTestMessageDlg::kMessage);
        ASSERT_TRUE(edit);
        EXPECT_FALSE(edit->hasSelectedText()) << edit->selectedText().toStdString();
        EXPECT_EQ(edit->cursorPosition(), 0);
        // The window's focusWidget is compared, not hasFocus, so the check does not depend on the
        // window being active.
        EXPECT_EQ(edit->window()->focusWidget(), Widget<QPushButton>(message, qx::IDOK));
        QTest::keyClick(edit->window(), Qt::Key_Escape);
    });
    EXPECT_EQ(message.DoModal(), qx::IDCANCEL);

    QtDialogTestTextDlg report;
    // Forty lines, so that a caret left at the end could show as a scrolled view.
    for (int i = 0; i < 40; ++i)
        report.m_text += "Block\tArea\tFWHM\r\n";
    During([&] {
        auto* text = Widget<QPlainTextEdit>(report, QtDialogTestTextDlg::kText);
        ASSERT_TRUE(text);
        EXPECT_FALSE(text->textCursor().hasSelection());
        EXPECT_EQ(text->textCursor().position(), 0);
        EXPECT_EQ(text->verticalScrollBar()->value(), 0);
        EXPECT_EQ(text->window()->focusWidget(), Widget<QPushButton>(report, qx::IDOK));
        QTest::keyClick(text->window(), Qt::Key_Return);
    });
    EXPECT_EQ(report.DoModal(), qx::IDOK);
}

TEST(QtDialog, PropertySheetShowsEveryTab)
{
    test::CQtTestDesktopScope desktop;
    // Declared before the sheet and so destroyed after it, because the sheet works with pages it
    // was given by reference.
    std::vector<std::unique_ptr<test::CPageA>> pages(6);
    qx::CPropertySheet sheet("Spectrum Processing");
    for (auto& page : pages) {
        page = std::make_unique<test::CPageA>();
        sheet.AddPage(*page);
    }
    ASSERT_TRUE(sheet.Create());
    QApplication::processEvents();
    auto* host = dynamic_cast<CQtSheetHost*>(sheet.Host());
    ASSERT_TRUE(host);
    const QTabBar* bar = host->Tabs()->tabBar();
    EXPECT_GE(bar->tabRect(bar->count() - 1).right(), bar->tabRect(0).left());
    // The right edge of the last tab within the bar's width means that the user reaches it without
    // scrolling the tabs.
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width()) << "the last tab lies inside the bar";
    EXPECT_GE(test::QtWindowOf(host)->width(), bar->sizeHint().width());
    sheet.DestroyWindow();
}

}  // namespace

namespace {

// The dialog has two multi-line edits: kNotes keeps Enter for a new line, kField leaves it to the
// default button.
TEST(QtDialog, EnterInAMultiLineEditIsANewLineWhereTheEditWantsItElseTheDefaultButton)
{
    test::CQtTestDesktopScope desktop;
    test::CNotesDlg dlg;
    // Starts false, so the check after DoModal also fails if the script stops early.
    bool open_after_enter = false;
    During([&] {
        auto* comment = Widget<QPlainTextEdit>(dlg, test::CNotesDlg::kNotes);
        ASSERT_TRUE(comment);
        comment->setFocus();
        QTest::keyClicks(comment, "first");
        QTest::keyClick(comment, Qt::Key_Return);
        QTest::keyClicks(comment, "second");
        // Return and the keypad's Enter are different keys in Qt, and both have to break the line.
        QTest::keyClick(comment, Qt::Key_Enter);  // the keypad's
        QTest::keyClicks(comment, "third");
        open_after_enter = test::QtWindowOf(dlg)->isVisible();
        auto* field = Widget<QPlainTextEdit>(dlg, test::CNotesDlg::kField);
        field->setFocus();
        QTest::keyClicks(field, "x");
        // Closes the dialog through OK, so it has to be the script's last step.
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK) << "Enter in the plain multi-line edit presses OK";
    EXPECT_TRUE(open_after_enter) << "Enter in the comment leaves the dialog open";
    // Each Enter arrives in the member as a bare "\n", without a carriage return.
    EXPECT_EQ(dlg.m_notes, "first\nsecond\nthird");
    EXPECT_EQ(dlg.m_field, "x");
}

}  // namespace
