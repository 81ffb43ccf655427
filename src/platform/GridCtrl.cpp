/*
 * Keeps the state of a grid and tells the host to show it anew through Changed. The methods named
 * User... carry what the user did in the backend and run the callbacks that are set; the others
 * are for the program. Texts are stored in m_cells unless cell_text is set, which then supplies
 * them, and sorting the rows here is ruled out.
 */
#include "platform/GridCtrl.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace qx {

void CGridCtrl::Changed()
{
    if (m_host)
        m_host->GridChanged();
}

int CGridCtrl::InsertColumn(GridColumn column)
{
    m_columns.push_back(std::move(column));
    Changed();
    return GetColumnCount() - 1;
}

void CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= GetColumnCount())
        return;
    m_columns[static_cast<std::size_t>(col)].width = std::max(0, width);
    Changed();
}

void CGridCtrl::SetRowCount(int rows)
{
    m_rows = std::max(0, rows);
    // Rows are only cut here, never added: m_cells may be shorter than m_rows until SetItemText
    // needs the row.
    if (m_cells.size() > static_cast<std::size_t>(m_rows))
        m_cells.resize(static_cast<std::size_t>(m_rows));
    // Ranges that start past the end go first, so trimming the rest cannot turn one upside down.
    // Going from 10 rows to 5, rows 6 to 7 are dropped and 3 to 8 becomes 3 to 4.
    std::erase_if(m_selection, [this](const CellRange& r) { return r.row0 >= m_rows; });
    for (CellRange& r : m_selection)
        r.row1 = std::min(r.row1, m_rows - 1);
    if (m_focus_row >= m_rows)
        m_focus_row = m_focus_col = -1;
    // An edit in a removed row is forgotten without a call to on_end_edit.
    if (m_edit_row >= m_rows)
        m_edit_row = m_edit_col = -1;
    Changed();
}

void CGridCtrl::SetItemText(int row, int col, std::string text)
{
    if (!ValidCell(row, col))
        return;
    if (m_cells.size() <= static_cast<std::size_t>(row))
        m_cells.resize(static_cast<std::size_t>(row) + 1);
    auto& cells = m_cells[static_cast<std::size_t>(row)];
    // Each row is only as long as its last stored column, so readers must check the length as
    // GetItemText does.
    if (cells.size() <= static_cast<std::size_t>(col))
        cells.resize(static_cast<std::size_t>(col) + 1);
    cells[static_cast<std::size_t>(col)] = std::move(text);
    Changed();
}

std::string CGridCtrl::GetItemText(int row, int col) const
{
    if (!ValidCell(row, col))
        return {};
    if (cell_text)
        return cell_text(row, col);
    if (static_cast<std::size_t>(row) >= m_cells.size())
        return {};
    const auto& cells = m_cells[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < cells.size() ? cells[static_cast<std::size_t>(col)] : std::string();
}

void CGridCtrl::SetGridLines(bool on)
{
    m_grid_lines = on;
    Changed();
}

void CGridCtrl::SetSortArrow(int col, SortOrder order)
{
    m_sort_col = col >= 0 && col < GetColumnCount() ? col : -1;
    m_sort_order = m_sort_col < 0 ? SortOrder::None : order;
    Changed();
}

void CGridCtrl::SelectRange(const CellRange& range, bool add)
{
    CellRange r = range;
    if (r.row0 > r.row1)
        std::swap(r.row0, r.row1);
    if (r.col0 > r.col1)
        std::swap(r.col0, r.col1);
    r.row0 = std::max(0, r.row0);
    r.col0 = std::max(0, r.col0);
    r.row1 = std::min(r.row1, m_rows - 1);
    r.col1 = std::min(r.col1, GetColumnCount() - 1);
    if (!add)
        m_selection.clear();
    // A range with nothing left inside the grid is not stored, though without `add` the old
    // selection is still cleared. The test also ensures at least one row and column, which the
    // clamps below need.
    if (r.row0 <= r.row1 && r.col0 <= r.col1) {
        m_selection.push_back(r);
        // The focus goes to the end of the range as it was passed in, before the swap: from row 5
        // to row 2 selects 2 to 5 with the focus on 2.
        m_focus_row = range.row1 >= 0 ? std::clamp(range.row1, 0, m_rows - 1) : r.row1;
        m_focus_col = std::clamp(range.col1, 0, GetColumnCount() - 1);
    }
    Changed();
}

void CGridCtrl::UserSetSelection(const std::vector<CellRange>& ranges)
{
    m_selection.clear();
    for (const CellRange& r : ranges)
        SelectRange(r, true);
    // SelectRange reports each range itself, so only an empty list needs a report here. The
    // callback runs once, after all ranges are in.
    if (ranges.empty())
        Changed();
    if (on_selection_changed)
        on_selection_changed();
}

void CGridCtrl::UserClickHeader(int col)
{
    if (col < 0 || col >= GetColumnCount())
        return;
    // This callback replaces the default behaviour: no arrow is set, no rows are sorted and
    // on_sort is not called.
    if (on_header_click) {
        on_header_click(col);
        return;
    }
    const SortOrder order = col == m_sort_col && m_sort_order == SortOrder::Ascending ? SortOrder::Descending
                                                                                      : SortOrder::Ascending;
    SetSortArrow(col, order);
    if (m_self_sort && !cell_text)
        SortRows(col, order);
    if (on_sort)
        on_sort(col, order);
}

void CGridCtrl::SortRows(int col, SortOrder order)
{
    // Rows are not moved during an edit, because m_edit_row would then point at a different row.
    if (col < 0 || col >= GetColumnCount() || order == SortOrder::None || cell_text || m_rows < 2 || IsEditing())
        return;
    struct Key {
        bool number;
        double value;
        std::string text;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(m_rows));
    for (int r = 0; r < m_rows; ++r) {
        std::string text = GetItemText(r, col);
        double v = 0.0;
        // The test v == v turns away NaN, which compares false with every number and would break
        // the ordering that stable_sort requires.
        const bool number = ParseDouble(Trim(text), v) && v == v;
        keys.push_back(Key{number, v, std::move(text)});
    }
    // Descending order swaps the arguments, so it reverses the groups as well: 2, 10, "a" becomes
    // "a", 10, 2.
    const auto less = [](const Key& a, const Key& b) {
        if (a.number != b.number)
            return a.number;  // numbers first
        return a.number ? a.value < b.value : a.text < b.text;
    };
    // Sorts row numbers, not rows; order_of[i] is the old row that moves to place i. Texts 30, 10,
    // 20 give 1, 2, 0, so a focus on row 0 moves to row 2.
    std::vector<int> order_of(static_cast<std::size_t>(m_rows));
    std::iota(order_of.begin(), order_of.end(), 0);
    std::stable_sort(order_of.begin(), order_of.end(), [&](int a, int b) {
        const Key& ka = keys[static_cast<std::size_t>(a)];
        const Key& kb = keys[static_cast<std::size_t>(b)];
        return order == SortOrder::Ascending ? less(ka, kb) : less(kb, ka);
    });
    // Filled up to the full row count first, since the loop below indexes m_cells with every row
    // number.
    m_cells.resize(static_cast<std::size_t>(m_rows));
    std::vector<std::vector<std::string>> sorted;
    sorted.reserve(m_cells.size());
    int focus = -1;
    for (std::size_t i = 0; i < order_of.size(); ++i) {
        sorted.push_back(std::move(m_cells[static_cast<std::size_t>(order_of[i])]));
        if (order_of[i] == m_focus_row)
            focus = static_cast<int>(i);
    }
    m_cells = std::move(sorted);
    // The rows of a range may be scattered by now, so the selection is dropped, while the focus
    // follows its row.
    m_selection.clear();
    if (m_focus_row >= 0)
        m_focus_row = focus;
    Changed();
}

void CGridCtrl::UserDoubleClick(int row, int col)
{
    if (ValidCell(row, col) && on_double_click)
        on_double_click(row, col);
}

bool CGridCtrl::UserBeginEdit(int row, int col)
{
    if (!ValidCell(row, col))
        return false;
    // When the callback is set, it alone decides and the column's editable flag is not asked.
    const bool allowed = on_begin_edit ? on_begin_edit(row, col) : GetColumn(col).editable;
    if (!allowed)
        return false;
    m_edit_row = row;
    m_edit_col = col;
    return true;
}

bool CGridCtrl::BeginEdit(int row, int col)
{
    if (!UserBeginEdit(row, col))
        return false;
    if (m_host)
        m_host->GridEditCell(row, col);
    return true;
}

bool CGridCtrl::UserEndEdit(const std::string& text, bool commit)
{
    if (!IsEditing())
        return false;
    const int row = m_edit_row, col = m_edit_col;
    // Cleared before the callback runs, so an edit that on_end_edit starts is not wiped out
    // afterwards.
    m_edit_row = m_edit_col = -1;
    if (!commit)
        return false;
    // With the callback set, the text is not stored here; its result tells whether the edit was
    // accepted.
    if (on_end_edit)
        return on_end_edit(row, col, text);
    if (cell_text)
        return false;  // virtual rows keep their texts elsewhere
    SetItemText(row, col, text);
    return true;
}

}  // namespace qx
