// A dialog as a plain class: its constructor declares the controls (see
// DialogTemplate.h) and binds handlers; DoDataExchange moves values between
// members and controls in both directions (DataExchange.h); DoModal or
// Create runs it on the current desktop. The state of every control lives
// in the dialog, so a test drives the same class without any window (see
// headless/DialogDriver.h) and the Qt backend only renders it.
//
//     class CHalfWidthDlg : public qx::CDialog {
//     public:
//         CHalfWidthDlg() : CDialog(245, "Component Constraints") {
//             AddEdit(1716);
//             AddButton(1717, "FWHM", qx::kStyleDefault);
//             AddButton(qx::IDCANCEL, "Cancel");
//             OnClicked(1717, [this] { UpdateData(true); EndDialog(1717); });
//         }
//         void DoDataExchange(qx::CDataExchange& dx) override {
//             qx::DDX_Text(dx, 1716, m_half_width);
//             qx::DDV_MinMaxDouble(dx, m_half_width, 0.0, 1e99);
//         }
//         double m_half_width = 0.0;
//     };
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/ListCtrl.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class CDataExchange;
class CDrawContext;
class IDialogHost;

// What a control reports to its dialog.
enum class Notify {
    Clicked,    // push button, check box, radio button, owner-drawn button, notifying static
    Changed,    // edit text changed by the user
    SelChange,  // combo box or list box selection changed by the user
    Scroll,     // slider or spin position changed by the user
    SetFocus,
    KillFocus,
    Return,     // Enter in a multi-line edit without kStyleWantReturn
};

struct OwnerDrawItem {
    int id = 0;
    CRect rect;            // client pixels of the control
    bool pressed = false;
    bool focused = false;
    bool disabled = false;
};

// The state of one control: what the window shows, held by the dialog.
struct CDialogControl {
    ControlDecl decl;
    std::string text;          // edit, static, button caption; combo edit text
    int check = 0;             // check and radio buttons: 0 or 1
    bool enabled = true;
    bool visible = true;
    bool read_only = false;
    int limit_text = 0;        // edit: at most this many characters (0: no limit)
    std::vector<std::string> items;  // combo box, list box
    int cur_sel = -1;
    int lower = 0;             // spin, slider, progress
    int upper = 100;
    int pos = 0;
    std::unique_ptr<CListCtrl> list;  // list control
    std::function<void(CDrawContext&, const OwnerDrawItem&)> draw;  // owner draw
};

class CDialog {
public:
    using Handler = std::function<void()>;

    explicit CDialog(int template_id = 0, std::string caption = {}, CSize size_dlu = {});
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // ---- Declaration (normally in the constructor).
    CDialogControl& Add(ControlDecl decl);
    CDialogControl& AddStatic(int id, std::string text, CRect rect = {}, unsigned style = 0);
    CDialogControl& AddGroupBox(int id, std::string text, CRect rect = {}, unsigned style = 0);
    CDialogControl& AddEdit(int id, CRect rect = {}, unsigned style = 0);
    CDialogControl& AddCheckBox(int id, std::string text, CRect rect = {}, unsigned style = 0);
    CDialogControl& AddRadioButton(int id, std::string text, CRect rect = {}, unsigned style = 0);
    CDialogControl& AddButton(int id, std::string text, unsigned style = 0, CRect rect = {});
    CDialogControl& AddList(int id, CRect rect = {}, unsigned style = 0);
    CDialogControl& AddProgress(int id, CRect rect = {}, unsigned style = 0);
    CDialogControl& AddOwnerDraw(int id, std::string text, std::function<void(CDrawContext&, const OwnerDrawItem&)> draw,
                                 CRect rect = {}, unsigned style = 0);
    // Form layout structure (for controls without positions): a group box
    // framing the controls up to EndGroup; columns side by side, each up to
    // NextColumn or EndColumns; the controls up to EndRow on one line.
    CDialogControl& BeginGroup(int id, std::string caption);
    void EndGroup() { Mark(LayoutOp::EndGroup); }
    void BeginColumns() { Mark(LayoutOp::BeginColumns); }
    void NextColumn() { Mark(LayoutOp::NextColumn); }
    void EndColumns() { Mark(LayoutOp::EndColumns); }
    void BeginRow() { Mark(LayoutOp::BeginRow); }
    void EndRow() { Mark(LayoutOp::EndRow); }
    void SetCaption(std::string caption);
    const std::string& GetCaption() const { return m_template.caption; }
    const DialogTemplate& Template() const { return m_template; }
    void SetCloseBox(bool close_box) { m_template.close_box = close_box; }
    void SetMinimizeBox(bool minimize_box) { m_template.minimize_box = minimize_box; }
    // Declared control ids in declaration order.
    std::vector<int> ControlIds() const;
    // Every declared control (unnamed static texts included), in declaration order.
    std::size_t ControlCount() const { return m_controls.size(); }
    CDialogControl& ControlAt(std::size_t index) { return *m_controls.at(index); }

    // ---- Handlers. A later binding for the same id and code replaces the earlier one.
    void On(int id, Notify code, Handler handler);
    void OnClicked(int id, Handler handler) { On(id, Notify::Clicked, std::move(handler)); }
    void OnChanged(int id, Handler handler) { On(id, Notify::Changed, std::move(handler)); }
    void OnSelChange(int id, Handler handler) { On(id, Notify::SelChange, std::move(handler)); }
    bool HasHandler(int id, Notify code) const { return m_handlers.count({id, code}) != 0; }

    // ---- Running.
    int DoModal();
    bool Create();          // modeless
    void DestroyWindow();   // modeless window (or a modal one, which then returns IDCANCEL)
    bool HasWindow() const { return m_host != nullptr; }
    bool IsModal() const { return m_modal; }
    void EndDialog(int result);
    bool IsEnded() const { return m_ended; }  // EndDialog was called in the current run
    int GetResult() const { return m_result; }
    bool UpdateData(bool save_and_validate = true);
    void ShowWindow(bool visible);

    // ---- Overridables.
    virtual void DoDataExchange(CDataExchange& dx) {}
    // Default: loads the controls from the members; true lets the first control take the focus.
    virtual bool OnInitDialog();
    virtual void OnOK();      // default: save and validate, then end with IDOK
    virtual void OnCancel();  // default: end with IDCANCEL
    virtual void OnClose();   // the close box or Escape in a modeless window; default OnCancel
    virtual void OnDestroy() {}
    virtual void PostNcDestroy() {}  // the last call on a closed window (a self-deleting modeless dialog deletes itself here)
    // Dispatches a control notification; IDOK and IDCANCEL clicks go to OnOK and OnCancel.
    virtual void OnCommand(int id, Notify code);
    // The window holding the dialog (or page) has a new client size, in
    // dialog units; a dialog that lays out its controls again moves them here.
    virtual void OnSize(CSize client) {}

    // ---- Controls (any time, with or without a window).
    CDialogControl* Control(int id);
    const CDialogControl* Control(int id) const;
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, std::string_view text);
    int IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, int check);
    void EnableControl(int id, bool enable);
    void ShowControl(int id, bool show);
    void SetReadOnly(int id, bool read_only);
    void LimitText(int id, int max_chars);
    void GotoDlgCtrl(int id);
    int GetFocusId() const { return m_focus; }
    void RedrawControl(int id);
    // Moves control `id` to `rect` (dialog units).
    // The control that takes the room a larger window gives (a table): it
    // grows right and down with the client area beyond the declared size; the
    // controls below it (right of it, or ending at its right edge) move down
    // (right) as much, and those spanning its columns widen with it. A list
    // control that asks for a preferred size (CListCtrl::SetPreferredSize)
    // opens the window large enough for it. 0: none.
    void SetGrowingControl(int id) { m_growing = id != 0 ? std::vector<int>{id} : std::vector<int>{}; }
    // A further control stacked under the growing one(s) in the same columns:
    // they share the height to spare; group boxes around them grow too.
    void AddGrowingControl(int id) { m_growing.push_back(id); }
    // The growing controls keep the height they open with and nothing around
    // them moves when the window is resized: only their right edges follow
    // the client area, `margin` device pixels inside it. -1: they grow both ways.
    void SetGrowRightOnly(int margin) { m_grow_right_margin = margin; }
    int GetGrowRightMargin() const { return m_grow_right_margin; }
    int GetGrowingControl() const { return m_growing.empty() ? 0 : m_growing.front(); }
    const std::vector<int>& GetGrowingControls() const { return m_growing; }
    // The client size last reported by UserResize; the declared size before.
    CSize GetClientSize() const { return m_client_size.cx > 0 ? m_client_size : m_template.size; }
    // The user's selection in edit `id` to the clipboard (the edit's copy
    // command); false without a window.
    bool CopyEditSelection(int id);
    bool SelectAllEditText(int id);
    // Combo boxes and list boxes.
    int FindStringExact(int id, std::string_view text) const;  // -1 when absent
    // Spin buttons, sliders and progress bars.
    void SetRange(int id, int lower, int upper);
    void SetPos(int id, int pos);
    int GetPos(int id) const;
    // List controls.
    CListCtrl& List(int id);

    // ---- User actions: what the backend (or a test) reports. Each updates
    // the model and dispatches the notification the dialog handles.
    void UserSetText(int id, std::string text);
    void UserClick(int id);           // buttons; check boxes toggle, radio buttons check
    void UserSelect(int id, int index);
    void UserSetPos(int id, int pos);  // a spin with kStyleAutoBuddy also sets its buddy edit's text
    void UserFocus(int id);
    // Enter in a multi-line edit: false where the edit takes it as a new
    // line (kStyleWantReturn); else its handler, or else the default button.
    bool UserReturn(int id);
    void UserClose();                 // close box / Escape
    void UserResize(CSize client);    // the window's client area, in dialog units: OnSize

    // ---- For backends.
    void InitDialog();                // the window exists: OnInitDialog and focus
    // Radio buttons of the group that starts at `first`, in declaration order.
    std::vector<int> RadioGroup(int first) const;
    IDialogHost* Host() { return m_host; }
    void AttachHost(IDialogHost* host) { m_host = host; }

protected:
    // Creates the host of this dialog (a property page asks its sheet).
    virtual IDialogHost* MakeHost();

private:
    void Mark(LayoutOp op) { m_template.layout.push_back(LayoutMark{m_controls.size(), op}); }
    void Changed(int id);
    void Dispatch(int id, Notify code);

    DialogTemplate m_template;
    std::vector<std::unique_ptr<CDialogControl>> m_controls;
    std::map<int, CDialogControl*> m_by_id;
    std::map<std::pair<int, Notify>, Handler> m_handlers;
    IDialogHost* m_host = nullptr;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = IDCANCEL;
    int m_focus = 0;
    std::vector<int> m_growing;
    int m_grow_right_margin = -1;
    CSize m_client_size;
};

}  // namespace qx
