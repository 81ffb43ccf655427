// What the display pages and dialogs ask of the active spectrum view: its
// active tile, the tiles of its page, the facts of its current file they
// need, and the refreshes after a change. The view (or the main frame on
// its behalf) implements it and installs it while a spectrum view is
// active; without one the pages act as when there is no document window.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <vector>

class CTileDisplay;
class CTileDisplayPropSh;
class CTileFormatPropSh;

class IDisplayPagesTarget {
public:
    virtual ~IDisplayPagesTarget() = default;
    // The active tile; null when the page has none.
    virtual CTileDisplay* GetActiveTile() = 0;
    // Every tile of the page (the active one included), for Apply To All Tiles.
    virtual std::vector<CTileDisplay*> GetPageTiles() = 0;
    // The number of blocks the active tile shows.
    virtual int GetActiveTileBlockCount() const = 0;
    // The scan mode of the current file (2: mapping), -1 without a file.
    virtual int GetScanMode() const = 0;
    // The first block of the active tile's "Image LUT" colours (padded to
    // `count`); the number of lines found.
    virtual int GetActiveTileImageLutColours(qx::COLORREF* colours, int count) const = 0;
    // The active tile's spectra colours (up to `count`, at most 16) and its
    // background; 0 without an active tile.
    virtual int GetActiveTileSpectraColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const = 0;
    // The tiles were written: re-lay out and redraw the page.
    virtual void TilesChanged() = 0;
    // Apply in the tile display sheet. The pages alone write the active
    // tile, or every tile with "Apply To All Tiles", and the edited shape
    // lists into the active tile; the spectrum view does the whole of it.
    virtual void ApplyDisplaySheet(CTileDisplayPropSh& sheet);
    // "Set All Fonts in All Tiles": the five text fonts and colours of the
    // active tile. The pages alone change that tile; the spectrum view then
    // gives every tile the active tile's look.
    virtual void SetActiveTileFonts(const qx::LogFont& font, qx::COLORREF colour);
    // The active tile and its blocks take these component colours; false
    // without an active tile.
    virtual bool SetActiveTileComponentColours(const qx::COLORREF* colours, int count);
    // `tile` becomes the model of tiles created later.
    virtual void SetDefaultTileDisplay(const CTileDisplay& tile) = 0;
    // The view's tile formats become the class-wide presets.
    virtual void StoreTileFormatPresets() = 0;
    // After the display defaults were read again: the browser reloads its
    // selection colours and every view of the document is updated.
    virtual void DisplayDefaultsRestored() = 0;
    // Apply in the "Page Tile Format" sheet: the view takes every page into
    // its presets and makes the preset of the last active page its page format.
    virtual void ApplyTileFormatPages(CTileFormatPropSh& sheet) = 0;
    // The quantification sheet, when open, drops its row selection and refreshes.
    virtual void RefreshQuantificationSheet() = 0;
};

// The target of the active spectrum view, or null; not owned.
IDisplayPagesTarget* GetDisplayPagesTarget();
void SetDisplayPagesTarget(IDisplayPagesTarget* target);
