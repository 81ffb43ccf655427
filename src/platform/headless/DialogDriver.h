// Drives a dialog or property sheet in a test as a user would: type into
// edits, click buttons, choose items, switch tabs, press Apply and OK. The
// headless desktop hands a driver to each script queued for a modal run:
//
//     qx::CHeadlessDesktopScope desktop;
//     desktop->QueueDialog([](qx::CDialogDriver& d) {
//         d.SetText(1716, "0.05");
//         d.Click(1717);
//     });
//     EXPECT_EQ(dlg.DoModal(), 1717);
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace qx {

class CDialog;
class CListCtrl;
class CHeadlessDesktop;

class CDialogDriver {
public:
    CDialogDriver(CDialog& dialog, CHeadlessDesktop& desktop) : m_dialog(dialog), m_desktop(desktop) {}

    CDialog& Dialog() { return m_dialog; }
    // User actions (ignored on disabled or hidden controls, as on screen).
    void SetText(int id, const std::string& text);  // typing: focus, then the text
    void Click(int id);
    void Select(int id, int index);
    void SetPos(int id, int pos);
    void Focus(int id);
    void Return(int id);   // Enter in a multi-line edit: a new line at its end where the edit wants it
    void Close();          // close box or Escape
    CListCtrl& List(int id);

    std::string Text(int id) const;
    int Checked(int id) const;
    bool Enabled(int id) const;
    bool Visible(int id) const;
    int FocusId() const;
    bool Ended() const;

    // Runs tasks posted to the interface thread (worker messages) until
    // `done` holds or `timeout` passes; true when `done` held.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Runs until the dialog has ended.
    bool PumpUntilEnded(std::chrono::milliseconds timeout = std::chrono::seconds(30));

private:
    CDialog& m_dialog;
    CHeadlessDesktop& m_desktop;
};

}  // namespace qx
