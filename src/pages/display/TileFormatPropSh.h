// "Page Tile Format": the sheet of the 20 tile format presets, which
// remembers the page last made active (its preset becomes the page format).
#pragma once

#include "platform/PropertySheet.h"

#include <string>
#include <vector>

class CTileFmtDlg;
class CTileFormat;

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
    // Every page into the preset of its index.
    void ReadPages(std::vector<CTileFormat>& presets) const;
    // The index of the last active page, -1 without one.
    int GetLastActivePreset() const;
    // The view's command: one page per preset, the page of `current` in
    // front; on OK the pages go back into `presets` and the preset of the
    // last active page is returned, -1 after Cancel (Apply's work stays).
    static int EditPresets(std::vector<CTileFormat>& presets, int current);

private:
    CTileFmtDlg* m_last_active = nullptr;
};
