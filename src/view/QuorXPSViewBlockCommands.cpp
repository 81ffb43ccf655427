// Selection, block editing and browser commands of the view: most go to the
// browser beside it; the block comment is edited here, and the browser's
// rebuilds keep the page of tiles as it was.
#include "view/QuorXPSView.h"

#include "browser/dialogs/EditBlockCommentDlg.h"
#include "browser/dialogs/EditVamasFields.h"
#include "commands/CommandIds.h"
#include "platform/CommandTarget.h"
#include "view/SelectionSource.h"
#include "view/ViewDocument.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {

// Commands the browser serves as they are: selection moves and searches,
// the previous experimental variable, copies of blocks and spectra.
constexpr int kBrowserCommands[] = {
    // move the selection
    cmd::kMoveDown, cmd::kMoveUp, cmd::kMoveDownAdding, cmd::kMoveUpAdding, cmd::kMoveLeft, cmd::kMoveRight,
    cmd::kSelectDown, cmd::kSelectUp, cmd::kSelectLeft, cmd::kSelectRight,  // extend it
    // select matching blocks
    cmd::kSelectAll, cmd::kSelectMatching, cmd::kSelectAndDisplayMatching, cmd::kSelectByBlockId,
    cmd::kSelectAndDisplayByBlockId, cmd::kSelectBySampleId, cmd::kSelectByBlockIndex,
    // select by content, search comments
    cmd::kSelectLineShapeBlocks, cmd::kDisplaySelectionAllFiles, cmd::kSelectWithComponents, cmd::kSelectWithRegions,
    cmd::kSelectWithFitMarker, cmd::kSelectProcessed, cmd::kFindComment,
    // previous variable, copies
    cmd::kPreviousExpVariable, cmd::kCopyPasteBlocks, cmd::kCopySpectra, cmd::kCopyPeakModel,
};
// The browser's display options: the browser rebuilds its grid.
constexpr int kBrowserDisplayOptions[] = {
    cmd::kDisplayVbIndex, cmd::kDisplaySampleId,        cmd::kDisplayBlockIndex, cmd::kHeaderWithExpVariable,
    cmd::kReverseColumns, cmd::kAlphabeticOrderColumns, cmd::kEnergyOrderColumns};

}  // namespace

// Turns the edited text back into comment lines by walking from one '\n' to the next. "a\r\n\r\nb"
// gives "a", "", "b", so blank lines inside the text survive; an empty text gives no lines at all.
std::vector<std::string> CQuorXPSView::SplitCommentText(const std::string& text)
{
    // Lines end in CR LF; a bare LF (the multi-line edits of this platform)
    // ends one too, so that no line of the file holds a line break. Every
    // line is kept: the file holds any number of comment lines.
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (end != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        // Any CR still left in the line goes too, including one at the very end of a text without
        // a closing LF, which the test above leaves alone.
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (end == std::string::npos) {
            // What follows the last '\n' counts only when it holds text. OnEditBlockComment puts
            // "\r\n" after each line it loads, so without this test every OK would add one blank
            // line to the comment.
            if (!line.empty())
                lines.push_back(line);
            break;
        }
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// The cast of a null m_browser is null as well, so false covers three cases: no browser, a browser
// that takes no commands, and a command it did not handle. kNextExpVariable relies on this for its
// fallback.
bool CQuorXPSView::ForwardToBrowser(int id)
{
    auto* browser = dynamic_cast<qx::CCommandTarget*>(m_browser);
    return browser && browser->OnCmdMsg(id);
}

void CQuorXPSView::UpdateFromBrowser(qx::CCmdUI& ui)
{
    auto* browser = dynamic_cast<qx::CCommandTarget*>(m_browser);
    if (!browser || !browser->OnUpdateCmdUI(ui))
        ui.Enable(false);
}

void CQuorXPSView::RegisterBlockCommands()
{
    const auto update = [this](qx::CCmdUI& ui) { UpdateFromBrowser(ui); };
    for (const int id : kBrowserCommands)
        AddCommand(id, [this, id] { ForwardToBrowser(id); }, update);
    for (const int id : kBrowserDisplayOptions)
        AddCommand(id, [this, id] { RunKeepingTiles([this, id] { ForwardToBrowser(id); }); }, update);
    AddCommand(cmd::kNextExpVariable, [this] {
        CVamasFile* file = nullptr;
        if (!GetVamasFile(file))
            return;
        // RunKeepingTiles returns before the rebuild when there is no document, so m_view_document
        // can be used unchecked inside. If the browser does not take the command, the file steps
        // its label variable itself and the views are told.
        RunKeepingTiles([this, file] {
            if (!ForwardToBrowser(cmd::kNextExpVariable)) {
                file->NextLabelVariable();
                m_view_document->UpdateAllViews();
            }
        });
        RefreshAllTiles();
    });
    AddCommand(cmd::kEditBlockComment, [this] { OnEditBlockComment(); });
    AddCommand(cmd::kEditBlockInfo, [this] { OnEditBlockInfo(); });
}

// Runs rebuild between a save and a restore of the tile list, because the update it triggers may
// replace the tiles. Both calls use kTemporarySlot, so rebuild must not save a list there itself.
void CQuorXPSView::RunKeepingTiles(const std::function<void()>& rebuild)
{
    if (!m_view_document)
        return;
    SaveTileList(kTemporarySlot);
    rebuild();
    RestoreTileList(kTemporarySlot, -1);
}

// Edits the first block of the active tile only, even when the tile shows several. Returns true
// only when the comment was rewritten; cancelling or finding no block changes nothing.
bool CQuorXPSView::OnEditBlockComment()
{
    CVamasFile* file = nullptr;
    std::vector<int> blocks;
    if (!GetVamasFile(file) || !GetActiveTileBlockIndices(blocks) || blocks.empty())
        return false;
    CVamasBlock* block = file->GetBlock(blocks.front());
    if (!block)
        return false;
    std::vector<std::string> lines;
    file->GetBlockComments(blocks.front(), lines, 0);
    CEditBlockCommentDlg dialog;
    for (const std::string& line : lines)
        dialog.m_text += line + "\r\n";
    if (dialog.DoModal() != qx::IDOK)
        return false;
    // Nothing is cleared until OK, and the lines are replaced as a whole; a text emptied in the
    // dialog leaves the block with no comment lines.
    block->ClearCommentLines();
    for (const std::string& line : SplitCommentText(dialog.m_text))
        block->AddCommentLine(line);
    m_view_document->SetModified(true);
    CTileDisplay* tile = GetActiveTile();
    const std::vector<int> shown = tile ? tile->GetBlockIndices() : std::vector<int>{};
    if (tile && !shown.empty()) {
        // Labels are renewed before the layout is calculated, so that it can allow for a header
        // that grew or shrank; the block transforms are prepared after the new layout.
        auto dc = PreparedClientDC();
        tile->UpdateHeaderAndAbscissaLabels(dc.get(), file, shown);
        tile->MatchFirstTileComment(m_tiles.front());
        tile->CalcLayout(dc.get(), file);
        tile->PrepareBlockTransforms(dc.get(), file);
    }
    Invalidate();
    return true;
}

// Fills the dialog from the first block of the active tile and, on OK, writes every field back,
// changed or not. A field added here needs both halves: read before DoModal and set after it.
bool CQuorXPSView::OnEditBlockInfo()
{
    CVamasFile* file = nullptr;
    std::vector<int> blocks;
    if (!GetVamasFile(file) || !GetActiveTileBlockIndices(blocks) || blocks.empty())
        return false;
    const int index = blocks.front();
    CVamasBlock* block = file->GetBlock(index);
    if (!block)
        return false;
    CEditVAMASFields dialog;
    dialog.m_block_id = block->GetBlockIdentifier();
    block->GetSpeciesLabel(dialog.m_species);
    block->GetTransitionLabel(dialog.m_transition);
    block->GetTechniqueName(dialog.m_technique);
    // The experimental variable is read and set through the file by block index, unlike the other
    // fields, which go through the block.
    file->GetBlockLabelVariableValue(index, &dialog.m_exp_variable);
    block->GetAnalysisSourceLabel(dialog.m_source_label);
    block->GetSourceEnergy(dialog.m_source_energy);
    block->GetAnalyserPassEnergy(dialog.m_resolution);
    block->GetMagnification(dialog.m_magnification);
    dialog.m_scans = block->GetNumberOfScans();
    dialog.m_dwell_time = block->GetSignalCollectionTime();
    dialog.m_abscissa_start = block->GetAbscissaStart();
    dialog.m_abscissa_increment = block->GetAbscissaIncrement();
    if (dialog.DoModal() != qx::IDOK)
        return false;
    block->SetBlockIdentifier(dialog.m_block_id);
    block->SetSpeciesLabel(dialog.m_species);
    block->SetTransitionLabel(dialog.m_transition);
    block->SetTechniqueByName(dialog.m_technique);
    file->SetBlockLabelVariableValue(index, dialog.m_exp_variable);
    block->SetAnalysisSourceLabel(dialog.m_source_label);
    block->SetSourceEnergy(dialog.m_source_energy);
    block->SetAnalyserPassEnergy(dialog.m_resolution);
    block->SetMagnification(dialog.m_magnification);
    block->SetNumberOfScans(dialog.m_scans);
    block->SetSignalCollectionTime(dialog.m_dwell_time);
    block->SetAbscissaStart(dialog.m_abscissa_start);
    block->SetAbscissaIncrement(dialog.m_abscissa_increment);
    // Rebuilt after the setters so that the list is made from the new values, and before
    // UpdateAllViews so that the views do not work from the old one.
    file->BuildSpectralRegionList();
    m_view_document->SetModified(true);
    m_view_document->UpdateAllViews();
    return true;
}
