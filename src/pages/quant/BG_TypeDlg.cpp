/*
 * Shows the background type names in a virtual list and keeps the name of the chosen row. The list
 * stores no texts: FillList() sets only the row count, and the callback from the constructor
 * supplies each name on demand. OnDestroy() reads the selection while the list can still be asked,
 * without regard to which button closed the dialog.
 */
#include "pages/quant/BG_TypeDlg.h"

#include "quant/QuantRegion.h"

#include <cstring>

CBG_TypeDlg::CBG_TypeDlg() : CDialog(197, "Background Types", qx::CSize(206, 276))
{
    AddList(IDC_BACKGROUND_LIST, qx::CRect(7, 7, 138, 269), qx::kStyleSingleSel | qx::kStyleShowSelAlways);
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(149, 7, 199, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(149, 24, 199, 38));
    qx::CListCtrl& list = List(IDC_BACKGROUND_LIST);
    list.single_select = true;
    list.virtual_rows = true;
    list.on_get_text = [](int row, int column) -> std::string {
        if (column != 0 || row < 0 || row >= kNumberOfBackgroundTypes)
            return " ";
        const char* name = BackgroundTypeNames[row];
        // A name of 100 characters or more shows as a blank.
        return std::strlen(name) >= 100 ? std::string(" ") : std::string(name);
    };
}

bool CBG_TypeDlg::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    FillList();
    return focus;
}

void CBG_TypeDlg::FillList()
{
    qx::CListCtrl& list = List(IDC_BACKGROUND_LIST);
    if (m_rows_filled > 0)
        list.SetItemCount(0);
    // The flag keeps a second fill from adding the column again.
    if (!m_column_inserted)
        list.InsertColumn(0, "Background Name", qx::ListAlign::Left, list.GetClientSize().cx * 75 / 100);
    m_column_inserted = true;
    m_rows_filled = kNumberOfBackgroundTypes;
    list.SetItemCount(m_rows_filled);
}

void CBG_TypeDlg::OnDestroy()
{
    m_background_name = "None";
    const int row = List(IDC_BACKGROUND_LIST).GetNextSelected(-1);
    if (row >= 0 && row < kNumberOfBackgroundTypes)
        m_background_name = BackgroundTypeNames[row];
}
