// What the processing sheet needs of the window around it: the active
// spectrum view's block, tile and document, the browser's selection and
// rows, the quantification sheet's selection, repaints, the modified flag
// and whether a worker owns the blocks. The application shell implements it
// over the main frame; every call looks the window up again, so the sheet
// keeps no block between two calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CBlockTransform;
class CVamasBlock;
class CVamasFile;

class IProcessingContext {
public:
    virtual ~IProcessingContext() = default;

    // The first block of the active tile of the active spectrum view; null when none.
    virtual CVamasBlock* GetActiveBlock() = 0;
    // The active document's current file; null when none.
    virtual CVamasFile* GetCurrentFile() = 0;
    // The active tile's block transform; false when there is no view.
    virtual bool GetActiveTransform(CBlockTransform& transform) = 0;
    // The file indices of the blocks of the active tile; false without a view.
    virtual bool GetActiveTileBlockIndices(std::vector<int>& blocks) = 0;
    // The file indices of the blocks of every tile, in tile order; false
    // without a view or when a tile's list cannot be read.
    virtual bool GetAllTileBlockIndices(std::vector<std::vector<int>>& tiles) { return false; }
    // The blocks selected in the browser beside the view, in row order;
    // false without a browser.
    virtual bool GetBrowserSelection(std::vector<int>& blocks) = 0;
    // Every cell of the browser row that holds `block` (-1 for an empty cell).
    virtual bool GetRowBlocks(int block, std::vector<int>& blocks) = 0;
    // The view remembers its tile list before a change (its last-used slot).
    virtual void SaveTileList() {}
    virtual void RescaleActiveTile() = 0;
    virtual void RescaleAllTiles() = 0;
    // Lays the tiles out anew (the transmission variable changed).
    virtual void RefreshAllTiles() {}
    virtual void RefreshActiveTile() {}
    virtual void InvalidateView(bool erase) = 0;
    // Marks the active document modified.
    virtual void SetModified() = 0;
    // True while a worker thread changes the document's blocks: the sheet
    // then changes nothing.
    virtual bool IsWorkerRunning() const = 0;
    // The quantification sheet follows the active block.
    virtual void RefreshQuantificationSheet() {}
    // The other open sheets follow the active block's changed data.
    virtual void RefreshOtherSheets() { RefreshQuantificationSheet(); }
    // The quantification sheet's selected component (name, position as its
    // table shows it, index) or region; false when it is closed or nothing
    // is selected.
    virtual bool GetSelectedQuantComponent(std::string& name, std::string& position, int& index) { return false; }
    virtual bool GetSelectedQuantRegion(std::string& name, std::string& position) { return false; }
    // Empties the element library sheet's list of lines and its marks.
    virtual void ClearElementLibraryLines() {}
    // The library energy of a line name (kinetic scale); false when not listed.
    virtual bool GetLibraryEnergy(const std::string& name, double& energy) { return false; }
    // The active document's title; empty without one.
    virtual std::string GetDocumentTitle() { return {}; }
    // Opens `file` as a new document named `name`; false when none could be made.
    virtual bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name) { return false; }
    // Records `path` as the application's current file path.
    virtual void SetCurrentFilePath(const std::string& path) {}
    // The application's reference block (the calculator's operand); null when none.
    virtual const CVamasBlock* GetReferenceBlock() { return nullptr; }
    // Gets the active document's snapshots ready: every block labelled by
    // its mean energy (binding energy for XPS and UPS) under "Mean BE", the
    // blocks ordered by descending label, block 0 selected, and the tiles
    // as they were. False without a view, browser or blocks.
    virtual bool PrepareSnapshot() { return false; }
    // The active document's block order changed: modified, its browser rows
    // relabelled and its views updated.
    virtual void BlockOrderChanged() {}
    // The application's default charge reference binding energy.
    virtual double GetDefaultReferenceEnergy() { return 285.0; }
};
