/*
 * Passes messages, progress requests and the busy state to the installed desktop, looked up at
 * each call, so one must be installed first.
 */
#include "platform/DesktopReporter.h"

#include "platform/DesktopServices.h"
#include "platform/SilentProgress.h"

namespace qx {

MsgAnswer CDesktopReporter::Show(const std::string& text, MsgButtons buttons, MsgIcon icon)
{
    return Desktop().Message(text, buttons, icon);
}

std::unique_ptr<IProgress> CDesktopReporter::Progress(const ProgressSpec& spec)
{
    std::unique_ptr<IProgress> progress = Desktop().CreateProgress(spec);
    // Callers get a usable object even when the desktop makes none.
    if (!progress)
        return std::make_unique<CSilentProgress>();
    return progress;
}

void CDesktopReporter::BeginBusy()
{
    Desktop().BeginWaitCursor();
}

void CDesktopReporter::EndBusy()
{
    Desktop().EndWaitCursor();
}

CDesktopReporter& DesktopReporter()
{
    static CDesktopReporter reporter;
    return reporter;
}

}  // namespace qx
