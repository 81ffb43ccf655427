/*
 * Puts work on the desktop's queue and derives pane widths from the text length alone.
 */
#include "platform/headless/HeadlessMainWindowHost.h"

#include "platform/DesktopServices.h"
#include "platform/MainWindow.h"

#include <utility>

namespace qx {

int CHeadlessMainWindowHost::MeasurePaneText(const std::string& text)
{
    // Counts bytes: "Ready" gives 5 * 7 + 8 = 43.
    return static_cast<int>(text.size()) * 7 + 8;
}

void CHeadlessMainWindowHost::AfterFirstPaint(std::function<void()> task)
{
    Desktop().Post(std::move(task));
}

void CHeadlessMainWindowHost::PostClose()
{
    // The task holds the window, not this host, so the window must still exist when it runs.
    CMainWindow* window = m_window;
    Desktop().Post([window] { window->OnClose(); });
}

}  // namespace qx
