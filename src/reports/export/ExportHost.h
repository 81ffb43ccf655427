// What the export commands need of the browser view and the spectrum view
// of one experiment frame. The browser view implements it for its own frame.
#pragma once

#include "exports/SpectrumClipboardText.h"
#include "geometry/BlockTransform.h"

#include <vector>

class CVamasFile;

class IExportHost {
public:
    virtual ~IExportHost() = default;
    // The document's current file; null without a document or a file.
    virtual CVamasFile* GetExportFile() = 0;
    // The cells whose selection number is not 0, as block indices: rows top
    // to bottom, in each row its cells left to right.
    virtual std::vector<int> GetSelectedBlocks() const = 0;
    // False when the frame has no spectrum view.
    virtual bool HasSpectrumView() const = 0;
    // The block transform of the active tile; false (transform untouched)
    // without an active tile.
    virtual bool GetActiveTileTransform(CBlockTransform& transform) const = 0;
    // The first block of the active tile; -1 without one.
    virtual int GetActiveBlockIndex() const = 0;
    // The active tile's combine-components and components-for-background settings.
    virtual CSpectrumClipboardText::TileOptions GetActiveTileOptions() const = 0;
};
