/*
 * Starts the font dialog on the active tile's data-area font and colour and passes an accepted
 * choice to the target, which does the writing.
 */
#include "pages/display/SetAllTileFonts.h"

#include "pages/display/DisplayPagesTarget.h"
#include "pages/display/PageFont.h"
#include "tiles/TileDisplay.h"

void SetAllTileFonts()
{
    IDisplayPagesTarget* target = GetDisplayPagesTarget();
    CTileDisplay* tile = target ? target->GetActiveTile() : nullptr;
    if (!tile)
        return;
    qx::LogFont font = tile->m_data_area_font;
    qx::COLORREF colour = tile->m_data_area_colour;
    if (!ChooseDisplayFont(font, colour))
        return;
    target->SetActiveTileFonts(font, colour);
}
