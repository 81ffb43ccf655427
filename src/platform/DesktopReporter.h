// The reporter of code run by the person at the window: it shows each text
// in a message box captioned with the program's name and asks the desktop
// for progress bars.
#pragma once

#include "platform/Reporter.h"

namespace qx {

class CDesktopReporter : public IReporter {
public:
    MsgAnswer Show(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
    std::unique_ptr<IProgress> Progress(const ProgressSpec& spec) override;
};

// One for the whole program, for objects that keep the reporter they are
// handed (a document's file).
CDesktopReporter& DesktopReporter();

}  // namespace qx
