/*
 * Builds a browser row with a fixed number of cells and resets or highlights the row as a whole.
 */
#include "browser/BrowserItem.h"

#include <algorithm>

// A negative count gives an empty row, not a huge size after the cast.
CBrowserItem::CBrowserItem(int cell_count) : m_cells(static_cast<size_t>(std::max(cell_count, 0))) {}

void CBrowserItem::UpdateRowHighlight()
{
    // One selected cell highlights the entire row; an empty row yields false.
    const bool any = std::any_of(m_cells.begin(), m_cells.end(), [](const CBrowserColumn& c) { return c.IsSelected(); });
    for (auto& cell : m_cells)
        cell.m_row_highlight = any ? 1 : 0;
}

void CBrowserItem::Reset()
{
    // A default cell supplies the initial values, so they are defined in one place.
    const CBrowserColumn initial;
    for (auto& cell : m_cells) {
        cell.m_selection = initial.m_selection;
        cell.m_block = initial.m_block;
        cell.m_row = initial.m_row;
        cell.m_column = initial.m_column;
        cell.m_mark = initial.m_mark;
        cell.m_mark_colour = initial.m_mark_colour;
        cell.m_row_highlight = initial.m_row_highlight;
        cell.m_text.clear();
        cell.m_row_label.clear();
    }
}
