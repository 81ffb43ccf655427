#include "pages/calculator/PCAResultsDlg.h"

#include "factor/PCAResultsTables.h"
#include "platform/DesktopReporter.h"

bool CPCAResultsDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    CVamasFile* file = nullptr;
    const CVamasBlock* block = nullptr;
    // Without a file or an active block the table keeps its titles (a saved
    // report holds the title line) and the list stays unfilled.
    if (!m_source || !m_source(file, block) || file == nullptr || block == nullptr) {
        CPCAResultsTables::SetResultsTitles(m_table);
        return true;
    }
    CPCAResultsTables::FillResults(qx::DesktopReporter(), m_table, *file, *block);
    Fill();
    return true;
}
