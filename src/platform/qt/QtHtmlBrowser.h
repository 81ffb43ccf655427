// The HTML browser window of the Qt backend: a tool row (Back, Forward,
// Home, Stop, Web Help) over a text browser that shows local HTML pages
// and follows their links; links to the web open in the desktop's browser.
#pragma once

#include "platform/HtmlBrowser.h"

#include <QObject>
#include <QPointer>

class QTextBrowser;
class QWidget;

namespace qx::qt {

class CQtHtmlBrowser : public QObject, public IHtmlBrowser {
public:
    CQtHtmlBrowser();
    ~CQtHtmlBrowser() override;

    void Show(const std::string& title) override;
    bool IsShown() const override;
    bool Navigate(const std::string& url) override;
    bool GoBack() override;
    bool GoForward() override;
    void Stop() override;
    std::string CurrentUrl() const override;

    // Makes this backend's browsers the ones CreateHtmlBrowser makes.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QTextBrowser> m_text;
};

}  // namespace qx::qt
