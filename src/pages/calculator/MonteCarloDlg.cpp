/*
 * Fills the simulation table at construction and copies it to the list once the window opens;
 * without rows the list stays unfilled.
 */
#include "pages/calculator/MonteCarloDlg.h"

#include "factor/FactorReports.h"

CMonteCarloDlg::CMonteCarloDlg(const CVamasBlock* block, int columns, int simulations, const double* values)
{
    CFactorReports::FillMonteCarloTable(m_table, block, columns, simulations, values);
}

bool CMonteCarloDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    SetCaption("Monte Carlo Simulation Results");
    if (m_table.GetRowCount() > 0)
        Fill();
    return true;
}
