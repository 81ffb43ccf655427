// The "RPT Report" page's program services: RPT reports over the open
// documents, the quantification reports over all open files (through the
// report link's browsers), the report dialog and the redraw of the active
// views.
#pragma once

#include "pages/rpt/RptPageContext.h"

class CMainFrame;
class IOpenDocuments;

class CRptLink : public IRptPageContext {
public:
    CRptLink(CMainFrame& frame, IOpenDocuments& documents) : m_frame(frame), m_documents(documents) {}

    bool GenerateRptReport(const std::string& path, std::string& text) override;
    bool ReportAllFilesRawArea(int mode, std::string& text) override;
    bool ReportAllFilesSeparated(int mode, int column, const std::string& title, std::string& text) override;
    bool ReportAllFilesAsBlocks(int mode, int column, const std::string& title, std::string& text) override;
    bool BuildConsolidatedReport(int mode, std::string& text) override;
    std::vector<std::string> FilesWithoutSelection() override;
    void ShowReport(const std::string& text, const std::string& note) override;
    void RedrawActiveView() override;

private:
    CMainFrame& m_frame;
    IOpenDocuments& m_documents;
};
