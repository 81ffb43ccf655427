// The "Colours" page of the tile display sheet: the tile's single colours
// and six 16-entry colour tables (edited through the colour dialog's
// custom colours, copied from one another or from the graph colour scale),
// its colour and component flags, and the shape editors.
#pragma once

#include "platform/Colour.h"
#include "platform/PropertyPage.h"

#include <array>
#include <functional>
#include <vector>

class CTileDisplay;

class CTileColourPage : public qx::CPropertyPage {
public:
    using ColourTable = std::array<qx::COLORREF, 16>;
    enum : int {
        kTileBackground = 1281,
        kRegionBackground = 1282,
        kPageBackground = 1283,
        k3DBackground = 1284,
        k3DFill = 1285,
        kResiduals = 1286,
        kSpectra = 1287,
        kSpectraBackground = 1288,
        kSynthComps = 1289,
        kSpectraFromComps = 1290,
        kCompsFromSpectra = 1291,
        kTraceFromSpectra = 1292,
        kBackgroundFromSpectra = 1293,
        kRegionMarkers = 1294,
        kEnvelope = 1295,
        kSpectraFromScale = 1296,
        kCompsFromScale = 1297,
        kEnvelopeFromSpectra = 1298,
        kSpectraFromTile = 1299,
        kSpectraFromTile2 = 1300,
        kUseScale = 1642,         // "Display Spectrum use Scale"
        kLightTile = 1787,        // colour-mode radio group, 1787 to 1792
        kShapeList = 1834,
        kShapeColourList = 1835,
    };

    // A flag check box and the tile switch it shows.
    struct Flag {
        int id;
        const char* caption;
        int CTileDisplay::*member;
    };
    static const std::vector<Flag>& Flags();
    static constexpr const char* kActivateScaleQuestion =
        "Custom Colour Scale is Currently Inactive.\n\nActivate 16 Colour Custom Colour Scale?";

    CTileColourPage();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The colours and flags from a tile and back (the page background is the application's).
    void FillFromTile(const CTileDisplay& tile);
    void WriteToTile(CTileDisplay& tile) const;

    qx::COLORREF m_tile_background = 0;
    qx::COLORREF m_3d_background = 0;
    qx::COLORREF m_3d_fill = 0;
    qx::COLORREF m_region_background = 0;
    qx::COLORREF m_page_background = 0;
    ColourTable m_spectra{};
    ColourTable m_spectra_bkgrd{};
    ColourTable m_synth_comps{};
    ColourTable m_residuals{};
    ColourTable m_region_limits{};
    ColourTable m_envelope{};
    std::vector<int> m_flags;  // by Flags() index
    int m_colour_mode = -1;

    int& FlagValue(int id);

private:
    void EditColour(qx::COLORREF& colour);
    // The colour dialog on a table's custom colours; true for OK (then modified).
    bool EditTable(ColourTable& table);
    // Fills the table as `fill` does, then edits it; Cancel restores it.
    void FillAndEdit(ColourTable& table, const std::function<void(ColourTable&)>& fill);
    ColourTable ScaleColours();
    void SpectraFromTile(int shift);
    void EditShapeList();
    void EditShapeColourList();
};
