/*
 * Turns a test script's steps into the dialog's own user-action calls and reads the results back
 * from the dialog. Actions run directly on the calling thread. Work posted by other threads needs
 * one of the pump calls, which hand over to the headless desktop's loop.
 */
#include "platform/headless/DialogDriver.h"

#include "platform/Dialog.h"
#include "platform/headless/HeadlessDesktop.h"

namespace qx {

void CDialogDriver::SetText(int id, const std::string& text)
{
    // Focus moves first, as when a person enters the field before typing.
    m_dialog.UserFocus(id);
    m_dialog.UserSetText(id, text);
}

void CDialogDriver::Click(int id)
{
    m_dialog.UserClick(id);
}

void CDialogDriver::Select(int id, int index)
{
    m_dialog.UserSelect(id, index);
}

void CDialogDriver::SetPos(int id, int pos)
{
    m_dialog.UserSetPos(id, pos);
}

void CDialogDriver::Focus(int id)
{
    m_dialog.UserFocus(id);
}

void CDialogDriver::Return(int id)
{
    // When the dialog doesn't take the key, the line break goes at the end of the text: "ab"
    // becomes "ab\n".
    if (!m_dialog.UserReturn(id))
        m_dialog.UserSetText(id, m_dialog.GetDlgItemText(id) + "\n");
}

void CDialogDriver::Close()
{
    m_dialog.UserClose();
}

CListCtrl& CDialogDriver::List(int id)
{
    return m_dialog.List(id);
}

std::string CDialogDriver::Text(int id) const
{
    return m_dialog.GetDlgItemText(id);
}

int CDialogDriver::Checked(int id) const
{
    return m_dialog.IsDlgButtonChecked(id);
}

bool CDialogDriver::Enabled(int id) const
{
    const CDialogControl* c = m_dialog.Control(id);
    // An unknown id reads as disabled rather than failing.
    return c && c->enabled;
}

bool CDialogDriver::Visible(int id) const
{
    const CDialogControl* c = m_dialog.Control(id);
    return c && c->visible;
}

int CDialogDriver::FocusId() const
{
    return m_dialog.GetFocusId();
}

bool CDialogDriver::Ended() const
{
    return m_dialog.IsEnded();
}

bool CDialogDriver::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return m_desktop.PumpUntil(done, timeout);
}

bool CDialogDriver::PumpUntilEnded(std::chrono::milliseconds timeout)
{
    // The end is tested through the dialog itself, so a posted task may be what ends it.
    return m_desktop.PumpUntil([this] { return m_dialog.IsEnded(); }, timeout);
}

}  // namespace qx
