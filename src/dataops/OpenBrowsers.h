// What the operations on all open files ask of the windows: the open VAMAS
// documents in the order they were opened and their block browsers, in
// document order and, within a document, in the order the browsers were
// created. The shell answers over its documents and browser views; tests
// answer with a fake.
#pragma once

#include "dataops/BlockGrid.h"

#include <memory>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

class IOpenBrowsers {
public:
    virtual ~IOpenBrowsers() = default;

    // False when the program has no VAMAS document template: every
    // operation then does nothing.
    virtual bool HasVamasTemplate() const { return true; }

    // --- Documents, 0 .. DocumentCount() - 1 --------------------------------
    virtual int DocumentCount() const = 0;
    // The document's current file, or null.
    virtual CVamasFile* DocumentFile(int document) = 0;
    virtual std::string DocumentTitle(int document) const = 0;
    virtual void SetDocumentModified(int document) = 0;
    virtual std::string DocumentBatchMark(int document) const = 0;
    virtual void SetDocumentBatchMark(int document, const std::string& mark) = 0;
    // Updates every view of the document.
    virtual void UpdateDocumentViews(int document) = 0;
    // Closes the document without asking to save it.
    virtual void CloseDocument(int document) = 0;

    // --- Browsers, 0 .. BrowserCount() - 1 -----------------------------------
    virtual int BrowserCount() const = 0;
    // The document the browser shows.
    virtual int BrowserDocument(int browser) const = 0;
    // The selected block indices of the document's current file, in row order.
    virtual std::vector<int> SelectedBlocks(int browser) const = 0;
    // The selected blocks of the browser row that holds `block`, in row order.
    virtual std::vector<int> SelectedBlocksInRow(int browser, int block) const = 0;
    virtual void ClearSelection(int browser, bool reset_anchor) = 0;
    // Adds the blocks to the selection.
    virtual void AddToSelection(int browser, const std::vector<int>& blocks) = 0;
    // Key transitions: the browsers track whether Ctrl is held.
    virtual void KeyDown(int browser, int virtual_key) = 0;
    virtual void KeyUp(int browser, int virtual_key) = 0;
    virtual void RepaintBrowser(int browser) = 0;
    // Takes the application's selection colours.
    virtual void LoadSelectionColours(int browser) = 0;

    // --- The spectrum view beside a browser ----------------------------------
    virtual bool HasSpectrumView(int browser) const = 0;
    // Rebuilds one tile per selected block, every tile taking the default
    // tile display.
    virtual void DisplayOnePerTile(int browser) = 0;
    // The selection overlaid in one tile.
    virtual void DisplayManyPerTile(int browser) = 0;
    // The block of the active tile, or null.
    virtual CVamasBlock* GetActiveBlock(int browser) = 0;
    // The first block of the active tile, then the first of every other tile.
    virtual std::vector<int> LeadBlocks(int browser) = 0;
    virtual void RepaintSpectrumView(int browser) = 0;
    // Rescales every tile without laying the page out again.
    virtual void RescaleAllTiles(int browser) = 0;
    // Reads a page-layout file and spreads the file's blocks over its tiles.
    virtual void LoadPageLayout(int browser, const std::string& path) = 0;
    // The first block of the active tile, -1 when that tile shows none.
    virtual int ActiveTileFirstBlock(int) { return -1; }

    // --- Data operations -----------------------------------------------------
    // The browser's grid of blocks; null when there is none.
    virtual std::unique_ptr<IBlockGrid> BlockGrid(int) { return nullptr; }
    // Opens `file` (its path set) in a new document titled `title`; false, the
    // file deleted, when no document can be made.
    virtual bool OpenNewDocument(std::unique_ptr<CVamasFile>, const std::string&) { return false; }
};
