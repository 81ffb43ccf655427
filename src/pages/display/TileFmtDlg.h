// One tab of the "Page Tile Format" sheet: a tile format preset as six
// radio groups (rows or columns, how many, and the tiles in each).
#pragma once

#include "platform/PropertyPage.h"

#include <string>

class CTileFormat;

class CTileFmtDlg : public qx::CPropertyPage {
public:
    enum : int {
        kRows = 1700,        // "Rows", "Columns"
        kGroupsFirst = 1710, // "1" to "4"
        kTilesFirst = 1720,  // line k (0 to 3): kTilesFirst + 10 k + (0 to 9)
    };

    explicit CTileFmtDlg(std::string caption = "Tile Format");
    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnSetActive() override;
    bool OnApply() override;

    void FillFromFormat(const CTileFormat& format);
    // Groups without a selection keep the format's value.
    void WriteToFormat(CTileFormat& format) const;

    int m_direction = -1;
    int m_groups = -1;
    int m_tiles[4] = {-1, -1, -1, -1};
};
