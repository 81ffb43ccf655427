/*
 * Moves through the history on Back and Forward presses before on_button is told, so a handler
 * already sees the new current page.
 */
#include "platform/headless/HeadlessHtmlBrowser.h"

#include <fstream>

namespace qx {

void CHeadlessHtmlBrowser::Show(const std::string& title)
{
    m_title = title;
    m_shown = true;
}

bool CHeadlessHtmlBrowser::Navigate(const std::string& url)
{
    const std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    if (!std::ifstream(path).good())
        return false;
    m_history.Navigate(path);
    return true;
}

void CHeadlessHtmlBrowser::Press(Button button)
{
    if (button == Button::Back)
        GoBack();
    else if (button == Button::Forward)
        GoForward();
    if (on_button)
        on_button(button);
}

}  // namespace qx
