// A free-standing edit control over a view or a list: the read-out box a
// view places at the mouse, or the in-place editor moved over a table cell.
// Its rectangle is in client pixels of its parent.
// Like the dialog controls it is a model; the backend shows it and reports
// typing and keys back.
#pragma once

#include "platform/ChildEditHost.h"
#include "platform/Geometry.h"
#include "platform/Keys.h"
#include "platform/LogFont.h"

#include <functional>
#include <string>

namespace qx {

class CChildEdit {
public:
    CChildEdit(int id, const CRect& rect, bool multiline, bool read_only);
    ~CChildEdit();
    CChildEdit(const CChildEdit&) = delete;
    CChildEdit& operator=(const CChildEdit&) = delete;

    int Id() const { return m_id; }
    const CRect& Rect() const { return m_rect; }    // device pixels of the parent
    bool IsMultiline() const { return m_multiline; }
    bool IsReadOnly() const { return m_read_only; }
    const std::string& GetText() const { return m_text; }
    int SelStart() const { return m_sel_start; }
    int SelEnd() const { return m_sel_end; }
    bool WantsFocus() const { return m_wants_focus; }

    void SetText(std::string text);
    void MoveWindow(const CRect& rect);
    void SetSel(int start, int end);  // -1 as end: to the end of the text
    void SetFocus();
    // The font of the text, in device pixels of the parent (a cell editor
    // takes the font its table draws with); the parent's own without one.
    void SetFont(const LogFont& font);
    const LogFont* GetFont() const { return m_has_font ? &m_font : nullptr; }

    // Key pressed in the edit; true when handled (the edit then ignores it).
    std::function<bool(int key, Modifiers modifiers)> on_key;
    std::function<void()> on_change;      // text changed by the user
    std::function<void()> on_kill_focus;

    // From the backend or a test.
    void UserSetText(std::string text);
    bool UserKey(int key, Modifiers modifiers);
    void UserKillFocus();
    void FocusTaken() { m_wants_focus = false; }

    void AttachHost(IChildEditHost* host) { m_host = host; }

private:
    void Changed();

    int m_id;
    CRect m_rect;
    bool m_multiline;
    bool m_read_only;
    bool m_wants_focus = false;
    bool m_has_font = false;
    LogFont m_font;
    std::string m_text;
    int m_sel_start = 0;
    int m_sel_end = 0;
    IChildEditHost* m_host = nullptr;
};

}  // namespace qx
