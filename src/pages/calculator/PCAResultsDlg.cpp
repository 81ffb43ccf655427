#include "pages/calculator/PCAResultsDlg.h"

#include "factor/PCAResultsTables.h"

bool CPCAResultsDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    CVamasFile* file = nullptr;
    const CVamasBlock* block = nullptr;
    if (m_source && m_source(file, block) && file != nullptr && block != nullptr)
        CPCAResultsTables::FillResults(m_table, *file, *block);
    Fill();
    return true;
}
