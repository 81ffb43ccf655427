/*
 * Edits copies of one name and formula, and tells the caller through the dialog's result whether
 * to replace, insert or delete.
 */
#include "reports/ReportEntryDlg.h"

#include "platform/DataExchange.h"

CReportEntryDlg::CReportEntryDlg() : qx::CDialog(kIdd, "Report Entry Editor", {300, 70})
{
    AddStatic(-1, "Name", {7, 9, 40, 19});
    AddEdit(kName, {44, 7, 293, 20});
    AddStatic(-1, "Formula", {7, 28, 40, 38});
    AddEdit(kFormula, {44, 26, 293, 39});
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup, {44, 49, 94, 63});
    AddButton(qx::IDCANCEL, "Cancel", 0, {100, 49, 150, 63});
    AddButton(kInsert, "Insert", 0, {187, 49, 237, 63});
    AddButton(kDelete, "Delete", 0, {243, 49, 293, 63});
    // Insert reads the controls itself before closing; if that fails, the dialog stays open.
    // Delete needs no texts.
    OnClicked(kInsert, [this] {
        if (UpdateData(true))
            EndDialog(kInsert);
    });
    OnClicked(kDelete, [this] { EndDialog(kDelete); });
}

void CReportEntryDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kName, m_name);
    qx::DDX_Text(dx, kFormula, m_formula);
}
