// Dialog and page declarations shared by the headless and the Qt tests.
#pragma once

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/PropertyPage.h"

namespace test {

// Provides ready-made dialogs and property pages on which tests can exercise the dialog classes.
// The constructors declare the controls and attach the handlers; where a class has a
// DoDataExchange, it moves values between the controls and public members, which a test can set
// before and read after. Some classes also count calls or clicks in such members. Several dialogs
// share the ids below, which only have to be unique within one dialog or page.
enum : int {
    kCount = 1001,
    kScale = 1002,
    kName = 1003,
    kModeFirst = 1010,  // three radio buttons 1010..1012
    kFlag = 1020,
    kCombo = 1030,
    kFwhm = 1717,
    kApplyNow = 1040,
    kPageEdit = 2001,
    kPageCheck = 2002,
    kPosition = 3001,
    kPositionSpin = 3002,
    kShape = 3003,
    kShapeFirst = 3010,  // three radio buttons 3010..3012
    kComponents = 3020,
    kComment = 3021,
    kFixFwhm = 3022,
    kFixPosition = 3023,
    kIterations = 3024,
    kIterationsSpin = 3025,
    kFrom = 3026,
    kTo = 3027,
};

// The backends' combo boxes, list boxes and spins, which the program's own
// dialogs do not declare.
inline qx::CDialogControl& AddComboBox(qx::CDialog& dlg, int id, qx::CRect rect = {})
{
    return dlg.Add({id, qx::ControlKind::ComboBox, {}, rect, qx::kStyleDropDownList});
}

// Returns the new control so that the caller can fill its items, since the box starts out empty.
inline qx::CDialogControl& AddListBox(qx::CDialog& dlg, int id)
{
    return dlg.Add({id, qx::ControlKind::ListBox, {}, {}, 0});
}

// The edit it belongs to is not passed in. The auto-buddy style pairs the two by position, so the
// dialogs add the spin directly after its edit.
inline qx::CDialogControl& AddSpin(qx::CDialog& dlg, int id, qx::CRect rect = {})
{
    return dlg.Add({id, qx::ControlKind::Spin, {}, rect, qx::kStyleAutoBuddy});
}

// Integer, number and text edits with ranges, a radio group, a check box,
// a combo box, a button that ends with its own code, and a handler.
class CLimitsDlg : public qx::CDialog {
public:
    CLimitsDlg() : CDialog(209, "Copy Active Tile to Clipboard")
    {
        AddStatic(-1, "Width:");
        AddEdit(kCount);
        AddStatic(-1, "Scale:");
        AddEdit(kScale);
        AddStatic(-1, "Name:");
        AddEdit(kName);
        AddGroupBox(-1, "Mode");
        // The group style on the first button starts the radio group, and the same style on the
        // check box below ends it. Without the second one the check box would count as part of the
        // group.
        AddRadioButton(kModeFirst, "Linear", {}, qx::kStyleGroup);
        AddRadioButton(kModeFirst + 1, "Shirley");
        AddRadioButton(kModeFirst + 2, "Tougaard");
        AddCheckBox(kFlag, "Fill Below", {}, qx::kStyleGroup);
        qx::CDialogControl& combo = AddComboBox(*this, kCombo);
        combo.items = {"Linear", "Shirley", "Tougaard"};
        // Index and text are set together so that they describe the same entry from the start.
        combo.cur_sel = 0;
        combo.text = combo.items[0];
        // Starts disabled; the change handler of the name edit below enables it.
        AddButton(kApplyNow, "Apply Now", qx::kStyleDisabled);
        AddButton(kFwhm, "FWHM");
        AddButton(qx::IDOK, "OK", qx::kStyleDefault);
        AddButton(qx::IDCANCEL, "Cancel");
        // Stores the controls in the members first, then closes with the button's own id, so the
        // caller can tell this end from OK and Cancel.
        OnClicked(kFwhm, [this] {
            UpdateData(true);
            EndDialog(kFwhm);
        });
        OnChanged(kName, [this] { EnableControl(kApplyNow, true); });
        OnClicked(kApplyNow, [this] { ++m_applied; });
    }

    // Each limit check follows the transfer of the same member, because on saving it has to see
    // the value just read from the control. The count must lie in 32 to 2048, the scale in 0 to
    // 360, and the name may have 8 characters.
    void DoDataExchange(qx::CDataExchange& dx) override
    {
        qx::DDX_Text(dx, kCount, m_count);
        qx::DDV_MinMaxInt(dx, m_count, 32, 2048);
        qx::DDX_Text(dx, kScale, m_scale);
        qx::DDV_MinMaxDouble(dx, m_scale, 0.0, 360.0);
        qx::DDX_Text(dx, kName, m_name);
        qx::DDV_MaxChars(dx, m_name, 8);
        // The member holds the position within the group, so 0 is Linear, 1 Shirley and 2
        // Tougaard.
        qx::DDX_Radio(dx, kModeFirst, m_mode);
        qx::DDX_Check(dx, kFlag, m_flag);
    }

    int m_count = 576;
    double m_scale = 1.0;
    std::string m_name;
    int m_mode = 0;
    int m_flag = 0;
    int m_applied = 0;
};

// Deletes itself once its window is gone, so it must be created with new and must not be deleted
// by its creator. Cancel destroys the window instead of ending a modal loop, as suits a modeless
// dialog.
class CSelfDeletingDlg : public qx::CDialog {
public:
    CSelfDeletingDlg() : CDialog(176, "Monte Carlo") { AddStatic(-1, "Results"); }
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override
    {
        *m_deleted = true;
        // Has to stay last, since the object and its members no longer exist afterwards.
        delete this;
    }
    // Points to a flag owned by the test. It must be set before the window is destroyed, and the
    // flag must outlive the dialog.
    bool* m_deleted = nullptr;
};

// Counts how often each page notification arrives, so that tests can check when a property sheet
// calls its pages. Apart from OnReset, the overrides pass the call on to the base class, which
// keeps the normal behaviour.
class CCountingPage : public qx::CPropertyPage {
public:
    CCountingPage(int id, const char* caption) : CPropertyPage(id, caption)
    {
        AddStatic(-1, "Value:");
        AddEdit(kPageEdit);
        AddCheckBox(kPageCheck, "Draw Lines");
        // Only the edit marks the page as modified; the check box has no handler for that.
        OnChanged(kPageEdit, [this] { SetModified(); });
    }
    bool OnInitDialog() override
    {
        ++m_inits;
        return CPropertyPage::OnInitDialog();
    }
    bool OnSetActive() override
    {
        ++m_activations;
        return CPropertyPage::OnSetActive();
    }
    bool OnApply() override
    {
        // A refusal returns before the counter and the base class, so m_applies counts accepted
        // calls only.
        if (m_refuse_apply)
            return false;
        ++m_applies;
        return CPropertyPage::OnApply();
    }
    void OnReset() override { ++m_resets; }
    void DoDataExchange(qx::CDataExchange& dx) override
    {
        qx::DDX_Text(dx, kPageEdit, m_value);
        // Values outside 0 to 100 fail the check, which gives tests a way to make a page invalid
        // by input.
        qx::DDV_MinMaxInt(dx, m_value, 0, 100);
        qx::DDX_Check(dx, kPageCheck, m_check);
    }
    int m_value = 0;
    int m_check = 0;
    int m_inits = 0;
    int m_activations = 0;
    int m_applies = 0;
    int m_resets = 0;
    bool m_refuse_apply = false;
};

// Both pages use the same control ids, but each has its own members and counters, so one page's
// values do not show up in the other.
class CPageA : public CCountingPage {
public:
    CPageA() : CCountingPage(139, "Geometry") {}
};

class CPageB : public CCountingPage {
public:
    CPageB() : CCountingPage(169, "Display") {}
};

// Controls at fixed positions in dialog units: a label whose text must fit,
// an edit with its up-down buddy, a drop-down combo declared with the height
// of its open list above a group box, and the buttons.
class CPeakPositionDlg : public qx::CDialog {
public:
    CPeakPositionDlg() : CDialog(312, "Peak Position", qx::CSize(186, 96))
    {
        AddStatic(-1, "Position (eV):", qx::CRect(7, 9, 67, 17));
        AddEdit(kPosition, qx::CRect(70, 7, 130, 19), qx::kStyleNumber);
        // The left edge at 130 is the right edge of the edit, and top and bottom agree, so the two
        // touch and look like one control.
        AddSpin(*this, kPositionSpin, qx::CRect(130, 7, 140, 19));
        AddStatic(-1, "Line shape:", qx::CRect(7, 27, 67, 35));
        // The bottom at 105 lies below the dialog's own height of 96 because it includes the open
        // list. Layout code must not take it for the height of the closed box.
        AddComboBox(*this, kShape, qx::CRect(70, 25, 179, 105)).items = {
            "Gaussian", "Lorentzian", "GL(30)", "SGL(50)", "LA(1.53,243)", "Doniach Sunjic"};
        AddGroupBox(-1, "Background", qx::CRect(7, 44, 179, 72));
        AddRadioButton(kShapeFirst, "Linear", qx::CRect(14, 56, 64, 66), qx::kStyleGroup);
        AddRadioButton(kShapeFirst + 1, "Shirley", qx::CRect(68, 56, 118, 66));
        AddRadioButton(kShapeFirst + 2, "Tougaard", qx::CRect(122, 56, 174, 66));
        AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(73, 77, 123, 91));
        AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(129, 77, 179, 91));
    }
    bool OnInitDialog() override
    {
        // The range is in place before the base class runs its own initialisation; the starting
        // position 285 lies within it.
        SetRange(kPositionSpin, 0, 1500);
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(qx::CDataExchange& dx) override
    {
        qx::DDX_Text(dx, kPosition, m_position);
        qx::DDX_Radio(dx, kShapeFirst, m_background);
    }
    int m_position = 285;
    // Selects Shirley, the second button of the group.
    int m_background = 1;
};

// A form laid out automatically: a list and a multi-line edit under their
// labels, a group, two columns, fields on one row.
class CFitOptionsDlg : public qx::CDialog {
public:
    // No control here has a rectangle, so order and nesting of the calls alone decide the layout,
    // and each Begin needs its matching End. There is no data exchange either, so entries stay in
    // the controls.
    CFitOptionsDlg() : CDialog(313, "Fit Options")
    {
        AddStatic(-1, "Components:");
        AddListBox(*this, kComponents).items = {"C 1s A", "C 1s B", "O 1s", "N 1s", "Si 2p"};
        AddStatic(-1, "Comment:");
        AddEdit(kComment, {}, qx::kStyleMultiline | qx::kStyleWantReturn);
        BeginGroup(-1, "Background");
        AddRadioButton(kShapeFirst, "Linear", {}, qx::kStyleGroup);
        AddRadioButton(kShapeFirst + 1, "Shirley");
        AddRadioButton(kShapeFirst + 2, "Tougaard");
        EndGroup();
        BeginColumns();
        AddCheckBox(kFixFwhm, "Fix FWHM");
        AddCheckBox(kFixPosition, "Fix Position");
        // Divides the two check boxes on the left from the iterations with their spin on the
        // right.
        NextColumn();
        AddStatic(-1, "Iterations:");
        AddEdit(kIterations, {}, qx::kStyleNumber);
        AddSpin(*this, kIterationsSpin);
        EndColumns();
        BeginRow();
        AddStatic(-1, "From:");
        AddEdit(kFrom);
        AddStatic(-1, "To:");
        AddEdit(kTo);
        EndRow();
        AddButton(qx::IDOK, "OK", qx::kStyleDefault);
        AddButton(qx::IDCANCEL, "Cancel");
    }
};

// A page much larger than CPageA: the sheet must take its size from the start.
class CLargePage : public qx::CPropertyPage {
public:
    CLargePage() : CPropertyPage(170, "Annotation")
    {
        AddStatic(-1, "Text:");
        AddEdit(kComment, {}, qx::kStyleMultiline | qx::kStyleWantReturn);
        BeginGroup(-1, "Font");
        // Reuses ids that the fit options dialog gives to other check boxes, which works because
        // the two never share a window.
        AddCheckBox(kFixFwhm, "Bold");
        AddCheckBox(kFixPosition, "Italic");
        EndGroup();
        AddStatic(-1, "Items:");
        AddListBox(*this, kComponents);
    }
};

// Two multi-line edits: notes that take Enter as a new line, and a field
// where Enter presses the default button.
class CNotesDlg : public qx::CDialog {
public:
    // These ids are private to the dialog's scope and lie apart from the shared ones above.
    enum : int { kNotes = 4001, kField = 4002 };
    CNotesDlg() : CDialog(0, "Notes")
    {
        AddEdit(kNotes, {}, qx::kStyleMultiline | qx::kStyleWantReturn);
        // Without the want-return style Enter is passed on to the dialog, so this field depends on
        // OK being the default button.
        AddEdit(kField, {}, qx::kStyleMultiline);
        BeginRow();
        AddButton(qx::IDOK, "OK", qx::kStyleDefault);
        AddButton(qx::IDCANCEL, "Cancel");
        EndRow();
    }
    void DoDataExchange(qx::CDataExchange& dx) override
    {
        // Neither text has a length limit, unlike the name in CLimitsDlg.
        qx::DDX_Text(dx, kNotes, m_notes);
        qx::DDX_Text(dx, kField, m_field);
    }
    std::string m_notes;
    std::string m_field;
};

}  // namespace test
