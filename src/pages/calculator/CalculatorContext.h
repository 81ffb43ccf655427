// What the calculator page needs of its window: the current file of the
// active spectrum view, the blocks of its active tile, the browser selection
// beside it, the document title and new documents. Every call looks the view
// up again. The shell serves it (CCalculatorLink); tests serve it over a
// file in memory.
#pragma once

#include <string>
#include <vector>

class CVamasBlock;
class CVamasExp;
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

    // The first block of the active tile; null without one.
    virtual CVamasBlock* GetActiveBlock();
    // The operand: the application's reference spectrum ("vb-1"); null
    // when none is set or there is no application.
    virtual CVamasBlock* GetOperand();
    // Replaces the operand by a copy of `block` (calibration shift
    // applied); false when it cannot be replaced.
    virtual bool SetOperand(const CVamasBlock& block, const CVamasExp& header);
    // The scan mode of the file the operand came from (0 regular, 1 irregular).
    virtual int GetOperandScanMode();
    // Applies a multi-block text to the browser selection, recording it in
    // each block's history; 0 on failure.
    virtual int ApplyToBrowserSelection(std::string& /*text*/) { return 0; }
    // The current document's data changed (`modified`: and it is marked so);
    // its views are redrawn.
    virtual void FileChanged(bool /*modified*/) {}
    // Makes `path` the application's current file path.
    virtual void SetCurrentFilePath(const std::string& /*path*/) {}
    // Over every open document with an active block and a browser
    // selection: action 8 lists their titles, 13 evaluates the expression
    // text into `target` ("OK" or "ERROR" for each). False without them.
    virtual bool ExpressionForSelectedFiles(int /*action*/, CVamasFile* /*target*/, const std::string& /*text*/,
                                            std::vector<std::string>& results)
    {
        results.clear();
        return false;
    }
};
