/*
 * Lays out the dialog and moves its four coordinates and check box between the controls and the
 * members; a caller brings values in with Set and takes them out with Get.
 */
#include "images/ui/PixelRangeDlg.h"

#include "platform/DataExchange.h"

CPixelRangeDlg::CPixelRangeDlg() : CDialog(217, "Pixel Range")
{
    AddStatic(-1, "Column Coordinate 1:");
    AddEdit(kColumn1);
    AddStatic(-1, "Column Coordinate 2:");
    AddEdit(kColumn2);
    AddStatic(-1, "Row Coordinate 1:");
    AddEdit(kRow1);
    AddStatic(-1, "Row Coordinate 2:");
    AddEdit(kRow2);
    AddCheckBox(kUseSelection, "Use Browser Selection");
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CPixelRangeDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kColumn2, m_column2);
    qx::DDX_Text(dx, kColumn1, m_column1);
    qx::DDX_Text(dx, kRow1, m_row1);
    qx::DDX_Text(dx, kRow2, m_row2);
    qx::DDX_Check(dx, kUseSelection, m_use_selection);
}

// Call before the dialog is shown. Without it the box starts unticked, although a fresh Range has
// use_selection true.
void CPixelRangeDlg::Set(const Range& range)
{
    m_column1 = range.column1;
    m_column2 = range.column2;
    m_row1 = range.row1;
    m_row2 = range.row2;
    m_use_selection = range.use_selection;
}
