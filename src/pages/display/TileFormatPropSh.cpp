/*
 * Runs the preset editor as a modal sheet with one page per preset. EditPresets copies each preset
 * into its page, shows the sheet and, after OK, has ReadPages copy the pages back. Pages report
 * their activation to the sheet, which decides the preset index returned.
 */
#include "pages/display/TileFormatPropSh.h"

#include "pages/display/TileFmtDlg.h"
#include "platform/DialogTemplate.h"
#include "tiles/TileFormat.h"

#include <memory>

std::string CTileFormatPropSh::PresetCaption(int preset)
{
    static const char* const late[4] = {"28", "32", "36", "40"};
    if (preset >= 0 && preset < 16)
        return std::to_string(preset + 1);
    // Preset 16 gives "28" and preset 19 gives "40"; an index outside 0 to 19 gives an empty
    // caption.
    if (preset >= 16 && preset < 20)
        return late[preset - 16];
    return {};
}

void CTileFormatPropSh::ReadPages(std::vector<CTileFormat>& presets) const
{
    for (int i = 0; i < GetPageCount() && i < static_cast<int>(presets.size()); ++i)
        if (const auto* page = dynamic_cast<const CTileFmtDlg*>(GetPage(i)))
            page->WriteToFormat(presets[static_cast<std::size_t>(i)]);
}

int CTileFormatPropSh::GetLastActivePreset() const
{
    return m_last_active ? GetPageIndex(m_last_active) : -1;
}

int CTileFormatPropSh::EditPresets(std::vector<CTileFormat>& presets, int current)
{
    // Declared before the sheet so that the pages outlive it; unique_ptr keeps their addresses
    // stable while the vector grows.
    std::vector<std::unique_ptr<CTileFmtDlg>> pages;
    const int count = static_cast<int>(presets.size());
    CTileFormatPropSh sheet("Page Tile Format", current >= 0 && current < count ? current : 0);
    for (int i = 0; i < count; ++i) {
        pages.push_back(std::make_unique<CTileFmtDlg>(PresetCaption(i)));
        pages.back()->FillFromFormat(presets[static_cast<std::size_t>(i)]);
        sheet.AddPage(*pages.back());
    }
    if (sheet.DoModal() != qx::IDOK)
        return -1;
    sheet.ReadPages(presets);
    return sheet.GetLastActivePreset();
}
