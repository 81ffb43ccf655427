// Headless hosts of dialogs, property pages and sheets: the model is the
// window. A modal run initialises the dialog, runs the script the test
// queued (or, without one, lets posted tasks run and then presses OK), and
// ends it with IDCANCEL if it is still open, so a test can never hang.
#pragma once

#include "platform/DialogHost.h"

namespace qx {

class CHeadlessDesktop;

class CHeadlessDialogHost : public IDialogHost {
public:
    CHeadlessDialogHost(CDialog& dialog, CHeadlessDesktop& desktop, bool is_page = false)
        : m_dialog(&dialog), m_desktop(desktop), m_is_page(is_page)
    {
    }

    int RunModal() override;
    bool CreateModeless() override;
    void EndModal(int result) override;
    void Destroy() override { delete this; }
    void ControlChanged(int id) override {}
    void CaptionChanged() override {}
    void SetFocus(int id) override {}
    void Show(bool visible) override { m_visible = visible; }
    void BringToTop() override { m_visible = true; }
    bool Visible() const { return m_visible; }

private:
    CDialog* m_dialog;
    CHeadlessDesktop& m_desktop;
    bool m_is_page;
    bool m_visible = false;
};

class CHeadlessSheetHost : public ISheetHost {
public:
    CHeadlessSheetHost(CPropertySheet& sheet, CHeadlessDesktop& desktop) : m_sheet(&sheet), m_desktop(desktop) {}

    int RunModal() override;
    bool CreateModeless() override;
    void EndModal(int result) override;
    void Destroy() override { delete this; }
    IDialogHost* CreatePageHost(CPropertyPage& page, int index) override;
    void ShowPage(int index) override { m_shown = index; }
    void ApplyEnabledChanged(bool enabled) override { m_apply_enabled = enabled; }
    void CaptionChanged() override {}
    void BringToTop() override {}
    int ShownPage() const { return m_shown; }
    bool ApplyEnabled() const { return m_apply_enabled; }

private:
    CPropertySheet* m_sheet;
    CHeadlessDesktop& m_desktop;
    int m_shown = -1;
    bool m_apply_enabled = false;
};

}  // namespace qx
