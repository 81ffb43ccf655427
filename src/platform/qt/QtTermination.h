// A request to terminate (SIGTERM) ends the program at once, whatever dialog
// or question is on the screen: every event loop leaves (a dialog's as if
// cancelled, nested ones too, and any opened later at once), no question is
// asked any more (unsaved changes are not saved), and the program leaves
// through its normal path, its settings written and its temporary folders
// removed. A command in hand finishes first, so a file being written is
// written whole.
#pragma once

namespace qx::qt {

class CQtTermination {
public:
    // Takes SIGTERM from now on (once a process; the application object must exist).
    static void Install();
    // True once a request to terminate has reached the event loop.
    static bool Requested();
};

}  // namespace qx::qt
