/*
 * Carries display settings from the active tile, or from a property sheet, to the other tiles and
 * to the default tile display. A change is made on the active tile first, then spread by
 * ApplyTileDisplayToAllTiles or by the sheet's own loop, and each tile touched has its header,
 * layout and ranges worked out again before the page is laid out and invalidated. While the
 * display switch is on, RefreshDisplaySwitch rebuilds its tiles from the active one.
 */
#include "view/QuorXPSView.h"

#include "pages/display/TileDisplayPropSh.h"
#include "vamas/VamasFile.h"

// Static, so the step is shared by all views and does not follow the active tile when another is
// chosen; it runs 0, 1, 2, 3 and back to 0.
int CQuorXPSView::YAxisCycleStep = 0;

void CQuorXPSView::ApplyTileDisplayToAllTiles(bool include_active, bool copy_ordinate_range)
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file) || !HasActiveTile())
        return;
    auto dc = PreparedClientDC();
    // Taken by value: with include_active the loop also recalculates the active tile, and the
    // tiles after it must still get the settings as they stood at the start.
    const CTileDisplay source = m_tiles[m_active_tile];
    for (int i = 0; i < GetTileCount(); ++i) {
        CTileDisplay& tile = m_tiles[i];
        if (i != m_active_tile) {
            tile.CopyDisplaySettings(source);
            // The ordinate range passes only between tiles that both have no parent tile;
            // otherwise the target keeps its own limits.
            if (copy_ordinate_range && source.m_parent_tile_index < 0 && tile.m_parent_tile_index < 0) {
                tile.m_min_ordinate = source.m_min_ordinate;
                tile.m_max_ordinate = source.m_max_ordinate;
            }
        } else if (!include_active) {
            continue;
        }
        if (!tile.GetBlockIndices().empty()) {
            tile.UpdateHeader(file);
            tile.MatchFirstTileComment(m_tiles.front());
        }
        tile.CalcLayout(dc.get(), file);
        tile.CalcRanges(i, dc.get(), file, 0);
    }
    RelayoutTiles();
    Invalidate();
}

void CQuorXPSView::OnApplyTileDisplay(CTileDisplayPropSh& sheet)
{
    CVamasFile* file = nullptr;
    auto dc = PreparedClientDC();
    if (!m_view_document || !GetVamasFile(file) || !dc)
        return;
    // Edited shapes go to the active tile before either branch, so the later steps work on a tile
    // that already has them.
    if (CTileDisplay* tile = GetActiveTile())
        CTileDisplayPropSh::ApplyEditedShapes(*tile);
    const auto rebuild = [&](int i) {
        CTileDisplay& tile = m_tiles[i];
        if (!tile.GetBlockIndices().empty()) {
            tile.UpdateHeader(file);
            tile.MatchFirstTileComment(m_tiles.front());
        }
        tile.CalcLayout(dc.get(), file);
        tile.CalcRanges(i, dc.get(), file, 0);
        tile.ReleaseImageCache();
    };
    if (sheet.IsApplyToAllTiles() && HasActiveTile()) {
        CTileDisplay& active = m_tiles[m_active_tile];
        // The active tile takes the sheet's settings ahead of the loop because the range and
        // source energy read next serve as the reference for every tile.
        sheet.ApplyToTile(active, 1);
        double lo = 0.0, hi = 0.0;
        // Zero marks "no range": the loop hands the range on only if both limits are positive, so
        // limits of 0 and 500 leave each tile's range alone.
        if (!active.GetOrdinateRangePerSecond(file, lo, hi, 0))
            lo = hi = 0.0;
        const double reference = active.GetCurrentSourceEnergy(file);
        for (int i = 0; i < GetTileCount(); ++i) {
            CTileDisplay& tile = m_tiles[i];
            sheet.ApplyToTile(tile, i == m_active_tile ? 1 : 0);
            if (lo > 0.0 && hi > 0.0 && sheet.IsIncludeYRange())
                tile.SetOrdinateRangePerSecond(file, lo, hi, 0);
            if (reference > 0.0 && sheet.IsIncludeXRange())
                tile.ShiftAbscissaBySourceEnergy(file, reference);
            rebuild(i);
        }
        RelayoutTiles();
        RefreshDisplaySwitch();
        Invalidate();
    } else if (HasActiveTile()) {
        sheet.ApplyToTile(m_tiles[m_active_tile], 1);
        RefreshDisplaySwitch();
        StoreTileTitle(m_active_tile);
        rebuild(m_active_tile);
        RelayoutTiles();
        Invalidate();
    }
    // Comes last because both branches index m_tiles by m_active_tile; it also runs when there was
    // no active tile and neither branch was taken.
    SetActiveTile(-1, 0, 1);
}

void CQuorXPSView::GetActiveTileDisplay(CTileDisplay& tile) const
{
    // With no active tile the caller's object is overwritten with default settings, not left as it
    // was.
    static const CTileDisplay no_tile;
    const CTileDisplay* active = GetActiveTile();
    tile = active ? *active : no_tile;
}

bool CQuorXPSView::SetActiveTileDisplay(const CTileDisplay& tile)
{
    CTileDisplay* active = GetActiveTile();
    if (!active)
        return false;
    *active = tile;
    SetDefaultTileDisplay(tile, true);
    return true;
}

void CQuorXPSView::SetActiveTileFonts(const qx::LogFont& font, qx::COLORREF colour)
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return;
    tile->SetTextFonts(font, colour);
    // The active tile is included so that its own header and layout are recalculated with the new
    // fonts; ordinate ranges stay as they are.
    ApplyTileDisplayToAllTiles(true, false);
    Invalidate();
    if (const CTileDisplay* active = GetActiveTile())
        SetDefaultTileDisplay(*active, true);
}

void CQuorXPSView::OnApplyTileDisplayToAll()
{
    CVamasFile* file = nullptr;
    if (CTileDisplay* tile = GetActiveTile(); tile && GetVamasFile(file)) {
        if (auto dc = PreparedClientDC())
            tile->StepAbscissa(file, dc.get(), 0.0, 1, 0, 0.1, 0, 0, 0);
        // Set before the spread below, so that the copy taken from the active tile already carries
        // the baseline flag.
        if (tile->m_use_log_scale && tile->m_min_ordinate < 0.0) {
            tile->m_zero_baseline = 1;
            DefaultTileDisplay.m_zero_baseline = 1;
        }
        Invalidate();
    }
    ApplyTileDisplayToAllTiles(false, true);
}

void CQuorXPSView::OnToggleYAxis()
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return;
    CTileDisplay& defaults = DefaultTileDisplay;
    switch (YAxisCycleStep) {
    case 0:
    case 1: {
        tile->m_label_x_axis = tile->m_display_string_on_x_axis = 1;
        // The new state comes from the active tile alone and is written to the defaults too, so
        // the two agree afterwards even if they differed. Steps 0 and 1 both flip it: labels that
        // are on go off at the first call and on again at the second, then step 2 shows comments
        // and parameters and step 3 hides them.
        const int on = tile->m_label_y_axis ? 0 : 1;
        for (CTileDisplay* t : {tile, &defaults})
            t->m_label_y_axis = t->m_display_string_on_y_axis = t->m_draw_graph_box = on;
        break;
    }
    case 2:
        for (CTileDisplay* t : {tile, &defaults})
            t->m_draw_block_comments = t->m_draw_acquisition_parameters = 1;
        break;
    default:
        for (CTileDisplay* t : {tile, &defaults})
            t->m_draw_block_comments = t->m_draw_acquisition_parameters = 0;
        break;
    }
    Invalidate();
    ApplyTileDisplayToAllTiles(false, true);
    RefreshDisplaySwitch();
    YAxisCycleStep = (YAxisCycleStep + 1) % 4;
}
