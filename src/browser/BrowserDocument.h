// What the browser needs of its document: the current VAMAS file, and being
// told when the browser changed the number or the order of its blocks.
#pragma once

#include <memory>
#include <string>

class CVamasFile;

class IBrowserDocument {
public:
    virtual ~IBrowserDocument() = default;
    // The document's current file, or null.
    virtual CVamasFile* GetVamasFile() = 0;
    // Which of the document's files is current: 0 the main file, 1 the second.
    virtual int GetFileIndex() const { return 0; }
    // Blocks were deleted or reordered: mark the document modified, have the
    // row labels initialised again (the order may have changed) and update
    // every view.
    virtual void BlocksChanged() {}
    // The document changed.
    virtual void SetModified() {}
    // The row-label flags: the stored row labels must be initialised again;
    // the block order may have changed (ask how to label the rows). The
    // browser's rebuild in row-label edit mode clears them.
    virtual bool GetReinitialiseRowLabels() const { return false; }
    virtual void SetReinitialiseRowLabels(bool /*on*/) {}
    virtual bool GetBlockOrderChanged() const { return false; }
    virtual void SetBlockOrderChanged(bool /*on*/) {}
    // The document's title: the name of a file built in it, and its label
    // while the file has no path.
    virtual std::string GetDocumentTitle() const { return {}; }
    // Takes `file` as the document's main file (the document owns it from
    // then on); false, leaving `file` with the caller, when it cannot.
    virtual bool TakeMainVamasFile(std::unique_ptr<CVamasFile>& /*file*/) { return false; }
};
