/*
 * Fills the error matrix table at construction, before any window exists, and shows it when the
 * list is ready on opening.
 */
#include "pages/calculator/MCErrorMatrixDlg.h"

#include "factor/FactorReports.h"

CMCErrorMatrixDlg::CMCErrorMatrixDlg(const CVamasBlock* block, int n, const double* matrix)
{
    CFactorReports::FillErrorMatrix(m_table, block, n, matrix);
}

bool CMCErrorMatrixDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    m_table.m_std_dev_column = true;
    SetCaption("Monte Carlo Error Matrix");
    if (m_table.GetRowCount() > 0)
        Fill();
    return true;
}
