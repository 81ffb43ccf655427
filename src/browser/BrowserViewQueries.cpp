/*
 * Reports which blocks are selected, or share a row or column, by walking m_rows and skipping null
 * entries; nothing in the view is changed. Results are block numbers placed in the caller's
 * vector. FindBlockCell is the lookup behind CollectRow and CollectColumn, which the row and
 * column queries call with or without the selection filter.
 */
#include "browser/BrowserView.h"

#include <algorithm>

// Returns the number of selected blocks. With none selected it returns 0 and leaves `blocks` as it
// was, so test the result before reading the vector.
int CBrowserView::GetSelectedBlocks(std::vector<int>& blocks, bool by_selection_order) const
{
    std::vector<const CBrowserColumn*> cells;
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        for (const auto& cell : row->m_cells)
            if (cell.IsSelected())
                cells.push_back(&cell);
    }
    if (cells.empty())
        return 0;
    // Ascending m_selection; the stable sort leaves equal values in row order.
    if (by_selection_order)
        std::stable_sort(cells.begin(), cells.end(),
                         [](const CBrowserColumn* a, const CBrowserColumn* b) { return a->m_selection < b->m_selection; });
    blocks.resize(cells.size());
    std::transform(cells.begin(), cells.end(), blocks.begin(), [](const CBrowserColumn* c) { return c->m_block; });
    return static_cast<int>(cells.size());
}

// Each row with a selection is closed by -1: blocks 3 and 4 in one row and 7 in the next give 3,
// 4, -1, 7, -1. The answer is in the vector alone, as the result is 0 in every case.
int CBrowserView::GetSelectedBlocksByRow(std::vector<int>& blocks) const
{
    blocks.clear();
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        bool any = false;
        for (const auto& cell : row->m_cells) {
            if (cell.IsSelected()) {
                blocks.push_back(cell.m_block);
                any = true;
            }
        }
        if (any)
            blocks.push_back(-1);
    }
    return 0;
}

// Groups end with -1 as in the row form, but here the result is the number of columns that have a
// selection.
int CBrowserView::GetSelectedBlocksByColumn(std::vector<int>& blocks) const
{
    blocks.clear();
    int widest = 0;
    for (const auto& row : m_rows)
        if (row)
            widest = std::max(widest, row->GetCellCount());
    int columns = 0;
    for (int k = 0; k < widest; ++k) {
        bool any = false;
        for (const auto& row : m_rows) {
            if (!row || k >= row->GetCellCount())
                continue;
            const CBrowserColumn& cell = row->m_cells[static_cast<size_t>(k)];
            // A slot whose stored column differs from its index is passed over.
            if (cell.m_column == k && cell.IsSelected()) {
                blocks.push_back(cell.m_block);
                any = true;
            }
        }
        if (any) {
            blocks.push_back(-1);
            ++columns;
        }
    }
    return columns;
}

// Writes `found_row` only on success. Both pointers lead into m_rows, so they must not be kept
// once the rows change.
const CBrowserColumn* CBrowserView::FindBlockCell(int block, const CBrowserItem** found_row) const
{
    if (block < 0)
        return nullptr;
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        for (const auto& cell : row->m_cells) {
            if (cell.m_block == block) {
                *found_row = row.get();
                return &cell;
            }
        }
    }
    return nullptr;
}

// Returns the row number plus one, which leaves 0 free for "not found": a block in row 4 gives 5.
// Without `selected_only` the m_block of every cell in the row is copied, with no HoldsBlock test.
int CBrowserView::CollectRow(int block, std::vector<int>& blocks, bool selected_only) const
{
    blocks.clear();
    const CBrowserItem* row = nullptr;
    const CBrowserColumn* cell = FindBlockCell(block, &row);
    if (cell == nullptr)
        return 0;
    for (const auto& c : row->m_cells)
        if (!selected_only || c.IsSelected())
            blocks.push_back(c.m_block);
    return cell->m_row + 1;
}

int CBrowserView::GetRowBlocks(int block, std::vector<int>& blocks) const { return CollectRow(block, blocks, false); }

int CBrowserView::GetSelectedBlocksInRow(int block, std::vector<int>& blocks) const
{
    return CollectRow(block, blocks, true);
}

// The result only says whether the block was found, 1 or 0; the number of blocks is the size of
// the vector.
int CBrowserView::CollectColumn(int block, std::vector<int>& blocks, bool selected_only) const
{
    blocks.clear();
    const CBrowserItem* found_row = nullptr;
    const CBrowserColumn* found = FindBlockCell(block, &found_row);
    if (found == nullptr)
        return 0;
    const int column = found->m_column;
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        for (const auto& cell : row->m_cells)
            if (cell.m_column == column && (!selected_only || cell.IsSelected()))
                blocks.push_back(cell.m_block);
    }
    return 1;
}

int CBrowserView::GetColumnBlocks(int block, std::vector<int>& blocks) const
{
    return CollectColumn(block, blocks, false);
}

int CBrowserView::GetSelectedBlocksInColumn(int block, std::vector<int>& blocks) const
{
    return CollectColumn(block, blocks, true);
}

// Goes by the row number stored in each cell, not by the position in m_rows.
int CBrowserView::GetRowNumberBlocks(int row_number, std::vector<int>& blocks) const
{
    blocks.clear();
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        for (const auto& cell : row->m_cells)
            if (cell.m_row == row_number)
                blocks.push_back(cell.m_block);
    }
    return static_cast<int>(blocks.size());
}
