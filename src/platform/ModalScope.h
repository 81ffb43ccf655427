// While one is alive, the interface thread waits for a person: a message
// box, a chooser, a modal dialog or property sheet, a print dialog or a
// pop-up menu is open, and the event loop runs inside it. Work that arrives
// from outside and must not run in the middle of what asked (the command
// server's commands) checks IsActive and is called back once the last scope
// has ended. Scopes nest; they belong to the interface thread.
#pragma once

#include <functional>

namespace qx {

class CModalScope {
public:
    CModalScope();
    ~CModalScope();
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;

    static bool IsActive();
    // Posts `task` to the event loop once no scope is alive: at once when
    // none is, else when the last one ends. The task may find a new scope
    // open by the time it runs, and then asks again.
    static void WhenEnded(std::function<void()> task);
};

}  // namespace qx
