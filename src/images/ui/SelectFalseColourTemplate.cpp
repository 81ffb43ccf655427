/*
 * Shows a single-selection list whose contents and chosen row are handled by m_list.
 */
#include "images/ui/SelectFalseColourTemplate.h"

CSelectFalseColourTemplate::CSelectFalseColourTemplate() : CDialog(254, "Select False Colour Templates")
{
    AddList(kList, qx::CRect(7, 7, 171, 127),
            qx::kStyleSingleSel | qx::kStyleOwnerDrawFixed | qx::kStyleShowSelAlways | qx::kStyleNoHeader);
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(29, 135, 79, 149));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(99, 135, 149, 149));
}

bool CSelectFalseColourTemplate::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    // The row set beforehand is read before InitList prepares the control, then selected there so
    // the dialog opens on it.
    const int row = m_list.GetSelectedRow();
    m_list.InitList(List(kList));
    List(kList).SetSelected(row, true);
    return focus;
}
