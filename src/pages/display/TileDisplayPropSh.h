// "Tile Display Parameters": the modal sheet in which the user edits the
// display settings of the active tile (geometry, both axes, displayed items
// and fonts, colours, global actions). It fills its six pages from a tile,
// and Apply or OK write them into the active tile or into every tile of the
// page. Sources: TileDisplayPropSh.cpp (running, applying, fonts),
// TileDisplayPropShTile.cpp (pages from a tile and back).
#pragma once

#include "pages/display/TileColourPage.h"
#include "pages/display/TileDsplyGlobal.h"
#include "pages/display/TileGeometryPage.h"
#include "pages/display/TileOptionPage.h"
#include "pages/display/XAxisSpec.h"
#include "pages/display/YAxisSpec.h"
#include "platform/PropertySheet.h"

#include <string>

class CTileDisplay;

class CTileDisplayPropSh : public qx::CPropertySheet {
public:
    explicit CTileDisplayPropSh(std::string caption = "Tile Display Parameters", int start_page = 0);

    // Fills the pages from `tile`, runs the sheet and on OK writes them back
    // into it; `title` is the title text the Display page shows. Returns 1.
    int EditTile(CTileDisplay& tile, const std::string& title);
    // Writes every page into `tile`: the ranges only for the active tile or
    // with Apply To All Tiles and the matching Include flag, the title only
    // for the active tile or with Include Title. Returns 1.
    int ApplyToTile(CTileDisplay& tile, int is_active_tile);
    // The view's apply handler: the sheet into the active tile (or every
    // tile of the page), then the edited shape lists into the active tile.
    void ApplyToView();
    // The shape lists edited in the shape editors (changed flags set) into
    // `tile` and the application's symbol list; the flags stay.
    static void ApplyEditedShapes(CTileDisplay& tile);

    int IsApplyToAllTiles() const { return m_global.m_apply_to_all; }
    int IsIncludeXRange() const { return m_global.m_include_x_range; }
    int IsIncludeYRange() const { return m_global.m_include_y_range; }
    void SetAllFonts(const qx::LogFont& font, qx::COLORREF colour);
    void GetAxesFont(qx::LogFont& font, qx::COLORREF& colour) const;
    void SetAxisLabelFonts(const qx::LogFont& font, qx::COLORREF colour);

    // The pages in the order of the application's page-order setting.
    void AddPagesInOrder();
    void FillPages(const CTileDisplay& tile, const std::string& title);

    CTileGeometryPage m_geometry;
    CXAxisSpec m_x_axis;
    CYAxisSpec m_y_axis;
    CTileOptionPage m_display;
    CTileColourPage m_colours;
    CTileDsplyGlobal m_global;

private:
    void WriteXAxis(CTileDisplay& tile, bool with_range) const;
    void WriteYAxis(CTileDisplay& tile, bool with_range) const;
    void WriteGeometry(CTileDisplay& tile) const;
    void WriteColours(CTileDisplay& tile) const;
};
