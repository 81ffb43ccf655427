/*
 * Joins the block browser's grid to the document and to the spectrum view beside it in the same
 * frame. The constructor wires the link's and the browser's callbacks and registers the commands;
 * document updates then arrive through the view notifications and end in SyncWithDocument, which
 * decides whether the rows must be rebuilt. Tile requests from the browser go the other way, to
 * the spectrum view. That view is looked up anew on each call and not stored, so a request made
 * while there is none does nothing.
 */
#include "shell/BrowserPane.h"

#include "commands/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/SpectrumPane.h"
#include "browser/BrowserCalcResolver.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "view/QuorXPSView.h"

CBrowserPane::CBrowserPane() : CBrowserGridView(&m_link)
{
    m_link.Attach(*this);
    // Only marks the rows as stale. The file pointer can stay the same when its blocks change, so
    // without this flag the next SyncWithDocument would return early and keep the old rows.
    m_link.on_blocks_changed = [this] { m_shown = false; };
    // Quantification annotations on the tiles show values of the selection.
    GetBrowser().on_selection_changed = [this] {
        if (CQuorXPSView* view = SpectrumView())
            view->InvalidateIfQuantAnnotations();
    };
    SetSpectrumView(this);
    AddExportCommands();
    AddBlockOperationCommands();
    // Comes after the other two, because it skips ids that already have a handler and so leaves
    // the pane's own commands in place.
    AddSpectrumViewCommands();
}

const std::vector<int>& CBrowserPane::SpectrumViewCommands()
{
    static const std::vector<int> ids = {
        // layouts
        cmd::kInsertOnePerTile, cmd::kInsertManyPerTile, cmd::kOrderByEnergy, cmd::kTileByRow, cmd::kOverlayByColumn,
        cmd::kAddTilesByRow, cmd::kApplyTffToSelection, cmd::kDisplayUsingTff, cmd::kApplyPageFormats,
        // tile lists and tile-format files
        cmd::kSaveTileFormat, cmd::kRestoreTileFormat, cmd::kRestoreLastUsed, cmd::kSaveTffFile, cmd::kLoadTffFile,
        cmd::kLoadPageLayout, cmd::kLoadTffFromDefaults,
        // slices, ordinate index, normalise
        cmd::kStepSliceUp, cmd::kStepSliceDown, cmd::kResetSlices, cmd::kLastSlices, cmd::kStepOrdinateUp,
        cmd::kStepOrdinateDown, cmd::kResetOrdinateIndex, cmd::kLastOrdinateIndex, cmd::kToggleNormalise,
        // file cycling, copy, paste
        cmd::kCycleFile, cmd::kEditCopy, cmd::kCopyBitmap, cmd::kPaste, cmd::kPasteIsoFile,
        // propagation, directory merge, fit
        cmd::kPropagateToSelection, cmd::kPropagateAndMatch, cmd::kConvertMergeDirectory, cmd::kFitActiveBlock,
    };
    return ids;
}

void CBrowserPane::AddSpectrumViewCommands()
{
    for (const int id : SpectrumViewCommands())
        if (!HasCommand(id))
            AddCommand(id, [this, id] {
                // Looked up when the command runs, not when it is registered, since the
                // constructor registers these handlers before the frame's panes need exist.
                if (CQuorXPSView* view = SpectrumView())
                    view->OnCmdMsg(id);
            }, [this](qx::CCmdUI& ui) {
                if (CQuorXPSView* view = SpectrumView())
                    view->OnUpdateCmdUI(ui);
                else
                    ui.Enable(false);
            });
}

CBrowserPane::~CBrowserPane()
{
    // OnActivateView gave the resolver a pointer to this browser. The destructor body runs before
    // the base classes are destroyed, so the browser still exists while the resolver is told.
    CBrowserCalcResolver::Instance().ViewClosing(&GetBrowser());
}

// Rebuilds when the rows are stale or the file pointer differs. m_shown is needed beside the
// pointer because m_shown_file starts as null, which is also what a document without a file gives:
// the first call still rebuilds, later ones with no file return at once.
void CBrowserPane::SyncWithDocument()
{
    const CVamasFile* file = m_link.GetVamasFile();
    if (m_shown && file == m_shown_file)
        return;
    m_shown = true;
    m_shown_file = file;
    // With the spectrum view detached the rebuild cannot reach the tiles through this interface.
    // It has to be attached again afterwards, or the browser's later tile requests would go
    // nowhere.
    SetSpectrumView(nullptr);
    RebuildView();
    SetSpectrumView(this);
}

void CBrowserPane::OnInitialUpdate()
{
    SyncWithDocument();
}

void CBrowserPane::OnUpdate(qx::CView*, long)
{
    // The spectrum view follows the document itself; a rebuild here only
    // when the file changed keeps the user's selection.
    SyncWithDocument();
    // Repaints even when the sync returned early, so that changes inside the same file are drawn.
    Repaint();
}

void CBrowserPane::OnActivateView(bool activate, qx::CView*, qx::CView*)
{
    // Losing activation changes nothing: the calculator keeps the browser activated last until
    // another pane takes over or this one is destroyed.
    if (!activate)
        return;
    CBrowserCalcResolver::Instance().SetActiveView(&GetBrowser());
    if (auto* spectrum = dynamic_cast<CSpectrumPane*>(SpectrumView()))
        spectrum->BecomeDisplayTarget();
    // The open sheets follow the active block of the frame now in front.
    if (qx::CFrameWnd* frame = GetParentFrame())
        if (auto* main = dynamic_cast<CMainFrame*>(frame->GetMainWindow())) {
            main->NoteActivation(this);
            main->ViewSheets().UpdateSheets();
        }
}

// The spectrum view is expected in pane 0 of the frame. The result is null without a frame or when
// that pane is of another type, so callers test it before use.
CQuorXPSView* CBrowserPane::SpectrumView() const
{
    qx::CFrameWnd* frame = GetParentFrame();
    return frame ? dynamic_cast<CQuorXPSView*>(frame->GetPane(0)) : nullptr;
}

void CBrowserPane::SaveTileList(int slot)
{
    if (CQuorXPSView* view = SpectrumView())
        view->SaveTileList(slot);
}

void CBrowserPane::RestoreTileList(int slot)
{
    if (CQuorXPSView* view = SpectrumView()) {
        view->RestoreTileList(slot, -1);
        view->Invalidate();
    }
}

void CBrowserPane::DisplayOnePerTile(const std::vector<int>& blocks, bool replace)
{
    if (CQuorXPSView* view = SpectrumView()) {
        view->DisplayBlocksOnePerTile(blocks, replace);
        view->Invalidate();
    }
}

void CBrowserPane::DisplayTilesByRow(const std::vector<int>& /*blocks*/)
{
    // The view takes the rows from the selection, which `blocks` is.
    if (CQuorXPSView* view = SpectrumView()) {
        view->DisplayTileByRow();
        view->Invalidate();
    }
}

void CBrowserPane::DisplayManyPerTile(const std::vector<int>& blocks, bool replace)
{
    if (CQuorXPSView* view = SpectrumView()) {
        view->DisplayBlocksInActiveTile(blocks, replace);
        view->Invalidate();
    }
}

void CBrowserPane::RefreshAllTiles()
{
    if (CQuorXPSView* view = SpectrumView()) {
        view->RefreshAllTiles();
        view->Invalidate();
    }
}

void CBrowserPane::RefreshTileHeaders()
{
    if (CQuorXPSView* view = SpectrumView()) {
        view->RefreshTileHeaders();
        view->Invalidate();
    }
}

void CBrowserPane::RescaleActiveTile()
{
    if (CQuorXPSView* view = SpectrumView())
        view->RescaleActiveTile();
}

// The view's return value is not used; without a view the list stays empty.
std::vector<int> CBrowserPane::GetActiveTileBlocks()
{
    std::vector<int> blocks;
    if (const CQuorXPSView* view = SpectrumView())
        view->GetActiveTileBlockIndices(blocks);
    return blocks;
}
