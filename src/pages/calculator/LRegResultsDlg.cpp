/*
 * Fills the regression table from the source's data when the window opens, then signals the owner.
 */
#include "pages/calculator/LRegResultsDlg.h"

#include "platform/DesktopReporter.h"

bool CLRegResultsDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    SetCaption("Linear Regression Report");
    const CFactorReportSource source = m_source ? m_source() : CFactorReportSource();
    if (CFactorReports::FillRegressionReport(qx::DesktopReporter(), m_table, source, m_normalise,
                                             m_subtract_background, m_predict, m_positive)) {
        Fill();
        if (on_computed)
            on_computed();
    } else if (m_predict && on_computed) {
        // In predict mode the owner is told even when no report was filled.
        on_computed();
    }
    return true;
}
