// The column list of the report-configuration dialog: the keyword indices
// of a report view's columns in order, the row the user marked, and the
// insert and delete edits.
#pragma once

#include <string>
#include <vector>

namespace qx {
class CListCtrl;
class CDrawContext;
struct ListDrawItem;
}

class CStdReportConfigList {
public:
    std::vector<int>& Configuration() { return m_configuration; }
    const std::vector<int>& Configuration() const { return m_configuration; }
    int GetSelectedRow() const { return m_selected_row; }
    void SetSelectedRow(int row) { m_selected_row = row; }

    // An empty list takes the keyword whatever `after` says; otherwise the
    // keyword goes before or after the selected row and becomes selected.
    // Nothing happens without a valid selected row.
    void InsertKeyword(int keyword, bool after);
    // Removes the selected row; the last row's removal moves the selection up.
    void DeleteSelected();

    // Rebuilds the rows of `list` with the keyword texts of `keywords`; the
    // single column (four fifths of the list's width) is added once.
    static void FillKeywords(qx::CListCtrl& list, const std::string& title, const std::vector<int>& keywords);
    // A row: green when it is `selected_row`, the label in the highlight colours.
    static void DrawRow(qx::CDrawContext& dc, const qx::CListCtrl& list, const qx::ListDrawItem& item,
                        int selected_row);

private:
    std::vector<int> m_configuration;
    int m_selected_row = -1;
};
