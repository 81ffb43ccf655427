/*
 * Keeps the pages in one list with an index, -1 before the first, so going back drops nothing
 * until the next Navigate.
 */
#include "platform/headless/HtmlHistory.h"

namespace qx {

void CHtmlHistory::Navigate(const std::string& url)
{
    // From the first of three pages this keeps one; at -1 it keeps none.
    m_pages.resize(static_cast<std::size_t>(m_current + 1));
    m_pages.push_back(url);
    m_current = static_cast<int>(m_pages.size()) - 1;
}

bool CHtmlHistory::GoBack()
{
    if (!CanGoBack())
        return false;
    --m_current;
    return true;
}

bool CHtmlHistory::GoForward()
{
    if (!CanGoForward())
        return false;
    ++m_current;
    return true;
}

std::string CHtmlHistory::Current() const
{
    return m_current >= 0 ? m_pages[static_cast<std::size_t>(m_current)] : std::string();
}

}  // namespace qx
