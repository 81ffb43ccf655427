/*
 * Stamps cells in selection order from one running counter, which never gives out 0 because that
 * means unselected.
 */
#include "browser/BrowserColumn.h"

namespace {
constexpr int kBrowserSelectionWrap = 100000000;
int g_browser_selection_number = 1;
}  // namespace

void CBrowserColumn::Select()
{
    m_selection = g_browser_selection_number;
    if (++g_browser_selection_number > kBrowserSelectionWrap)
        g_browser_selection_number = 1;
}

