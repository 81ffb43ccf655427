/*
 * Copies a square, row-by-row matrix into the results table, which stores its values by column.
 * Rows and columns carry the same parameter titles, and invalid input leaves the table without
 * rows.
 */
#include "pages/quant/MCErrorMatrixDlg.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

CMCErrorMatrixDlg::CMCErrorMatrixDlg(const CVamasBlock* block, int count, const double* matrix)
{
    if (block == nullptr || count <= 0 || matrix == nullptr)
        return;
    m_table.m_std_dev_column = true;
    m_table.m_titles = {"Name"};
    for (int i = 0; i < count; ++i) {
        const std::string title = CMonteCarloDlg::ParameterTitle(*block, i);
        m_table.m_titles.push_back(title);
        m_table.m_row_labels.push_back(title);
        std::vector<double> column(static_cast<std::size_t>(count));
        // With count 3, column i = 1 gathers matrix elements 1, 4 and 7.
        for (int k = 0; k < count; ++k)
            column[static_cast<std::size_t>(k)] =
                matrix[static_cast<std::size_t>(k) * static_cast<std::size_t>(count) + static_cast<std::size_t>(i)];
        m_table.m_values.push_back(std::move(column));
    }
}

bool CMCErrorMatrixDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    SetCaption("Monte Carlo Error Matrix");
    if (m_table.GetRowCount() > 0)
        Fill();
    return true;
}
