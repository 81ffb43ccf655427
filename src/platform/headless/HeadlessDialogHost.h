// The headless host of a dialog or property page: the model is the window.
// A modal run initialises the dialog, runs the script the test queued (or,
// without one, lets posted tasks run and then presses OK), and ends it with
// IDCANCEL if it is still open, so a test can never hang.
#pragma once

#include "platform/DialogHost.h"

namespace qx {

class CDialog;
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
    bool Visible() const { return m_visible; }

private:
    CDialog* m_dialog;
    CHeadlessDesktop& m_desktop;
    bool m_is_page;
    bool m_visible = false;
};

}  // namespace qx
