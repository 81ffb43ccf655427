/*
 * Runs the item report for each open browser and prints the outcome as TAB-separated text. The two
 * steps are joined through the file object: the computation stores names and values on it, and the
 * formatter reads them back from there. The formatter therefore prints whatever report the file
 * holds at that moment and must run after the computation.
 */
#include "quant_report/ConsolidatedReport.h"

#include "platform/StringUtil.h"
#include "quant_report/CustomReport.h"
#include "quant_report/QuantRowCollector.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The value truncated towards zero, clamped into int range first.
int Truncate(double value)
{
    // NaN is handled first because fmin and fmax would drop it and return a limit instead.
    if (std::isnan(value))
        return 0;
    const double clamped = std::fmax(static_cast<double>(std::numeric_limits<int>::min()),
                                     std::fmin(static_cast<double>(std::numeric_limits<int>::max()), value));
    return static_cast<int>(std::trunc(clamped));
}

}  // namespace

bool CConsolidatedReport::Build(const std::vector<OpenBrowser>& browsers, int kind, std::string& text,
                                std::string* messages)
{
    for (const OpenBrowser& browser : browsers) {
        // A browser without a file is skipped silently, without a message.
        if (browser.selection.file == nullptr)
            continue;
        CQuantRowCollector rows(browser.selection);
        ReportTable table;
        std::string message, warning;
        // On failure nothing is printed for this browser and the loop goes on. A selection that
        // simply has no items fails with an empty message, so only formula errors are passed on.
        if (!CCustomReport::ComputeItemReport(rows, kind, CCustomReport::MODE_AREA, 0.0, table, message, warning)) {
            if (messages != nullptr && !message.empty())
                *messages += message + "\n";
            continue;
        }
        text += "\r\n";
        // Both tables come from the same stored values; only the choice of columns differs.
        FormatCustomReportTable(browser.selection.file, TABLE_PERCENT, 0, text);
        text += "\r\n";
        FormatCustomReportTable(browser.selection.file, TABLE_INTENSITY, 0, text);
    }
    return true;
}

int CConsolidatedReport::FormatCustomReportTable(const CVamasFile* file, int table_mode, int unit_mode,
                                                 std::string& text)
{
    if (file == nullptr)
        return -1;
    if (!file->GetFileName().empty())
        text += file->GetFileName() + "\t";
    text += file->GetFileDescription();
    text += "\r\n\r\n";

    std::string label;
    if (!file->GetLabelVariableName(label))
        label.clear();
    const bool row_labels = file->GetRowLabelMode() != 0;
    // Area columns appear only when the file has spatial areas, has no row labels of its own and
    // its label mentions "position index" in any letter case.
    const bool areas = file->GetNumberOfSpatialAreas() > 0 && !row_labels &&
                       qx::Contains(qx::ToLower(label), "position index");
    text += label + (areas ? "\tArea Description\tArea Definition\t" : "\t");

    std::vector<std::string> names, formulas;
    file->GetReportSpec(names, formulas);
    std::vector<CDoubleArray> table;
    file->GetReportValues(table);
    const std::size_t n = names.size();
    const std::size_t m = table.size();
    // The longest column sets the number of rows; shorter ones are padded with "N/A" below.
    std::size_t rows = 0;
    for (const CDoubleArray& column : table)
        rows = std::max(rows, column.GetArray().size());
    if (n == 0 || m == 0 || rows == 0)
        return -1;

    // Column 0 holds the row labels, columns 1 to n the intensities and the columns after n the
    // percentages, as BuildValueTable lays them out. Titles and cells share this test, which keeps
    // them aligned.
    const auto shown = [&](std::size_t k) {
        return k == 0 || table_mode == TABLE_BOTH || (table_mode == TABLE_INTENSITY && k <= n) ||
               (table_mode == TABLE_PERCENT && k > n);
    };
    for (std::size_t i = 1; i < m; ++i) {
        if (!shown(i))
            continue;
        // The names repeat for the percentage half. With three names, column 5 takes names[1] and
        // the title " %".
        const std::string& name = names[(i - 1) % n];
        text += name + (i <= n ? (unit_mode == 1 ? " CPS" : " CPSeV") : " %") + "\t";
    }
    text += "\r\n";

    for (std::size_t j = 0; j < rows; ++j) {
        for (std::size_t k = 0; k < m; ++k) {
            if (!shown(k))
                continue;
            const std::vector<double>& column = table[k].GetArray();
            if (j >= column.size()) {
                text += "N/A\t";
                continue;
            }
            std::string cell = qx::Format("%lg", column[j]);
            if (k == 0) {
                // Labels are stored as doubles, so the value is cut to a whole number before it is
                // used as an index.
                const int number = Truncate(column[j]);
                if (row_labels) {
                    cell = file->GetRowLabel(number);
                } else if (areas) {
                    std::string description, definition;
                    // Position numbers start at 1 and area indices at 0, so 3 asks for area 2.
                    // Zero and negative numbers ask for -1.
                    const int area = number > 0 ? number - 1 : -1;
                    file->GetSpatialAreaDescription(area, description);
                    file->GetSpatialAreaDefinition(area, definition);
                    // If either text is empty both cells are left blank, but their TABs are still
                    // written so that later columns stay under their titles.
                    cell += description.empty() || definition.empty() ? "\t\t"
                                                                       : "\t" + description + "\t" + definition;
                }
            }
            text += cell + "\t";
        }
        text += "\r\n";
    }
    return 1;
}
