// What the image sheet and its pages need of the windows: the active
// spectrum view's tile and blocks and its refresh. The main frame serves it
// (CImageLink); every call looks the active view up again.
#pragma once

class CTileDisplay;
class CVamasBlock;
class CVamasFile;

class IImageContext {
public:
    virtual ~IImageContext() = default;

    // A copy of the active tile's settings; false when there is no active tile.
    virtual bool GetActiveTileDisplay(CTileDisplay& tile) = 0;
    // Writes the settings to the active tile and makes them the default tile
    // settings; false when there is no active tile.
    virtual bool SetActiveTileDisplay(const CTileDisplay& tile) = 0;
    // The first block of the active tile, or null.
    virtual CVamasBlock* GetActiveBlock() = 0;
    virtual CVamasFile* GetCurrentFile() = 0;
    // Rebuilds every tile's blocks and ranges without a new layout.
    virtual void RescaleAllTiles() = 0;
    virtual void InvalidateView(bool erase) = 0;
    virtual void UpdateProcessingSheet() = 0;

    // The active view's image commands on the last drag over the active
    // image tile.
    // Look-up ranges through the range dialog, proposing the page's limits.
    virtual void AddImageLutRanges(double page_minimum, double page_maximum) = 0;
    // A zone (an ellipse when `circular`); false when none was written.
    virtual bool DefineImageZone(bool circular) = 0;
    // The tile's line-scan line (moved, keeping its vector, with `shift`).
    virtual bool PlaceImageLineScan(bool shift) = 0;
};
