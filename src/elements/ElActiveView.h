// What the element library asks of the active spectrum view: the first block
// of its active tile and that tile's transform. The view installs itself;
// without one (no main window) there is no active block and no transform.
#pragma once

class CElBlockInfo;
class CElEnergyScale;

class CElActiveView {
public:
    virtual ~CElActiveView() = default;
    // Null when the active tile shows no block.
    virtual const CElBlockInfo* GetActiveBlock() const = 0;
    // False, `transform` untouched, when the view has no active tile.
    virtual bool GetActiveTileTransform(CElEnergyScale& transform) const = 0;

    // The active view of the process, null when none; `Set` does not own it.
    static CElActiveView* Get();
    static void Set(CElActiveView* view);
};
