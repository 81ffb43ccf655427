// The file browser's list: rows numbered in the order the user clicks them.
// A click renumbers the clicked row with the next number; rows selected with
// it (a range) that have no number yet share that number. Numbers grow over
// the life of the list, also across refills; a refill resets the rows'
// numbers to -1.
#pragma once

#include <vector>

class CFileInfoList {
public:
    // Rebuilds for `rows` rows, none numbered.
    void Fill(int rows);
    int GetRowCount() const { return m_rows; }
    // A click on `row` (-1 for none) leaving `selected_rows` selected.
    void OnClick(int row, const std::vector<int>& selected_rows);
    // The row's number; -1 when not numbered or outside the list.
    int GetSelectionNumber(int row) const;
    // The width of a column: the window's width divided by `divisor`
    // clamped into 1..10.
    static int ColumnWidth(int window_width, int divisor);

private:
    int m_rows = 0;
    std::vector<int> m_numbers;
    int m_clicks = 0;
};
