/*
 * Builds the tabbed processing sheet and carries each processing text from its pages to the data.
 * A text goes through the engine, into a block's history, then through recomputation, and finally
 * to the open pages and the tiles, in that order, so that what is redrawn shows the new values.
 * Everything reaches the document through m_context, which may be null; a block or file obtained
 * from the accessors therefore also proves that the context exists. Resetting and rebuilding start
 * from a block's original data, and positions picked in the view are forwarded to pages whose
 * windows exist.
 */
#include "pages/processing/ProcessingPrSh.h"

#include "app/AppLibraries.h"
#include "settings/DisplaySettings.h"
#include "geometry/BlockTransform.h"
#include "pages/processing/ProcessingContext.h"
#include "platform/StringUtil.h"
#include "processing/BlockReplay.h"
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {

// The returned pointer does not own the page. A provided page must be kept alive by whoever handed
// it in, while a slot made here lives as long as `own`.
qx::CPropertyPage* PageOrSlot(qx::CPropertyPage* provided, std::unique_ptr<CProcessingSlotPage>& own, int template_id,
                              const char* caption)
{
    if (provided)
        return provided;
    own = std::make_unique<CProcessingSlotPage>(template_id, caption);
    return own.get();
}

}  // namespace

CProcessingPrSh::CProcessingPrSh(IProcessingContext* context, const ProvidedPages& pages, int start_page)
    : CPropertySheet("Spectrum Processing", start_page), m_context(context)
{
    m_show_buttons = false;
    m_minimize_box = true;
    // The reference energy is stored as text, with a value such as 284.6 becoming "284.6". Without
    // a context the page keeps its own default.
    if (context)
        m_calibration_page.m_true_energy = qx::Format("%lg", context->GetDefaultReferenceEnergy());
    m_test_data_page = PageOrSlot(pages.test_data, m_own_test_data, 163, "Test Data");
    m_pca_page = PageOrSlot(pages.pca, m_own_pca, 175, "PCA");
    m_calculator_page = PageOrSlot(pages.calculator, m_own_calculator, 179, "Calculator");
    // Tab indexes count from 0 in this order: history is 0, calibration 1 and Test Data 6. Moving
    // a line changes which tab a given start_page opens.
    AddPage(m_history_page);
    AddPage(m_calibration_page);
    AddPage(m_intensity_page);
    AddPage(m_smooth_page);
    AddPage(m_diff_page);
    AddPage(m_integrate_page);
    AddPage(*m_test_data_page);
    AddPage(*m_pca_page);
    AddPage(*m_calculator_page);
}

// The window is destroyed in the body because the member pages and owned slots are still alive
// here; they are destructed only after the body ends.
CProcessingPrSh::~CProcessingPrSh()
{
    DestroyWindow();
}

// The index is checked against the page count before GetPage is called, so a sheet without a valid
// active tab, or a null `page`, gives false.
bool CProcessingPrSh::IsActive(const qx::CPropertyPage* page) const
{
    const int index = GetActiveIndex();
    return page && index >= 0 && index < GetPageCount() && GetPage(index) == page;
}

// ---- Context --------------------------------------------------------------

CVamasBlock* CProcessingPrSh::GetActiveBlock() const
{
    // No context, a running worker and no active block all give null, so callers need one test. A
    // non-null result also means m_context can be used unchecked.
    return m_context && !m_context->IsWorkerRunning() ? m_context->GetActiveBlock() : nullptr;
}

CVamasFile* CProcessingPrSh::GetCurrentFile() const
{
    return m_context && !m_context->IsWorkerRunning() ? m_context->GetCurrentFile() : nullptr;
}

bool CProcessingPrSh::GetActiveTransform(CBlockTransform& transform) const
{
    return m_context && m_context->GetActiveTransform(transform);
}

bool CProcessingPrSh::GetActiveTileBlocks(std::vector<int>& blocks) const
{
    return m_context && m_context->GetActiveTileBlockIndices(blocks);
}

bool CProcessingPrSh::GetBrowserSelection(std::vector<int>& blocks) const
{
    // Cleared first, so that a missing context leaves an empty list instead of the caller's old
    // indexes.
    blocks.clear();
    return m_context && m_context->GetBrowserSelection(blocks);
}

bool CProcessingPrSh::ActiveBlockHasRegions() const
{
    const CVamasBlock* block = GetActiveBlock();
    return block && block->GetNumberOfRegions() > 0;
}

bool CProcessingPrSh::ActiveBlockHasComponents() const
{
    const CVamasBlock* block = GetActiveBlock();
    return block && block->GetNumberOfComponents() > 0;
}

// A reversed x axis is what counts as binding energy here; without an active transform the answer
// is false.
bool CProcessingPrSh::IsBindingEnergyTile() const
{
    CBlockTransform transform;
    return GetActiveTransform(transform) && transform.IsReversed();
}

bool CProcessingPrSh::Ready() const
{
    return GetCurrentFile() && GetActiveBlock();
}

// ---- Apply routines --------------------------------------------------------

void CProcessingPrSh::Recompute(CVamasBlock& block)
{
    RecomputeBlock(block);
}

// The engine takes `text` by reference and may rewrite it, so recording has to come second and the
// caller sees the same final text. Areas are not brought up to date here; ApplyToActiveBlock calls
// Recompute afterwards.
void CProcessingPrSh::ApplyAndRecord(std::string& text, CVamasBlock& block)
{
    CProcessing engine(GetAppElementLibraries());
    engine.ApplyHistoryEntry(text, &block);
    block.InsertHistoryEntry(-1, text);
}

void CProcessingPrSh::ApplyToActiveBlock(std::string& text)
{
    // Passing this test guarantees the context and the block, which are used below without further
    // checks.
    if (!Ready())
        return;
    CVamasBlock* block = GetActiveBlock();
    m_context->SaveTileList();
    ApplyAndRecord(text, *block);
    // Must precede the refresh and the rescale, which would otherwise show values from before the
    // processing.
    Recompute(*block);
    RefreshOpenSheets();
    m_context->RescaleActiveTile();
    m_context->SetModified();
}

// A false result means that no history entry was added. Unlike ApplyToActiveBlock, this runs
// multi_block_engine once on the whole list of blocks and then records the text on each of them.
bool CProcessingPrSh::ApplyToActiveTile(std::string& text)
{
    if (!m_context || m_context->IsWorkerRunning())
        return false;
    CVamasFile* file = m_context->GetCurrentFile();
    std::vector<int> blocks;
    if (!file || !GetActiveTileBlocks(blocks) || blocks.empty())
        return false;
    // Only 0 stops the routine. A negative result, meaning partial failure, goes on to record the
    // text and returns true.
    if (!multi_block_engine || multi_block_engine(text, file, blocks) == 0)
        return false;
    // Tested after the engine has run, since the engine may have changed the text. Texts
    // containing "PCA" are recorded without recomputing the blocks.
    const bool recompute = !qx::Contains(text, "PCA");
    for (int index : blocks) {
        if (CVamasBlock* block = file->GetBlock(index)) {
            block->InsertHistoryEntry(-1, text);
            if (recompute)
                Recompute(*block);
        }
    }
    RefreshOpenSheets();
    m_context->RescaleAllTiles();
    return true;
}

// Hands back the engine's own result, or 0 when no engine is set. No history entry is inserted
// here, in contrast to ApplyToActiveTile, and an empty selection is still passed to the engine.
int CProcessingPrSh::ApplyToBrowserSelection(std::string& text)
{
    if (!m_context || m_context->IsWorkerRunning())
        return 0;
    CVamasFile* file = m_context->GetCurrentFile();
    std::vector<int> blocks;
    if (!file || !GetBrowserSelection(blocks))
        return 0;
    const int result = multi_block_engine ? multi_block_engine(text, file, blocks) : 0;
    if (!qx::Contains(text, "PCA"))
        for (int index : blocks)
            if (CVamasBlock* block = file->GetBlock(index))
                Recompute(*block);
    RefreshOpenSheets();
    m_context->RescaleAllTiles();
    return result;
}

void CProcessingPrSh::ResetBlock(CVamasBlock& block)
{
    block.RestoreOriginalData();
    block.UpdateTransmissionVariableIndex();
    block.SetCalibrationShift(0.0, 1, 1, 0);
    // RebuildBlock relies on this: it records each replayed line again, so entries left in place
    // would appear twice.
    block.ClearProcessingHistory();
}

// `lines` must not refer to the block's own history storage, because the reset clears that history
// before the first line is read. Recomputing the block is left to the caller.
void CProcessingPrSh::RebuildBlock(CVamasBlock& block, const std::vector<std::string>& lines)
{
    ResetBlock(block);
    CProcessing engine(GetAppElementLibraries());
    // Each line is copied, because the engine needs a text it can modify and the caller's list is
    // const.
    for (std::string line : lines) {
        engine.ApplyHistoryEntry(line, &block);
        block.InsertHistoryEntry(-1, line);
    }
}

void CProcessingPrSh::ResetActiveBlock()
{
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    ResetBlock(*block);
    Recompute(*block);
    RefreshOpenSheets();
    m_context->RescaleActiveTile();
    m_context->SetModified();
}

// All the checks come before the loop, so a false result means that no block was touched.
bool CProcessingPrSh::ResetProcessing()
{
    if (!m_context || m_context->IsWorkerRunning())
        return false;
    std::vector<int> blocks;
    if (!GetActiveTileBlocks(blocks))
        return false;
    CVamasFile* file = m_context->GetCurrentFile();
    if (!file)
        return false;
    if (blocks.empty())
        return false;
    for (int index : blocks) {
        if (CVamasBlock* block = file->GetBlock(index)) {
            ResetBlock(*block);
            Recompute(*block);
        }
    }
    RefreshOpenSheets();
    m_context->RescaleAllTiles();
    // The blocks lost their processing: closing must not lose the reset.
    m_context->SetModified();
    return true;
}

void CProcessingPrSh::RefreshHistoryPage()
{
    // The page receives null when there is no active block or a worker is running.
    m_history_page.LoadHistory(GetActiveBlock());
    if (m_calibration_page.HasWindow()) {
        // By the MFC convention, true reads the controls into the members and false writes them
        // back. Reading first keeps values the user has typed from being overwritten by older
        // ones.
        m_calibration_page.UpdateData(true);
        m_calibration_page.UpdateShiftText();
        m_calibration_page.UpdateData(false);
    }
}

void CProcessingPrSh::RefreshOpenSheets()
{
    RefreshHistoryPage();
    if (m_context)
        m_context->RefreshOtherSheets();
}

void CProcessingPrSh::RefreshQuantificationSheet()
{
    if (m_context)
        m_context->RefreshQuantificationSheet();
}

// ---- Pickers -----------------------------------------------------------------

namespace {

// Gives the library energy converted to the x axis of the tile. An unknown name gives an empty
// text, which the two pickers below still treat as success.
std::string LibraryText(IProcessingContext* context, const std::string& name, const CBlockTransform& transform)
{
    double energy = 0.0;
    if (!context->GetLibraryEnergy(name, energy))
        return {};
    return qx::Format("%lg", transform.ToDataX(energy));
}

}  // namespace

// The transform is fetched first because its success also proves that m_context is set. The
// library lines are cleared even if it then turns out that no component is selected.
bool CProcessingPrSh::GetSelectedComponentEnergies(std::string& position, std::string& library, int& index)
{
    CBlockTransform transform;
    if (!GetActiveTransform(transform))
        return false;
    m_context->ClearElementLibraryLines();
    std::string name;
    if (!m_context->GetSelectedQuantComponent(name, position, index))
        return false;
    library = LibraryText(m_context, name, transform);
    return true;
}

bool CProcessingPrSh::GetSelectedRegionEnergies(std::string& position, std::string& library)
{
    CBlockTransform transform;
    if (!GetActiveTransform(transform))
        return false;
    m_context->ClearElementLibraryLines();
    std::string name;
    if (!m_context->GetSelectedQuantRegion(name, position))
        return false;
    library = LibraryText(m_context, name, transform);
    return true;
}

void CProcessingPrSh::SetCalibrationFromView(double measured, double cursor, bool ask)
{
    if (m_calibration_page.HasWindow())
        m_calibration_page.SetFromView(measured, cursor, ask);
}

// A value is dropped unless the page has a window and the hook is set.
void CProcessingPrSh::SetTestDataFromView(double value, double second, int flag)
{
    if (m_test_data_page && m_test_data_page->HasWindow() && on_test_data_from_view)
        on_test_data_from_view(value, second, flag);
}

void CProcessingPrSh::SetCalculatorFromView(double x1, double x2, double y1, double y2)
{
    if (m_calculator_page && m_calculator_page->HasWindow() && on_calculator_from_view)
        on_calculator_from_view(x1, x2, y1, y2);
}

// ---- Window --------------------------------------------------------------------

void CProcessingPrSh::OnInitDialog()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    const int n = settings ? settings->m_dialog_font_size : 0;
    // The font size is used directly as the growth in pixels. A size of 12 gives 12, whereas 0
    // (also used when there are no settings) or 250 leaves m_grow_pixels as it was.
    if (n >= 1 && n <= 200)
        m_grow_pixels = n;
}

void CProcessingPrSh::OnClose()
{
    // The hook must not delete the sheet, since m_context and the base class are still used after
    // it returns.
    if (on_closed)
        on_closed();
    if (m_context)
        m_context->InvalidateView(true);
    CPropertySheet::OnClose();
}
