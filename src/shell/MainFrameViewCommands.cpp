// The main frame's commands on the active spectrum view, whichever pane of
// its window is active: the file's comment and identifiers, the display
// shortcuts and option tile-format files of the display tool bars, the
// user's tile list, reloading the display defaults for the active file,
// resetting the active tile's processing, copying the selection to a new
// column, spectra from regions and the fonts of the active tile. Each does
// nothing without an active spectrum view.
#include "app/QuorXPSApp.h"
#include "commands/CommandIds.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/SpectrumPane.h"
#include "pages/display/SetAllTileFonts.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {
// The display shortcuts and their codes.
constexpr std::pair<int, int> kShortcuts[] = {
    {cmd::kDisplayOption0, 0},       {cmd::kDisplayOption1, 1}, {cmd::kDisplayOption2, 2},
    {cmd::kDisplayOption3, 3},       {cmd::kPlot3D, 4},         {cmd::kColourScaleDisplay, 11},
    {cmd::kOffsetSpectraDisplay, 12}};
// The option tile-format files 1 to 3.
constexpr std::pair<int, int> kTffOptions[] = {{cmd::kTffOption1, 1}, {cmd::kTffOption2, 2}, {cmd::kTffOption3, 3}};
}  // namespace

CQuorXPSView* CMainFrame::ActiveQuorXPSView() const
{
    // The cast gives null both when there is no active view and when it is of another class, so
    // callers need a single test.
    return dynamic_cast<CQuorXPSView*>(GetActiveSpectrumView());
}

void CMainFrame::AddViewCommands()
{
    // Wraps an action so that the active view is looked up each time the command runs, not when it
    // is registered. The action is a plain function pointer, which only a lambda without captures
    // converts to; commands that carry a value are written out in full below.
    const auto on_view = [this](void (*action)(CQuorXPSView&)) {
        return [this, action] {
            if (CQuorXPSView* view = ActiveQuorXPSView())
                action(*view);
        };
    };
    AddCommand(cmd::kFileComments, on_view([](CQuorXPSView& v) { v.EditFileComments(false); }));
    AddCommand(cmd::kFileCommentsPlus, on_view([](CQuorXPSView& v) { v.EditFileComments(true); }));
    AddCommand(cmd::kFileInstrument, on_view([](CQuorXPSView& v) { v.EditInstrumentIdentifiers(); }));
    // The code = code capture makes a copy of its own, as C++17 does not let a lambda capture a
    // structured binding by name.
    for (const auto& [id, code] : kShortcuts)
        AddCommand(id, [this, code = code] {
            if (CQuorXPSView* view = ActiveQuorXPSView())
                view->ApplyShortcutDisplay(code);
        });
    for (const auto& [id, option] : kTffOptions)
        AddCommand(id, [this, option = option] { ApplyTffOption(option); });
    AddCommand(cmd::kSaveTileList, on_view([](CQuorXPSView& v) { v.SaveTileList(CQuorXPSView::kUserSlot); }));
    // The second callback keeps the command disabled until the user slot holds a saved tile list.
    AddCommand(cmd::kRestoreTileList, on_view([](CQuorXPSView& v) { v.RestoreTileList(CQuorXPSView::kUserSlot, -1); }),
               [this](qx::CCmdUI& ui) {
                   const CQuorXPSView* view = ActiveQuorXPSView();
                   ui.Enable(view && view->HasSavedTileList(CQuorXPSView::kUserSlot));
               });
    AddCommand(cmd::kExpandAbscissa, on_view([](CQuorXPSView& v) { v.ExpandAbscissaScale(v.IsControlDown()); }));
    AddCommand(cmd::kResetProcessing, [this] { ResetActiveTileProcessing(); });
    AddCommand(cmd::kCopyToNewColumn, [this] { CopySelectionToNewColumn(); });
    AddCommand(cmd::kSpectraFromOverlaidRegions, [this] {
        if (qx::Desktop().Message("Create VAMAS Blocks from Regions for Spectra Ovelaid in Active Tile.\n\nContinue?",
                                  qx::MsgButtons::YesNo, qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
            return;
        // The view is looked up after the answer, so it is the one active at that moment.
        if (CQuorXPSView* view = ActiveQuorXPSView())
            view->CreateSpectraFromRegions();
    });
    AddCommand(cmd::kSetAllTileFonts, [this] {
        // SetAllTileFonts is called without arguments, so the pane has to make itself the display
        // target beforehand.
        if (auto* pane = dynamic_cast<CSpectrumPane*>(GetActiveSpectrumView())) {
            pane->BecomeDisplayTarget();
            SetAllTileFonts();
        }
    });
    AddCommand(cmd::kReloadDisplayFiles, [this] {
        CQuorXPSApp* app = GetQuorXPSApp();
        if (app == nullptr)
            return;
        // The defaults are read first, so that the browser colours and the views refreshed below
        // come after them.
        app->ReadDisplayDefaults(0);
        if (auto* browser = dynamic_cast<CBrowserPane*>(GetActiveBrowserView())) {
            browser->Browser().LoadSelectionColours();
            browser->Repaint();
        }
        if (qx::CView* view = GetActiveSpectrumView(); view && view->GetDocument())
            view->GetDocument()->UpdateAllViews(nullptr);
    });
}

void CMainFrame::ApplyTffOption(int option)
{
    CQuorXPSView* view = ActiveQuorXPSView();
    auto* browser = dynamic_cast<CBrowserPane*>(GetActiveBrowserView());
    // The browser is needed as well as the view, because it is the one asked whether Ctrl is down.
    if (!view || !browser)
        return;
    if (browser->Browser().IsControlKeyDown()) {
        // The question takes the key's release: every browser forgets Ctrl first.
        if (CQuorXPSApp* app = GetQuorXPSApp())
            app->BroadcastKeyState(0, 1);
        // Updating option n uses code 7 + n and applying it 4 + n. Option 2 is updated with 9 and
        // applied with 6. Options 1 to 3 thus take codes 5 to 10, between the shortcut codes 0 to
        // 4 and 11 and 12; a fourth option would run into both neighbours.
        if (qx::Desktop().Message(qx::Format("Update Default TFF Option %d?", option), qx::MsgButtons::YesNo,
                                  qx::MsgIcon::Question) == qx::MsgAnswer::Yes)
            view->ApplyShortcutDisplay(7 + option);
        // With Ctrl down the option is never applied, whatever the answer.
        return;
    }
    view->ApplyShortcutDisplay(4 + option);
    view->DisplayOnePerTile(true, false, false);
    // Saved after the tiles have been laid out anew, so that the last-used slot gets the new
    // arrangement.
    view->SaveTileList(CQuorXPSView::kLastUsedSlot);
    view->ClearDisplaySwitchLabels();
}

void CMainFrame::ResetActiveTileProcessing()
{
    CQuorXPSView* view = ActiveQuorXPSView();
    CVamasFile* file = nullptr;
    std::vector<int> blocks;
    // The tests run from left to right: file and blocks are filled only when there is a view to
    // ask.
    if (!view || !view->GetVamasFile(file) || !view->GetActiveTileBlockIndices(blocks))
        return;
    for (int index : blocks) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        // The original data must be back before the background and the region areas are calculated
        // at the end of this loop, or both would be derived from the processed data.
        block->RestoreOriginalData();
        block->UpdateTransmissionVariableIndex();
        block->SetCalibrationShift(0.0, 1, 1, 0);
        block->ClearProcessingHistory();
        CalculateBackground(*block, 0);
        CalculateRegionAreas(*block);
    }
    // Comes after the loop, so the sheet's history page shows the cleared histories of all the
    // blocks.
    UpdateProcessingSheet();
    view->RescaleAllTiles(false);
}

void CMainFrame::CopySelectionToNewColumn()
{
    CQuorXPSView* view = ActiveQuorXPSView();
    auto* browser = dynamic_cast<CBrowserPane*>(GetActiveBrowserView());
    CVamasFile* file = nullptr;
    if (!view || !view->GetVamasFile(file) || !browser)
        return;
    // Block indices start at 0, so the old count is the index of the first block added: with 10
    // blocks before and 13 after, the new ones are 10, 11 and 12.
    const int before = file->GetNumberOfBlocks();
    browser->Browser().CopyBlocks(true, true);
    // The file is asked for again after the copy. If the count has not grown there is nothing to
    // show, and the user's selection stays as it was.
    if (!view->GetVamasFile(file) || file->GetNumberOfBlocks() <= before)
        return;
    std::vector<int> added;
    for (int i = before; i < file->GetNumberOfBlocks(); ++i)
        added.push_back(i);
    // The old selection is dropped first, so that only the copies are selected when the tiles are
    // laid out.
    browser->Browser().ClearSelection(false);
    browser->Browser().SelectBlocks(added, false);
    view->DisplayOnePerTile(true, false, false);
}
