// While one is alive, nothing the interface thread does waits for a person:
// message boxes are not shown and answer as the least harmful button does
// (Cancel, else No, else OK or Abort), file, folder, colour and font
// choosers are cancelled, modal dialogs and property sheets end at once
// with IDCANCEL, a print job that would show the print dialog or a preview
// is cancelled, and what would have been asked is kept for the caller.
// Everything else reaches the desktop as before. Scopes nest.
#pragma once

#include <string>
#include <vector>

namespace qx {

class IDesktopServices;

class CUnattendedScope {
public:
    CUnattendedScope();
    ~CUnattendedScope();
    CUnattendedScope(const CUnattendedScope&) = delete;
    CUnattendedScope& operator=(const CUnattendedScope&) = delete;

    // The texts of the message boxes answered in this scope, in order.
    const std::vector<std::string>& Questions() const { return m_questions; }

    // True while a scope is alive.
    static bool IsActive();
    // Records a question of the innermost scope.
    static void Record(const std::string& text);

private:
    IDesktopServices* m_previous;
    CUnattendedScope* m_outer;
    std::vector<std::string> m_questions;
};

}  // namespace qx
