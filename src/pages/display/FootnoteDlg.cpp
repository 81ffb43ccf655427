/*
 * Builds the footnote dialog and exchanges its two values with public members, which the caller
 * fills before running it and reads afterwards.
 */
#include "pages/display/FootnoteDlg.h"

#include "platform/DataExchange.h"

CFootnoteDlg::CFootnoteDlg() : CDialog(198, "Print Footnote")
{
    AddStatic(-1, "Footnote:");
    AddEdit(kFootnote);
    AddCheckBox(kPrintFileName, "Print File Name and Page Number");
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
}

void CFootnoteDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kFootnote, m_footnote);
    qx::DDX_Check(dx, kPrintFileName, m_print_file_name);
}
