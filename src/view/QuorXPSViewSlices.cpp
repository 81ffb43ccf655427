// Stepping the active corresponding variable (the slice) of the blocks: of
// every block of the current file, or of the active tile's blocks only; and
// the normalisation switch of the active tile.
#include "view/QuorXPSView.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {
// The Normalise command's step while the display switch is on (0 to 3).
int g_switch_normalise_step = 0;
}  // namespace

bool CQuorXPSView::ChangeActiveVariables(bool active_tile_only, bool show_index,
                                         const std::function<void(CVamasBlock&)>& change)
{
    CVamasFile* file = nullptr;
    if (!GetVamasFile(file))
        return false;
    std::vector<int> blocks;
    if (active_tile_only) {
        if (!GetActiveTileBlockIndices(blocks))
            return false;
    } else {
        for (int i = 0; i < file->GetNumberOfBlocks(); ++i)
            blocks.push_back(i);
    }
    bool changed = false;
    for (int index : blocks) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        const int before = block->GetActiveVariableIndex();
        change(*block);
        changed = changed || block->GetActiveVariableIndex() != before;
    }
    // A step shows the index of the spectrum reached; a jump to the first or
    // last leaves the label as it was.
    if (CTileDisplay* tile = GetActiveTile(); show_index && tile && !tile->GetBlockIndices().empty())
        tile->m_corresponding_variable_index = 1;
    return changed;
}

void CQuorXPSView::StepSlices(int delta)
{
    if (ChangeActiveVariables(false, true, [delta](CVamasBlock& b) { b.StepActiveVariable(delta); }))
        RescaleAllTiles(true);
}

void CQuorXPSView::ResetSlices()
{
    ChangeActiveVariables(false, false, [](CVamasBlock& b) { b.SetActiveVariableIndex(0); });
    RescaleAllTiles(true);
}

void CQuorXPSView::LastSlices()
{
    ChangeActiveVariables(false, false, [](CVamasBlock& b) { b.SelectLastVariable(); });
    RescaleAllTiles(true);
}

void CQuorXPSView::StepOrdinateIndex(int delta)
{
    if (ChangeActiveVariables(true, true, [delta](CVamasBlock& b) { b.StepActiveVariable(delta); }))
        RescaleAllTiles(true);
}

void CQuorXPSView::ResetOrdinateIndex()
{
    ChangeActiveVariables(true, false, [](CVamasBlock& b) { b.SetActiveVariableIndex(0); });
    RescaleAllTiles(true);
}

void CQuorXPSView::LastOrdinateIndex()
{
    ChangeActiveVariables(true, false, [](CVamasBlock& b) { b.SelectLastVariable(); });
    RescaleAllTiles(true);
}

void CQuorXPSView::ToggleNormalise()
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return;
    if (!tile->m_toggle_label.empty()) {
        g_switch_normalise_step = (g_switch_normalise_step + 1) % 4;
        const int option = g_switch_normalise_step > 1 ? tile->m_normalise_point_toggle : tile->m_normalise_range_toggle;
        if (option >= 0 && option < GetTileCount())
            m_active_tile = option;
        ToggleDisplaySwitchOption();
        return;
    }
    WithActiveTile([](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
        const int independent = t.CycleNormaliseDisplay();
        t.CalcRanges(t.m_tile_index, dc, f, independent);
        SetDefaultTileDisplay(t, true);
    });
}
