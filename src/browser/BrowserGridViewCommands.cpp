/*
 * Fills the grid view's command table and carries out the block edits that need a dialog. Each
 * command pairs a handler with, where needed, an update function that enables or checks its menu
 * entry. Handlers work through m_browser, which holds the file and the selection, and then refresh
 * the grid with RebuildView or RebuildKeepingSelection. Edits that change labels or order must
 * renew the region list or the block order before that refresh. m_spectrum may be null, so
 * handlers test it before they touch the tiles.
 */
#include "browser/BrowserGridView.h"
#include "commands/CommandIds.h"

#include "browser/BrowserSpectrumView.h"
#include "browser/dialogs/EditBlockCommentDlg.h"
#include "browser/dialogs/EditExpVarRow.h"
#include "browser/dialogs/EditSpeciesTransDlg.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "settings/ImportSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {
// Commands the shell's browser pane serves (they open documents or files
// through the frame): disabled in a grid view without it.
constexpr int kBrowserCommandsOfThePane[] = {
    cmd::kAddRegions, cmd::kTimeToMassSelection,  // regions from labels, time to mass
    // exports
    cmd::kSaveTabAscii, cmd::kSaveMultiPak, cmd::kSaveSeparate, cmd::kSaveSimpleVamas, cmd::kSaveQuases,
    cmd::kSaveRFormat, cmd::kCopySpectra, cmd::kCopyPeakModel,
};
// Commands the browser never serves; the spectrum view does when it is active.
constexpr int kBrowserCommandsNever[] = {cmd::kEditBlockInfo, cmd::kEditBlockComment, cmd::kDynamicSims};

// The sort option of "Edit Experimental Variable by Row" and the text of the
// last comment search, kept while the program runs.
int g_exp_var_row_sort_option = 1;
std::string g_comment_search_text;
}  // namespace

// Returns the selected block numbers, or an empty list when there is nothing to edit; only an
// empty selection gives a message. A non-empty result guarantees that the file exists and that its
// front block is not null, which lets callers read their dialog values from that block. The other
// blocks are not tested here.
std::vector<int> CBrowserGridView::SelectedForEditing() const
{
    std::vector<int> blocks;
    if (m_browser.GetSelectedBlocks(blocks, false) == 0) {
        qx::Desktop().Message("No Block Selected in Browser");
        return {};
    }
    const CVamasFile* file = m_browser.GetVamasFile();
    if (file == nullptr || file->GetBlock(blocks.front()) == nullptr)
        return {};
    return blocks;
}

// The document is told before the grid is rebuilt. Callers that changed labels or abscissae renew
// the region list themselves first, as this method does not.
void CBrowserGridView::BlocksEdited()
{
    if (IBrowserDocument* document = m_browser.GetDocument())
        document->BlocksChanged();
    RebuildView();
}

// Labels are read from the first selected block but written to the whole selection: with blocks 3,
// 5 and 9 selected, the dialog opens with the labels of 3, and OK gives all three the same pair.
void CBrowserGridView::EditSpeciesTransition()
{
    CVamasFile* file = m_browser.GetVamasFile();
    // The file is tested first so that the "No Block Selected" message does not appear when no
    // file is open.
    const std::vector<int> blocks = file != nullptr ? SelectedForEditing() : std::vector<int>{};
    if (blocks.empty())
        return;
    CEditSpeciesTransDlg dlg;
    file->GetBlock(blocks.front())->GetSpeciesLabel(dlg.m_species);
    file->GetBlock(blocks.front())->GetTransitionLabel(dlg.m_transition);
    if (dlg.DoModal() != qx::IDOK)
        return;
    for (int b : blocks) {
        // Only the front block was checked for null, so the rest are tested here.
        if (CVamasBlock* block = file->GetBlock(b)) {
            block->SetSpeciesLabel(dlg.m_species);
            block->SetTransitionLabel(dlg.m_transition);
        }
    }
    // The order matters: the region list is made from the new labels, then the block order notice
    // goes out, and the grid is rebuilt last from the finished list.
    file->BuildSpectralRegionList();
    CBrowserView::BlockOrderChanged(m_browser.GetDocument());
    RebuildView();
}

void CBrowserGridView::SearchBlockComments()
{
    if (!HasFile())
        return;
    CEditBlockCommentDlg dlg("Search VAMAS Block Comments");
    dlg.m_text = g_comment_search_text;
    if (dlg.DoModal() != qx::IDOK)
        return;
    // Kept before the search runs, so a text without matches is offered again next time; Cancel
    // leaves the former text in place.
    g_comment_search_text = dlg.m_text;
    const std::vector<int> matches = m_browser.SearchBlockComments(dlg.m_text);
    if (matches.empty()) {
        qx::Desktop().Message("No matches found in Block Comments");
        return;
    }
    // Without a spectrum view the search still reports its count, but no tiles change.
    if (m_spectrum != nullptr)
        m_spectrum->DisplayTilesByRow(matches);
    qx::Desktop().Message(qx::Format("String(s) matched %d VAMAS blocks", static_cast<int>(matches.size())));
}

// Gives the selected blocks one value of the current label variable and then reorders the blocks
// by the chosen option. Depending on that option the edit may be left out and only the reordering
// done.
void CBrowserGridView::EditExpVariableByRow()
{
    CVamasFile* file = m_browser.GetVamasFile();
    const std::vector<int> blocks = file != nullptr ? SelectedForEditing() : std::vector<int>{};
    if (blocks.empty())
        return;
    CEditExpVarRow dlg;
    file->GetLabelVariableName(dlg.m_label);
    // The formatting call needs a second output, which the dialog has no use for.
    std::string ignored;
    file->FormatBlockLabelVariableValue(blocks.front(), &dlg.m_value, ignored);
    dlg.m_sort_option = g_exp_var_row_sort_option;
    if (dlg.DoModal() != qx::IDOK)
        return;
    g_exp_var_row_sort_option = dlg.m_sort_option;
    // Options 0 to 2 rename the variable and write the value to the selected blocks. Another
    // option, say 3, skips both steps and goes straight to the reordering.
    if (dlg.m_sort_option >= 0 && dlg.m_sort_option <= 2) {
        file->SetLabelVariableNameAndUnits(dlg.m_label, kUnitsDimensionless);
        for (int b : blocks)
            file->SetBlockLabelVariableValue(b, dlg.m_value);
    }
    // Reordering comes after the values are written, so it can work with the new ones; the notice
    // and the rebuild then follow the final order.
    m_browser.ReorderBlocks(m_browser.GetDocument(), dlg.m_sort_option);
    CBrowserView::BlockOrderChanged(m_browser.GetDocument());
    RebuildView();
}

// Called to register the commands, not to run them. The lambdas outlive this call, so they capture
// the loop entries and the local helper by value; capturing these by reference would leave them
// dangling.
void CBrowserGridView::AddBrowserCommands()
{
    const auto reset_order_state = [this] {
        if (CVamasFile* file = m_browser.GetVamasFile())
            file->GetExperiment().SetBrowserOrderState(0);
    };

    // Display and order switches: rebuild keeping the selection and the tiles;
    // some reset the header's browser-order state first.
    struct Switch {
        int id;
        // When set, the handler puts the experiment's browser-order state back to 0 before
        // toggling.
        bool resets_order_state;
        void (CBrowserView::*toggle)();
        bool (CBrowserView::*shown)() const;
    };
    for (const Switch& sw :
         {Switch{cmd::kDisplayVbIndex, false, &CBrowserView::ToggleShowBlockIndex, &CBrowserView::GetShowBlockIndex},
          Switch{cmd::kDisplaySampleId, true, &CBrowserView::ToggleShowSampleId, &CBrowserView::GetShowSampleId},
          Switch{cmd::kDisplayBlockIndex, false, &CBrowserView::ToggleShowBlockOrder, &CBrowserView::GetShowBlockOrder},
          Switch{cmd::kHeaderWithExpVariable, true, &CBrowserView::ToggleShowExpVariable,
                 &CBrowserView::GetShowExpVariable}}) {
        AddCommand(
            sw.id,
            [this, reset_order_state, sw] {
                // The state is reset before the rebuild starts, so the new grid is already built
                // with state 0.
                if (sw.resets_order_state)
                    reset_order_state();
                RebuildKeepingSelection([this, sw] { (m_browser.*sw.toggle)(); });
            },
            [this, sw](qx::CCmdUI& ui) { ui.SetCheck((m_browser.*sw.shown)() ? 1 : 0); });
    }
    // The numbers are the values SetColumnOrder takes. Choosing the checked entry again returns to
    // order 1: with order 2 active, a second "reverse" gives 1, and none of the three entries is
    // checked.
    for (const auto& [id, order] : {std::pair{cmd::kReverseColumns, 2}, std::pair{cmd::kEnergyOrderColumns, 4},
                                    std::pair{cmd::kAlphabeticOrderColumns, 3}}) {
        // The init-capture makes a plain copy of the structured binding, which C++17 does not let
        // a lambda capture by name.
        AddCommand(
            id,
            [this, reset_order_state, order = order] {
                reset_order_state();
                RebuildKeepingSelection([this, order] { m_browser.SetColumnOrder(order); });
            },
            [this, order = order](qx::CCmdUI& ui) { ui.SetCheck(m_browser.GetColumnOrder() == order ? 1 : 0); });
    }
    AddCommand(cmd::kReorderRegionHeaders, [this] {
        if (m_browser.GetHeaderClicks().empty()) {
            m_browser.ReorderRegionsByHeaderClicks();  // only resets the order state
            return;
        }
        // The reordering runs inside the rebuild, so the selection is carried over to the new
        // columns.
        RebuildKeepingSelection([this] { m_browser.ReorderRegionsByHeaderClicks(); });
    });
    AddCommand(cmd::kNextExpVariable, [this] {
        if (CVamasFile* file = m_browser.GetVamasFile()) {
            RebuildKeepingSelection([file] { file->NextLabelVariable(); });
            if (m_spectrum != nullptr)
                m_spectrum->RefreshAllTiles();
        }
    });
    AddCommand(cmd::kPreviousExpVariable, [this] {
        if (CVamasFile* file = m_browser.GetVamasFile())
            RebuildKeepingSelection([file] { file->PreviousLabelVariable(); });
    });
    AddCommand(
        cmd::kToggleRowLabels,
        [this] {
            CVamasFile* file = m_browser.GetVamasFile();
            if (file == nullptr)
                return;
            // Turns any non-zero mode into 0 and 0 into 1, so a mode of 2 goes to 0 first and to 1
            // on the next use.
            RebuildKeepingSelection([file] { file->m_row_label_mode = file->m_row_label_mode != 0 ? 0 : 1; });
            // Files made later start in the same mode.
            if (CImportSettings* settings = GetImportSettings())
                settings->m_row_label_mode = file->m_row_label_mode;
        },
        [this](qx::CCmdUI& ui) { ui.Enable(HasFile()); });

    // Selections.
    AddCommand(cmd::kSelectAll, [this] {
        // Acts on every open browser, not just this one, and each view then notifies its own
        // listener.
        for (CBrowserView* view : CBrowserView::AllBrowserViews()) {
            view->SelectAll(true);
            view->SelectionChanged();
        }
    });
    // Matching blocks in every open file; the "and Display" forms then show
    // each file's selection one block per tile.
    struct Match {
        int id;
        // Passed unchanged to SelectMatchingBlocksAllFiles as the matching rule.
        int mode;
        bool display;
    };
    for (const Match& match : {Match{cmd::kSelectMatching, 0, false}, Match{cmd::kSelectAndDisplayMatching, 0, true},
                               Match{cmd::kSelectByBlockId, 1, false}, Match{cmd::kSelectAndDisplayByBlockId, 1, true},
                               Match{cmd::kSelectBySampleId, 2, false}, Match{cmd::kSelectByBlockIndex, 4, false}}) {
        AddCommand(match.id, [this, match] {
            // A false result is reported as too many blocks and ends the command, so the display
            // forms leave the tiles alone.
            if (!m_browser.SelectMatchingBlocksAllFiles(match.mode)) {
                qx::Desktop().Message("Too many selected blocks!", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
                return;
            }
            if (match.display)
                CBrowserView::DisplaySelectionAllFiles();
        });
    }
    // Steps from the active tile's blocks; they need the spectrum view.
    using Step = CBrowserView::Step;
    for (const auto& [id, step] : {std::pair{cmd::kSelectLeft, Step::Left}, std::pair{cmd::kSelectRight, Step::Right},
                                   std::pair{cmd::kSelectUp, Step::Up}, std::pair{cmd::kSelectDown, Step::Down}}) {
        AddCommand(id, [this, step = step] {
            // The null test must come first, since the step starts from the active tile's blocks.
            // An empty result means there was nowhere to step, and the tiles stay.
            if (m_spectrum == nullptr || m_browser.SelectStep(step, m_spectrum->GetActiveTileBlocks(), false).empty())
                return;
            // Shows the selection as it stands after the step, one block per tile, in place of the
            // existing tiles.
            m_spectrum->DisplayOnePerTile(GetSelectedBlocks(), true);
        });
    }
    struct Move {
        int id;
        Step step;
        // False for the "adding" commands, which keep the existing tiles.
        bool replace;
    };
    for (const Move& move :
         {Move{cmd::kMoveLeft, Step::Left, true}, Move{cmd::kMoveRight, Step::Right, true},
          Move{cmd::kMoveUp, Step::Up, true}, Move{cmd::kMoveDown, Step::Down, true},
          Move{cmd::kMoveUpAdding, Step::Up, false}, Move{cmd::kMoveDownAdding, Step::Down, false}}) {
        AddCommand(move.id, [this, move] {
            if (m_spectrum == nullptr)
                return;
            // One target gets its own tile, while several are overlaid in a single one. Moving up
            // with "adding" and two targets therefore leaves the old tiles and adds one tile with
            // both blocks.
            const std::vector<int> targets = m_browser.MoveStep(move.step, m_spectrum->GetActiveTileBlocks(), true);
            if (targets.size() == 1)
                m_spectrum->DisplayOnePerTile(targets, move.replace);
            else if (!targets.empty())
                m_spectrum->DisplayManyPerTile(targets, move.replace);
        });
    }

    // Shared by the commands that edit the selection; their handlers still test file and selection
    // themselves.
    const auto file_and_selection = [this](qx::CCmdUI& ui) { ui.Enable(HasFile() && HasSelection()); };
    AddCommand(cmd::kSpeciesTransition, [this] { EditSpeciesTransition(); }, file_and_selection);
    AddCommand(cmd::kEditExpVariableByRow, [this] { EditExpVariableByRow(); }, file_and_selection);
    AddCommand(cmd::kFindComment, [this] { SearchBlockComments(); });
    AddCommand(cmd::kCopyPasteBlocks, [this] {
        // The count decides on the rebuild: when nothing was copied the grid is left as it is.
        if (m_browser.CopyBlocks(false, true) > 0)
            RebuildView();
    });
    AddCommand(cmd::kDeleteBlocks, [this] {
        if (m_browser.DeleteSelectedBlocks() > 0)
            RebuildView();
    });
    AddCommand(cmd::kSelectLineShapeBlocks, [] { CBrowserView::SelectLineshapeBlocksAllFiles(); });
    AddCommand(cmd::kDisplaySelectionAllFiles, [] { CBrowserView::DisplaySelectionAllFiles(); });
    AddCommand(cmd::kSelectWithComponents, [this] { m_browser.SelectBlocksWithComponents(true); });
    AddCommand(cmd::kSelectWithFitMarker, [this] { m_browser.SelectBlocksWithFitMarker(); });
    AddCommand(cmd::kSelectWithRegions, [this] { m_browser.SelectBlocksWithRegions(true); });
    AddCommand(cmd::kSelectProcessed, [this] { m_browser.SelectProcessedBlocks(); });

    // Registers the commands whose handlers live with the edit dialogs.
    AddEditCommands();
    for (int id : kBrowserCommandsOfThePane)
        AddUpdate(id, [](qx::CCmdUI& ui) { ui.Enable(false); });
    // Only an update function is added for these ids, so the entries show as disabled and have no
    // handler here.
    for (int id : kBrowserCommandsNever)
        AddUpdate(id, [](qx::CCmdUI& ui) { ui.Enable(false); });
}
