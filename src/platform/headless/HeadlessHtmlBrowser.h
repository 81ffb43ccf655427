// The HTML browser of the tests: it keeps the history and checks that each
// page can be read, and shows nothing.
#pragma once

#include "platform/HtmlBrowser.h"
#include "platform/headless/HtmlHistory.h"

namespace qx {

class CHeadlessHtmlBrowser : public IHtmlBrowser {
public:
    void Show(const std::string& title) override;
    bool IsShown() const override { return m_shown; }
    bool Navigate(const std::string& url) override;
    bool GoBack() override { return m_history.GoBack(); }
    bool GoForward() override { return m_history.GoForward(); }
    void Stop() override {}
    std::string CurrentUrl() const override { return m_history.Current(); }

    // A press on a tool button, as the user makes it.
    void Press(Button button);
    // The window's title.
    const std::string& GetTitle() const { return m_title; }

private:
    CHtmlHistory m_history;
    std::string m_title;
    bool m_shown = false;
};

}  // namespace qx
