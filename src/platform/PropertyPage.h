// A property page: a dialog declaration shown in one tab of a property
// sheet. Its window (and so its data exchange) exists only once the page
// has been shown: a page never shown exchanges nothing and keeps its
// members as the owner filled them.
#pragma once

#include "platform/Dialog.h"

namespace qx {

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    CPropertyPage(int template_id, std::string caption, CSize size_dlu = {});
    ~CPropertyPage() override;  // leaves its sheet

    // Marks the page changed, which enables the sheet's Apply button.
    void SetModified(bool modified = true);
    bool IsModified() const { return m_modified; }
    // True once the page has been shown (it then has its window).
    bool IsCreated() const { return HasWindow(); }
    CPropertySheet* GetSheet() const { return m_sheet; }

    // The page becomes the visible one; default: reload the controls from
    // the members, except on the first showing (OnInitDialog did that).
    virtual bool OnSetActive();
    // The page is about to be left or applied; default: save and validate.
    // False keeps the page active.
    virtual bool OnKillActive();
    // Apply or OK: default OnOK, then the page is no longer modified. False
    // refuses and keeps the sheet open on this page.
    virtual bool OnApply();
    // Cancel of the sheet; default: nothing.
    virtual void OnReset() {}
    // A page's OK and Cancel hooks do not end anything.
    void OnOK() override {}
    void OnCancel() override { OnReset(); }

private:
    friend class CPropertySheet;
    IDialogHost* MakeHost() override { return nullptr; }

    CPropertySheet* m_sheet = nullptr;
    bool m_modified = false;
    bool m_first_active = true;
};

}  // namespace qx
