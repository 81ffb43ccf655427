// The linear regression report: every spectrum selected in the browser
// fitted as a combination of the spectra of the active tile over its first
// region; in predict mode the targets are replaced by the fit. Filled when
// the window opens from what `source` finds.
#pragma once

#include "factor/FactorReports.h"
#include "pages/calculator/ResultsTableDlg.h"

#include <functional>

class CLRegResultsDlg : public CResultsTableDlg {
public:
    using Source = std::function<CFactorReportSource()>;

    CLRegResultsDlg(int normalise, int subtract_background, int predict, int positive, Source source = {})
        : m_subtract_background(subtract_background), m_normalise(normalise), m_predict(predict),
          m_positive(positive), m_source(std::move(source))
    {
    }
    bool OnInitDialog() override;

    // Called after the table was computed (the view repaints).
    std::function<void()> on_computed;

private:
    int m_subtract_background;
    int m_normalise;
    int m_predict;
    int m_positive;
    Source m_source;
};
