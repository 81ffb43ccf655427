#include "pages/calculator/PCALoadingsDlg.h"

#include "factor/PCAResultsTables.h"

bool CPCALoadingsDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    CVamasFile* file = nullptr;
    const CVamasBlock* block = nullptr;
    if (m_source && m_source(file, block) && file != nullptr && block != nullptr)
        CPCAResultsTables::FillLoadings(m_table, *file, *block);
    Fill();
    return true;
}
