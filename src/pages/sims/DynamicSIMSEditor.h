// The cycle table of the dynamic SIMS calibration page: one virtual row per
// cycle of the active profile, texts supplied by the page, at most 20000
// rows; a click on a column heading inverts the selection of every row.
#pragma once

#include <functional>
#include <string>

namespace qx {
class CListCtrl;
}

class CDynamicSIMSEditor {
public:
    static constexpr int kMaxRows = 20000;

    // Sets up `list` (virtual rows, several selectable, column-click inversion).
    void Attach(qx::CListCtrl& list, std::function<std::string(int row, int column)> text);
    // Empties the list, then, for a count of kMaxRows or fewer, creates the
    // five columns the first time and shows `count` rows.
    void SetRowCount(int count);
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_columns; }

private:
    qx::CListCtrl* m_list = nullptr;
    int m_rows = 0;
    int m_columns = 0;
};
