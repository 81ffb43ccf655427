#include "pages/quant/CompIndexSelectionDlg.h"

#include "platform/ListCtrl.h"

CCompIndexSelectionDlg::CCompIndexSelectionDlg()
    // Twenty units wider than the template, with the buttons moved right: a
    // list control here is at least about 131 units wide.
    : CDialog(255, "Colour Index Selection", qx::CSize(206, 204))
{
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(149, 7, 199, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(149, 24, 199, 38));
    AddList(IDC_COLOUR_LIST, qx::CRect(7, 7, 138, 178),
            qx::kStyleSingleSel | qx::kStyleShowSelAlways | qx::kStyleOwnerDrawFixed | qx::kStyleNoHeader);
    AddStatic(-1, "Right-Click mouse-button to edit Colour", qx::CRect(7, 185, 179, 193));
    qx::CListCtrl& list = List(IDC_COLOUR_LIST);
    list.single_select = true;
    list.owner_draw = true;
    list.show_header = false;
}

bool CCompIndexSelectionDlg::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    qx::CListCtrl& list = List(IDC_COLOUR_LIST);
    m_colour_list.InitList(list);
    list.SetSelected(0, true);
    return focus;
}
