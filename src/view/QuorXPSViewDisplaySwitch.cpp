// The display switch: the page shows one copy of the active tile per
// switchable display option, each captioned with the option and its state;
// a click flips an option on every copy, and leaving asks whether the
// chosen options go to the tile the user came from.
#include "view/QuorXPSView.h"

#include "platform/DesktopServices.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

namespace {
// The view's scroll position on entering, for leaving.
qx::CPoint g_switch_scroll_position;
}  // namespace

void CQuorXPSView::RunDisplaySwitch(bool toggle)
{
    CVamasBlock* block = nullptr;
    CVamasFile* file = nullptr;
    int mode = 0;
    if (!m_view_document || !GetActiveBlock(block) || !block || !GetVamasFile(file))
        return;
    if (GetExperimentMode(mode) && mode == kModeMAPSV)
        return;
    CTileDisplay* active = GetActiveTile();
    if (!active)
        return;
    const bool switch_on = !active->m_toggle_label.empty();
    if (!toggle && switch_on) {
        const CTileDisplay chosen = *active;
        const bool apply = qx::Desktop().Ask("Apply Tile Display Options?");
        RestoreTileDisplayMemory(kSwitchSlot);
        const int entered = m_saved_tiles[kSwitchSlot].active_tile;
        if (apply) {
            ScrollToPosition(g_switch_scroll_position);
            m_active_tile = entered;
            if (CTileDisplay* tile = GetActiveTile()) {
                tile->CopyDisplayToggles(chosen);
                RelayoutTiles();
                SetActiveTile(m_active_tile, 0, 0);
                tile = GetActiveTile();
                tile->UpdateHeader(file);
                tile->MatchFirstTileComment(m_tiles.front());
                for (CTileDisplay& t : m_tiles)
                    t.ClearToggleLabel();
                chosen.StoreColoursInSettings();
                // New tiles take all the chosen tile's settings, also those
                // changed on the switch that are no options of it.
                SetDefaultTileDisplay(chosen, false);
                RescaleAllTiles(false);
            }
        } else {
            m_active_tile = entered;
            RelayoutTiles();
            SetActiveTile(m_active_tile, 0, 0);
            for (CTileDisplay& t : m_tiles)
                t.ClearToggleLabel();
            RescaleAllTiles(false);
            ScrollToPosition(g_switch_scroll_position);
            g_switch_scroll_position = qx::CPoint(0, 0);
        }
        Invalidate();
        return;
    }
    if (!toggle && !switch_on) {
        g_switch_scroll_position = GetScrollPosition();
        SaveTileList(kSwitchSlot);
    }
    for (CTileDisplay& t : m_tiles)
        t.ReleaseImageCache();
    CTileDisplay base = *active;
    base.m_parent_tile_index = -1;
    const int count = base.GetDisplayToggle(-1, 0);
    m_tiles.resize(static_cast<std::size_t>(count), NewTile());
    m_active_tile = std::max(0, std::min(m_active_tile, count - 1));
    if (toggle && switch_on)
        base.GetDisplayToggle(m_active_tile, 1);
    LabelSwitchTiles(base, file);
    UpdatePageCountForTiles();
    RelayoutTiles();
    RescaleAllTiles(false);
    Invalidate();
}

void CQuorXPSView::LabelSwitchTiles(const CTileDisplay& base, CVamasFile* file)
{
    for (int l = 0; l < GetTileCount(); ++l) {
        CTileDisplay& tile = m_tiles[static_cast<std::size_t>(l)];
        tile = base;
        tile.GetDisplayToggle(l, 0);
        if (!tile.GetBlockIndices().empty()) {
            tile.UpdateHeader(file);
            tile.MatchFirstTileComment(m_tiles.front());
        }
    }
}

void CQuorXPSView::ToggleDisplaySwitchOption()
{
    const CTileDisplay* tile = GetActiveTile();
    if (tile && !tile->m_toggle_label.empty())
        RunDisplaySwitch(true);
}

void CQuorXPSView::RefreshDisplaySwitch()
{
    CVamasFile* file = nullptr;
    const CTileDisplay* tile = GetActiveTile();
    if (!m_view_document || !GetVamasFile(file) || !tile || tile->m_toggle_label.empty())
        return;
    const CTileDisplay base = *tile;
    LabelSwitchTiles(base, file);
    RelayoutTiles();
}

int CQuorXPSView::ClearDisplaySwitchLabels()
{
    for (CTileDisplay& tile : m_tiles)
        tile.ClearToggleLabel();
    return GetTileCount();
}
