// The target factor analysis report: the browser's selected spectra tested
// against the first n abstract factors of the analysis shown in the active
// tile; in predict mode the targets are replaced by their projections.
// Filled when the window opens from what `source` finds.
#pragma once

#include "factor/FactorReports.h"
#include "pages/calculator/ResultsTableDlg.h"

#include <functional>

class CTFAResultsDlg : public CResultsTableDlg {
public:
    using Source = std::function<CFactorReportSource()>;

    CTFAResultsDlg(int factor_count, int predict, Source source = {})
        : m_factor_count(factor_count), m_predict(predict), m_source(std::move(source))
    {
    }
    bool OnInitDialog() override;

    // Called after the table was computed (predicted targets changed).
    std::function<void()> on_computed;

private:
    int m_factor_count;
    int m_predict;
    Source m_source;
};
