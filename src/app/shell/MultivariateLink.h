// Factor analysis over the main frame's active spectrum view and document:
// serves the PCA page's context and runs the main frame's multi-block
// operations (a command text on the active tile, reconstruction of the
// tile's spectra from n abstract factors).
#pragma once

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

class CMultivariateLink : public IPCAPageContext {
public:
    CMultivariateLink(CMainFrame& frame, CProcessingLink& processing) : m_frame(frame), m_processing(processing) {}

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

    // Runs the text on the tile blocks, records it as the dispatcher left
    // it and, unless it names "PCA", recomputes backgrounds and areas.
    bool ApplyMultiBlockProcessing(std::string& text);
    // Resets the tile's blocks and rebuilds them from |n| abstract factors.
    void ReconstructSpectraWithFactors(int n);
    // "Do PCA": the tile's blocks reset and their leading factors found; on
    // an image file the ordering process of type 5 by NIPALS instead.
    void CalculateAbstractFactors();
    // The ordering process of `type` (below 0: NIPALS of type -type - 1;
    // else the sliding orthogonal sort) on the tile's blocks, at least 30
    // factors and `kept` kept; recorded in their histories.
    void RunOrderingProcess(int type, int kept);

    ~CMultivariateLink() override;
    CMultivariateLink(const CMultivariateLink&) = delete;
    CMultivariateLink& operator=(const CMultivariateLink&) = delete;

private:
    CMainFrame& m_frame;
    CProcessingLink& m_processing;
    enum { kPCAResults, kPCALoadings, kTFAResults, kRegression, kTableKinds };
    // Shows the table in its slot, destroying the one held there.
    bool ShowTable(int slot, std::unique_ptr<CResultsTableDlg> table);
    CFactorReportSource ReportSource();
    std::unique_ptr<CResultsTableDlg> m_tables[kTableKinds];
};
