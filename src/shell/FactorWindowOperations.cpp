/*
 * Runs factor analysis on the blocks of the active tile and refreshes the window afterwards.
 * Reconstruction and the abstract factors of spectra both reset the blocks, build a "PCA
 * Eigenanalysis" text and hand it to ApplyMultiBlockProcessing, which runs it, writes it to the
 * histories and updates the views. Image files take another path: CalculateAbstractFactors passes
 * them to RunOrderingProcess, which calls the analysis directly with a settings record. The class
 * holds nothing but the window reference, so file and blocks are fetched anew where they are
 * needed.
 */
#include "shell/FactorWindowOperations.h"

#include "app/AppReferenceBlock.h"
#include "factor/FactorCommands.h"
#include "factor/ImageFactorAnalysis.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cstdlib>

void CFactorWindowOperations::ResetBlock(CVamasFile& file, int index)
{
    if (CVamasBlock* block = file.GetBlock(index)) {
        CProcessingPrSh::ResetBlock(*block);
        CProcessingPrSh::Recompute(*block);
    }
}

bool CFactorWindowOperations::ApplyMultiBlockProcessing(std::string& text)
{
    if (!m_window.HasActiveView() || m_window.IsWorkerRunning())
        return false;
    if (m_window.HasDocument()) {
        CVamasFile* file = m_window.GetCurrentFile();
        std::vector<int> blocks;
        if (file == nullptr || !m_window.GetActiveTileBlocks(blocks))
            return false;
        if (!CFactorCommands::CalculatePCA(qx::DesktopReporter(), text, file, blocks, m_window.GetImageDocuments(),
                                          GetAppReferenceBlock()))
            return false;
        // The text is tested after the run, because CalculatePCA takes it by reference and may
        // have rewritten it. A PCA text skips the recompute here, so ReconstructSpectraWithFactors
        // does its own.
        const bool recompute = !qx::Contains(text, "PCA");
        for (int index : blocks)
            if (CVamasBlock* block = file->GetBlock(index)) {
                block->InsertHistoryEntry(-1, text);
                if (recompute)
                    CProcessingPrSh::Recompute(*block);
            }
    }
    m_window.UpdateProcessingSheet();
    m_window.RescaleAllTiles();
    return true;
}

void CFactorWindowOperations::ReconstructSpectraWithFactors(int n)
{
    if (n == 0)
        return;
    // Both signs of n ask for the same thing: 5 and -5 each give "PCA Eigenanalysis 2 -5 0 1". The
    // minus sets this text apart from the positive count that CalculateAbstractFactors sends.
    n = -std::abs(n);
    qx::WaitCursor cursor;
    if (m_window.HasActiveView() && m_window.HasDocument()) {
        CVamasFile* file = m_window.GetCurrentFile();
        std::vector<int> blocks;
        if (file == nullptr || !m_window.GetActiveTileBlocks(blocks))
            return;
        // Backgrounds follow the reset data at once, so that they are right
        // also when the analysis below fails.
        for (int index : blocks)
            ResetBlock(*file, index);
    }
    std::string text = qx::Format("PCA Eigenanalysis %d %d %d %d", 2, n, 0, 1);
    // Without a document the call still returns true, having just refreshed the views, so the
    // document is tested again before its file is used.
    if (!ApplyMultiBlockProcessing(text) || !m_window.HasDocument())
        return;
    CVamasFile* file = m_window.GetCurrentFile();
    std::vector<int> blocks;
    if (file == nullptr || !m_window.GetActiveTileBlocks(blocks))
        return;
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index); block && block->GetNumberOfRegions() > 0)
            CProcessingPrSh::Recompute(*block);
}

void CFactorWindowOperations::CalculateAbstractFactors()
{
    CVamasFile* file = m_window.HasActiveView() ? m_window.GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    // Image files leave before the reset below, so this method does not reset their blocks.
    if (file->GetExperiment().GetExperimentMode() == kModeMAPSV) {
        RunOrderingProcess(-6, 1);
        return;
    }
    std::vector<int> blocks;
    if (!m_window.GetActiveTileBlocks(blocks) || blocks.size() < 2)
        return;
    qx::WaitCursor cursor;
    for (int index : blocks)
        ResetBlock(*file, index);
    // Three blocks ask for 3 factors, 80 blocks for 50.
    std::string text =
        qx::Format("PCA Eigenanalysis %d %d %d %d", 2, std::min(static_cast<int>(blocks.size()), 50), 0, 1);
    ApplyMultiBlockProcessing(text);
}

void CFactorWindowOperations::RunOrderingProcess(int type, int kept)
{
    CVamasFile* file = m_window.HasActiveView() && m_window.HasDocument() ? m_window.GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    const bool image = file->GetExperiment().GetExperimentMode() == kModeMAPSV;
    std::vector<int> blocks;
    m_window.GetActiveTileBlocks(blocks);
    if (blocks.empty())
        return;
    images::CFactorSettings settings;
    // Keeping 1 factor still gives 30 scans; keeping 40 gives 40.
    settings.scans = std::max(kept, 30);
    settings.factors = kept;
    settings.use_svd = false;
    bool done = false;
    {
        qx::WaitCursor cursor;
        done = images::FactorAnalyseBlocks(qx::DesktopReporter(), file, blocks, type, settings,
                                           m_window.GetImageDocuments());
    }
    if (!done)
        return;
    m_window.UpdateProcessingSheet();
    m_window.RescaleAllTiles();
    if (image)
        m_window.InvalidateView();
}
