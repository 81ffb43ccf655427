/*
 * Shows the active tile's component colours and lets the user pick or edit one. Nothing is cached:
 * each drawing asks the display pages target for the tile again, so a change of active tile shows
 * at the next repaint. A left click only selects, while a right click selects, opens the colour
 * chooser and writes the result to the tile and the defaults.
 */
#include "pages/display/DrawColourSelectionList.h"

#include "pages/display/DisplayPagesTarget.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"
#include "settings/DisplaySettings.h"
#include "tiles/TileDisplay.h"

#include <algorithm>

bool CDrawColourSelectionList::TileColours(qx::COLORREF* colours, qx::COLORREF& background)
{
    IDisplayPagesTarget* target = GetDisplayPagesTarget();
    const CTileDisplay* tile = target ? target->GetActiveTile() : nullptr;
    if (!tile)
        return false;
    // Copies the whole table without a count, so the caller's array must have room for all 16
    // colours.
    std::copy(tile->m_colour_synth_comps.begin(), tile->m_colour_synth_comps.end(), colours);
    background = tile->m_colour_background;
    return true;
}

// Without an active tile the rows stand on the window colour.
qx::COLORREF CDrawColourSelectionList::ListBackground() const
{
    qx::COLORREF colours[16];
    qx::COLORREF background = 0;
    return TileColours(colours, background) ? background : qx::GetSysColour(qx::SysColour::Window);
}

void CDrawColourSelectionList::DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect)
{
    qx::COLORREF colours[16];
    qx::COLORREF background = 0;
    const qx::CPoint c = rect.CenterPoint();
    // With no tile there are no colours to show, so the row gets the symbol shape of its number in
    // system colours instead.
    if (!TileColours(colours, background)) {
        DrawRowText(dc, rect, qx::Format(" %d :", row), qx::GetSysColour(qx::SysColour::WindowText),
                    qx::GetSysColour(qx::SysColour::Window));
        DrawShapeSample(dc, c.x, c.y, row);
        return;
    }
    const qx::COLORREF colour = colours[row & 15];
    DrawRowText(dc, rect, qx::Format(" %d :", row), colour, background);
    DrawColourSwatch(dc, c.x, c.y, colour);
}

void CDrawColourSelectionList::Select(int row)
{
    // Drawing goes by m_selected while the control keeps a selection of its own, so both are set
    // here to stay in step. Without a control only the member changes.
    m_selected = row;
    if (qx::CListCtrl* list = Control()) {
        list->ClearSelection();
        list->SetSelected(row, true);
        list->Invalidate();
    }
}

void CDrawColourSelectionList::SetSelectedRow(int row)
{
    if (row == -1)
        Select(15);
    else if (row >= 0 && row < 16)
        Select(row);
}

void CDrawColourSelectionList::OnLButtonDown(const qx::ListMouseEvent& event)
{
    if (event.hit.row >= 0 && event.hit.row < GetRowCount() && event.hit.column == 0)
        Select(event.hit.row);
}

// Choosing a colour changes the active tile, its blocks and the
// application's defaults at once.
void CDrawColourSelectionList::OnRButtonDown(const qx::ListMouseEvent& event)
{
    const int row = event.hit.row;
    if (row < 0 || row >= GetRowCount() || event.hit.column != 0)
        return;
    Select(row);
    IDisplayPagesTarget* target = GetDisplayPagesTarget();
    CTileDisplay* tile = target ? target->GetActiveTile() : nullptr;
    // The row is already selected at this point, so a right click without an active tile still
    // moves the selection.
    if (!tile || row > 15)
        return;
    CTileDisplay::ColourTable colours = tile->m_colour_synth_comps;
    // The chooser gets a copy as its custom colours; whatever it does to that copy is dropped, and
    // only the chosen colour is used.
    std::array<qx::COLORREF, 16> custom = colours;
    qx::COLORREF chosen = colours[static_cast<std::size_t>(row)];
    if (!qx::Desktop().ChooseColour(chosen, custom))
        return;
    // Only the clicked entry differs, but the full table is written: choosing red for row 5 sends
    // 16 colours with number 5 red.
    colours[static_cast<std::size_t>(row)] = chosen;
    target->SetActiveTileComponentColours(colours.data(), 16);
    if (CDisplaySettings* settings = GetDisplaySettings()) {
        settings->SetComponentColours(colours.data(), 16);
        // The tile must already hold the new colours here, because it is passed whole as the model
        // for later tiles.
        target->SetDefaultTileDisplay(*tile);
    }
    target->TilesChanged();
    if (Control())
        Control()->Invalidate();
}
