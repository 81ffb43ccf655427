/*
 * Registers the browser's export commands and answers what the export code and the spectrum view
 * ask of the pane. Most commands hand the pane itself to an exporter, which calls back through the
 * host interface for the file, the selection and the active tile. Selection queries go to the
 * browser and tile queries to the spectrum view, with an empty or default answer when there is
 * nothing to report. The R export differs: it chooses its path and writes its file from here.
 */
#include "shell/BrowserPane.h"

#include "commands/CommandIds.h"
#include "exports/RExport.h"
#include "platform/DesktopServices.h"
#include "reports/export/BlockFileExports.h"
#include "reports/export/TabExportCommands.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

void CBrowserPane::AddExportCommands()
{
    // Evaluated at each update of the command's state, so the commands follow the document as it
    // gains or loses a file.
    const auto has_file = [this](qx::CCmdUI& ui) { ui.Enable(m_link.GetVamasFile() != nullptr); };
    AddCommand(cmd::kSaveTabAscii, [this] { CTabExportCommands::SaveTabSpacedAsciiFile(*this, ""); }, has_file);
    // The clipboard copies stay enabled; without a file they copy nothing.
    const auto always = [](qx::CCmdUI& ui) { ui.Enable(true); };
    AddCommand(cmd::kCopySpectra, [this] { CTabExportCommands::CopySpectraToClipboard(*this); }, always);
    AddCommand(cmd::kCopyPeakModel, [this] { CTabExportCommands::CopyPeakModelToClipboard(*this); }, always);
    AddCommand(cmd::kSaveMultiPak, [this] { CBlockFileExports::SaveMultiPakFiles(*this); }, has_file);
    AddCommand(cmd::kSaveSeparate, [this] { CBlockFileExports::SaveIndividualVamasFiles(*this, 0); }, has_file);
    AddCommand(cmd::kSaveSimpleVamas, [this] { CBlockFileExports::SaveIndividualVamasFiles(*this, 1); }, has_file);
    AddCommand(cmd::kSaveQuases, [this] { CBlockFileExports::SaveQuasesFiles(*this); }, has_file);
    AddCommand(cmd::kSaveRFormat, [this] { SaveRFormat(); }, has_file);
}

// File and selection are checked before the dialog, so the user is not asked for a name when there
// is nothing to write. Only a failed write is reported; success and cancelling are silent.
void CBrowserPane::SaveRFormat()
{
    const CVamasFile* file = m_link.GetVamasFile();
    const std::vector<int> blocks = GetSelectedBlocksInRowOrder();
    if (file == nullptr || blocks.empty())
        return;
    qx::FileDialogSpec spec;
    spec.title = "Save R ASCII Format";
    spec.filter = "Text (*.TXT)|*.TXT|All Files (*.*)|*.*||";
    spec.default_ext = "TXT";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    // An empty path counts as cancelling, just like no path at all.
    if (!path || path->empty())
        return;
    if (!r_export::WriteFile(*file, *path, blocks))
        qx::Desktop().Message("Failed to write the R format file\n" + *path, qx::MsgButtons::Ok,
                              qx::MsgIcon::Warning);
}

// The flag passed to the browser is what separates this from GetSelectedBlocksInRowOrder: true
// asks for selection order, false for row order. A count of 0 clears the list, so callers get an
// empty one whatever the browser left in it.
std::vector<int> CBrowserPane::GetSelectedBlocksInSelectionOrder() const
{
    std::vector<int> blocks;
    if (GetBrowser().GetSelectedBlocks(blocks, true) == 0)
        blocks.clear();
    return blocks;
}

std::vector<int> CBrowserPane::GetSelectedBlocksInRowOrder() const
{
    std::vector<int> blocks;
    if (GetBrowser().GetSelectedBlocks(blocks, false) == 0)
        blocks.clear();
    return blocks;
}

std::vector<int> CBrowserPane::GetSelectedBlocksByRow() const
{
    std::vector<int> blocks;
    GetBrowser().GetSelectedBlocksByRow(blocks);
    return blocks;
}

std::vector<int> CBrowserPane::GetSelectedBlocksByColumn() const
{
    std::vector<int> blocks;
    GetBrowser().GetSelectedBlocksByColumn(blocks);
    return blocks;
}

// Clears the old selection first, since the new blocks would otherwise be added to it, and
// repaints once after both steps.
void CBrowserPane::SelectOnly(const std::vector<int>& blocks)
{
    CBrowserView& browser = GetBrowser();
    browser.ClearSelection(false);
    browser.SelectBlocks(blocks, false);
    Repaint();
}

void CBrowserPane::ToggleBlockSelection(int block)
{
    GetBrowser().SelectBlocks({block}, true);
    Repaint();
}

// The exporter's number becomes a plain success flag: 1 or more is true, and 0, nothing exported,
// counts as failure.
bool CBrowserPane::ExportDisplayedTilesTab(const std::string& path, bool binary16, const std::vector<int>& blocks)
{
    return CTabExportCommands::ExportDisplayedTilesTab(*this, path, binary16 ? 1 : 0, "", blocks) > 0;
}

// Returns false without a spectrum view and then leaves `transform` as the caller passed it.
bool CBrowserPane::GetActiveTileTransform(CBlockTransform& transform) const
{
    const CQuorXPSView* view = SpectrumView();
    return view && view->GetActiveTileTransform(transform) != 0;
}

// The first block of the active tile stands for the tile: blocks 7 and 3 in that order give 7. The
// result is -1 without a view, when the view reports no blocks, or when the list is empty; the
// tests run in that order, so front() is not reached on an empty list.
int CBrowserPane::GetActiveBlockIndex() const
{
    std::vector<int> blocks;
    const CQuorXPSView* view = SpectrumView();
    return view && view->GetActiveTileBlockIndices(blocks) && !blocks.empty() ? blocks.front() : -1;
}

CSpectrumClipboardText::TileOptions CBrowserPane::GetActiveTileOptions() const
{
    CSpectrumClipboardText::TileOptions options;
    const CQuorXPSView* view = SpectrumView();
    // Without a view or an active tile the options keep their default values.
    if (const CTileDisplay* tile = view ? view->GetActiveTile() : nullptr) {
        options.combine_components = tile->m_combine_components != 0;
        options.use_comps_for_background = tile->m_use_comps_for_bg != 0;
    }
    return options;
}
