// A window that shows HTML pages (the program's help): navigation to a
// local page, back, forward and stop, and buttons that report to the owner.
// The backend in use makes them (SetHtmlBrowserFactory); without one there
// is none.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qx {

class IHtmlBrowser {
public:
    // The window's tool buttons.
    enum class Button { Back, Forward, Home, Stop, WebHelp };

    virtual ~IHtmlBrowser() = default;
    // Shows the window (raising it when shown already).
    virtual void Show(const std::string& title) = 0;
    virtual bool IsShown() const = 0;
    // A local file or a file URL; false when the page cannot be read.
    virtual bool Navigate(const std::string& url) = 0;
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual void Stop() = 0;
    // The page shown; empty before the first navigation.
    virtual std::string CurrentUrl() const = 0;

    // Home and Web Help are the owner's; Back, Forward and Stop act at once
    // and are reported too.
    std::function<void(Button)> on_button;
    // The user closed the window.
    std::function<void()> on_closed;
};

using HtmlBrowserFactory = std::function<std::unique_ptr<IHtmlBrowser>()>;

// Installs the backend's factory (empty: none).
void SetHtmlBrowserFactory(HtmlBrowserFactory factory);
// A new browser window; null without a factory.
std::unique_ptr<IHtmlBrowser> CreateHtmlBrowser();

}  // namespace qx
