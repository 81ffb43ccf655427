/*
 * Builds a small modal form with one text field, bound to m_element both ways, so the caller
 * presets the symbol before DoModal and reads it after OK.
 */
#include "pages/elements/ExMassTransferToLibDlg.h"

#include "platform/DataExchange.h"

CExMassTransferToLibDlg::CExMassTransferToLibDlg() : CDialog(kIdd, "Move to Element Library", qx::CSize(180, 52))
{
    AddStatic(-1, "Element:", qx::CRect(7, 9, 50, 19));
    AddEdit(kElement, qx::CRect(55, 7, 173, 21));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(30, 31, 80, 45));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(100, 31, 150, 45));
}

void CExMassTransferToLibDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kElement, m_element);
}
