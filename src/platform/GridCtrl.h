// A grid of cells (the block browser): columns with titles, widths and an
// editable flag, rows that are either stored or virtual (their texts asked
// for when shown, so a grid may have millions), gridlines, a selection of
// cell ranges with a focus cell, in-place editing of a cell, and a sort
// arrow on one column header. The grid holds all state; a backend only
// shows it and reports the user's actions (User... calls), so tests drive
// the same object without a window.
#pragma once

#include "platform/Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace qx {

class CDrawContext;
class IGridHost;

struct GridColumn {
    std::string title;
    int width = 80;              // pixels
    bool editable = false;       // cells can be edited in place
    bool right_aligned = false;  // numbers
};

// Rows row0..row1 and columns col0..col1, inclusive.
struct CellRange {
    int row0 = 0, col0 = 0, row1 = 0, col1 = 0;
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

enum class SortOrder { None, Ascending, Descending };

class CGridCtrl {
public:
    // ---- Columns.
    int InsertColumn(GridColumn column);  // appended; its index
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const GridColumn& GetColumn(int col) const { return m_columns.at(static_cast<std::size_t>(col)); }
    void SetColumnWidth(int col, int width);

    // ---- Rows: stored texts, or virtual rows whose texts `cell_text` gives.
    void SetRowCount(int rows);  // stored cells are kept where they still fit
    int GetRowCount() const { return m_rows; }
    void SetItemText(int row, int col, std::string text);
    std::string GetItemText(int row, int col) const;
    std::function<std::string(int row, int col)> cell_text;  // virtual rows

    // ---- Look.
    void SetGridLines(bool on);
    bool HasGridLines() const { return m_grid_lines; }
    // Columns are shown at the widths given; otherwise a backend widens a
    // column narrower than its title to show the title whole.
    void SetFixedWidths(bool on) { m_fixed_widths = on; }
    bool HasFixedWidths() const { return m_fixed_widths; }
    void SetSortArrow(int col, SortOrder order);  // col -1: none
    int GetSortColumn() const { return m_sort_col; }
    SortOrder GetSortOrder() const { return m_sort_order; }

    // ---- Sorting of stored rows by the grid itself.
    // With self-sorting on, a header click (without on_header_click) also
    // sorts the stored rows; virtual rows stay with their owner (on_sort).
    void SetSelfSort(bool on) { m_self_sort = on; }
    bool IsSelfSort() const { return m_self_sort; }
    // Stored rows in the order of column `col`: numbers by value before
    // other texts, texts by byte order; equal cells keep their order. The
    // selection is cleared and the focus follows its row.
    void SortRows(int col, SortOrder order);

    // ---- Selection.
    void SelectRange(const CellRange& range, bool add = false);
    const std::vector<CellRange>& GetSelection() const { return m_selection; }
    int GetFocusRow() const { return m_focus_row; }
    int GetFocusCol() const { return m_focus_col; }

    // ---- In-place editing.
    bool IsEditing() const { return m_edit_row >= 0; }
    int GetEditRow() const { return m_edit_row; }
    int GetEditCol() const { return m_edit_col; }

    // ---- Notifications (all optional).
    std::function<void()> on_selection_changed;
    std::function<void(int row, int col)> on_double_click;
    // A header click; without a handler the sort arrow turns and on_sort runs.
    std::function<void(int col)> on_header_click;
    std::function<void(int col, SortOrder order)> on_sort;
    // May the cell be edited? Default: its column's flag.
    std::function<bool(int row, int col)> on_begin_edit;
    // The edited text; false refuses it (the cell keeps its text). Without a
    // handler a stored cell takes the text.
    std::function<bool(int row, int col, const std::string& text)> on_end_edit;
    // Owner-drawn cells: draws the cell into `rect` (device pixels) and
    // returns true, or returns false for the usual text. The context is
    // clipped to the cell.
    std::function<bool(CDrawContext& dc, int row, int col, const CRect& rect, bool selected)> on_draw_cell;

    // ---- User actions (from the backend or a test).
    void UserSetSelection(const std::vector<CellRange>& ranges);
    void UserClickHeader(int col);
    void UserDoubleClick(int row, int col);
    bool UserBeginEdit(int row, int col);
    bool UserEndEdit(const std::string& text, bool commit);

    // Edits a cell for the program: begins as a user's edit does and has the
    // backend open its editor there. False when the cell may not be edited.
    bool BeginEdit(int row, int col);

    // ---- For the backend.
    void AttachHost(IGridHost* host) { m_host = host; }
    IGridHost* Host() const { return m_host; }

private:
    bool ValidCell(int row, int col) const { return row >= 0 && row < m_rows && col >= 0 && col < GetColumnCount(); }
    void Changed();

    std::vector<GridColumn> m_columns;
    int m_rows = 0;
    std::vector<std::vector<std::string>> m_cells;  // stored rows
    bool m_grid_lines = true;
    bool m_fixed_widths = false;
    bool m_self_sort = false;
    int m_sort_col = -1;
    SortOrder m_sort_order = SortOrder::None;
    std::vector<CellRange> m_selection;
    int m_focus_row = -1, m_focus_col = -1;
    int m_edit_row = -1, m_edit_col = -1;
    IGridHost* m_host = nullptr;
};

// What a backend does for a grid: show changes of rows, columns, texts,
// selection and sort arrow.
class IGridHost {
public:
    virtual ~IGridHost() = default;
    virtual void GridChanged() = 0;
    // Opens the in-place editor on the cell the grid has begun to edit.
    virtual void GridEditCell(int row, int col) { (void)row, (void)col; }
};

}  // namespace qx
