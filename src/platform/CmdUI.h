// The state a command's user interface element takes (menu item, tool-bar
// button, status pane): its update handler enables it, checks it or sets
// its text.
#pragma once

#include <optional>
#include <string>

namespace qx {

// The state a command's user interface element (menu item, tool-bar button,
// status pane) takes; an update handler sets it.
class CCmdUI {
public:
    explicit CCmdUI(int id) : m_id(id) {}
    int Id() const { return m_id; }
    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(int check = 1) { m_check = check; }
    void SetText(std::string text) { m_text = std::move(text); }
    bool IsEnabled() const { return m_enabled; }
    int GetCheck() const { return m_check; }
    const std::optional<std::string>& GetText() const { return m_text; }

private:
    int m_id;
    bool m_enabled = true;
    int m_check = 0;
    std::optional<std::string> m_text;
};

}  // namespace qx
