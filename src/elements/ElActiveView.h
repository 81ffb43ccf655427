// What the element library asks of the active spectrum view: the first block
// of its active tile, the document's current VAMAS file and the tile's
// transform. The view installs itself; without one (no main window) there is
// no active block, file or transform.
#pragma once

class CBlockTransform;
class CVamasBlock;
class CVamasFile;

class CElActiveView {
public:
    virtual ~CElActiveView() = default;
    // Null when the active tile shows no block.
    virtual const CVamasBlock* GetActiveBlock() const = 0;
    // Null when the document has no current file.
    virtual const CVamasFile* GetActiveFile() const = 0;
    // False, `transform` untouched, when the view has no active tile.
    virtual bool GetActiveTileTransform(CBlockTransform& transform) const = 0;

    // The active view of the process, null when none; `Set` does not own it.
    static CElActiveView* Get();
    static void Set(CElActiveView* view);
};
