#include "platform/DesktopServices.h"

#include "platform/ImageBuffer.h"
#include "platform/headless/HeadlessDesktop.h"

#include <atomic>

namespace qx {

const char* const kProgramName = "QuorXPS";

namespace {

IDesktopServices& DefaultDesktop()
{
    static CHeadlessDesktop desktop;
    return desktop;
}

std::atomic<IDesktopServices*> g_desktop{nullptr};

}  // namespace

IDesktopServices& Desktop()
{
    IDesktopServices* desktop = g_desktop.load(std::memory_order_acquire);
    return desktop ? *desktop : DefaultDesktop();
}

void SetDesktop(IDesktopServices* desktop)
{
    g_desktop.store(desktop, std::memory_order_release);
}

MsgAnswer IDesktopServices::Message(const std::string& text, MsgButtons buttons, MsgIcon icon)
{
    return MessageBox(text, kProgramName, buttons, icon);
}

std::optional<CImageBuffer> IDesktopServices::LoadImage(const std::string& path)
{
    return std::nullopt;
}

bool IDesktopServices::Ask(const std::string& text)
{
    return MessageBox(text, kProgramName, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

}  // namespace qx
