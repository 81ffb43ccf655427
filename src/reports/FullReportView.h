// The quantification report views: the rows of the active browser's
// selection (regions, components, both, or grouped by tag) as a list that
// is built at the first update and then kept; it prints, saves the compact
// report and copies it.
#pragma once

#include "platform/ListView.h"
#include "platform/LogFont.h"
#include "quant_report/ReportText.h"

#include <string>
#include <vector>

class IQuantReportHost;

class CFullReportView : public qx::CListView {
public:
    enum Kind { KIND_BOTH = 0, KIND_REGIONS = 1, KIND_COMPONENTS = 2, KIND_TAGS = 4 };

    explicit CFullReportView(int kind = KIND_REGIONS);

    // The document names of the report templates ("RQuant", "CQuant",
    // "Quant", "BQuant") and the view kind each shows; -1 for another name.
    static int KindOfDocumentName(const std::string& name);
    // The application's report services, set once by the shell.
    static void SetHost(IQuantReportHost* host) { s_host = host; }

    void OnUpdate(qx::CView* sender, long hint) override;

    int GetKind() const { return m_view_kind; }
    const QuantRows& GetRows() const { return m_rows; }
    const std::vector<ReportColumn>& GetColumns() const { return m_columns; }
    // The text of a cell: "N/A" for a column out of range, "row column" for a row out of range.
    std::string CellText(int row, int column) const;
    // The head, texts and sections of the compact report (ReportText.h).
    ReportTextSource TextSource() const;

    // ---- Commands (FullReportViewCommands.cpp).
    // The column chooser: on OK a list of fewer than 100 keywords becomes
    // the column set, titled by the standard (components view: component)
    // titles. True when the columns changed.
    bool ChooseColumns();
    // Keywords as the column set, titled by the view's kind.
    void SetColumnKeywords(const std::vector<int>& keywords);
    // The date line and the compact report.
    std::string BuildCopyText() const;
    void OnEditCopy();
    void OnFileSaveAs();
    // The compact report's file form, written atomically; 1, or 0 after a message.
    int SaveCompactReport(const std::string& path) const;
    // "report.txt", or the file's name with ".txt" in place of its extension.
    static std::string DefaultReportName(const std::string& path);

    // ---- Exports and the tag profile (FullReportViewExports.cpp).
    // The report head of the document's current file; 0 without one.
    int AppendReportHead(std::string& text) const;
    // The date line and the head below the chosen columns, then the
    // browser's own TAB/CSV save.
    void OnSaveTabSpacedAscii();
    // The date line, the head and the spectrum tables of the active tile's
    // blocks on the clipboard. The text composed, or empty after a
    // failure (shown) or without a spectrum view.
    std::string OnCopySpectraToClipboard();
    // The tag profile of concentrations, then the report frame closes.
    void OnAddProfile();
    // The tag rows' table for `keyword` stored as the active file's report
    // values and its profile file given to the document. 1 when a table
    // was stored.
    static int CreateTagProfile(int keyword);

    // ---- Printing (FullReportViewPrint.cpp).
    bool OnPreparePrinting(qx::CPrintInfo& info) override;
    void OnBeginPrinting(qx::CDrawContext& dc, qx::CPrintInfo& info) override;
    void OnPrint(qx::CDrawContext& dc, qx::CPrintInfo& info) override;
    // The class-wide print fonts of the regions and components reports.
    static qx::LogFont& RegionsFont();
    static qx::LogFont& ComponentsFont();
    // The font chooser on a class-wide print font; OK replaces it. True when it changed.
    static bool ChooseReportFont(qx::LogFont& font);

    // The shade of the even rows: 20 per channel toward the middle of the scale.
    static qx::COLORREF ShadeColour(qx::COLORREF window);

private:
    void Build();
    void SetDefaultColumns(const std::string& label_name);
    // The layout-file kind of the view: 0 regions, 1 components, 2 both, 3 tags.
    int LayoutKind() const;
    void FillList();
    void DrawRow(qx::CDrawContext& dc, const qx::ListDrawItem& item);
    void AddCommands();

    static IQuantReportHost* s_host;

    int m_view_kind = KIND_REGIONS;
    QuantRows m_rows;
    bool m_built = false;
    std::vector<ReportColumn> m_columns;
    int m_lines_per_page = 64;
    int m_line_height = 1;
    bool m_profile_format = false;
};
