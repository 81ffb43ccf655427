// What the browser asks of the spectrum view beside it: keeping its tiles
// across a rebuild of the browser and showing the selection. Set by the
// frame that pairs the two views; the browser works without one.
#pragma once

#include <vector>

class IBrowserSpectrumView {
public:
    virtual ~IBrowserSpectrumView() = default;
    // Tile-list slots: 2 keeps the tiles across a browser rebuild.
    virtual void SaveTileList(int slot) = 0;
    virtual void RestoreTileList(int slot) = 0;
    // The blocks one per tile; `replace` drops the existing tiles.
    virtual void DisplayOnePerTile(const std::vector<int>& blocks, bool replace) = 0;
    // One tile per browser row of the selection.
    virtual void DisplayTilesByRow(const std::vector<int>& blocks) = 0;
    // The blocks overlaid in one tile; `replace` drops the existing tiles.
    virtual void DisplayManyPerTile(const std::vector<int>& blocks, bool replace) = 0;
    // Lays every tile out again for its current blocks.
    virtual void RefreshAllTiles() = 0;
    // Rebuilds every tile's header from its blocks, after identifiers changed.
    virtual void RefreshTileHeaders() {}
    // Rescales the active tile and shows the quantification of its block anew.
    virtual void RescaleActiveTile() {}
    // The blocks the active tile shows, in tile order.
    virtual std::vector<int> GetActiveTileBlocks() = 0;
};
