// One browser row: a cell per spectral region, cell k for region k.
#pragma once

#include "browser/BrowserColumn.h"

#include <vector>

class CBrowserItem {
public:
    explicit CBrowserItem(int cell_count);
    virtual ~CBrowserItem() = default;

    // Every cell back to its initial state (keeping the texts' storage).
    void Reset();
    // Every cell's row-highlight flag becomes whether any cell is selected.
    void UpdateRowHighlight();
    int GetCellCount() const { return static_cast<int>(m_cells.size()); }
    bool IsCellFilled(int k) const { return k >= 0 && k < GetCellCount() && m_cells[k].m_column == k; }

    std::vector<CBrowserColumn> m_cells;
};
