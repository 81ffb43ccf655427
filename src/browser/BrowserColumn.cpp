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

int CBrowserColumn::GetNextSelectionNumber() { return g_browser_selection_number; }

void CBrowserColumn::SetNextSelectionNumber(int number)
{
    g_browser_selection_number = (number < 1 || number > kBrowserSelectionWrap) ? 1 : number;
}
