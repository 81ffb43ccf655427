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
    for (qx::LogFont* f : {&tile->m_heading_font, &tile->m_describe_font, &tile->m_vertical_label_font,
                           &tile->m_horizontal_label_font, &tile->m_data_area_font})
        *f = font;
    for (qx::COLORREF* c : {&tile->m_heading_colour, &tile->m_describe_colour, &tile->m_vertical_label_colour,
                            &tile->m_horizontal_label_colour, &tile->m_data_area_colour})
        *c = colour;
    target->TilesChanged();
    target->SetDefaultTileDisplay(*tile);
}
