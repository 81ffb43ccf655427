/*
 * Shows the line shapes held by CLineShape in a virtual list, whose row texts are fetched on
 * demand. FillList sets the row count at start and after a reset, and OnDestroy settles the result
 * text that the caller reads afterwards.
 */
#include "pages/quant/LineshapeListDlg.h"

#include "fit/LineShape.h"

namespace {

// Rows out of range and texts of 100 characters or more both show the placeholder.
std::string EntryText(int row)
{
    if (row < 0 || row >= CLineShape::GetListSize())
        return "Empty List";
    const std::string text = CLineShape::GetListText(row);
    return text.size() < 100 ? text : std::string("Empty List");
}

}  // namespace

CLineshapeListDlg::CLineshapeListDlg() : CDialog(246, "Lineshape List")
{
    AddList(IDC_LINE_SHAPES, {}, qx::kStyleSingleSel | qx::kStyleShowSelAlways | qx::kStyleOwnerData);
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    AddButton(IDC_RESET_LIST, "Reset List");
    AddButton(IDC_SELECT_BLOCKS, "Select LS VB");
    EndRow();
    qx::CListCtrl& list = List(IDC_LINE_SHAPES);
    list.single_select = true;
    list.virtual_rows = true;
    list.on_get_text = [](int row, int column) { return column == 0 ? EntryText(row) : std::string("Empty List"); };
    OnClicked(IDC_RESET_LIST, [this] {
        CLineShape::ClearList();
        FillList();
    });
    OnClicked(IDC_SELECT_BLOCKS, [this] {
        const int row = GetSelectedRow();
        // The placeholder row of an empty list can be selected too; the size test keeps it from
        // being used as a shape.
        if (row < 0 || row >= CLineShape::GetListSize() || !on_select_blocks)
            return;
        const std::string text = CLineShape::GetListText(row);
        if (!text.empty())
            on_select_blocks(text);
    });
}

bool CLineshapeListDlg::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    FillList();
    return focus;
}

void CLineshapeListDlg::FillList()
{
    qx::CListCtrl& list = List(IDC_LINE_SHAPES);
    if (m_row_count > 0)
        list.SetItemCount(0);
    // FillList runs again after Reset List, so the flag prevents a second column.
    if (!m_column_made)
        list.InsertColumn(0, "Line Shape", qx::ListAlign::Left, list.GetClientSize().cx * 75 / 100);
    m_column_made = true;
    // At least one row, so that an empty list has a line on which to show its placeholder.
    m_row_count = std::max(CLineShape::GetListSize(), 1);
    list.SetItemCount(m_row_count);
    list.Invalidate();
}

int CLineshapeListDlg::GetSelectedRow() const
{
    return const_cast<CLineshapeListDlg*>(this)->List(IDC_LINE_SHAPES).GetNextSelected(-1);
}

void CLineshapeListDlg::OnDestroy()
{
    // The selected row wins, then the first entry, then "GL(30)". The selection is read here
    // because the list control is still there.
    m_result_text = "GL(30)";
    if (CLineShape::GetListSize() > 0)
        m_result_text = CLineShape::GetListText(0);
    const int row = GetSelectedRow();
    if (row >= 0 && row < CLineShape::GetListSize())
        m_result_text = CLineShape::GetListText(row);
}
