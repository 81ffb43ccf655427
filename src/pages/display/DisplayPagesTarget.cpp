/*
 * Holds the one target through which display pages reach the active view, and the default ways of
 * writing its tiles. The pointer is not owned, so whoever installs a target must replace it or set
 * null before destroying it. Each default does nothing without an active tile.
 */
#include "pages/display/DisplayPagesTarget.h"

#include "pages/display/TileDisplayPropSh.h"
#include "tiles/TileDisplay.h"

namespace {
IDisplayPagesTarget* g_target = nullptr;
}

IDisplayPagesTarget* GetDisplayPagesTarget()
{
    return g_target;
}

void SetDisplayPagesTarget(IDisplayPagesTarget* target)
{
    g_target = target;
}

void IDisplayPagesTarget::ApplyDisplaySheet(CTileDisplayPropSh& sheet)
{
    CTileDisplay* active = GetActiveTile();
    if (!active)
        return;
    // The flag passed is 1 for the active tile alone.
    if (sheet.IsApplyToAllTiles()) {
        for (CTileDisplay* tile : GetPageTiles())
            if (tile)
                sheet.ApplyToTile(*tile, tile == active ? 1 : 0);
    } else {
        sheet.ApplyToTile(*active, 1);
    }
    // Edited shapes go to the active tile only, even when the sheet applies to every tile.
    CTileDisplayPropSh::ApplyEditedShapes(*active);
    TilesChanged();
}

void IDisplayPagesTarget::SetActiveTileFonts(const qx::LogFont& font, qx::COLORREF colour)
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return;
    tile->SetTextFonts(font, colour);
    TilesChanged();
    SetDefaultTileDisplay(*tile);
}

bool IDisplayPagesTarget::SetActiveTileComponentColours(const qx::COLORREF* colours, int count)
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return false;
    // No refresh happens here; the caller has to call TilesChanged.
    tile->SetSynthCompColours(colours, count, 1);
    return true;
}
