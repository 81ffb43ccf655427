/*
 * Builds a dialog around a single-selection list without a header, whose rows are owner-drawn.
 * m_colour_list sets up that list when the dialog starts and holds the chosen row, so callers set
 * the index before DoModal() and read it afterwards.
 */
#include "pages/quant/CompIndexSelectionDlg.h"

#include "platform/ListCtrl.h"

CCompIndexSelectionDlg::CCompIndexSelectionDlg() : CDialog(255, "Colour Index Selection", qx::CSize(186, 204))
{
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(129, 7, 179, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(129, 24, 179, 38));
    AddList(IDC_COLOUR_LIST, qx::CRect(7, 7, 120, 178),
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
    // Runs after the base call, so the dialog is already initialised.
    m_colour_list.InitList(list);
    list.SetSelected(0, true);
    return focus;
}
