// Factor analysis over the main frame's active spectrum view and document:
// serves the PCA page's context and runs the main frame's multi-block
// operations (a command text on the active tile, reconstruction of the
// tile's spectra from n abstract factors).
#pragma once

#include "shell/FactorWindowOperations.h"
#include "pages/calculator/ResultsTableDlg.h"
#include "pages/multivariate/PCAPageContext.h"

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CProcessing;
class CProcessingLink;
class CVamasBlock;
struct CFactorReportSource;

class CMultivariateLink : public IPCAPageContext, private CFactorWindowOperations::IWindow {
public:
    CMultivariateLink(CMainFrame& frame, CProcessingLink& processing)
        : m_frame(frame), m_processing(processing), m_operations(*this)
    {
    }

    // IPCAPageContext.
    CVamasFile* GetCurrentFile() override;
    bool GetActiveTileBlocks(std::vector<int>& blocks) override;
    bool GetBrowserSelection(std::vector<int>& blocks) override;
    bool ApplyToActiveTile(std::string& text) override;
    bool ResetProcessing() override;
    void DataChanged() override;
    // The PCA results, loadings and target factor analysis tables and the
    // linear regression report (one of each, replaced on re-opening).
    bool OpenResultsTable(EPCAResultsTable table, int factors, int predict) override;
    bool OpenRegressionTable(int normalisation, int subtract_background, int predict, int positive) override;
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) override;
    std::string GetDocumentTitle() override;
    bool GenerateSpectra(const std::vector<int>& basis, const std::vector<int>& targets) override;
    bool SplitActiveTile(bool by_abscissa) override;
    bool SaveProcessedCopy() override;

    // The main frame's factor-analysis operations on the active view.
    CFactorWindowOperations& Operations() { return m_operations; }

    ~CMultivariateLink() override;
    CMultivariateLink(const CMultivariateLink&) = delete;
    CMultivariateLink& operator=(const CMultivariateLink&) = delete;

private:
    // CFactorWindowOperations::IWindow.
    bool HasActiveView() override;
    bool HasDocument() override;
    bool IsWorkerRunning() override;
    void UpdateProcessingSheet() override;
    void RescaleAllTiles() override;
    void InvalidateView() override;
    images::IImageDocuments* GetImageDocuments() override { return this; }

    CMainFrame& m_frame;
    CProcessingLink& m_processing;
    CFactorWindowOperations m_operations;
    enum { kPCAResults, kPCALoadings, kTFAResults, kRegression, kTableKinds };
    // Shows the table in its slot, destroying the one held there.
    bool ShowTable(int slot, std::unique_ptr<CResultsTableDlg> table);
    CFactorReportSource ReportSource();
    std::unique_ptr<CResultsTableDlg> m_tables[kTableKinds];
};
