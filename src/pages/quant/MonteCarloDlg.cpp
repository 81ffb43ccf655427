/*
 * Turns the flat array of simulation values into a titled results table, one stored column at a
 * time. The constructor copies everything, and OnInitDialog later fills the window from that copy
 * if there are rows.
 */
#include "pages/quant/MonteCarloDlg.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

// Index 4 gives 4 % 3 = 1 and 4 / 3 + 1 = 2, hence "2:Pos.", followed by the name of component 1,
// counted from zero.
std::string CMonteCarloDlg::ParameterTitle(const CVamasBlock& block, int index)
{
    static const char* const kFormats[3] = {"%d:Area", "%d:Pos.", "%d:FWHM"};
    std::string title = qx::Format(kFormats[index % 3], index / 3 + 1);
    if (const CComponent* component = block.GetComponent(index / 3))
        title += ":" + component->GetName();
    return title;
}

CMonteCarloDlg::CMonteCarloDlg(const CVamasBlock* block, int columns, int rows, const double* values)
{
    if (block == nullptr)
        return;
    m_table.m_titles = {"Simulation"};
    if (columns <= 0 || rows <= 0 || values == nullptr)
        return;
    for (int k = 0; k < rows; ++k)
        m_table.m_row_labels.push_back(qx::Format(" Sim %d", k + 1));
    static const char* const kSummary[3] = {"Comp. Sum", "Chi-sq Start", "Chi-sq End"};
    for (int j = 0; j < columns; ++j) {
        // With 9 columns, 6 to 8 are the summary ones. A count not divisible by 3 has no summary,
        // and each column gets a parameter title.
        const bool summary = columns % 3 == 0 && j >= columns - 3;
        m_table.m_titles.push_back(summary ? kSummary[j - (columns - 3)] : ParameterTitle(*block, j));
        std::vector<double> column(static_cast<std::size_t>(rows));
        for (int k = 0; k < rows; ++k)
            column[static_cast<std::size_t>(k)] =
                values[static_cast<std::size_t>(k) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(j)];
        m_table.m_values.push_back(std::move(column));
    }
}

bool CMonteCarloDlg::OnInitDialog()
{
    CResultsTableDlg::OnInitDialog();
    SetCaption("Monte Carlo Simulation Results");
    if (m_table.GetRowCount() > 0)
        Fill();
    return true;
}
