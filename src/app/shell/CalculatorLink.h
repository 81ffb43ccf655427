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

    // The targets selected in the browser fitted to the spectra of the
    // active tile, after the user confirms the counts.
    void LinearAnalysis();

private:
    CDataOpsLink& m_data;
};
