// What the quantification pages need of the window around them: the active
// block of the spectrum view and its tile, repaints, the document's modified
// flag, the sheet's selections and whether a worker owns the blocks. The
// application shell implements it over the main frame and the active view;
// the pages hold no block between two calls.
#pragma once

#include "platform/Colour.h"

#include <functional>
#include <vector>

#include <memory>
#include <string>

class CBlockTransform;
class CTileDisplay;
class CVamasBlock;
class CVamasFile;

class IQuantContext {
public:
    virtual ~IQuantContext() = default;

    // The first block of the active tile of the active spectrum view; null when none.
    virtual CVamasBlock* GetActiveBlock() = 0;
    // The active tile's block transform; false when there is no view.
    virtual bool GetActiveTransform(CBlockTransform& transform) = 0;
    // The active tile's displayed abscissa range; false without a tile.
    virtual bool GetActiveTileAbscissaRange(double& minimum, double& maximum) = 0;
    // The active tile's displayed ordinate range; false without a tile.
    virtual bool GetActiveTileOrdinateRange(double& minimum, double& maximum) = 0;
    // The file indices of the blocks shown in the active tile; false without a view.
    virtual bool GetActiveTileBlockIndices(std::vector<int>& blocks) = 0;
    // The active tile's sixteen component colours, its background and whether
    // it colours components by Comp Index; false without a tile.
    virtual bool GetComponentColours(qx::COLORREF* colours, int count, qx::COLORREF& background, int& by_index) = 0;
    // Marks component `index` in the active tile (an index naming no component marks none).
    virtual void MarkCurrentComponent(int index) {}
    // The active tile's sixteen region-limit colours; false without a tile.
    virtual bool GetRegionLimitColours(qx::COLORREF* colours, int count) = 0;
    virtual void SetActiveTileLastRegionMarker(int flag) = 0;
    virtual void SetActiveTileAvWidthMarkers(int flag) = 0;
    // Zooms the active tile onto [x1, x2] and redraws it.
    virtual void SetActiveTileRange(double x1, double x2) = 0;
    // The active document's current file; null when none.
    virtual CVamasFile* GetCurrentFile() = 0;
    // The first block of the active tile, then of every other tile.
    virtual bool GetLeadBlockIndices(std::vector<int>& blocks) = 0;
    // The block indices of every tile of the view, in tile order; false without a view.
    virtual bool GetTilesBlockIndices(std::vector<std::vector<int>>& /*tiles*/) { return false; }
    // Paste and Fit: the active block's peak model goes to the first block of
    // every tile, each refitted on the worker; the number of tiles run, 0 when
    // nothing ran. The spectrum view runs its own; the default runs it over
    // GetTilesBlockIndices and RunWorker.
    virtual int StartPasteAndFit(int mode);
    virtual void InvalidateView(bool erase) = 0;
    // The active tile's first block changed its regions: the view repaints
    // what shows it (the spectrum view only those tiles).
    virtual void InvalidateActiveBlockTiles() { InvalidateView(true); }
    virtual void SetModified() = 0;
    // True while a worker thread fits or simulates the document's blocks:
    // the pages then change nothing.
    virtual bool IsWorkerRunning() const = 0;
    // Runs `step` for items 0 .. items-1 on the view's worker behind its stop
    // dialog (CQuorXPSView::RunWorker) and returns the items done (-1 when
    // another worker runs). The default runs them here, one after another.
    virtual int RunWorker(int items, const std::function<void(int item)>& step)
    {
        for (int i = 0; i < items; ++i)
            step(i);
        return items;
    }
    // As RunWorker for steps that answer whether their item moved the bar
    // (CQuorXPSView::RunWorkerReporting); the default runs them here.
    virtual int RunWorkerReporting(int items, const std::function<bool(int item)>& step)
    {
        return RunWorker(items, [&step](int item) { step(item); });
    }
    // The active document's title; empty without one.
    virtual std::string GetDocumentTitle() { return {}; }
    // Opens `file` as a new document named `name`; false when none could be made.
    virtual bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name) { return false; }
    // The line marked on the element library's table page (and clears the mark); -1 when none.
    virtual int TakeElementTableSelection() { return -1; }
    // The region limits changed: the dynamic SIMS sheet follows.
    virtual void NotifyLimitsChanged() {}
    // The display settings of the active tile; null without one.
    virtual CTileDisplay* GetActiveTileDisplay() { return nullptr; }
    // The application's default tile display takes over the active tile's
    // settings, keeping its own annotation-tables flag.
    virtual void MakeActiveTileDisplayTheDefault() {}
};
