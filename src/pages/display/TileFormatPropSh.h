// "Page Tile Format": the sheet of the 20 tile format presets, which
// remembers the page last made active (its preset becomes the page format).
#pragma once

#include "platform/PropertySheet.h"

#include <string>

class CTileFmtDlg;

class CTileFormatPropSh : public qx::CPropertySheet {
public:
    explicit CTileFormatPropSh(std::string caption = "Page Tile Format", int start_page = 0)
        : CPropertySheet(std::move(caption), start_page)
    {
    }
    ~CTileFormatPropSh() override { m_last_active = nullptr; }

    CTileFmtDlg* GetLastActivePage() const { return m_last_active; }
    void SetLastActivePage(CTileFmtDlg* page) { m_last_active = page; }
    // The tab captions of the presets: "1" to "16", "28", "32", "36", "40".
    static std::string PresetCaption(int preset);

private:
    CTileFmtDlg* m_last_active = nullptr;
};
