/*
 * Lays out a fixed text, a check box and two buttons, and ties the check box to m_processed_only,
 * which starts out false.
 */
#include "browser/dialogs/CopyAppendDlg.h"

#include "platform/DataExchange.h"

CCopyAppendDlg::CCopyAppendDlg() : CDialog(kIdd, "Append Blocks", {187, 74})
{
    AddStatic(-1, "Copy and Append Selected VAMAS Blocks");
    AddCheckBox(kProcessedOnlyId, "Processed Data Only");
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CCopyAppendDlg::DoDataExchange(qx::CDataExchange& dx) { qx::DDX_Check(dx, kProcessedOnlyId, m_processed_only); }
