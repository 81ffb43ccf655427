/*
 * Runs the tile display sheet and carries its result to the tiles. EditTile fills the pages, shows
 * the sheet and calls ApplyToTile on OK, while ApplyToView hands the sheet to the target. Edited
 * shape lists live in the class-wide tables of the two shape dialogs, and their changed flags
 * decide whether they are copied.
 */
#include "pages/display/TileDisplayPropSh.h"

#include "pages/display/ColoursAndShapesDlg.h"
#include "pages/display/DisplayPagesTarget.h"
#include "pages/display/DrawShapesDialog.h"
#include "settings/DisplaySettings.h"
#include "tiles/TileDisplay.h"

CTileDisplayPropSh::CTileDisplayPropSh(std::string caption, int start_page)
    : CPropertySheet(std::move(caption), start_page)
{
}

void CTileDisplayPropSh::AddPagesInOrder()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    // Without settings the default order is used. The pages are members of the sheet, and adding
    // them does not fill them.
    switch (settings ? settings->m_tile_display_page_order : 0) {
    case 1:
        for (qx::CPropertyPage* page : std::initializer_list<qx::CPropertyPage*>{
                 &m_display, &m_x_axis, &m_y_axis, &m_geometry, &m_colours, &m_global})
            AddPage(*page);
        break;
    case 2:
        for (qx::CPropertyPage* page : std::initializer_list<qx::CPropertyPage*>{
                 &m_display, &m_colours, &m_x_axis, &m_y_axis, &m_geometry, &m_global})
            AddPage(*page);
        break;
    default:
        for (qx::CPropertyPage* page : std::initializer_list<qx::CPropertyPage*>{
                 &m_x_axis, &m_y_axis, &m_geometry, &m_display, &m_colours, &m_global})
            AddPage(*page);
        break;
    }
}

// The pages are added once and refilled on each run. Cancel also returns 1, so the result does not
// tell whether the tile changed.
int CTileDisplayPropSh::EditTile(CTileDisplay& tile, const std::string& title)
{
    if (GetPageCount() == 0)
        AddPagesInOrder();
    FillPages(tile, title);
    m_global.m_apply_to_all = 0;
    // Both flags are cleared before the sheet opens, so that afterwards they report only shape
    // edits made during this run.
    CDrawShapesDialog::ClearChanged();
    CColoursAndShapesDlg::ClearChanged();
    if (DoModal() != qx::IDOK)
        return 1;
    ApplyToTile(tile, 1);
    IDisplayPagesTarget* target = GetDisplayPagesTarget();
    if (GetDisplaySettings() && target) {
        if (CDrawShapesDialog::IsChanged())
            CDrawShapesDialog::CopyShapesToApp();
        if (CColoursAndShapesDlg::IsChanged())
            CColoursAndShapesDlg::CopyShapesToApp();
        target->RefreshQuantificationSheet();
    }
    if (target)
        target->TilesChanged();
    return 1;
}

int CTileDisplayPropSh::ApplyToTile(CTileDisplay& tile, int is_active_tile)
{
    const bool all = m_global.m_apply_to_all != 0;
    // For a tile that is not active, the Include flag counts only together with Apply To All; the
    // title below needs just its own flag.
    WriteXAxis(tile, is_active_tile == 1 || (all && m_global.m_include_x_range));
    WriteYAxis(tile, is_active_tile == 1 || (all && m_global.m_include_y_range));
    WriteGeometry(tile);
    m_display.WriteToTile(tile, is_active_tile == 1 || m_global.m_include_title);
    WriteColours(tile);
    if (CDisplaySettings* settings = GetDisplaySettings()) {
        settings->m_view_background_colour = m_colours.m_page_background & 0xFFFFFF;
        // Comes after the page writes because the settings and the default tile are taken from the
        // finished tile.
        tile.StoreColoursInSettings();
        if (IDisplayPagesTarget* target = GetDisplayPagesTarget())
            target->SetDefaultTileDisplay(tile);
    }
    return 1;
}

void CTileDisplayPropSh::ApplyToView()
{
    if (IDisplayPagesTarget* target = GetDisplayPagesTarget())
        target->ApplyDisplaySheet(*this);
}

void CTileDisplayPropSh::ApplyEditedShapes(CTileDisplay& tile)
{
    int shapes[16];
    if (CDrawShapesDialog::IsChanged()) {
        CDrawShapesDialog::GetShapes(shapes, 16);
        tile.SetShapeSymbolList(shapes, 16);
        CDrawShapesDialog::CopyShapesToApp();
    }
    // Checked second, so when both dialogs were edited the list from the colours and shapes dialog
    // wins.
    if (CColoursAndShapesDlg::IsChanged()) {
        CColoursAndShapesDlg::GetShapes(shapes, 16);
        tile.SetShapeSymbolList(shapes, 16);
        CColoursAndShapesDlg::CopyShapesToApp();
    }
}

void CTileDisplayPropSh::SetAllFonts(const qx::LogFont& font, qx::COLORREF colour)
{
    SetAxisLabelFonts(font, colour);
    m_display.m_title_font = m_display.m_header_font = m_display.m_axes_font = font;
    m_display.m_title_colour = m_display.m_header_colour = m_display.m_axes_colour = colour;
}

void CTileDisplayPropSh::GetAxesFont(qx::LogFont& font, qx::COLORREF& colour) const
{
    font = m_display.m_axes_font;
    colour = m_display.m_axes_colour;
}

void CTileDisplayPropSh::SetAxisLabelFonts(const qx::LogFont& font, qx::COLORREF colour)
{
    m_x_axis.SetLabelFont(font, colour);
    m_y_axis.SetLabelFont(font, colour);
}
