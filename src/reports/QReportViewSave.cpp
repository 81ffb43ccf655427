// The custom report out of the program: a TAB text file or VAMAS report
// blocks through Save As, and three TAB tables (percentages, quantities,
// both) into the clipboard selection dialog.
#include "reports/QReportView.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DesktopServices.h"
#include "platform/FileDialogFolder.h"
#include "platform/StringUtil.h"
#include "quant_report/ReportProfile.h"
#include "quant_report/ReportText.h"
#include "reports/FullReportView.h"
#include "reports/QuantReportHost.h"
#include "reports/ReportClipBoardSelection.h"
#include "vamas/VamasBlock.h"

#include <cmath>

namespace {

constexpr const char* kOpenFailed = "Failed to Open File. Data Not Saved.";
constexpr const char* kWriteFailed = "File : Input format error";

int ClampedIndex(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(value, -2147483648.0, 2147483647.0)));
}

}  // namespace

// The search starts at the second character, so "a.vms" counts as VAMAS while a bare ".vms" does
// not.
bool CQReportView::IsVamasPath(const std::string& path)
{
    return path.find(".vms", 1) != std::string::npos || path.find(".VMS", 1) != std::string::npos;
}

std::string CQReportView::DefaultReportName(const std::string& path)
{
    return CFullReportView::DefaultReportName(path);
}

// The format follows from the path that comes back, not from the filter picked in the dialog: a
// VAMAS path goes to the block writer, anything else becomes TAB text. A cancelled dialog or an
// empty path writes nothing.
void CQReportView::OnFileSaveAs()
{
    const CVamasFile* file = MainFile();
    if (file == nullptr)
        return;
    qx::FileDialogSpec spec;
    spec.title = "Save Report (TAB separated or VAMAS)";
    spec.filter = "Text (*.txt)|*.txt|Vamas Files (*.vms)|*.vms|All Files (*.*)|*.*||";
    spec.default_ext = "txt";
    spec.default_name = DefaultReportName(file->GetFileName());
    spec.initial_dir = qx::FolderOfPath(file->GetFileName());
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (!path || path->empty())
        return;
    if (IsVamasPath(*path))
        SaveReportVamas(*path);
    else
        SaveReportText(*path);
}

// Column 0 holds spatial area numbers when the file defines areas, its rows carry no other labels
// (mode 0) and the heading contains "position index" in any case. The table writers then add two
// heading columns for the area texts.
bool CQReportView::HasSpatialAreaCells(const CVamasFile& file) const
{
    return file.GetNumberOfSpatialAreas() > 0 && file.GetRowLabelMode() == 0 &&
           qx::Contains(qx::ToLower(ColumnHeading(0)), "position index");
}

// Puts the file name, when there is one, and the description on one line, followed by a blank line
// before the table.
void CQReportView::AppendHeadLines(std::string& text, const CVamasFile& file, const char* line_end) const
{
    if (!file.GetFileName().empty())
        text += file.GetFileName() + "\t";
    text += file.GetFileDescription();
    text += line_end;
    text += line_end;
}

// Appends one cell with its closing TAB. The order of the tests matters: a cell without a value
// gives "N/A" first, then a row label is copied as text, then a spatial index is expanded, and
// what is left is written as a number.
void CQReportView::AppendCell(std::string& text, const CVamasFile& file, int row, int column, bool scientific,
                              bool spatial) const
{
    double value = 0.0;
    if (!Value(row, column, value)) {
        text += "N/A\t";
        return;
    }
    if (column == 0 && file.GetRowLabelMode() != 0) {
        text += CellText(row, column) + "\t";
        return;
    }
    if (column == 0 && spatial) {
        const int index = ClampedIndex(value);
        std::string description, definition;
        // Cells count areas from 1 while the file counts from 0, hence index - 1. An index outside
        // the range leaves both texts empty: 3 in a file of two areas gives "3" and two empty
        // fields.
        if (index >= 1 && index <= file.GetNumberOfSpatialAreas()) {
            file.GetSpatialAreaDescription(index - 1, description);
            file.GetSpatialAreaDefinition(index - 1, definition);
        }
        // The two texts are shown as a pair; if either is missing, both fields stay empty.
        if (description.empty() || definition.empty())
            description.clear(), definition.clear();
        text += qx::Format("%d", index) + "\t" + description + "\t" + definition + "\t";
        return;
    }
    // Scientific form writes 12.5 as 1.250000e+01; otherwise the cell reads as it does in the
    // view.
    text += (scientific ? qx::Format("%e", value) : CellText(row, column)) + "\t";
}

// The saved file holds every column with numbers in scientific form, whereas the copied tables
// keep the view's own cell text.
void CQReportView::WriteReportText(std::string& text) const
{
    const CVamasFile* file = MainFile();
    if (file == nullptr)
        return;
    const bool spatial = HasSpatialAreaCells(*file);
    AppendHeadLines(text, *file, "\r\n");
    text += ColumnHeading(0) + (spatial ? "\tArea Description\tArea Definition\t" : "\t");
    for (int i = 1; i < m_column_count; ++i)
        text += ColumnHeading(i) + "\t";
    text += "\r\n";
    for (int r = 0; r < m_row_count; ++r) {
        for (int k = 0; k < m_column_count; ++k)
            AppendCell(text, *file, r, k, true, spatial);
        text += "\r\n";
    }
}

// The whole text is built in memory before the writer opens the path. Success is judged by Commit,
// so the report does not count as saved until that returns true.
bool CQReportView::SaveReportText(const std::string& path) const
{
    std::string text;
    WriteReportText(text);
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open()) {
        qx::Desktop().Message(kOpenFailed);
        return false;
    }
    writer.Write(text);
    if (!writer.Commit()) {
        qx::Desktop().Message(kWriteFailed);
        return false;
    }
    return true;
}

// Needs at least one row and one column. The blocks are made from the report's names and values,
// not from the displayed text, and WriteFile reports success as 1.
bool CQReportView::SaveReportVamas(const std::string& path) const
{
    const CVamasFile* file = MainFile();
    if (file == nullptr || m_column_count < 1 || m_row_count < 1)
        return false;
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    CReportProfile::SavedReportBlocks(*file, m_names, m_mode, m_units_text, m_values, header, blocks);
    if (CVamasExp::WriteFile(path, header, static_cast<int>(blocks.size()), blocks, -1) != 1) {
        qx::Desktop().Message(kOpenFailed);
        return false;
    }
    return true;
}

void CQReportView::FormatCopyTable(int kind, std::string& text) const
{
    const CVamasFile* file = MainFile();
    if (file == nullptr)
        return;
    const int n = static_cast<int>(m_names.size());
    // Column 0 is the row label, columns 1 to n are the quantities and those above n the
    // percentages. With three names, COPY_QUANTITY keeps 0 to 3, COPY_PERCENT keeps 0 and 4
    // onwards, and COPY_FULL keeps all.
    const auto shown = [&](int k) {
        return k == 0 || (k > n && kind != COPY_QUANTITY) || (k >= 1 && k <= n && kind != COPY_PERCENT);
    };
    const bool spatial = HasSpatialAreaCells(*file);
    AppendHeadLines(text, *file, "\r\n");
    text += ColumnHeading(0) + (spatial ? "\tArea Description\tArea Definition\t" : "\t");
    for (int i = 1; i < m_column_count; ++i)
        if (shown(i))
            text += ColumnHeading(i) + "\t";
    text += "\r\n";
    for (int r = 0; r < m_row_count; ++r) {
        // The same test picks headings and cells, which keeps them in step.
        for (int k = 0; k < m_column_count; ++k)
            if (shown(k))
                AppendCell(text, *file, r, k, false, spatial);
        text += "\r\n";
    }
}

// Joins the three tables, each under the same date line because the time is taken once by the
// caller. A blank line separates one table from the next, with none after the last.
std::string CQReportView::BuildCopyText(std::time_t now) const
{
    const std::string date_line = qx::report::ReportDateLine(now);
    std::string text;
    for (int kind : {COPY_PERCENT, COPY_QUANTITY, COPY_FULL}) {
        text += date_line;
        FormatCopyTable(kind, text);
        if (kind != COPY_FULL)
            text += "\r\n";
    }
    return text;
}

void CQReportView::OnEditCopy()
{
    CReportClipBoardSelection::Show(BuildCopyText(std::time(nullptr)));
}
