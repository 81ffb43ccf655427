// The custom report view: the report that the report page stored on the
// document's main file, as a list of one row per report row and one column
// per value column. It copies the report at every document update, prints it
// page by page, saves it as TAB text or VAMAS report blocks, copies three
// tables, and turns it into a profile file.
#pragma once

#include "platform/ListView.h"
#include "platform/LogFont.h"
#include "vamas/VamasFile.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class IQuantReportHost;

class CQReportView : public qx::CListView {
public:
    // Kinds of the copied tables.
    enum CopyKind { COPY_PERCENT = 0, COPY_QUANTITY = 1, COPY_FULL = 2 };

    CQReportView();

    // The application's report services, set once by the shell.
    static void SetHost(IQuantReportHost* host) { s_host = host; }

    // Copies the main file's report and rebuilds the list.
    void OnUpdate(qx::CView* sender, long hint) override;
    void OnSize(int cx, int cy) override;

    int GetRowCount() const { return m_row_count; }
    int GetColumnCount() const { return m_column_count; }
    const std::vector<std::string>& GetNames() const { return m_names; }
    int GetReportMode() const { return m_mode; }
    // The heading of value column `i`: the label-variable name for 0, then
    // the report name with " %", " CPS", the units text or " CPSeV".
    std::string ColumnHeading(int i) const;
    // The text of a cell: "N/A" for a missing value, "%lg" otherwise; column
    // 0 shows the row label in row-label mode, else the experimental-variable
    // decimal places.
    std::string CellText(int row, int column) const;

    // Shortens `text` with "..." to fit `width` less `margin` in `dc`; "."
    // when not even one character fits. True when it fitted unchanged.
    // Sizes the columns of a report list to their headings and values (the
    // cells keep the margin the row drawing fits texts with); the window's
    // remaining width goes to the last column, left-aligned.
    static void FitColumns(qx::CListCtrl& list);
    static constexpr int kHeadingMargin = 16;
    static constexpr int kValueMargin = 14;

    // ---- Printing (QReportViewPrint.cpp).
    bool OnPreparePrinting(qx::CPrintInfo& info) override;
    void OnBeginPrinting(qx::CDrawContext& dc, qx::CPrintInfo& info) override;
    void OnPrint(qx::CDrawContext& dc, qx::CPrintInfo& info) override;
    int GetRowsPerPage() const { return m_rows_per_page; }
    // The class-wide print font of the custom reports.
    static qx::LogFont& CustomReportFont();
    static qx::LogFont GetCustomReportFont() { return CustomReportFont(); }
    static void SetCustomReportFont(const qx::LogFont& font) { CustomReportFont() = font; }

    // ---- Save and copy (QReportViewSave.cpp).
    void OnFileSaveAs();
    // "report.txt", or the file's name with ".txt" for its four last characters.
    static std::string DefaultReportName(const std::string& path);
    // True when `path` names a VAMAS file: ".vms" or ".VMS" after its first character.
    static bool IsVamasPath(const std::string& path);
    // The TAB report text, CR LF line ends, written atomically; false after a message.
    bool SaveReportText(const std::string& path) const;
    void WriteReportText(std::string& text) const;
    // The report blocks in column order; false when nothing was written.
    bool SaveReportVamas(const std::string& path) const;
    // The date lines and the three copied tables.
    std::string BuildCopyText(std::time_t now) const;
    void FormatCopyTable(int kind, std::string& text) const;
    void OnEditCopy();

    // ---- Profiles (QReportViewProfile.cpp).
    // The profile file of the report; null without a main file or report.
    std::unique_ptr<CVamasFile> BuildProfileFile(std::time_t now) const;
    // The profile in a new experiment frame's document; false when none was made.
    bool OnCreateProfile();
    // The profile as the view's document's second file.
    bool OnAddProfile();

private:
    CVamasFile* MainFile() const;
    void Rebuild();
    void DrawRow(qx::CDrawContext& dc, const qx::ListDrawItem& item);
    void AddCommands();
    // The value, or false when column `column` lacks row `row`.
    bool Value(int row, int column, double& value) const;
    // Whether column 0 is written with the spatial areas' cells.
    bool HasSpatialAreaCells(const CVamasFile& file) const;
    // One cell of the saved or copied tables, its TAB included.
    void AppendCell(std::string& text, const CVamasFile& file, int row, int column, bool scientific,
                    bool spatial) const;
    void AppendHeadLines(std::string& text, const CVamasFile& file, const char* line_end) const;

    static IQuantReportHost* s_host;

    std::vector<std::string> m_names;
    std::vector<std::string> m_formulas;
    int m_mode = 0;
    std::string m_units_text;
    int m_row_count = 0;
    int m_column_count = 0;
    int m_rows_per_page = 64;
    std::vector<CDoubleArray> m_values;
};
