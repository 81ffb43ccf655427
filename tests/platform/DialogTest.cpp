/*
 * Runs dialogs and property sheets headless and checks how values pass between members and
 * controls, and how a run ends. A test queues a script, then calls DoModal; the script runs inside
 * that call with a driver that types, clicks and reads controls, and it ends the dialog through a
 * button or the close box. Afterwards the test looks at the returned code, the members and the
 * messages the desktop collected. Modeless windows are created and destroyed directly instead.
 */
#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/PropertyPage.h"
#include "platform/PropertySheet.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessSheetHost.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/DialogFixtures.h"

namespace {

using qx::CDialogDriver;
using qx::CSheetDriver;
using test::CLimitsDlg;
using test::CPageA;
using test::CPageB;

TEST(Dialog, LoadsTheMembersAndSavesTheControlsOnOK)
{
    qx::CHeadlessDesktopScope desktop;
    CLimitsDlg dlg;
    dlg.m_count = 7;
    dlg.m_scale = 0.25;
    dlg.m_name = "C 1s";
    dlg.m_mode = 2;
    dlg.m_flag = 1;
    // The script is queued now but runs inside DoModal, after the members have been loaded into
    // the controls, so its first checks see the values set above.
    desktop->QueueDialog([](CDialogDriver& d) {
        EXPECT_EQ(d.Text(test::kCount), "7");
        EXPECT_EQ(d.Text(test::kScale), "0.25");
        EXPECT_EQ(d.Text(test::kName), "C 1s");
        // A radio group is held as one index counted from its first button, so m_mode 2 checks
        // kModeFirst + 2 and clicking kModeFirst later saves 0.
        EXPECT_EQ(d.Checked(test::kModeFirst + 2), 1);
        EXPECT_EQ(d.Checked(test::kModeFirst), 0);
        EXPECT_EQ(d.Checked(test::kFlag), 1);
        EXPECT_EQ(d.FocusId(), test::kCount) << "the first control takes the focus";
        // Blanks around a number are accepted: " 42 " is saved as 42.
        d.SetText(test::kCount, " 42 ");
        d.SetText(test::kScale, "1e-3");
        d.Click(test::kModeFirst);
        // The box starts checked, so one click clears it and 0 is saved.
        d.Click(test::kFlag);
        d.Select(test::kCombo, 1);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    EXPECT_EQ(dlg.m_count, 42);
    EXPECT_DOUBLE_EQ(dlg.m_scale, 1e-3);
    EXPECT_EQ(dlg.m_mode, 0);
    EXPECT_EQ(dlg.m_flag, 0);
    // The window is gone after DoModal, yet the controls can still be read through the dialog.
    EXPECT_EQ(dlg.Control(test::kCombo)->cur_sel, 1);
    EXPECT_EQ(dlg.GetDlgItemText(test::kCombo), "Shirley");
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_FALSE(dlg.HasWindow());
}

// A read-only text is shown, not entered: a dialog that starts with one opens
// with the focus on its default button, else on the next control.
TEST(Dialog, TheFirstFocusPassesOverAReadOnlyText)
{
    enum : int { kInfo = 1001, kFlag = 1002, kName = 1003, kApply = 1004 };
    struct Case {
        const char* what;
        bool info_read_only;
        bool default_button;
        int focus;
    };
    // The default button matters only when the first text is read-only. The last row has a default
    // button too, but the editable text in front of it still gets the focus.
    const Case cases[] = {
        {"read-only text, default button", true, true, kApply},
        {"read-only text, no default button", true, false, kFlag},
        {"editable text first", false, true, kInfo},
    };
    for (const Case& c : cases) {
        // A fresh desktop for each case keeps queued scripts and messages from carrying over to
        // the next.
        qx::CHeadlessDesktopScope desktop;
        qx::CDialog dlg(0, "Identifiers");
        dlg.AddEdit(kInfo, {}, c.info_read_only ? qx::kStyleReadOnly : 0u);
        dlg.AddCheckBox(kFlag, "Update Block Id");
        dlg.AddEdit(kName);
        dlg.AddButton(kApply, "Apply", c.default_button ? qx::kStyleDefault : 0u);
        dlg.AddButton(qx::IDCANCEL, "Cancel");
        desktop->QueueDialog([&c](CDialogDriver& d) {
            EXPECT_EQ(d.FocusId(), c.focus) << c.what;
            d.Click(qx::IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), qx::IDCANCEL);
    }
}

TEST(Dialog, NumbersShowFifteenDigitsWithoutRoundingNoise)
{
    struct Case { double value; const char* shown; };
    // In binary 0.1 + 0.2 is 0.30000000000000004, and the field must show 0.3. The last row shows
    // that a tiny value is kept as it is: smallness alone does not make it rounding noise to be
    // shown as zero.
    const Case cases[] = {
        {1486.6 - 1400.0, "86.6"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789.123456, "123456789.123456"},
        {-2.5e-17, "-2.5e-17"},
    };
    for (const Case& c : cases) {
        qx::CHeadlessDesktopScope desktop;
        CLimitsDlg dlg;
        dlg.m_scale = c.value;
        desktop->QueueDialog([&](CDialogDriver& d) {
            EXPECT_EQ(d.Text(test::kScale), c.shown);
            // Cancel skips the range check, which values such as 123456789.123456 would fail,
            // since OK accepts a scale from 0 to 360 only.
            d.Click(qx::IDCANCEL);
        });
        dlg.DoModal();
    }
}

TEST(Dialog, RefusedValuesShowTheMessageAndKeepTheFocusOnTheControl)
{
    struct Case {
        int id;
        std::string text;
        std::string message;
    };
    // Text that is not a number gets the message without a range; a number outside the limits gets
    // the one that names them. The rows for the scale and the name also rely on the dialog's
    // default count being valid, because the exchange stops at the first failure.
    const Case cases[] = {
        {test::kCount, "3000", "Enter an integer between 32 and 2048."},
        {test::kCount, "12x", "Enter an integer."},
        {test::kCount, "", "Enter an integer."},
        {test::kScale, "400", "Enter a number between 0 and 360."},
        {test::kScale, "-0.5", "Enter a number between 0 and 360."},
        {test::kScale, "nan", "Enter a number."},
        {test::kName, "abcdefghijk", "Enter no more than 8 characters."},
    };
    for (const Case& c : cases) {
        qx::CHeadlessDesktopScope desktop;
        CLimitsDlg dlg;
        desktop->QueueDialog([&c](CDialogDriver& d) {
            d.Dialog().SetDlgItemText(c.id, c.text);  // as typed, past any limit
            // The focus is first moved away to OK, so finding it on the refused control proves
            // that the refusal put it there.
            d.Focus(qx::IDOK);
            d.Click(qx::IDOK);
            EXPECT_FALSE(d.Ended()) << c.text;
            EXPECT_EQ(d.FocusId(), c.id) << c.text;
            // A refused OK leaves the dialog running, so the script has to end it. Cancel does not
            // validate again, which is why exactly one message is expected below.
            d.Click(qx::IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), qx::IDCANCEL);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message}) << c.text;
    }
}

TEST(Dialog, ExchangeStopsAtTheFirstFailureAndKeepsWhatWasSaved)
{
    qx::CHeadlessDesktopScope desktop;
    CLimitsDlg dlg;
    dlg.m_count = 100;
    dlg.m_scale = 1.0;
    desktop->QueueDialog([](CDialogDriver& d) {
        d.SetText(test::kCount, "5000");   // out of range: saved, then refused
        d.SetText(test::kScale, "2");      // never reached
        // UpdateData(true) copies from the controls to the members and returns false when a
        // control is refused.
        EXPECT_FALSE(d.Dialog().UpdateData(true));
        d.Click(qx::IDCANCEL);
    });
    dlg.DoModal();
    // Cancel does not undo a partial exchange either: 5000 stays in the member although the limit
    // is 2048, so code that reads members after a failed exchange cannot assume the old values.
    EXPECT_EQ(dlg.m_count, 5000) << "the value is stored before its range check";
    EXPECT_DOUBLE_EQ(dlg.m_scale, 1.0);
}

TEST(Dialog, ButtonsEndWithTheirOwnCodeEvenWhenTheExchangeFails)
{
    qx::CHeadlessDesktopScope desktop;
    CLimitsDlg dlg;
    desktop->QueueDialog([](CDialogDriver& d) {
        d.SetText(test::kCount, "bad");
        // Unlike OK, this button closes the dialog although the count cannot be read. The exchange
        // is still tried, which accounts for the one message.
        d.Click(test::kFwhm);
    });
    EXPECT_EQ(dlg.DoModal(), test::kFwhm);
    EXPECT_EQ(desktop->Messages().size(), 1u);
}

TEST(Dialog, WithoutAScriptAModalDialogIsAccepted)
{
    qx::CHeadlessDesktopScope desktop;
    CLimitsDlg dlg;
    dlg.m_count = 64;
    // With nothing queued the run behaves as if OK were pressed, and 64 passes because it lies
    // between 32 and 2048.
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    // Invalid initial values cannot be accepted: the run ends with Cancel.
    CLimitsDlg bad;
    bad.m_count = 1;
    EXPECT_EQ(bad.DoModal(), qx::IDCANCEL);
    // The forced close is recorded before the dialog's own entry, which comes last and carries the
    // result code in b.
    const auto calls = desktop->Calls();
    EXPECT_EQ(calls.back().kind, "Dialog");
    EXPECT_EQ(calls.back().b, qx::IDCANCEL);
    EXPECT_EQ(calls[calls.size() - 2].kind, "DialogForcedClose");
}

TEST(Dialog, ControlStateAndHandlers)
{
    qx::CHeadlessDesktopScope desktop;
    CLimitsDlg dlg;
    desktop->QueueDialog([](CDialogDriver& d) {
        EXPECT_FALSE(d.Enabled(test::kApplyNow));
        d.SetText(test::kName, "Fe");
        EXPECT_TRUE(d.Enabled(test::kApplyNow)) << "the change handler enabled it";
        d.Dialog().ShowControl(test::kName, false);
        // Typing into a hidden control has no effect, so the text stays "Fe" when the control is
        // shown again.
        d.SetText(test::kName, "ignored");
        EXPECT_EQ(d.Text(test::kName), "Fe");
        d.Dialog().ShowControl(test::kName, true);
        // The change handler enabled the button when "Fe" was typed, so it has to be disabled
        // again before the click can be shown to do nothing.
        d.Dialog().EnableControl(test::kApplyNow, false);
        d.Click(test::kApplyNow);
        EXPECT_EQ(static_cast<CLimitsDlg&>(d.Dialog()).m_applied, 0) << "a disabled button cannot be clicked";
        d.Close();
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDCANCEL);
}

TEST(Dialog, ModelessDialogsLiveUntilDestroyed)
{
    qx::CHeadlessDesktopScope desktop;
    // Allocated with new because the dialog deletes itself when closed. The flag is a local that
    // outlives it, and it is all that may be read after UserClose.
    auto* dlg = new test::CSelfDeletingDlg;
    bool deleted = false;
    dlg->m_deleted = &deleted;
    ASSERT_TRUE(dlg->Create());
    EXPECT_TRUE(dlg->HasWindow());
    dlg->UserClose();  // the close box
    EXPECT_TRUE(deleted);
}

TEST(Dialog, ResizeReportsEachNewSizeOnce)
{
    struct DialogTestResizingPage : qx::CPropertyPage {
        DialogTestResizingPage() : CPropertyPage(1, "Resizing", qx::CSize(100, 60))
        {
            AddEdit(10, qx::CRect(7, 7, 93, 21));
        }
        void OnSize(qx::CSize client) override { sizes.push_back(client); }
        std::vector<qx::CSize> sizes;
    };
    qx::CHeadlessDesktopScope desktop;
    DialogTestResizingPage page;
    qx::CPropertySheet sheet("Sheet");
    sheet.AddPage(page);
    EXPECT_EQ(page.GetClientSize(), qx::CSize(100, 60)) << "the declared size before any resize";
    ASSERT_TRUE(sheet.Create());
    // Resize belongs to the headless host, so the host is fetched from the created sheet and cast;
    // a null result stops the test before it is used.
    auto* host = dynamic_cast<qx::CHeadlessSheetHost*>(sheet.Host());
    ASSERT_NE(host, nullptr);
    host->Resize(qx::CSize(150, 80));
    host->Resize(qx::CSize(150, 80));  // unchanged: not reported again
    host->Resize(qx::CSize(0, 80));    // an empty window: ignored
    // Three calls leave one entry: the repeated size and the one with zero width add nothing, and
    // the zero width does not replace the client size of 150 by 80 either.
    EXPECT_EQ(page.sizes, (std::vector<qx::CSize>{qx::CSize(150, 80)}));
    EXPECT_EQ(page.GetClientSize(), qx::CSize(150, 80));
    // The page is declared before the sheet, so it is destroyed after it; the window is closed
    // here while both still exist.
    sheet.DestroyWindow();
}

TEST(PropertySheet, PagesNeverShownExchangeNothing)
{
    qx::CHeadlessDesktopScope desktop;
    CPageA a;
    CPageB b;
    a.m_value = 5;
    b.m_value = 9;
    qx::CPropertySheet sheet("Tile Display Parameters");
    sheet.AddPage(a);
    sheet.AddPage(b);
    desktop->QueueSheet([](CSheetDriver& s) {
        EXPECT_EQ(s.ActiveIndex(), 0);
        // Only page A gets a window in this run, so OK saves 6 into it, while B keeps its 9 and is
        // neither initialised nor applied.
        s.Page().SetText(test::kPageEdit, "6");
        EXPECT_TRUE(s.OK());
    });
    EXPECT_EQ(sheet.DoModal(), qx::IDOK);
    EXPECT_EQ(a.m_value, 6);
    EXPECT_EQ(b.m_value, 9);
    EXPECT_EQ(b.m_inits, 0) << "page B never had a window";
    EXPECT_EQ(b.m_applies, 0);
    EXPECT_EQ(a.m_applies, 1);
}

TEST(PropertySheet, LeavingAPageValidatesItAndApplyFollowsModifiedPages)
{
    qx::CHeadlessDesktopScope desktop;
    CPageA a;
    CPageB b;
    // The second argument is the index of the page shown first, so B opens before A has been
    // shown.
    qx::CPropertySheet sheet("Sheet", 1);
    sheet.AddPage(a);
    sheet.AddPage(b);
    desktop->QueueSheet([&](CSheetDriver& s) {
        EXPECT_EQ(s.ActiveIndex(), 1) << "start page";
        EXPECT_FALSE(s.ApplyEnabled());
        s.Page().SetText(test::kPageEdit, "1000");  // out of 0..100
        EXPECT_TRUE(s.ApplyEnabled()) << "typing marks the page modified";
        // Changing tabs first saves the page being left. 1000 is refused, so B stays active and
        // the one message expected at the end comes from here.
        EXPECT_FALSE(s.SelectTab(0));
        EXPECT_EQ(s.ActiveIndex(), 1);
        s.Page().SetText(test::kPageEdit, "50");
        EXPECT_TRUE(s.SelectTab(0));
        EXPECT_EQ(b.m_value, 50) << "leaving saved the page";
        EXPECT_EQ(a.m_activations, 1);
        // Both pages have been shown by now, and both are applied, though text was typed only into
        // B.
        EXPECT_TRUE(s.Apply());
        EXPECT_FALSE(s.ApplyEnabled());
        EXPECT_EQ(b.m_applies, 1);
        EXPECT_EQ(a.m_applies, 1);
        // Back to B: the page reloads its controls from its member.
        b.m_value = 77;
        // B's edit still held 50 when it was left, so reading 77 proves that showing a page again
        // copies the member into the control.
        EXPECT_TRUE(s.SelectTab(1));
        EXPECT_EQ(s.Page().Text(test::kPageEdit), "77");
        s.Cancel();
    });
    EXPECT_EQ(sheet.DoModal(), qx::IDCANCEL);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Enter an integer between 0 and 100."});
    EXPECT_EQ(b.m_resets, 1);
}

TEST(PropertySheet, ApplyRefusedByAPageShowsThatPage)
{
    qx::CHeadlessDesktopScope desktop;
    CPageA a;
    CPageB b;
    b.m_refuse_apply = true;
    qx::CPropertySheet sheet("Sheet");
    sheet.AddPage(a);
    sheet.AddPage(b);
    desktop->QueueSheet([](CSheetDriver& s) {
        // B must be visited to have a window, since a page never shown is not applied. Going back
        // to A then makes OK start from the other page, so the switch to B can only come from its
        // refusal.
        EXPECT_TRUE(s.SelectTab(1));
        EXPECT_TRUE(s.SelectTab(0));
        EXPECT_FALSE(s.OK());
        EXPECT_EQ(s.ActiveIndex(), 1);
        EXPECT_FALSE(s.Ended());
        s.Cancel();
    });
    EXPECT_EQ(sheet.DoModal(), qx::IDCANCEL);
}

}  // namespace

namespace {

// Enter in an edit that wants it is a new line; in another multi-line edit it presses the default button.
TEST(Dialog, EnterIsANewLineOnlyWhereTheEditWantsIt)
{
    qx::CHeadlessDesktopScope desktop;
    test::CNotesDlg dlg;
    desktop->QueueDialog([](CDialogDriver& d) {
        d.SetText(test::CNotesDlg::kNotes, "one");
        d.Return(test::CNotesDlg::kNotes);
        EXPECT_FALSE(d.Ended());
        // SetText replaces the whole text, so the script reads back "one" with the new line that
        // Return added and puts "two" after it.
        d.SetText(test::CNotesDlg::kNotes, d.Text(test::CNotesDlg::kNotes) + "two");
        d.SetText(test::CNotesDlg::kField, "x");
        // Here Return presses the default button, which ends the run with IDOK and saves both
        // texts.
        d.Return(test::CNotesDlg::kField);
        EXPECT_TRUE(d.Ended());
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    EXPECT_EQ(dlg.m_notes, "one\ntwo");
    EXPECT_EQ(dlg.m_field, "x");
}

}  // namespace
