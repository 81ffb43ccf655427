// What the data-operation pages need of their window: the current file, the
// active block and tiles of the active spectrum view, the browser grid, new
// documents, the processing sheet's routine that applies a history line to
// the active block, and redrawing. Every call looks the view up again. The
// shell serves it (CDataOpsLink); tests serve it over a file in memory.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <memory>
#include <string>
#include <vector>

class CBlockTransform;
class CVamasBlock;
class CVamasFile;
class IBlockGrid;
struct CNewFileResult;

class IDataOpsContext {
public:
    virtual ~IDataOpsContext() = default;
    // Null when there is no active view, document or file.
    virtual CVamasFile* GetCurrentFile() = 0;
    // The first block of the active tile; null without one.
    virtual CVamasBlock* GetActiveBlock() = 0;
    virtual bool GetActiveTileBlockIndices(std::vector<int>& blocks) = 0;
    // The block indices of every tile of the active view, in tile order.
    virtual std::vector<std::vector<int>> GetTileBlockIndices() = 0;
    // The browser beside the active view; null without one.
    virtual const IBlockGrid* GetGrid() = 0;
    virtual std::string GetDocumentTitle() = 0;
    // Opens the result's file in a new document; false (file deleted) when none opens.
    virtual bool OpenNewDocument(CNewFileResult& result) = 0;
    // Applies one processing-history line to the active block, records it
    // and redraws (the processing sheet's routine).
    virtual void ApplyToActiveBlock(const std::string& text) = 0;
    // The current file changed: rescale the tiles, redraw, and with
    // `modified` mark the document modified.
    virtual void FileChanged(bool modified) = 0;
    // Values of the active view's blocks changed: redraw it, the tiles
    // keeping their scales, and with `modified` mark the document modified.
    virtual void Redraw(bool modified) { FileChanged(modified); }
    // Values of the active tile's blocks changed: rescale that tile (with
    // `relayout`, lay it out again) and redraw, and with `modified` mark
    // the document modified.
    virtual void ActiveTileChanged(bool modified, bool relayout)
    {
        (void)relayout;
        FileChanged(modified);
    }
    // Blocks were appended to the current file: mark the document modified
    // and update all its views, so that the browser lists them.
    virtual void BlocksAdded() { FileChanged(true); }
    // The transform of the active tile's block (binding energies shown or
    // not); false, `transform` unchanged, without one.
    virtual bool GetActiveTransform(CBlockTransform& transform) { return false; }
    // The Comp Index of the component selected on the quantification
    // sheet's components page; -1 when the sheet is closed or nothing is
    // selected.
    virtual int GetSelectedCompIndex() { return -1; }
    // The font and colour of the data area of the default tile display, in
    // which operations label what they add to spectra.
    virtual void GetDataAreaFont(qx::LogFont& font, qx::COLORREF& colour)
    {
        font = qx::LogFont{};
        colour = 0;
    }
};
