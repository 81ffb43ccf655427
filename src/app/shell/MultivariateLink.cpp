/*
 * Runs PCA commands on the blocks of the active tile, and passes other requests on to the frame,
 * its processing sheet and the processing link. The factor commands reset the blocks, build a "PCA
 * Eigenanalysis" text and hand it to ApplyMultiBlockProcessing, which calculates, records the text
 * in the block histories and refreshes the display. The current file and tile blocks are looked up
 * afresh at each call. The only state kept here is the result tables, at most one per slot.
 */
#include "app/shell/MultivariateLink.h"

#include "app/shell/BrowserPane.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ProcessingLink.h"
#include "browser/BrowserView.h"
#include "calculator/ops/LinearRegression.h"
#include "dataops/NewFileResult.h"
#include "factor/FactorCommands.h"
#include "pages/calculator/PCALoadingsDlg.h"
#include "pages/calculator/PCAResultsDlg.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <optional>

CVamasFile* CMultivariateLink::GetCurrentFile()
{
    return m_processing.GetCurrentFile();
}

bool CMultivariateLink::GetActiveTileBlocks(std::vector<int>& blocks)
{
    return m_processing.GetActiveTileBlockIndices(blocks);
}

bool CMultivariateLink::GetBrowserSelection(std::vector<int>& blocks)
{
    // An empty list counts as no selection, so a caller that gets true has at least one block to
    // work on.
    return m_processing.GetBrowserSelection(blocks) && !blocks.empty();
}

bool CMultivariateLink::ApplyToActiveTile(std::string& text)
{
    // An open processing sheet takes the command itself; the direct route serves only when there
    // is no sheet. Either way the text is passed by reference and may come back changed.
    if (CProcessingPrSh* sheet = m_frame.GetProcessingSheet())
        return sheet->ApplyToActiveTile(text);
    return ApplyMultiBlockProcessing(text);
}

bool CMultivariateLink::ResetProcessing()
{
    CProcessingPrSh* sheet = m_frame.GetProcessingSheet();
    return sheet != nullptr && sheet->ResetProcessing();
}

void CMultivariateLink::DataChanged()
{
    m_frame.UpdateProcessingSheet();
    m_processing.RescaleAllTiles();
    m_processing.SetModified();
}

bool CMultivariateLink::ApplyMultiBlockProcessing(std::string& text)
{
    // Refuses while a worker is running, before any block or history is touched.
    if (m_frame.GetActiveSpectrumView() == nullptr || m_processing.IsWorkerRunning())
        return false;
    CVamasFile* file = GetCurrentFile();
    std::vector<int> blocks;
    if (file == nullptr || !GetActiveTileBlocks(blocks))
        return false;
    // A failed calculation returns here, so no history records a command that did not run.
    if (!CFactorCommands::CalculatePCA(text, file, blocks))
        return false;
    // Tested after the calculation, on the same text that goes into the histories. A text with
    // "PCA" in it skips the recompute, which is why ReconstructSpectraWithFactors does its own
    // afterwards.
    const bool recompute = !qx::Contains(text, "PCA");
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index)) {
            block->InsertHistoryEntry(-1, text);
            if (recompute)
                CProcessingPrSh::Recompute(*block);
        }
    m_frame.UpdateProcessingSheet();
    m_processing.RescaleAllTiles();
    return true;
}

void CMultivariateLink::ReconstructSpectraWithFactors(int n)
{
    if (n == 0)
        return;
    // The sign of the argument does not matter: 3 and -3 both become -3 and give the text "PCA
    // Eigenanalysis 2 -3 0 1". Zero has already returned, since it names no factors to rebuild
    // from.
    n = -std::abs(n);
    qx::WaitCursor cursor;
    CVamasFile* file = GetCurrentFile();
    std::vector<int> blocks;
    if (file == nullptr || !GetActiveTileBlocks(blocks))
        return;
    // Blocks are reset before the analysis, so the factors do not come from data that still
    // carries earlier processing.
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index))
            CProcessingPrSh::ResetBlock(*block);
    std::string text = qx::Format("PCA Eigenanalysis %d %d %d %d", 2, n, 0, 1);
    if (!ApplyMultiBlockProcessing(text))
        return;
    // ApplyMultiBlockProcessing leaves backgrounds and areas alone for a PCA text, so they are
    // brought up to date here, for blocks that have regions.
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index); block && block->GetNumberOfRegions() > 0)
            CProcessingPrSh::Recompute(*block);
}

void CMultivariateLink::CalculateAbstractFactors()
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> blocks;
    // Image files take the ordering process, which this program does not have yet.
    if (file == nullptr || file->GetExperiment().GetExperimentMode() == kModeMAPSV || !GetActiveTileBlocks(blocks) ||
        blocks.size() < 2)
        return;
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index))
            CProcessingPrSh::ResetBlock(*block);
    // Asks for one factor per block up to a limit of 50: 12 blocks give 12 factors, 80 blocks give
    // 50. At least two blocks are certain here, because fewer returned above.
    std::string text = qx::Format("PCA Eigenanalysis %d %d %d %d", 2,
                                  std::min(static_cast<int>(blocks.size()), 50), 0, 1);
    qx::WaitCursor cursor;
    ApplyMultiBlockProcessing(text);
}

bool CMultivariateLink::OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title)
{
    return m_processing.OpenNewDocument(std::move(file), title);
}

std::string CMultivariateLink::GetDocumentTitle()
{
    return m_processing.GetDocumentTitle();
}

bool CMultivariateLink::GenerateSpectra(const std::vector<int>& basis, const std::vector<int>& targets)
{
    CVamasFile* file = GetCurrentFile();
    if (file == nullptr)
        return false;
    CLinearRegression regression;
    CNewFileResult result = regression.FitTargetsToBasis(*file, basis, targets, false, GetDocumentTitle());
    // The message is shown whether or not a file came back, so a fit can both warn and open its
    // result. Without a file the method returns false.
    if (!result.message.empty())
        qx::Desktop().MessageBox(result.message, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    return result.file && OpenNewDocument(std::move(result.file), result.name);
}

bool CMultivariateLink::SplitActiveTile(bool by_abscissa)
{
    CProcessingPrSh* sheet = m_frame.GetProcessingSheet();
    if (sheet == nullptr)
        return false;
    return (by_abscissa ? sheet->SplitByAbscissa() : sheet->SplitByOrdinate()) != 0;
}

bool CMultivariateLink::SaveProcessedCopy()
{
    auto* pane = dynamic_cast<CBrowserPane*>(m_frame.GetActiveBrowserView());
    return pane != nullptr && pane->Browser().CopyBlocks(true, true) > 0;
}

CMultivariateLink::~CMultivariateLink()
{
    // Windows are destroyed while the link is still whole, because the callbacks given to the
    // tables capture this.
    for (auto& table : m_tables)
        if (table)
            table->DestroyWindow();
}

bool CMultivariateLink::OpenResultsTable(EPCAResultsTable table, int, int)
{
    if (table == EPCAResultsTable::TFAResults)
        return false;
    auto& slot = m_tables[table == EPCAResultsTable::PCAResults ? 0 : 1];
    // Re-opening a table closes the old window and frees its object before the new one takes the
    // slot.
    if (slot) {
        slot->DestroyWindow();
        slot.reset();
    }
    // The table receives a way to ask for the file and block, not the pointers themselves, so each
    // call sees what is current at that moment. False means that one of the two is absent.
    const auto source = [this](CVamasFile*& file, const CVamasBlock*& block) {
        file = GetCurrentFile();
        block = m_processing.GetActiveBlock();
        return file != nullptr && block != nullptr;
    };
    if (table == EPCAResultsTable::PCAResults)
        slot = std::make_unique<CPCAResultsDlg>(source);
    else
        slot = std::make_unique<CPCALoadingsDlg>(source);
    slot->current_file_path = [this]() -> std::optional<std::string> {
        const CVamasFile* file = GetCurrentFile();
        if (file == nullptr)
            return std::nullopt;
        return file->GetFileName();
    };
    // A table whose window could not be created is dropped at once, so a filled slot holds a
    // created table.
    if (!slot->Create()) {
        slot.reset();
        return false;
    }
    slot->ShowWindow(true);
    return true;
}
