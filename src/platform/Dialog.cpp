/*
 * Keeps a dialog's controls as plain data and tells a host window, when there is one, about
 * changes to them. Setters change the data and pass the id on through Changed; the User methods
 * apply what a person does and then send a notification through Dispatch to a bound handler or the
 * OK and Cancel defaults. DoModal and Create make the host, InitDialog loads the members and picks
 * the focus, and UpdateData carries values between members and controls. The data can be read and
 * set without a host.
 */
#include "platform/Dialog.h"

#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/DialogHost.h"
#include "platform/FormLayout.h"
#include "platform/ReleaseHost.h"
#include "platform/StringUtil.h"
#include "platform/ModalScope.h"
#include "platform/UnattendedScope.h"

#include <algorithm>
#include <stdexcept>

namespace qx {

CDialog::CDialog(int template_id, std::string caption, CSize size_dlu)
{
    m_template.id = template_id;
    m_template.caption = std::move(caption);
    m_template.size = size_dlu;
}

CDialog::~CDialog()
{
    // Covers a dialog deleted while its window is up; this path itself calls neither OnDestroy nor
    // PostNcDestroy.
    ReleaseHost(m_host);
}

// The returned reference stays valid as more controls are added, because the vector holds pointers
// to separately allocated controls.
CDialogControl& CDialog::Add(ControlDecl decl)
{
    auto control = std::make_unique<CDialogControl>();
    control->text = decl.text;
    control->enabled = !decl.Has(kStyleDisabled);
    control->visible = !decl.Has(kStyleHidden);
    control->read_only = decl.Has(kStyleReadOnly);
    if (decl.kind == ControlKind::List) {
        control->list = std::make_unique<CListCtrl>();
        control->list->single_select = decl.Has(kStyleSingleSel);
        control->list->owner_draw = decl.Has(kStyleOwnerDrawFixed);
        control->list->virtual_rows = decl.Has(kStyleOwnerData);
        control->list->show_header = !decl.Has(kStyleNoHeader);
    }
    // Copied before the move below empties it. Template and controls grow together, so one index
    // means the same control in both; InitDialog relies on this.
    m_template.controls.push_back(decl);
    control->decl = std::move(decl);
    CDialogControl& ref = *control;
    // Controls with id 0 or -1 cannot be looked up. If an id is declared twice, lookups find the
    // later control.
    if (ref.decl.id != 0 && ref.decl.id != -1)
        m_by_id[ref.decl.id] = &ref;
    m_controls.push_back(std::move(control));
    return ref;
}

CDialogControl& CDialog::BeginGroup(int id, std::string caption)
{
    Mark(LayoutOp::BeginGroup);
    return AddGroupBox(id, std::move(caption));
}

CDialogControl& CDialog::AddStatic(int id, std::string text, CRect rect, unsigned style)
{
    return Add({id, ControlKind::Static, std::move(text), rect, style});
}

CDialogControl& CDialog::AddGroupBox(int id, std::string text, CRect rect, unsigned style)
{
    return Add({id, ControlKind::GroupBox, std::move(text), rect, style});
}

CDialogControl& CDialog::AddEdit(int id, CRect rect, unsigned style)
{
    return Add({id, ControlKind::Edit, {}, rect, style});
}

CDialogControl& CDialog::AddCheckBox(int id, std::string text, CRect rect, unsigned style)
{
    return Add({id, ControlKind::CheckBox, std::move(text), rect, style});
}

CDialogControl& CDialog::AddRadioButton(int id, std::string text, CRect rect, unsigned style)
{
    return Add({id, ControlKind::RadioButton, std::move(text), rect, style});
}

CDialogControl& CDialog::AddButton(int id, std::string text, unsigned style, CRect rect)
{
    return Add({id, ControlKind::PushButton, std::move(text), rect, style});
}

CDialogControl& CDialog::AddList(int id, CRect rect, unsigned style)
{
    return Add({id, ControlKind::List, {}, rect, style});
}

CDialogControl& CDialog::AddProgress(int id, CRect rect, unsigned style)
{
    return Add({id, ControlKind::Progress, {}, rect, style});
}

CDialogControl& CDialog::AddOwnerDraw(int id, std::string text,
                                      std::function<void(CDrawContext&, const OwnerDrawItem&)> draw, CRect rect,
                                      unsigned style)
{
    CDialogControl& c = Add({id, ControlKind::OwnerDraw, std::move(text), rect, style});
    c.draw = std::move(draw);
    return c;
}

void CDialog::SetCaption(std::string caption)
{
    m_template.caption = std::move(caption);
    if (m_host)
        m_host->CaptionChanged();
}

std::vector<int> CDialog::ControlIds() const
{
    std::vector<int> ids;
    for (const auto& c : m_controls)
        ids.push_back(c->decl.id);
    return ids;
}

void CDialog::On(int id, Notify code, Handler handler)
{
    // Binding the same id and code again replaces the earlier handler.
    m_handlers[{id, code}] = std::move(handler);
}

IDialogHost* CDialog::MakeHost()
{
    return Desktop().CreateDialogHost(*this);
}

int CDialog::DoModal()
{
    // -1 means that no dialog ran, as opposed to IDCANCEL: a host already exists, or none could be
    // made.
    if (m_host)
        return -1;
    if (CUnattendedScope::IsActive()) {
        // Nobody is there to answer: cancelled without showing.
        CUnattendedScope::Record(GetCaption());
        m_result = IDCANCEL;
        return IDCANCEL;
    }
    m_modal = true;
    m_ended = false;
    m_result = IDCANCEL;
    m_host = MakeHost();
    if (!m_host) {
        m_modal = false;
        return -1;
    }
    int result = IDCANCEL;
    {
        // The inner block ends this scope as soon as the answer is in, before OnDestroy and
        // PostNcDestroy run.
        const CModalScope modal;  // work from outside waits for the answer
        result = m_host->RunModal();
    }
    // Stored before OnDestroy, so an override can read it. OnDestroy runs while the host still
    // exists; PostNcDestroy comes last because an override may delete the dialog, after which only
    // the local result is used.
    m_result = result;
    OnDestroy();
    m_modal = false;
    ReleaseHost(m_host);
    PostNcDestroy();
    return result;
}

bool CDialog::Create()
{
    if (m_host)
        return false;
    m_modal = false;
    m_ended = false;
    m_host = MakeHost();
    if (!m_host)
        return false;
    // When no window comes up the host is let go at once, without OnDestroy or PostNcDestroy.
    if (!m_host->CreateModeless()) {
        ReleaseHost(m_host);
        return false;
    }
    return true;
}

void CDialog::DestroyWindow()
{
    if (!m_host)
        return;
    // A running modal loop is only asked to end; DoModal does the teardown once RunModal returns.
    if (m_modal) {
        EndDialog(IDCANCEL);
        return;
    }
    OnDestroy();
    ReleaseHost(m_host);
    PostNcDestroy();  // may delete this
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_host)
        m_host->EndModal(result);
}

bool CDialog::UpdateData(bool save_and_validate)
{
    CDataExchange dx(*this, save_and_validate);
    // Catches only the exchange's own failure; other exceptions from DoDataExchange pass through
    // to the caller.
    try {
        DoDataExchange(dx);
    } catch (const CDataExchange::Failure&) {
        return false;
    }
    return true;
}

void CDialog::ShowWindow(bool visible)
{
    if (m_host)
        m_host->Show(visible);
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    // True asks InitDialog to choose the first focus; an override that wants no such choice
    // returns false.
    return true;
}

void CDialog::OnOK()
{
    // When a value is refused the dialog stays open, with the focus on the control at fault.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnClose()
{
    OnCancel();
}

void CDialog::OnCommand(int id, Notify code)
{
    auto it = m_handlers.find({id, code});
    if (it != m_handlers.end()) {
        Handler handler = it->second;  // the handler may rebind itself
        handler();
        return;
    }
    // Reached only without a bound handler, so a Clicked handler on IDOK or IDCANCEL replaces OnOK
    // or OnCancel and must end the dialog itself if it should close.
    if (code == Notify::Clicked && id == IDOK)
        OnOK();
    else if (code == Notify::Clicked && id == IDCANCEL)
        OnCancel();
}

void CDialog::Dispatch(int id, Notify code)
{
    OnCommand(id, code);
}

CDialogControl* CDialog::Control(int id)
{
    auto it = m_by_id.find(id);
    return it == m_by_id.end() ? nullptr : it->second;
}

const CDialogControl* CDialog::Control(int id) const
{
    auto it = m_by_id.find(id);
    return it == m_by_id.end() ? nullptr : it->second;
}

void CDialog::Changed(int id)
{
    if (m_host)
        m_host->ControlChanged(id);
}

std::string CDialog::GetDlgItemText(int id) const
{
    const CDialogControl* c = Control(id);
    return c ? c->text : std::string();
}

// Sends no Changed notification and applies no length limit, unlike UserSetText. A combo box's
// selected index is left as it is.
void CDialog::SetDlgItemText(int id, std::string_view text)
{
    if (CDialogControl* c = Control(id)) {
        c->text = std::string(text);
        Changed(id);
    }
}

int CDialog::IsDlgButtonChecked(int id) const
{
    const CDialogControl* c = Control(id);
    return c ? c->check : 0;
}

void CDialog::CheckDlgButton(int id, int check)
{
    if (CDialogControl* c = Control(id)) {
        // Other radio buttons of the group are not cleared here; DDX_Radio and UserClick set the
        // whole group themselves.
        c->check = check ? 1 : 0;
        Changed(id);
    }
}

std::vector<int> CDialog::RadioGroup(int first) const
{
    std::vector<int> group;
    auto it = std::find_if(m_controls.begin(), m_controls.end(), [first](const auto& c) { return c->decl.id == first; });
    if (it == m_controls.end())
        return group;
    for (auto c = it; c != m_controls.end(); ++c) {
        // The group style on the first control opens the group, on a later one it ends it. With
        // radios 10 (group) and 11, an edit 12 and a radio 13 (group), RadioGroup(10) gives 10 and
        // 11: the edit is passed over and 13 stops the walk.
        if (c != it && (*c)->decl.Has(kStyleGroup))
            break;
        if ((*c)->decl.kind == ControlKind::RadioButton)
            group.push_back((*c)->decl.id);
    }
    return group;
}

void CDialog::EnableControl(int id, bool enable)
{
    if (CDialogControl* c = Control(id)) {
        c->enabled = enable;
        Changed(id);
    }
}

void CDialog::ShowControl(int id, bool show)
{
    if (CDialogControl* c = Control(id)) {
        c->visible = show;
        Changed(id);
    }
}

void CDialog::SetReadOnly(int id, bool read_only)
{
    if (CDialogControl* c = Control(id)) {
        c->read_only = read_only;
        Changed(id);
    }
}

void CDialog::LimitText(int id, int max_chars)
{
    if (CDialogControl* c = Control(id)) {
        // UserSetText takes 0 as no limit, so a negative value lifts the limit too. Text already
        // in the control is not cut.
        c->limit_text = std::max(0, max_chars);
        Changed(id);
    }
}

void CDialog::GotoDlgCtrl(int id)
{
    // Recorded even without a host: InitDialog reads it to see whether OnInitDialog has already
    // chosen a focus.
    m_focus = id;
    if (m_host)
        m_host->SetFocus(id);
}

void CDialog::RedrawControl(int id)
{
    Changed(id);
}

int CDialog::FindStringExact(int id, std::string_view text) const
{
    const CDialogControl* c = Control(id);
    if (!c)
        return -1;
    for (std::size_t i = 0; i < c->items.size(); ++i)
        if (EqualsNoCase(c->items[i], text))
            return static_cast<int>(i);
    return -1;
}

void CDialog::SetRange(int id, int lower, int upper)
{
    if (CDialogControl* c = Control(id)) {
        // The current position is not moved into the new range, so set the range first and the
        // position after it.
        c->lower = lower;
        c->upper = upper;
        Changed(id);
    }
}

void CDialog::SetPos(int id, int pos)
{
    if (CDialogControl* c = Control(id)) {
        // A range may run backwards, while std::clamp needs its bounds in order: with lower 100
        // and upper 0, a position of 120 becomes 100.
        const int lo = std::min(c->lower, c->upper), hi = std::max(c->lower, c->upper);
        c->pos = std::clamp(pos, lo, hi);
        Changed(id);
    }
}

int CDialog::GetPos(int id) const
{
    const CDialogControl* c = Control(id);
    return c ? c->pos : 0;
}

CListCtrl& CDialog::List(int id)
{
    CDialogControl* c = Control(id);
    // Throws instead of returning null, since callers get a reference; an id of another kind of
    // control throws too.
    if (!c || !c->list)
        throw std::out_of_range("no list control with this id");
    return *c->list;
}

void CDialog::UserSetText(int id, std::string text)
{
    CDialogControl* c = Control(id);
    if (!c || !c->enabled || !c->visible || c->read_only)
        return;
    if (c->limit_text > 0) {
        // At most limit_text characters (UTF-8 sequences are kept whole).
        int chars = 0;
        // With a limit of 2, "aéb" is cut at byte 3, where "b" would be the third character,
        // leaving "aé" whole.
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++chars > c->limit_text) {
                text.resize(i);
                break;
            }
    }
    // Compared after the cut, so typing beyond the limit changes nothing and sends no
    // notification.
    if (c->text == text)
        return;
    c->text = std::move(text);
    // Keeps the selection in step with typed text; text that matches no item gives -1.
    if (c->decl.kind == ControlKind::ComboBox)
        c->cur_sel = FindStringExact(id, c->text);
    Dispatch(id, Notify::Changed);
}

void CDialog::UserClick(int id)
{
    CDialogControl* c = Control(id);
    if (!c || !c->enabled || !c->visible)
        return;
    if (c->decl.kind == ControlKind::CheckBox) {
        c->check = c->check ? 0 : 1;
        Changed(id);
    } else if (c->decl.kind == ControlKind::RadioButton) {
        // The group this button belongs to: from the nearest group start before it.
        int first = id;
        for (const auto& other : m_controls) {
            // Ends on the last group start up to the clicked button; the very first control counts
            // as one even without the style. With 10 (group), 11, 20 (group) and 21, a click on 21
            // moves first from 10 to 20, and only 20 and 21 are updated.
            if (other->decl.Has(kStyleGroup) || &other == &m_controls.front())
                first = other->decl.id;
            if (other.get() == c)
                break;
        }
        for (int member : RadioGroup(first)) {
            CDialogControl* m = Control(member);
            const int check = member == id ? 1 : 0;
            if (m && m->check != check) {
                m->check = check;
                Changed(member);
            }
        }
    }
    // Sent after the new state is stored, so the handler reads it, and also when the radio button
    // was already checked.
    Dispatch(id, Notify::Clicked);
}

void CDialog::UserSelect(int id, int index)
{
    CDialogControl* c = Control(id);
    // Index -1 is accepted and clears the selection, and with it a combo box's text.
    if (!c || !c->enabled || !c->visible || index < -1 || index >= static_cast<int>(c->items.size()))
        return;
    c->cur_sel = index;
    if (c->decl.kind == ControlKind::ComboBox)
        c->text = index >= 0 ? c->items[static_cast<std::size_t>(index)] : std::string();
    Dispatch(id, Notify::SelChange);
}

void CDialog::UserSetPos(int id, int pos)
{
    CDialogControl* c = Control(id);
    if (!c || !c->enabled || !c->visible)
        return;
    const int lo = std::min(c->lower, c->upper), hi = std::max(c->lower, c->upper);
    c->pos = std::clamp(pos, lo, hi);
    if (c->decl.kind == ControlKind::Spin && c->decl.Has(kStyleAutoBuddy)) {
        // The buddy is the control declared just before the spin button.
        for (std::size_t i = 1; i < m_controls.size(); ++i)
            if (m_controls[i].get() == c && m_controls[i - 1]->decl.kind == ControlKind::Edit) {
                CDialogControl* buddy = m_controls[i - 1].get();
                // Written directly, so the edit's length limit and read-only state do not hold the
                // number back. The edit's Changed goes out before the spin button's own Scroll.
                buddy->text = Format("%d", c->pos);
                Changed(buddy->decl.id);
                Dispatch(buddy->decl.id, Notify::Changed);
                break;
            }
    }
    Dispatch(id, Notify::Scroll);
}

void CDialog::UserFocus(int id)
{
    if (id == m_focus)
        return;
    const int old = m_focus;
    m_focus = id;
    // KillFocus is sent only where a handler is bound, whereas SetFocus always reaches OnCommand.
    // Both go out after m_focus has moved to the new control.
    if (old != 0 && m_handlers.count({old, Notify::KillFocus}))
        Dispatch(old, Notify::KillFocus);
    Dispatch(id, Notify::SetFocus);
}

bool CDialog::UserReturn(int id)
{
    // False leaves the key to an edit that takes line breaks itself. Otherwise the control's own
    // Return handler comes before the default button, and the key counts as used even if neither
    // exists or the button is disabled.
    if (const CDialogControl* edit = Control(id);
        edit && edit->decl.kind == ControlKind::Edit && edit->decl.Has(kStyleWantReturn))
        return false;
    if (HasHandler(id, Notify::Return)) {
        Dispatch(id, Notify::Return);
        return true;
    }
    for (const auto& c : m_controls)
        if (c->decl.kind == ControlKind::PushButton && c->decl.Has(kStyleDefault)) {
            UserClick(c->decl.id);
            return true;
        }
    return true;
}

void CDialog::UserClose()
{
    OnClose();
}

void CDialog::UserResize(CSize client)
{
    // Empty and unchanged sizes are dropped, so OnSize runs only for a real change.
    if (client.cx <= 0 || client.cy <= 0 || client == m_client_size)
        return;
    m_client_size = client;
    OnSize(client);
}

void CDialog::InitDialog()
{
    // Cleared first, so that a value other than 0 after OnInitDialog means it set the focus
    // itself, which is then kept.
    m_focus = 0;
    const bool default_focus = OnInitDialog();
    if (!default_focus || m_focus != 0 || !m_host)
        return;
    // The first control in reading order that takes input; a read-only text
    // is shown, not entered: before one, the default button (else the next
    // control) takes it.
    const auto takes_focus = [](const CDialogControl& c) {
        const ControlKind k = c.decl.kind;
        return c.enabled && c.visible && k != ControlKind::Static && k != ControlKind::GroupBox &&
               k != ControlKind::Progress;
    };
    const auto read_only_text = [](const CDialogControl& c) { return c.decl.kind == ControlKind::Edit && c.read_only; };
    const std::vector<std::size_t> order = ReadingOrder(m_template);
    const auto find = [&](auto&& accept) -> const CDialogControl* {
        for (std::size_t i : order)
            if (i < m_controls.size() && accept(*m_controls[i]))
                return m_controls[i].get();
        return nullptr;
    };
    const CDialogControl* first = find(takes_focus);
    // With a read-only edit first, then an editable one and a default OK button, the focus goes to
    // OK; without a default button it goes to the editable one. If read-only edits are all there
    // is, no focus is set.
    if (first && read_only_text(*first)) {
        first = find([&](const CDialogControl& c) {
            return takes_focus(c) && c.decl.kind == ControlKind::PushButton && c.decl.Has(kStyleDefault);
        });
        if (!first)
            first = find([&](const CDialogControl& c) { return takes_focus(c) && !read_only_text(c); });
    }
    if (first)
        GotoDlgCtrl(first->decl.id);
}

}  // namespace qx

namespace qx {

bool CDialog::CopyEditSelection(int id)
{
    // The selection is known to the host, not to the control data, so without a host there is
    // nothing to copy.
    return m_host != nullptr && m_host->CopyEditSelection(id);
}

bool CDialog::SelectAllEditText(int id)
{
    return m_host != nullptr && m_host->SelectAllEditText(id);
}

}  // namespace qx
