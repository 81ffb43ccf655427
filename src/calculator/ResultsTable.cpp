/*
 * Turns stored results into text, cell by cell for a list or as a whole for a report and the
 * clipboard. Both whole texts come from Write and differ only in number format and line end. Write
 * refuses an inconsistent table, whereas CellText gives a blank for a position without a value.
 */
#include "calculator/ResultsTable.h"

#include "platform/StringUtil.h"

#include <cmath>

std::string CResultsTable::CellText(int row, int column) const
{
    if (row < 0 || column < 0)
        return " ";
    if (column == 0) {
        const std::size_t r = static_cast<std::size_t>(row);
        if (r < m_row_labels.size() && !m_row_labels[r].empty())
            return qx::Format("%d:", row + 1) + m_row_labels[r];
        return qx::Format("%d", row + 1);
    }
    // Column 0 is taken by the row labels, so list column 1 shows value column 0.
    const std::size_t c = static_cast<std::size_t>(column - 1);
    if (c < m_values.size() && m_values[c].size() > static_cast<std::size_t>(row))
        return qx::Format("%lg", m_values[c][static_cast<std::size_t>(row)]);
    return " ";
}

bool CResultsTable::Write(std::string& out, bool clipboard) const
{
    out.clear();
    if (!IsConsistent())
        return false;
    const char* end = clipboard ? "\r\n" : "\n";
    auto number = [clipboard](double v) { return qx::Format(clipboard ? "%lg" : "%.6e", v); };
    for (const std::string& title : m_titles)
        out += "\t" + title;
    if (m_std_dev_column)
        out += "\t\tSTD DEV";
    out += end;
    for (std::size_t r = 0; r < m_row_labels.size(); ++r) {
        out += "\t" + m_row_labels[r];
        for (const std::vector<double>& column : m_values) {
            if (column.size() > r)
                out += "\t" + number(column[r]);
        }
        if (m_std_dev_column) {
            // Row r uses the diagonal value r, r: a 4 there is written as 2. A missing diagonal
            // value counts as 0, and a negative or NaN one leaves the field out.
            double d = 0.0;
            if (r < m_values.size() && m_values[r].size() > r)
                d = m_values[r][r];
            if (d >= 0.0)
                out += "\t\t" + number(std::sqrt(d));
        }
        out += end;
    }
    return true;
}

bool CResultsTable::WriteTable(std::string& out) const { return Write(out, false); }

bool CResultsTable::BuildClipboardText(std::string& out) const { return Write(out, true); }

std::string CResultsTable::DefaultReportName(const std::string& vamas_path)
{
    const std::size_t slash = vamas_path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? vamas_path : vamas_path.substr(slash + 1);
    // Four characters are cut whatever they are, so run.vms becomes run.txt; a name of four or
    // fewer would leave nothing.
    if (name.size() <= 4)
        return "report.txt";
    name.resize(name.size() - 4);
    return name + ".txt";
}
