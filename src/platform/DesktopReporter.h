// The reporter of code run by the person at the window: it shows each text
// in a message box captioned with the program's name, asks the desktop for
// progress bars and shows the wait cursor while busy.
#pragma once

#include "platform/Reporter.h"

namespace qx {

class CDesktopReporter : public IReporter {
public:
    MsgAnswer Show(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
    std::unique_ptr<IProgress> Progress(const ProgressSpec& spec) override;
    void BeginBusy() override;
    void EndBusy() override;
};

// One for the whole program, for objects that keep the reporter they are
// handed (a document's file).
CDesktopReporter& DesktopReporter();

}  // namespace qx
