/*
 * Shows the active block's history in a virtual list and edits it by row selection. LoadHistory
 * sets just the row count, and RowText fetches each line from the block when the list asks for it.
 * Apply Selection, Remove and Undo all go through Rebuild, which copies the lines, filters them
 * with KeptLines, replays the rest and then refreshes sheets and tile. The propagate flag is
 * edited in place, without a replay, and the two resets are left to the sheet.
 */
#include "pages/processing/ProcessHist.h"

#include "pages/processing/ProcessingContext.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

CProcessHist::CProcessHist() : CPropertyPage(159, "Processing History")
{
    AddList(kList, {}, qx::kStyleShowSelAlways);
    BeginRow();
    AddButton(kReset, "Reset", qx::kStyleGroup);
    AddButton(kPropagate, "Propagate Flag");
    AddButton(kApplySelection, "Apply Selection");
    EndRow();
    BeginRow();
    AddButton(kRemove, "Remove");
    AddButton(kUndo, "Undo");
    AddButton(kResetAll, "Reset All");
    EndRow();
    qx::CListCtrl& list = List(kList);
    // The list stores no text of its own. After a history change the row count must be set again
    // through LoadHistory, or the list would ask for the wrong number of rows.
    list.virtual_rows = true;
    list.on_get_text = [this](int row, int) { return RowText(row); };
    // The one column is as wide as the list.
    list.on_client_resized = [this] {
        // The list can be resized before LoadHistory has inserted the column, so the flag is
        // tested before the width is set. The width never drops below 100.
        qx::CListCtrl& shown = List(kList);
        if (m_column_inserted)
            shown.SetColumnWidth(0, std::max(shown.GetClientSize().cx, 100));
    };
    OnClicked(kReset, [this] {
        if (auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet()))
            sheet->ResetActiveBlock();
    });
    OnClicked(kPropagate, [this] { OnPropagateFlag(); });
    OnClicked(kApplySelection, [this] { Rebuild(Keep::Selected); });
    OnClicked(kRemove, [this] { Rebuild(Keep::Unselected); });
    OnClicked(kUndo, [this] { Rebuild(Keep::AllButLast); });
    OnClicked(kResetAll, [this] { OnResetAll(); });
}

bool CProcessHist::OnInitDialog()
{
    const bool result = CPropertyPage::OnInitDialog();
    auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet());
    LoadHistory(sheet ? sheet->GetActiveBlock() : nullptr);
    return result;
}

void CProcessHist::LoadHistory(const CVamasBlock* block)
{
    if (!HasWindow())
        return;
    qx::CListCtrl& list = List(kList);
    if (!m_column_inserted) {
        list.InsertColumn(0, "Processing Command", qx::ListAlign::Left, std::max(list.GetClientSize().cx, 100));
        m_column_inserted = true;
    }
    // Selected row numbers refer to the history shown before, so they are cleared before the new
    // count is set.
    list.ClearSelection();
    list.SetItemCount(block ? block->GetNumberOfHistoryEntries() : 0);
}

std::string CProcessHist::RowText(int row) const
{
    const auto* sheet = dynamic_cast<const CProcessingPrSh*>(GetSheet());
    const CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    std::string line;
    if (block && block->GetHistoryEntry(row, line) && line.size() < 1024)
        return line;
    return " ";
}

// "Int" becomes "Int Prop = FALSE", and a second toggle gives "Int" again. Anything that follows
// the suffix is cut off with it.
std::string CProcessHist::TogglePropagate(const std::string& line)
{
    const std::size_t at = line.find(kNoPropagate);
    return at == std::string::npos ? line + kNoPropagate : line.substr(0, at);
}

// Filters by position and then by content, keeping the order. For the lines "Int", "calc x",
// "Diff", AllButLast drops "Diff" for its position and "calc x" for its content, which leaves
// "Int". Rows beyond the end of `selected` count as unselected.
std::vector<std::string> CProcessHist::KeptLines(const std::vector<std::string>& lines,
                                                 const std::vector<bool>& selected, Keep keep)
{
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool is_selected = i < selected.size() && selected[i];
        const bool wanted = keep == Keep::Selected     ? is_selected
                            : keep == Keep::Unselected ? !is_selected
                                                       : i + 1 < lines.size();
        if (wanted && !qx::Contains(lines[i], "PCA") && !qx::Contains(lines[i], "calc"))
            kept.push_back(lines[i]);
    }
    return kept;
}

// Turns the list's selected row numbers into one flag per history line, ignoring rows outside
// 0..count-1. Without a window nothing is selected, so Keep::Selected then keeps no line and
// Keep::Unselected drops none for its position.
std::vector<bool> CProcessHist::SelectedRows(int count)
{
    std::vector<bool> selected(static_cast<std::size_t>(count), false);
    if (!HasWindow())
        return selected;
    for (int row : List(kList).GetSelectedRows())
        if (row >= 0 && row < count)
            selected[static_cast<std::size_t>(row)] = true;
    return selected;
}

void CProcessHist::OnPropagateFlag()
{
    auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet());
    CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    if (!block)
        return;
    const int count = block->GetNumberOfHistoryEntries();
    // The selection is copied first because LoadHistory below clears it, and the test for the
    // modified flag still needs it.
    const std::vector<bool> selected = SelectedRows(count);
    for (int i = 0; i < count; ++i) {
        std::string line;
        if (selected[static_cast<std::size_t>(i)] && block->GetHistoryEntry(i, line))
            block->SetHistoryEntry(i, TogglePropagate(line));
    }
    LoadHistory(block);
    // The flag is saved with the history line: closing must not lose it.
    IProcessingContext* context = sheet->Context();
    if (context && std::find(selected.begin(), selected.end(), true) != selected.end())
        context->SetModified();
}

// Rewrites the block's history with the lines chosen by `keep`. With no row selected,
// Keep::Selected leaves an empty history, which amounts to the raw data.
void CProcessHist::Rebuild(Keep keep)
{
    auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet());
    CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    if (!block)
        return;
    const int count = block->GetNumberOfHistoryEntries();
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::string line;
        // A line is pushed even if the read fails, so that indices in `lines` stay matched to the
        // list rows in SelectedRows.
        block->GetHistoryEntry(i, line);
        lines.push_back(line);
    }
    // Lines and selection are both gathered before the block is rebuilt, since the rebuild
    // replaces the history they come from. Recompute follows, and the sheets and the tile are
    // refreshed last so that they show the final data.
    CProcessingPrSh::RebuildBlock(*block, KeptLines(lines, SelectedRows(count), keep));
    CProcessingPrSh::Recompute(*block);
    sheet->RefreshOpenSheets();
    if (IProcessingContext* context = sheet->Context()) {
        context->RescaleActiveTile();
        context->SetModified();
    }
}

void CProcessHist::OnResetAll()
{
    // This reaches every spectrum in the active tile, while the Reset button takes the active
    // block alone, so it asks first.
    if (qx::Desktop().MessageBox("Reset Processing for EACH spectrum in the Active Display Tile?", "QuorXPS",
                                 qx::MsgButtons::YesNo, qx::MsgIcon::Question) == qx::MsgAnswer::No)
        return;
    if (auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet()))
        sheet->ResetProcessing();
}
