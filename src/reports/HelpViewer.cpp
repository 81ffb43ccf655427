/*
 * Keeps at most one help window alive and routes its buttons. Open checks that the start page can
 * be read, creates the viewer if there is none, and raises its window. The viewer sits in a
 * function-level static that Open, Close and the browser's close callback share. That callback
 * only posts the deletion, because the browser making the call is owned by the viewer to be
 * deleted.
 */
#include "reports/HelpViewer.h"

#include "platform/DesktopServices.h"

#include <fstream>

namespace {

// A null pointer here means that no help window exists.
std::unique_ptr<CHelpViewer>& OpenViewer()
{
    static std::unique_ptr<CHelpViewer> viewer;
    return viewer;
}

}  // namespace

CHelpViewer::CHelpViewer(std::unique_ptr<qx::IHtmlBrowser> browser, std::string help_path)
    : m_browser(std::move(browser)), m_help_path(std::move(help_path))
{
    m_browser->on_button = [this](qx::IHtmlBrowser::Button button) {
        if (button == qx::IHtmlBrowser::Button::Home)
            Home();
        else if (button == qx::IHtmlBrowser::Button::WebHelp && !qx::Desktop().OpenWithDesktop(kWebHelpAddress))
            qx::Desktop().Message(std::string("No web browser could be started for the help on the web:\n") +
                                      kWebHelpAddress + "\n\nInstall a web browser, or open the address in one.",
                                  qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    };
    // The window is deleted once its own close handling has returned.
    m_browser->on_closed = [] { qx::Desktop().Post([] { OpenViewer().reset(); }); };
}

std::string CHelpViewer::StartPage(const std::string& help_path)
{
    return help_path + "/index.html";
}

bool CHelpViewer::Open(const std::string& help_path)
{
    const std::string start = StartPage(help_path);
    if (!std::ifstream(start).good()) {
        qx::Desktop().Message("The help start page cannot be opened:\n" + start, qx::MsgButtons::Ok,
                              qx::MsgIcon::Warning);
        return false;
    }
    if (!OpenViewer()) {
        std::unique_ptr<qx::IHtmlBrowser> browser = qx::CreateHtmlBrowser();
        // The slot stays empty on this path, so the next Open tries to create a window again.
        if (!browser)
            return qx::Desktop().OpenWithDesktop(start);
        OpenViewer().reset(new CHelpViewer(std::move(browser), help_path));
        // Navigates only when the viewer is new; raising an existing one leaves its current page
        // and its original help path alone.
        OpenViewer()->Home();
    }
    OpenViewer()->m_browser->Show("QuorXPS Help");
    return true;
}

void CHelpViewer::Close()
{
    OpenViewer().reset();
}

void CHelpViewer::Home()
{
    m_browser->Navigate(StartPage(m_help_path));
}
