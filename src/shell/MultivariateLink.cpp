/*
 * Gives the factor-analysis code its access to the active file, tile and browser selection, mostly
 * by passing calls on to the processing link and the main frame. It also owns the results tables,
 * one for each slot, and hands them callbacks that look up the current file and blocks when
 * called, so an open table can work on whatever is active then. Tables that compute something
 * report back through on_computed, which refreshes the display.
 */
#include "shell/MultivariateLink.h"

#include "platform/DesktopReporter.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/ProcessingLink.h"
#include "browser/BrowserView.h"
#include "calculator/ops/LinearRegression.h"
#include "dataops/NewFileResult.h"
#include "pages/calculator/LRegResultsDlg.h"
#include "pages/calculator/PCALoadingsDlg.h"
#include "pages/calculator/PCAResultsDlg.h"
#include "pages/calculator/TFAResultsDlg.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/DesktopServices.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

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
    // A successful answer with an empty list counts as no selection.
    return m_processing.GetBrowserSelection(blocks) && !blocks.empty();
}

bool CMultivariateLink::ApplyToActiveTile(std::string& text)
{
    // An open processing sheet does the work itself; without one the operations run directly, so
    // this call does not depend on the sheet, unlike resetting and splitting.
    if (CProcessingPrSh* sheet = m_frame.GetProcessingSheet())
        return sheet->ApplyToActiveTile(text);
    return m_operations.ApplyMultiBlockProcessing(text);
}

bool CMultivariateLink::ResetProcessing()
{
    CProcessingPrSh* sheet = m_frame.GetProcessingSheet();
    return sheet != nullptr && sheet->ResetProcessing();
}

void CMultivariateLink::DataChanged()
{
    // For changes to the block data itself: besides redrawing, the sheet's history is refreshed
    // and the document marked as modified.
    m_frame.UpdateProcessingSheet();
    m_processing.RescaleAllTiles();
    m_processing.SetModified();
}

bool CMultivariateLink::HasActiveView() { return m_frame.GetActiveSpectrumView() != nullptr; }

bool CMultivariateLink::HasDocument() { return m_frame.GetActiveVamasDocument() != nullptr; }

bool CMultivariateLink::IsWorkerRunning() { return m_processing.IsWorkerRunning(); }

void CMultivariateLink::UpdateProcessingSheet() { m_frame.UpdateProcessingSheet(); }

void CMultivariateLink::RescaleAllTiles() { m_processing.RescaleAllTiles(); }

void CMultivariateLink::InvalidateView() { m_processing.InvalidateView(true); }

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
    // The question about peak models is passed as a callback, so it is asked only if the
    // regression calls for it.
    CNewFileResult result = regression.FitTargetsToBasis(*file, basis, targets, false, GetDocumentTitle(),
                                                             [] { return CLinearRegression::AskCopyPeakModels(qx::DesktopReporter()); });
    // The message is shown whether or not there is a file, so a result can come with a warning.
    if (!result.message.empty())
        qx::Desktop().MessageBox(result.message, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    return result.file && OpenNewDocument(std::move(result.file), result.name);
}

bool CMultivariateLink::SplitActiveTile(bool by_abscissa)
{
    CProcessingPrSh* sheet = m_frame.GetProcessingSheet();
    if (sheet == nullptr)
        return false;
    // The sheet's split methods return a number; zero means that nothing was split.
    return (by_abscissa ? sheet->SplitByAbscissa() : sheet->SplitByOrdinate()) != 0;
}

bool CMultivariateLink::SaveProcessedCopy()
{
    auto* pane = dynamic_cast<CBrowserPane*>(m_frame.GetActiveBrowserView());
    return pane != nullptr && pane->Browser().CopyBlocks(true, true) > 0;
}

CMultivariateLink::~CMultivariateLink()
{
    // The tables hold callbacks that capture this link, so their windows are closed while its
    // members still exist. Slots never filled are null.
    for (auto& table : m_tables)
        if (table)
            table->DestroyWindow();
}

CFactorReportSource CMultivariateLink::ReportSource()
{
    CFactorReportSource source;
    // Without an active view the source stays empty. Below, a failed query for the selection or
    // the tile likewise leaves just that list empty.
    if (m_frame.GetActiveSpectrumView() == nullptr)
        return source;
    source.file = GetCurrentFile();
    source.active = m_processing.GetActiveBlock();
    std::vector<int> blocks;
    if (m_frame.GetActiveBrowserView() != nullptr && m_processing.GetBrowserSelection(blocks))
        source.targets = blocks;
    if (GetActiveTileBlocks(blocks))
        source.tile = blocks;
    return source;
}

bool CMultivariateLink::ShowTable(int slot, std::unique_ptr<CResultsTableDlg> table)
{
    // Taken by reference, so that the assignments below change the slot itself. The slot must be a
    // valid index, as it is not checked.
    auto& held = m_tables[slot];
    if (held) {
        // A slot holds one table: opening it again closes the old window and starts afresh.
        held->DestroyWindow();
        held.reset();
    }
    held = std::move(table);
    // Asked at the time of use, so the path is that of the file then current; no file gives
    // nullopt, not an empty path.
    held->current_file_path = [this]() -> std::optional<std::string> {
        const CVamasFile* file = GetCurrentFile();
        if (file == nullptr)
            return std::nullopt;
        return file->GetFileName();
    };
    if (!held->Create()) {
        // A table without a window is not kept, so a filled slot means that Create succeeded.
        held.reset();
        return false;
    }
    held->ShowWindow(true);
    return true;
}

bool CMultivariateLink::OpenResultsTable(EPCAResultsTable table, int factors, int predict)
{
    // Fills both pointers on each call and returns true only when neither is null.
    const auto source = [this](CVamasFile*& file, const CVamasBlock*& block) {
        file = GetCurrentFile();
        block = m_processing.GetActiveBlock();
        return file != nullptr && block != nullptr;
    };
    switch (table) {
    case EPCAResultsTable::PCAResults:
        return ShowTable(kPCAResults, std::make_unique<CPCAResultsDlg>(source));
    case EPCAResultsTable::PCALoadings:
        return ShowTable(kPCALoadings, std::make_unique<CPCALoadingsDlg>(source));
    case EPCAResultsTable::TFAResults: {
        // Only this table uses factors and predict; the other two ignore them.
        auto dialog = std::make_unique<CTFAResultsDlg>(factors, predict, [this] { return ReportSource(); });
        dialog->on_computed = [this] { DataChanged(); };
        return ShowTable(kTFAResults, std::move(dialog));
    }
    }
    // Reached only by a value outside the cases above, since each of them returns.
    return false;
}

bool CMultivariateLink::OpenRegressionTable(int normalisation, int subtract_background, int predict, int positive)
{
    auto dialog = std::make_unique<CLRegResultsDlg>(normalisation, subtract_background, predict, positive,
                                                    [this] { return ReportSource(); });
    // predict is copied into the callback and keeps its value for the life of the table. Nonzero
    // means that the data changed, which calls for the full update; with zero it is enough to
    // rescale the tiles, and the document is not marked as modified.
    dialog->on_computed = [this, predict] {
        if (predict)
            DataChanged();
        else
            m_processing.RescaleAllTiles();
    };
    return ShowTable(kRegression, std::move(dialog));
}

