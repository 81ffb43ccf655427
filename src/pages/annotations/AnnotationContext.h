// What the annotation sheet needs of the window around it: the active block
// and tile of the active spectrum view, repaints, re-layout and the
// document's modified flag. The application shell implements it over the
// main frame; the sheet holds no block between two calls.
#pragma once

class CBlockTransform;
class CVamasBlock;

class IAnnotationContext {
public:
    virtual ~IAnnotationContext() = default;
    // The first block of the active tile of the active spectrum view; null when none.
    virtual CVamasBlock* GetActiveBlock() = 0;
    // Whether an active spectrum view exists.
    virtual bool HasView() = 0;
    // Fills the active tile's block transform; false without a tile.
    virtual bool GetActiveTransform(CBlockTransform& transform) = 0;
    // The active tile's colour-by-Comp-Index option; 0 without a view.
    virtual int GetColourByIndex() { return 0; }
    virtual void InvalidateView() = 0;
    virtual void SetModified() = 0;
    // Lays every tile of the active view out again.
    virtual void RefreshAllTiles() = 0;
};
