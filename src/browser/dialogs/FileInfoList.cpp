/*
 * Numbers rows through one counter, m_clicks, which Fill leaves running; Fill must size the number
 * list before OnClick or GetSelectionNumber can find a row.
 */
#include "browser/dialogs/FileInfoList.h"

#include <algorithm>

void CFileInfoList::Fill(int rows)
{
    m_rows = std::max(rows, 0);
    m_numbers.assign(static_cast<size_t>(m_rows), -1);
}

void CFileInfoList::OnClick(int row, const std::vector<int>& selected_rows)
{
    if (static_cast<int>(m_numbers.size()) != m_rows)
        return;
    if (row >= 0 && row < m_rows)
        m_numbers[static_cast<size_t>(row)] = ++m_clicks;
    // After a first click on row 2, a click on row 5 that selects rows 2 to 5 leaves row 2 at 1
    // and gives rows 3 to 5 the number 2.
    for (int r : selected_rows)
        if (r >= 0 && r < m_rows && m_numbers[static_cast<size_t>(r)] == -1)
            m_numbers[static_cast<size_t>(r)] = m_clicks;
}

int CFileInfoList::GetSelectionNumber(int row) const
{
    return row >= 0 && row < static_cast<int>(m_numbers.size()) ? m_numbers[static_cast<size_t>(row)] : -1;
}

int CFileInfoList::ColumnWidth(int window_width, int divisor) { return window_width / std::clamp(divisor, 1, 10); }
