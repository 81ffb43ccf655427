/*
 * Turns clicks in the block list into selection changes: a left click toggles cells or extends a
 * range, a header click toggles columns, and both handlers finish with SelectionChanged. List
 * column 0 holds the row label, so list column n stands for cell index n - 1. The handlers share
 * the header click count, which a left click resets so that the next header click counts from 1.
 */
#include "browser/BrowserView.h"

#include <algorithm>

namespace {
// Appends `value` when absent, removes it when present.
void ToggleInList(std::vector<int>& list, int value)
{
    const auto at = std::find(list.begin(), list.end(), value);
    if (at == list.end())
        list.push_back(value);
    else
        list.erase(at);
}
}  // namespace

// The first existing row sets the width, and the extra one is the label column.
int CBrowserView::GetListColumnCount() const
{
    for (const auto& row : m_rows)
        if (row)
            return row->GetCellCount() + 1;
    return 1;
}

void CBrowserView::OnLeftClick(int list_row, int list_column, bool shift, bool ctrl)
{
    m_last_header_column = -1;
    m_header_click_count = 0;
    const int entry = GetListRowEntry(list_row);
    if (entry < 0) {
        m_anchor_row = -1;
        SelectionChanged();
        return;
    }
    if (!ctrl) {
        if (shift) {
            ClearSelection(false);
        } else {
            ClearSelectionAllBrowsers(false);
            OnKeyUp(17);  // a Ctrl release missed by every browser ends here
        }
        m_row_label_clicks.clear();
    }
    const bool row_mode = list_column == 0;
    if (row_mode)
        ToggleInList(m_row_label_clicks, list_row);

    CBrowserItem& row = *m_rows[static_cast<size_t>(entry)];
    int hit_column = -1;
    const int columns = GetListColumnCount();
    for (int c = 1; c < columns; ++c) {
        if (!row_mode && c != list_column)
            continue;
        const int d = c - 1;
        if (d >= row.GetCellCount() || !row.IsCellFilled(d) || row.m_cells[static_cast<size_t>(d)].m_row != list_row)
            continue;
        hit_column = d;
        // With Shift the cell is only located here; SelectRange does the toggling.
        if (!shift)
            ToggleCell(row.m_cells[static_cast<size_t>(d)]);
    }
    row.UpdateRowHighlight();
    // A Shift+click on a row label reaches to the last column.
    if (shift && row_mode)
        hit_column = columns - 2;
    // Must run before the anchor moves below, since it spans from the previous click to this one.
    if (shift && m_anchor_row >= 0 && m_anchor_column >= 0 && hit_column >= 0)
        SelectRange(list_row, m_anchor_row, hit_column, m_anchor_column);
    m_anchor_row = list_row;
    if (hit_column >= 0)
        m_anchor_column = row_mode ? 0 : hit_column;
    SelectionChanged();
}

void CBrowserView::OnColumnClick(int list_column)
{
    const int column = list_column - 1;
    const bool ctrl = m_control_down;
    // The count becomes the row step in ToggleColumnCells: a third click on one header takes rows
    // 0, 3, 6 and so on.
    if (ctrl || column != m_last_header_column)
        m_header_click_count = 1;
    else
        ++m_header_click_count;
    m_last_header_column = column;
    if (!ctrl) {
        ClearSelectionAllBrowsers(false);
        m_header_clicks.clear();
    }
    if (column >= 0) {
        ToggleInList(m_header_clicks, column);
        ToggleColumnCells(column, m_header_click_count);
    } else {
        // The label header stands for all columns.
        for (int k = 0; k + 1 < GetListColumnCount(); ++k)
            ToggleColumnCells(k, m_header_click_count);
    }
    SelectionChanged();
}
