// What the browser needs of its document: the current VAMAS file, and being
// told when the browser changed the number or the order of its blocks.
#pragma once

class CVamasFile;

class IBrowserDocument {
public:
    virtual ~IBrowserDocument() = default;
    // The document's current file, or null.
    virtual CVamasFile* GetVamasFile() = 0;
    // Blocks were deleted or reordered: mark the document modified, have the
    // row labels initialised again (the order may have changed) and update
    // every view.
    virtual void BlocksChanged() {}
};
