// The PCA results table: per number of factors the eigenvalue, RMS, RE, IE,
// IND * 1000 and the chi-square of the reproduced spectra. Filled when the window opens from the analysis of
// the active block of the active view (what `source` finds).
#pragma once

#include "pages/calculator/ResultsTableDlg.h"

#include <functional>

class CVamasBlock;
class CVamasFile;

class CPCAResultsDlg : public CResultsTableDlg {
public:
    // The current file and its active block; false when either is missing.
    using Source = std::function<bool(CVamasFile*& file, const CVamasBlock*& block)>;

    explicit CPCAResultsDlg(Source source = {}) : m_source(std::move(source)) {}
    bool OnInitDialog() override;

private:
    Source m_source;
};
