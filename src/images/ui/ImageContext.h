// What the image sheet and its pages need of the windows: the active
// spectrum view's tile, blocks, browser and document, its refresh and its
// image commands. The main frame serves it (CImageLink); every call looks the
// active view up again.
#pragma once

#include <string>
#include <vector>

class CTileDisplay;
class CVamasBlock;
class CVamasFile;

namespace images {
struct CImageSource;
}  // namespace images

class IImageContext {
public:
    virtual ~IImageContext() = default;

    // A copy of the active tile's settings (a default tile's when the view has
    // no active tile); false without a spectrum view.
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

    // ---- Input of the image commands.
    // The active view's document and current file, the title results are
    // named after and where they open; false without them.
    virtual bool GetImageSource(images::CImageSource& source) { return false; }
    // The active tile's block indices in tile order; false without a view
    // or an active tile.
    virtual bool GetActiveTileBlockIndices(std::vector<int>& blocks) { return false; }
    // The browser beside the active view.
    virtual bool HasBrowser() { return false; }
    // Its selected blocks in browser row order (empty without a browser).
    virtual std::vector<int> GetSelectedBlocks() { return {}; }
    // Its selected blocks column by column, one list per non-empty column.
    virtual std::vector<std::vector<int>> GetSelectedBlocksByColumn() { return {}; }
    // The active view's document: marked modified, or its views updated.
    virtual void SetDocumentModified() {}
    virtual void UpdateAllViews() {}
    // Its current file's `blocks` were changed in place by steps their
    // history cannot replay: the next save writes their values as shown.
    virtual void KeepShownValuesOnSave(const std::vector<int>& blocks) {}
    // Shows or hides the browser's block indices, keeping its selection and
    // the view's tiles.
    virtual void ToggleBrowserBlockIndex() {}
    // The browser's copy of the selected blocks of all files (processed data)
    // into the active document's file, after its dialog.
    virtual void CopySelectedBlocks() {}

    // The view's images of peak models on a worker (mode 0 components, 1
    // regions, 2 components with the peak models of the false-colour spectra,
    // the blocks of the first document with a browser selection); the rows
    // done, 0 when nothing started.
    virtual int StartPeakModelImages(int mode) { return 0; }
    // Shows `blocks` one per tile, re-laying the tiles out.
    virtual void DisplayBlocksOnePerTile(const std::vector<int>& blocks) {}

    // ---- The first document (in opening order) whose browser has a
    // selection: its current file and path, its first selected block.
    virtual CVamasFile* FindFileWithSelection(std::string& path) { return nullptr; }
    virtual CVamasBlock* FindFirstSelectedBlock() { return nullptr; }
    // That document marked modified and its views updated.
    virtual void CommitDocumentWithSelection() {}

    // ---- The active view's image commands on the last drag over the active
    // image tile.
    // Look-up ranges through the range dialog, proposing the page's limits.
    virtual void AddImageLutRanges(double page_minimum, double page_maximum) = 0;
    // A zone (an ellipse when `circular`); false when none was written.
    virtual bool DefineImageZone(bool circular) = 0;
    // The tile's line-scan line (moved, keeping its vector, with `shift`).
    virtual bool PlaceImageLineScan(bool shift) = 0;
    // The line placed as above, then line scans along it (across every row
    // and column of the images for a drag of at most 3 pixels each way).
    virtual bool CreateImageLineScan() { return false; }
    // Rotation (0), shift (1) or linear shift of the selection (2).
    virtual void RotateOrShiftImages(int mode) {}
    // Line scans through the zones of the active tile's first image; the
    // number of its zones (0: nothing made).
    virtual int LineScanFromZones() { return 0; }
    // Redraws the active tile recording its false-colour classes in the
    // image zone map; the map's bitmap is rebuilt.
    virtual void RecordZoneMapFromActiveTile() {}
    virtual void RefreshZoneMapBitmap() {}
    // Each tile's blocks joined into one block of corresponding variables.
    virtual void ConvertBlocksToVariables() {}
    // Each corresponding variable of the active tile's blocks as a block.
    virtual void ConvertVariablesToBlocks() {}
    // Spectra (the selection or the active tile, as the user answers) to
    // images in layout `mode`; `angle` rotates stage images of "MAPSV" files.
    virtual void CreateImagesFromSpectra(int mode, double angle) {}
    // A line scan across the box drawn on the active image tile.
    virtual bool LineScanFromDrawnBox() { return false; }
    // The field of view (micrometres) that makes the drawn line `length`
    // long; false without one image in the active tile or a drawn line.
    virtual bool CalculateFieldOfView(double length, double& x, double& y) { return false; }
};
