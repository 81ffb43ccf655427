// What the "RPT Report" page needs of the program: the report over the open
// documents from a template file, the quantification reports over all open
// files, a place to show a report and the redraw after the decimal places
// changed. The shell implements it (RptLink); tests use a fake.
#pragma once

#include <string>
#include <vector>

class IRptPageContext {
public:
    virtual ~IRptPageContext() = default;

    // The template's report over the open documents with a selected block;
    // false (nothing to show) when the file is unreadable or has no line.
    virtual bool GenerateRptReport(const std::string& path, std::string& text) = 0;

    // Modes: 1 regions, 2 components, 0 both. Columns: 6 atomic
    // concentration, 29 raw area. Each is false when it produced nothing.
    virtual bool ReportAllFilesRawArea(int mode, std::string& text) = 0;
    virtual bool ReportAllFilesSeparated(int mode, int column, const std::string& title, std::string& text) = 0;
    virtual bool ReportAllFilesAsBlocks(int mode, int column, const std::string& title, std::string& text) = 0;
    virtual bool BuildConsolidatedReport(int mode, std::string& text) = 0;

    // The open files in which no block is selected, which the reports over
    // all open files leave out.
    virtual std::vector<std::string> FilesWithoutSelection() = 0;
    // Shows a report text in the report dialog (modal), with a note under
    // it when `note` is not empty.
    virtual void ShowReport(const std::string& text, const std::string& note) = 0;
    // Repaints the active spectrum view and refreshes the active browser,
    // keeping its selection; nothing without an active spectrum view.
    virtual void RedrawActiveView() = 0;
};
