// Dialog and page declarations shared by the headless and the Qt tests.
#pragma once

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/PropertyPage.h"

namespace test {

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
};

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
        AddRadioButton(kModeFirst, "Linear", {}, qx::kStyleGroup);
        AddRadioButton(kModeFirst + 1, "Shirley");
        AddRadioButton(kModeFirst + 2, "Tougaard");
        AddCheckBox(kFlag, "Fill Below", {}, qx::kStyleGroup);
        AddComboBox(kCombo);
        AddButton(kApplyNow, "Apply Now", qx::kStyleDisabled);
        AddButton(kFwhm, "FWHM");
        AddButton(qx::IDOK, "OK", qx::kStyleDefault);
        AddButton(qx::IDCANCEL, "Cancel");
        OnClicked(kFwhm, [this] {
            UpdateData(true);
            EndDialog(kFwhm);
        });
        OnChanged(kName, [this] { EnableControl(kApplyNow, true); });
        OnClicked(kApplyNow, [this] { ++m_applied; });
    }

    bool OnInitDialog() override
    {
        for (const char* s : {"Linear", "Shirley", "Tougaard"})
            AddString(kCombo, s);
        return CDialog::OnInitDialog();
    }

    void DoDataExchange(qx::CDataExchange& dx) override
    {
        qx::DDX_Text(dx, kCount, m_count);
        qx::DDV_MinMaxInt(dx, m_count, 32, 2048);
        qx::DDX_Text(dx, kScale, m_scale);
        qx::DDV_MinMaxDouble(dx, m_scale, 0.0, 360.0);
        qx::DDX_Text(dx, kName, m_name);
        qx::DDV_MaxChars(dx, m_name, 8);
        qx::DDX_Radio(dx, kModeFirst, m_mode);
        qx::DDX_Check(dx, kFlag, m_flag);
        qx::DDX_CBString(dx, kCombo, m_choice);
    }

    int m_count = 576;
    double m_scale = 1.0;
    std::string m_name;
    int m_mode = 0;
    int m_flag = 0;
    std::string m_choice;
    int m_applied = 0;
};

class CSelfDeletingDlg : public qx::CDialog {
public:
    CSelfDeletingDlg() : CDialog(176, "Monte Carlo") { AddStatic(-1, "Results"); }
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override
    {
        *m_deleted = true;
        delete this;
    }
    bool* m_deleted = nullptr;
};

class CCountingPage : public qx::CPropertyPage {
public:
    CCountingPage(int id, const char* caption) : CPropertyPage(id, caption)
    {
        AddStatic(-1, "Value:");
        AddEdit(kPageEdit);
        AddCheckBox(kPageCheck, "Draw Lines");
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
        if (m_refuse_apply)
            return false;
        ++m_applies;
        return CPropertyPage::OnApply();
    }
    void OnReset() override { ++m_resets; }
    void DoDataExchange(qx::CDataExchange& dx) override
    {
        qx::DDX_Text(dx, kPageEdit, m_value);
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

class CPageA : public CCountingPage {
public:
    CPageA() : CCountingPage(139, "Geometry") {}
};

class CPageB : public CCountingPage {
public:
    CPageB() : CCountingPage(169, "Display") {}
};

}  // namespace test
