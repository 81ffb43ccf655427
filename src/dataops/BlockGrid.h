// What the data operations need of the block browser: the grid of a file's
// blocks in rows (acquisitions) and columns (spectral regions), and which
// cells are selected. Every list holds block indices in browser order; a
// cell without a block is -1. The shell serves it over the browser view;
// tests serve it over a small table.
#pragma once

#include <vector>

class IBlockGrid {
public:
    virtual ~IBlockGrid() = default;
    // The selected blocks in row order (left to right, top to bottom).
    virtual std::vector<int> GetSelectedBlocks() const = 0;
    // The selected blocks column by column, each non-empty column closed by -1.
    virtual std::vector<int> GetSelectedBlocksByColumn() const = 0;
    // The selected blocks row by row, each non-empty row closed by -1.
    virtual std::vector<int> GetSelectedBlocksByRow() const { return {}; }
    // The cells of the row (column) that holds `block`; false when it is in none.
    virtual bool GetRowBlocks(int block, std::vector<int>& blocks) const = 0;
    virtual bool GetColumnBlocks(int block, std::vector<int>& blocks) const = 0;
    // Only the selected cells of that row (column).
    virtual bool GetSelectedBlocksInRow(int block, std::vector<int>& blocks) const = 0;
    virtual bool GetSelectedBlocksInColumn(int block, std::vector<int>& blocks) const = 0;
};
