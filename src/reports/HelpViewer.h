// The help document viewer: the program's HTML help, from the start page
// "index.html" in the help folder, in a browser window with Back, Forward,
// Home, Stop and Web Help (the help manual on the web, in the desktop's
// browser). One window for the program.
#pragma once

#include "platform/HtmlBrowser.h"

#include <memory>
#include <string>

class CHelpViewer {
public:
    static constexpr const char* kWebHelpAddress = "https://quorxps.org/help_manual";

    // The start page of a help folder.
    static std::string StartPage(const std::string& help_path);
    // Shows the window at the start page (raising an open one); false with
    // a message when the start page cannot be read. Without a browser
    // window of the backend the page goes to the desktop's browser.
    static bool Open(const std::string& help_path);
    // Closes the window, if open.
    static void Close();

    qx::IHtmlBrowser& Browser() { return *m_browser; }
    void Home();

private:
    CHelpViewer(std::unique_ptr<qx::IHtmlBrowser> browser, std::string help_path);

    std::unique_ptr<qx::IHtmlBrowser> m_browser;
    std::string m_help_path;
};
