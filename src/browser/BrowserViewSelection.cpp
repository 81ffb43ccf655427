/*
 * Changes the selection and the marks, which are stored in the cells themselves. Setting
 * m_selection to 0 deselects a cell, while Select is called only on cells that hold a block.
 * Methods that change the selection refresh the highlight of the rows they touch, but none calls
 * SelectionChanged, so that is left to callers such as the click handlers.
 */
#include "browser/BrowserView.h"
#include "vamas/VamasBlock.h"

#include "vamas/VamasFile.h"

#include <algorithm>

namespace {
bool BrowserListHas(const std::vector<int>& blocks, int block)
{
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}
}  // namespace

// Any selected cell can be switched off, but only one that holds a block can be switched on; an
// empty cell stays as it is.
void CBrowserView::ToggleCell(CBrowserColumn& cell)
{
    if (cell.IsSelected())
        cell.m_selection = 0;
    else if (cell.HoldsBlock())
        cell.Select();
}

// The click handler passes false because it resets the header click state itself; true makes the
// next header click count from 1.
int CBrowserView::ClearSelection(bool reset_header_clicks)
{
    for (auto& row : m_rows) {
        if (!row)
            continue;
        for (auto& cell : row->m_cells)
            cell.m_selection = 0;
        row->UpdateRowHighlight();
    }
    if (reset_header_clicks) {
        m_last_header_column = -1;
        m_header_click_count = 0;
    }
    return GetRowArraySize();
}

int CBrowserView::SelectAll(bool select)
{
    for (auto& row : m_rows) {
        if (!row)
            continue;
        for (auto& cell : row->m_cells) {
            if (!select)
                cell.m_selection = 0;
            else if (cell.HoldsBlock())
                cell.Select();
        }
        row->UpdateRowHighlight();
    }
    return GetRowArraySize();
}

// Adds matching blocks to the selection or takes them out; cells that do not match keep their
// state. Returns 0 when there is no file.
int CBrowserView::SelectMatchingBlocks(bool select, const CVamasBlock* reference, int match_mode)
{
    const CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    for (auto& row : m_rows) {
        if (!row)
            continue;
        for (auto& cell : row->m_cells) {
            const CVamasBlock* block = cell.HoldsBlock() ? file->GetBlock(cell.m_block) : nullptr;
            if (block == nullptr || block->Matches(reference, match_mode) == 0)
                continue;
            if (select)
                cell.Select();
            else
                cell.m_selection = 0;
        }
        row->UpdateRowHighlight();
    }
    return GetRowArraySize();
}

// Cells outside the list keep their state. The walk goes by cell, so a number given twice in
// `blocks` still toggles its cell once.
int CBrowserView::SelectBlocks(const std::vector<int>& blocks, bool toggle)
{
    for (auto& row : m_rows) {
        if (!row)
            continue;
        for (auto& cell : row->m_cells) {
            if (!BrowserListHas(blocks, cell.m_block))
                continue;
            if (toggle)
                ToggleCell(cell);
            else if (cell.HoldsBlock())
                cell.Select();
        }
        row->UpdateRowHighlight();
    }
    return GetRowArraySize();
}

// Marks count up from 1 in the order of the cells, not of the list: for blocks {9, 2}, with 2
// earlier in the view, block 2 gets mark 1 and block 9 mark 2. Old marks are wiped on the way,
// whereas the selection of unlisted cells is kept.
int CBrowserView::MarkBlocks(const std::vector<int>& blocks, bool select, bool toggle)
{
    int mark = 0;
    for (auto& row : m_rows) {
        if (!row)
            continue;
        for (auto& cell : row->m_cells) {
            cell.m_mark = 0;
            if (!cell.HoldsBlock() || !BrowserListHas(blocks, cell.m_block))
                continue;
            cell.m_mark = ++mark;
            if (select) {
                if (toggle)
                    ToggleCell(cell);
                else
                    cell.Select();
            }
        }
        row->UpdateRowHighlight();
    }
    return GetRowArraySize();
}

int CBrowserView::MarkBlocksWithColours(const std::vector<int>& blocks, const std::vector<qx::COLORREF>& colours,
                                        bool select, bool toggle)
{
    // Colours pair with blocks by index, so lists of different length are turned away before any
    // mark changes.
    if (blocks.size() != colours.size())
        return static_cast<int>(colours.size());
    // Has to come first, as the loop below finds its cells by their new marks.
    const int result = MarkBlocks(blocks, select, toggle);
    for (auto& row : m_rows) {
        if (!row)
            continue;
        for (auto& cell : row->m_cells) {
            if (cell.m_mark == 0)
                continue;
            // A non-zero mark proves that the block is in the list, so the search succeeds; for a
            // repeated block the first colour counts.
            const auto at = std::find(blocks.begin(), blocks.end(), cell.m_block);
            cell.m_mark_colour = colours[static_cast<size_t>(at - blocks.begin())];
        }
    }
    return result;
}

// Flattens every cell to four numbers, so that two states can be compared as plain vectors.
std::vector<int> CBrowserView::GetMarkState() const
{
    std::vector<int> state;
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        for (const CBrowserColumn& cell : row->m_cells)
            state.insert(state.end(), {cell.m_mark, static_cast<int>(cell.m_mark_colour), cell.m_selection,
                                       cell.m_row_highlight});
    }
    return state;
}

// Toggles the cells whose row number is a multiple of `step`: 1 takes every row, 2 takes rows 0,
// 2, 4.
void CBrowserView::ToggleColumnCells(int column, int step)
{
    if (step <= 0 || column < 0)
        return;
    for (auto& row : m_rows) {
        if (!row || column >= row->GetCellCount())
            continue;
        CBrowserColumn& cell = row->m_cells[static_cast<size_t>(column)];
        // The sign test is needed because -2 % 2 is 0 as well.
        if (cell.m_row >= 0 && cell.m_row % step == 0) {
            ToggleCell(cell);
            row->UpdateRowHighlight();
        }
    }
}

// Flips the cells between two corners given in any order. Returns 1 when done, 0 for rows out of
// range, and the larger column when the smaller is negative.
int CBrowserView::SelectRange(int row_a, int row_b, int column_c, int column_d)
{
    if (column_c > column_d)
        std::swap(column_c, column_d);
    if (column_c < 0)
        return column_d;
    if (row_a > row_b)
        std::swap(row_a, row_b);
    if (row_a < 0 || row_b >= GetNumberOfRows())
        return 0;
    for (auto& row : m_rows) {
        if (!row)
            continue;
        const int last = std::min(column_d, row->GetCellCount() - 1);
        for (int j = column_c; j <= last; ++j) {
            CBrowserColumn& cell = row->m_cells[static_cast<size_t>(j)];
            if (cell.m_row < row_a || cell.m_row > row_b)
                continue;
            ToggleCell(cell);
            // The toggle may just have switched off a cell in an end row, so it is selected again:
            // for rows 2 to 5, rows 3 and 4 flip while 2 and 5 end up selected.
            if ((cell.m_row == row_a || cell.m_row == row_b) && cell.HoldsBlock())
                cell.Select();
        }
        row->UpdateRowHighlight();
    }
    return 1;
}
