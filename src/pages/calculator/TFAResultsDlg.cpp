/*
 * Fills the target test table when the window opens and lists it only if the report is complete.
 */
#include "pages/calculator/TFAResultsDlg.h"

#include "platform/DesktopReporter.h"

bool CTFAResultsDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    SetCaption("Target Factor Analysis Report");
    const CFactorReportSource source = m_source ? m_source() : CFactorReportSource();
    const bool complete =
        CFactorReports::FillTargetFactorReport(qx::DesktopReporter(), m_table, source, m_factor_count, m_predict);
    if (complete)
        Fill();
    // Predict mode signals the owner even after an incomplete report.
    if (m_predict && on_computed)
        on_computed();
    return true;
}
