// The quantification reports' window services: the main frame's active
// browser and spectrum views, the documents' files and the report frames
// ("RQuant", "CQuant", "Quant", "BQuant") opened on the active document,
// and the browsers of every open VAMAS document for the reports over all files.
#pragma once

#include "quant_report/AllFilesReport.h"
#include "reports/QuantReportHost.h"

#include <memory>
#include <string>

class CMainFrame;
class CQuorXPSDoc;

namespace qx {
class CFrameWnd;
}

class CReportLink : public IQuantReportHost, public IOpenDocuments {
public:
    explicit CReportLink(CMainFrame& frame) : m_frame(frame) {}

    bool GetActiveSelection(QuantSelection& selection) override;
    bool GetActiveTransform(CBlockTransform& transform) override;
    CVamasFile* GetDocumentFile(qx::CDocument* document) override;
    bool OpenQuantReport(int kind) override;
    void SetActiveDocumentModified() override;
    IExportHost* GetActiveExportHost() override;
    bool GetActiveTileBlocks(std::vector<int>& blocks, CSpectrumClipboardText::TileOptions& options,
                             bool& has_browser) override;
    CVamasFile* GetActiveFile() override;
    CVamasFile* GetActiveMainFile() override;
    bool SetActiveSecondFile(std::unique_ptr<CVamasFile> file) override;
    std::vector<OpenBrowser> GetOpenBrowsers() override;
    CVamasFile* GetDocumentMainFile(qx::CDocument* document) override;
    bool OpenCustomReport() override;
    qx::CDocument* NewVamasDocument() override;
    bool SetDocumentFile(qx::CDocument* document, std::unique_ptr<CVamasFile> file, bool second) override;
    void RepaintActiveSpectrumView() override;

    // The frame of a report template: a quantification report view for the
    // four quantification report names, the custom report view for "Report".
    static std::unique_ptr<qx::CFrameWnd> MakeReportFrame(const std::string& document_name);

private:
    CQuorXPSDoc* ActiveDocument() const;

    CMainFrame& m_frame;
};
