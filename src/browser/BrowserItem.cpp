#include "browser/BrowserItem.h"

#include <algorithm>

CBrowserItem::CBrowserItem(int cell_count) : m_cells(static_cast<size_t>(std::max(cell_count, 0))) {}

void CBrowserItem::UpdateRowHighlight()
{
    const bool any = std::any_of(m_cells.begin(), m_cells.end(), [](const CBrowserColumn& c) { return c.IsSelected(); });
    for (auto& cell : m_cells)
        cell.m_row_highlight = any ? 1 : 0;
}

void CBrowserItem::Reset()
{
    for (auto& cell : m_cells) {
        std::string text = std::move(cell.m_text);
        std::string label = std::move(cell.m_row_label);
        text.clear();
        label.clear();
        cell = CBrowserColumn();
        cell.m_text = std::move(text);
        cell.m_row_label = std::move(label);
    }
}
