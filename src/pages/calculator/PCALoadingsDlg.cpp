#include "pages/calculator/PCALoadingsDlg.h"

#include "factor/PCAResultsTables.h"

bool CPCALoadingsDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    SetCaption("PCA Loadings");
    CVamasFile* file = nullptr;
    const CVamasBlock* block = nullptr;
    // The list is filled last: a table that cannot be completed stays empty.
    if (m_source && m_source(file, block) && file != nullptr && block != nullptr &&
        CPCAResultsTables::FillLoadings(m_table, *file, *block))
        Fill();
    return true;
}
