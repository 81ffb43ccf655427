// A page of tiles standing in for the active spectrum view: installed as
// the display pages' target for its lifetime, it records what the pages ask.
#pragma once

#include "pages/display/DisplayPagesTarget.h"
#include "pages/display/TileFormatPropSh.h"
#include "platform/ListCtrl.h"
#include "tiles/TileDisplay.h"

#include <array>
#include <optional>
#include <vector>

namespace test {

// Gives the display pages something to act on without a real view. Constructing one installs it as
// the global target, and destroying it sets that target to null, not to an earlier one, so two
// must not be alive together. Pages read and edit its tiles through pointers, and their
// notifications only raise counters or keep what was passed. Tests set the public fields to shape
// the answers and read the counters afterwards.
class CFakeDisplayTarget : public IDisplayPagesTarget {
public:
    explicit CFakeDisplayTarget(int tile_count = 1) : tiles(static_cast<std::size_t>(tile_count))
    {
        SetDisplayPagesTarget(this);
    }
    ~CFakeDisplayTarget() override { SetDisplayPagesTarget(nullptr); }

    CTileDisplay* GetActiveTile() override
    {
        // An index outside the tiles, such as -1, gives null; a test sets active that way to stand
        // for a view with no active tile.
        return active >= 0 && active < static_cast<int>(tiles.size()) ? &tiles[static_cast<std::size_t>(active)]
                                                                       : nullptr;
    }
    std::vector<CTileDisplay*> GetPageTiles() override
    {
        // The pointers lead into the tiles vector, so they hold only until a test adds or removes
        // tiles.
        std::vector<CTileDisplay*> out;
        for (CTileDisplay& t : tiles)
            out.push_back(&t);
        return out;
    }
    int GetActiveTileBlockCount() const override { return block_count; }
    int GetScanMode() const override { return scan_mode; }
    int GetActiveTileSpectraColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const override
    {
        // With no active tile the result is 0 and neither the colours nor the background are
        // written, so the caller must check it before using them.
        if (active < 0 || active >= static_cast<int>(tiles.size()))
            return 0;
        const CTileDisplay& tile = tiles[static_cast<std::size_t>(active)];
        tile.GetSpectraColours(colours, count);
        background = tile.m_colour_background;
        return 1;
    }
    int GetActiveTileImageLutColours(qx::COLORREF* colours, int count) const override
    {
        // The mask wraps the index round the sixteen entries: 16 reads entry 0 again and 17 reads
        // entry 1. A larger count therefore stays inside the array.
        for (int i = 0; i < count; ++i)
            colours[i] = lut[static_cast<std::size_t>(i & 15)];
        // The line count is whatever the test set and is not tied to the number of colours asked
        // for.
        return lut_lines;
    }
    void TilesChanged() override { ++tiles_changed; }
    // Stores a copy, so later edits to the page's tile do not alter what was recorded.
    void SetDefaultTileDisplay(const CTileDisplay& tile) override { default_tile = tile; }
    void StoreTileFormatPresets() override { ++presets_stored; }
    void DisplayDefaultsRestored() override { ++defaults_restored; }
    void ApplyTileFormatPages(CTileFormatPropSh& sheet) override { applied_format_page = sheet.GetLastActivePage(); }
    void RefreshQuantificationSheet() override { ++quant_refreshed; }

    std::vector<CTileDisplay> tiles;
    int active = 0;
    // Set on its own by the test; it is not derived from the tiles.
    int block_count = 0;
    int scan_mode = 0;
    int lut_lines = 0;
    std::array<qx::COLORREF, 16> lut{};
    int tiles_changed = 0;
    int presets_stored = 0;
    int defaults_restored = 0;
    int quant_refreshed = 0;
    // Not owned: it can be compared with a page's address, but must not be followed once the sheet
    // and its pages are gone.
    const CTileFmtDlg* applied_format_page = nullptr;
    // Empty until a page sets a default, which tells "never set" from a default equal to a new
    // tile.
    std::optional<CTileDisplay> default_tile;
};

// A mouse press in the middle of a list row, as the user clicks it.
inline void PressRow(qx::CListCtrl& list, int row, qx::ListMouse kind = qx::ListMouse::LeftDown)
{
    // The point comes from the row's own rectangle, so the press hits that row whatever the row
    // height.
    list.Click(list.GetItemRect(row).CenterPoint(), kind);
}

}  // namespace test
