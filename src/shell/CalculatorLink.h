// The calculator page's context over the main frame's active spectrum view,
// its browser and its document (through the data operations' link, which
// looks them up again at every call), and the "Linear Analysis" command.
#pragma once

#include "pages/calculator/CalculatorContext.h"

class CDataOpsLink;

class CCalculatorLink : public ICalculatorContext {
public:
    explicit CCalculatorLink(CDataOpsLink& data) : m_data(data) {}

    CVamasFile* GetCurrentFile() override;
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override;
    std::vector<int> GetSelectedBlocks() override;
    std::vector<int> GetSelectedBlocksByColumn() override;
    std::string GetDocumentTitle() override;
    bool OpenNewDocument(CNewFileResult& result) override;
    CVamasBlock* GetActiveBlock() override;
    // The multi-block engine on the selection; each block records the text
    // and is recomputed.
    int ApplyToBrowserSelection(std::string& text) override;
    void FileChanged(bool modified) override;
    void SetCurrentFilePath(const std::string& path) override;
    bool ExpressionForSelectedFiles(int action, CVamasFile* target, const std::string& text,
                                    std::vector<std::string>& results) override;
    // Installs the block calculator as the application's evaluator of one
    // document's expression text.
    static void InstallExpressionEvaluator();

    // The targets selected in the browser fitted to the spectra of the
    // active tile, after the user confirms the counts.
    void LinearAnalysis();

private:
    CDataOpsLink& m_data;
};
