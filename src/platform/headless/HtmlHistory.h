// The navigation history of an HTML browser window: the pages visited, the
// current one, and the steps back and forward.
#pragma once

#include <string>
#include <vector>

namespace qx {

class CHtmlHistory {
public:
    // A new page: the pages forward of the current one are dropped.
    void Navigate(const std::string& url);
    // False (nothing changes) at either end.
    bool GoBack();
    bool GoForward();
    bool CanGoBack() const { return m_current > 0; }
    bool CanGoForward() const { return m_current + 1 < static_cast<int>(m_pages.size()); }
    // The current page; empty before the first navigation.
    std::string Current() const;

private:
    std::vector<std::string> m_pages;
    int m_current = -1;
};

}  // namespace qx
