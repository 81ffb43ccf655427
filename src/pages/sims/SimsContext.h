// What the dynamic SIMS sheet needs of the window around it: the active
// spectrum view's document and file, the blocks of its active tile, the
// browser row of a block, new documents, repaints and the comment editor.
// The application shell implements it over the main frame; the pages hold
// no block between two calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CVamasFile;

class ISimsContext {
public:
    virtual ~ISimsContext() = default;

    // The active document's current file; null when none.
    virtual CVamasFile* GetCurrentFile() = 0;
    // The file indices of the blocks shown in the active tile; false without a view.
    virtual bool GetActiveTileBlockIndices(std::vector<int>& blocks) = 0;
    // The blocks of the browser row holding `block`, in column order; false
    // (row empty) when the block is in no row.
    virtual bool GetRowBlocks(int block, std::vector<int>& row) = 0;
    // The rows of the browser's selected blocks; empty without a selection.
    virtual bool GetSelectedBlocks(std::vector<int>& blocks) { return false; }
    // The active document's title; empty without one.
    virtual std::string GetDocumentTitle() = 0;
    // Opens `file` as a new unsaved document named `name`; false when none could be made.
    virtual bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name) = 0;
    virtual void SetModified() = 0;
    virtual void InvalidateView() = 0;
    // Rebuilds the browser rows and updates every view of the active document.
    virtual void UpdateDocumentViews() { RefreshTiles(); }
    // Re-lays out the view's tiles for their current blocks.
    virtual void RefreshTiles() { InvalidateView(); }
    // Selects, in every open file, the blocks of the same species and
    // transition as a block selected in the active browser; with `display`
    // every spectrum view then overlays its selection in one tile.
    virtual void SelectMatchingBlocks(bool display) {}
    // The block comment editor ("Edit VAMAS Block Comment Preview"); false on Cancel.
    virtual bool EditComment(std::string& text) { return false; }
};
