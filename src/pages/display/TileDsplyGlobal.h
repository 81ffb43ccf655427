// The "Global" page of the tile display sheet: the flags that extend Apply
// to every tile, and buttons that save or restore the display defaults,
// set all fonts and edit the tile's point shapes. The buttons act at once.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"
#include "platform/PropertyPage.h"

class CTileDsplyGlobal : public qx::CPropertyPage {
public:
    enum : int {
        kApplyToAll = 1500,
        kIncludeXRange = 1501,
        kIncludeYRange = 1502,
        kIncludeTitle = 1503,
        kSaveColours = 1510,
        kSaveSettings = 1511,
        kSaveFonts = 1512,
        kSavePageFormat = 1513,
        kSaveAltColours = 1514,
        kSaveAltSettings = 1515,
        kSaveAltFonts = 1516,
        kSaveAltPageFormat = 1517,
        kRestoreDefaults = 1518,
        kSetAllFonts = 1519,
        kEditShapes = 1520,
    };
    static constexpr const char* kRestoreQuestion = "Restore Default Display Settings from QuorXPS.DEF?";

    CTileDsplyGlobal();
    void DoDataExchange(qx::CDataExchange& dx) override;

    int m_apply_to_all = 0;
    int m_include_x_range = 0;
    int m_include_y_range = 0;
    int m_include_title = 0;
    qx::LogFont m_font;
    qx::COLORREF m_font_colour = 0;

private:
    void SaveDefaults(bool colours, bool settings, bool fonts, bool alternative);
    void SavePageFormat(bool alternative);
    void RestoreDefaults();
    void SetAllFonts();
    void EditShapes();
};
