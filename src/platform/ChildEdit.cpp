/*
 * Keeps the state of an edit box and passes changes two ways: setters called by the program go
 * through Changed to the attached host, while the User methods report to the on_ callbacks and do
 * not notify the host.
 */
#include "platform/ChildEdit.h"


namespace qx {

CChildEdit::CChildEdit(int id, const CRect& rect, bool multiline, bool read_only)
    : m_id(id), m_rect(rect), m_multiline(multiline), m_read_only(read_only)
{
}

CChildEdit::~CChildEdit()
{
    if (m_host)
        m_host->ChildEditDestroyed(*this);
}

void CChildEdit::Changed()
{
    if (m_host)
        m_host->ChildEditChanged(*this);
}

void CChildEdit::SetText(std::string text)
{
    m_text = std::move(text);
    m_sel_start = m_sel_end = static_cast<int>(m_text.size());
    Changed();
}

void CChildEdit::MoveWindow(const CRect& rect)
{
    m_rect = rect;
    Changed();
}

void CChildEdit::SetSel(int start, int end)
{
    const int n = static_cast<int>(m_text.size());
    // A negative start becomes 0 and a negative end the text's length, so (0, -1) selects
    // everything.
    m_sel_start = start < 0 ? 0 : (start > n ? n : start);
    m_sel_end = end < 0 || end > n ? n : end;
    Changed();
}

void CChildEdit::SetFont(const LogFont& font)
{
    if (m_has_font && font == m_font)
        return;
    m_font = font;
    m_has_font = true;
    Changed();
}

void CChildEdit::SetFocus()
{
    m_wants_focus = true;
    Changed();
}

void CChildEdit::UserSetText(std::string text)
{
    // Equal text returns early, so on_change runs only for a real difference.
    if (m_read_only || text == m_text)
        return;
    m_text = std::move(text);
    if (on_change)
        on_change();
}

bool CChildEdit::UserKey(int key, Modifiers modifiers)
{
    return on_key ? on_key(key, modifiers) : false;
}

void CChildEdit::UserKillFocus()
{
    if (on_kill_focus)
        on_kill_focus();
}

}  // namespace qx
