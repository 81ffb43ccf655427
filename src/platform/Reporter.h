// How the model and the converters tell the person something or ask: through
// the reporter their caller hands them, never the desktop itself. The shell
// hands a CDesktopReporter (the same text in a message box at the same
// moment); a batch, the command server and tests hand a CRecordingReporter,
// which keeps what was said.
#pragma once

#include "platform/UserMessages.h"

#include <memory>
#include <string>

namespace qx {

class IReporter {
public:
    virtual ~IReporter() = default;

    // Shows `text` with these buttons and returns the answer.
    virtual MsgAnswer Show(const std::string& text, MsgButtons buttons, MsgIcon icon) = 0;
    // A progress indicator; never null.
    virtual std::unique_ptr<IProgress> Progress(const ProgressSpec& spec) = 0;
    // The person waits until the matching EndBusy (at the window: the wait
    // cursor). Pairs nest; nobody watching, they do nothing.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}

    // Tells `text` and goes on.
    void Warn(const std::string& text, MsgIcon icon = MsgIcon::None) { Show(text, MsgButtons::Ok, icon); }
    // A Yes/No question; true for Yes.
    bool Confirm(const std::string& text)
    {
        return Show(text, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
    }
};

// Busy on `reporter` for its lifetime.
class BusyScope {
public:
    explicit BusyScope(IReporter& reporter) : m_reporter(reporter) { m_reporter.BeginBusy(); }
    ~BusyScope() { m_reporter.EndBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    IReporter& m_reporter;
};

}  // namespace qx
