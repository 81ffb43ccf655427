/*
 * Builds a help window from a row of buttons and a text browser, and steers it through the browser
 * interface. Both widgets are held by QPointer, because the window is deleted when the application
 * quits, possibly before this object. The methods that use them therefore test them first and then
 * do nothing or report failure.
 */
#include "platform/qt/QtHtmlBrowser.h"

#include "platform/qt/QtConvert.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace qx::qt {

CQtHtmlBrowser::CQtHtmlBrowser()
{
    m_window = new QWidget(nullptr, Qt::Window);
    // Closing only hides the window, so its page and history are still there at the next Show().
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    // An open help window does not keep the program running.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    m_window->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_window);
    auto* buttons = new QHBoxLayout;
    struct Entry {
        const char* text;
        const char* tip;
        Button button;
    };
    const Entry entries[] = {
        {"Back", "Step Back", Button::Back},         {"Forward", "Step Forward", Button::Forward},
        {"Home", "Home page", Button::Home},         {"Stop", "Stop", Button::Stop},
        {"Web Help", "Help on the Web", Button::WebHelp},
    };
    for (const Entry& e : entries) {
        auto* push = new QPushButton(QString::fromLatin1(e.text), m_window);
        push->setToolTip(QString::fromLatin1(e.tip));
        // Copied for the lambda, which outlives the loop and its table.
        const Button button = e.button;
        connect(push, &QPushButton::clicked, this, [this, button] {
            if (button == Button::Back)
                GoBack();
            else if (button == Button::Forward)
                GoForward();
            else if (button == Button::Stop)
                Stop();
            // The owner hears of each button after any step made here; Home and Web Help have no
            // action of their own and depend on this call.
            if (on_button)
                on_button(button);
        });
        buttons->addWidget(push);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_text = new QTextBrowser(m_window);
    m_text->setOpenExternalLinks(true);
    layout->addWidget(m_text, 1);
    m_window->resize(720, 640);
    // Windows go before the application object does.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { delete m_window.data(); });
}

CQtHtmlBrowser::~CQtHtmlBrowser()
{
    // The window has no parent to delete it. After aboutToQuit the pointer is null, and deleting
    // null does nothing.
    delete m_window.data();
}

void CQtHtmlBrowser::Install()
{
    SetHtmlBrowserFactory([] { return std::make_unique<CQtHtmlBrowser>(); });
}

void CQtHtmlBrowser::Show(const std::string& title)
{
    if (!m_window)
        return;
    m_window->setWindowTitle(ToQString(title));
    m_window->show();
    // Brings forward a window that is already open behind others.
    m_window->raise();
    m_window->activateWindow();
}

bool CQtHtmlBrowser::IsShown() const
{
    return m_window && m_window->isVisible();
}

bool CQtHtmlBrowser::Navigate(const std::string& url)
{
    if (!m_text)
        return false;
    const QString text = ToQString(url);
    // A plain path is taken literally, so a "#" in a file name is not read as the start of an
    // anchor.
    const QUrl target = text.startsWith(QLatin1String("file:")) ? QUrl(text) : QUrl::fromLocalFile(text);
    if (!QFileInfo(target.toLocalFile()).isReadable())
        return false;
    m_text->setSource(target);
    return true;
}

bool CQtHtmlBrowser::GoBack()
{
    if (!m_text || !m_text->isBackwardAvailable())
        return false;
    m_text->backward();
    return true;
}

bool CQtHtmlBrowser::GoForward()
{
    if (!m_text || !m_text->isForwardAvailable())
        return false;
    m_text->forward();
    return true;
}

void CQtHtmlBrowser::Stop()
{
    // Local pages load at once: there is nothing in progress to stop.
}

std::string CQtHtmlBrowser::CurrentUrl() const
{
    // Gives a local path without its anchor, and an empty string when no page is loaded.
    return m_text ? FromQString(m_text->source().toLocalFile()) : std::string();
}

bool CQtHtmlBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // The owner is told before the window hides; the event then goes on to the window.
    if (watched == m_window && event->type() == QEvent::Close && on_closed)
        on_closed();
    return QObject::eventFilter(watched, event);
}

}  // namespace qx::qt
