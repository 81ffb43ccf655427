// A table of numerical results: column titles (title 0 heads the row
// labels), one label per row and columns of values (value column k under
// title k + 1), optionally with a "STD DEV" column of the square roots of
// the diagonal. It gives the cell texts of a list and the tab-separated
// texts of a report file and of the clipboard.
#pragma once

#include <string>
#include <vector>

class CResultsTable {
public:
    // One title more than value columns: what the writers require.
    bool IsConsistent() const { return m_titles.size() == m_values.size() + 1; }
    int GetRowCount() const { return static_cast<int>(m_row_labels.size()); }

    // Column 0: "<row + 1>:<label>" (the number alone without a label);
    // column c: value row of value column c - 1, or " " when it has none.
    std::string CellText(int row, int column) const;

    // The report file's text: a tab before every field, numbers in
    // scientific notation with six decimals, lines ended by a line feed.
    // False, `out` empty, when the table is not consistent.
    bool WriteTable(std::string& out) const;
    // The same layout with "%lg" numbers and carriage return and line feed.
    bool BuildClipboardText(std::string& out) const;

    // The report's file name proposed for a VAMAS file path: the name after
    // the last "/" or "\\" less its last four characters, with ".txt";
    // "report.txt" when nothing is left.
    static std::string DefaultReportName(const std::string& vamas_path);

    std::vector<std::vector<double>> m_values;
    std::vector<std::string> m_row_labels;
    std::vector<std::string> m_titles;
    bool m_std_dev_column = false;

private:
    bool Write(std::string& out, bool clipboard) const;
};
