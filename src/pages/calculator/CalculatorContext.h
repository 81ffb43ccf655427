// What the calculator page needs of its window: the current file of the
// active spectrum view, the blocks of its active tile, the browser selection
// beside it, the document title and new documents. Every call looks the view
// up again. The shell serves it (CCalculatorLink); tests serve it over a
// file in memory.
#pragma once

#include <string>
#include <vector>

class CVamasFile;
struct CNewFileResult;

class ICalculatorContext {
public:
    virtual ~ICalculatorContext() = default;
    // Null when there is no active view, document or file.
    virtual CVamasFile* GetCurrentFile() = 0;
    // The blocks of the active tile in tile order; false without a view.
    virtual bool GetActiveTileBlockIndices(std::vector<int>& blocks) = 0;
    // The browser selection in row order; empty without a browser.
    virtual std::vector<int> GetSelectedBlocks() = 0;
    // The browser selection column by column, each column closed by -1.
    virtual std::vector<int> GetSelectedBlocksByColumn() = 0;
    virtual std::string GetDocumentTitle() = 0;
    // Opens the result's file in a new document (the default title when the
    // result has no name); false (file deleted) when none opens.
    virtual bool OpenNewDocument(CNewFileResult& result) = 0;
};
