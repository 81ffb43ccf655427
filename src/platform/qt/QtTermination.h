// A request to terminate (SIGTERM) ends the program as closing its event
// loop does: the command in hand is finished and the program leaves through
// its normal path, its settings written and its temporary folders removed,
// instead of being cut off where it stands.
#pragma once

namespace qx::qt {

class CQtTermination {
public:
    // Takes SIGTERM from now on (once a process; the application object must exist).
    static void Install();
};

}  // namespace qx::qt
