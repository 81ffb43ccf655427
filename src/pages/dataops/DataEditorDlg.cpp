/*
 * Lays out the ordinate dialog and moves its two values between controls and members. The ordinate
 * stays text here, so turning it into a number is left to the caller.
 */
#include "pages/dataops/DataEditorDlg.h"

#include "platform/DataExchange.h"

CDataEditorDlg::CDataEditorDlg() : CDialog(174, "Data Editor")
{
    BeginRow();
    AddStatic(-1, "Ordinate:");
    AddEdit(kOrdinate);
    EndRow();
    AddCheckBox(kChangeRawData, "Change Raw Data");
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CDataEditorDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kOrdinate, m_ordinate);
    qx::DDX_Check(dx, kChangeRawData, m_change_raw);
}
