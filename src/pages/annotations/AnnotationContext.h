// What the annotation sheet needs of the window around it: the active block
// and tile of the active spectrum view, repaints, re-layout and the
// document's modified flag. The application shell implements it over the
// main frame; the sheet holds no block between two calls.
#pragma once

#include "platform/LogFont.h"

#include <string>
#include <vector>

class CBlockTransform;
class CVamasBlock;
class CVamasFile;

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
    // The current file of the active view's document; null without one.
    virtual CVamasFile* GetActiveFile() { return nullptr; }
    // Labels the blocks of the active tile (formula kind 1 "annot text
    // formula", 0 "annot text peak"), on its first block only or each on its
    // own; non-zero when labels were added.
    virtual int AddBlockLabels(int /*active_only*/, const qx::LogFont& /*font*/, int /*formula_kind*/) { return 0; }
    // One peak-label command and text per component of the active tile's
    // first block; non-zero when the tile made the lists.
    virtual int CollectComponentLabels(std::vector<std::string>& commands, std::vector<std::string>& texts)
    {
        commands.clear();
        texts.clear();
        return 0;
    }
};
