/*
 * Keeps the process-wide pointer to the desktop backend and builds the captioned message and
 * question on its MessageBox. The release store pairs with the acquire loads, so a thread that
 * sees the pointer also sees the backend as set up before SetDesktop.
 */
#include "platform/DesktopServices.h"

#include "platform/ImageBuffer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qx {

const char* const kProgramName = "QuorXPS";

namespace {

// Not owned: whoever installs the backend keeps it alive while it is in use.
std::atomic<IDesktopServices*> g_desktop{nullptr};

}  // namespace

IDesktopServices& Desktop()
{
    if (IDesktopServices* desktop = g_desktop.load(std::memory_order_acquire))
        return *desktop;
    std::fputs("QuorXPS: no desktop backend is installed\n", stderr);
    std::abort();
}

bool HasDesktop()
{
    return g_desktop.load(std::memory_order_acquire) != nullptr;
}

void SetDesktop(IDesktopServices* desktop)
{
    g_desktop.store(desktop, std::memory_order_release);
}

IDesktopServices* InstalledDesktop()
{
    return g_desktop.load(std::memory_order_acquire);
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
