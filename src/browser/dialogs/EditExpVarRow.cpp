/*
 * Offers a label, a numeric value and one of five sort choices for the selected blocks, and copies
 * them between controls and members. It holds no logic for the sorting itself; m_sort_option only
 * carries the choice back.
 */
#include "browser/dialogs/EditExpVarRow.h"

#include "platform/DataExchange.h"

CEditExpVarRow::CEditExpVarRow() : CDialog(kIdd, "Edit Experimental Variable by Row")
{
    AddStatic(-1, "Exp Variable Label");
    AddEdit(kLabelId);
    AddStatic(-1, "Exp Variable Value");
    AddEdit(kValueId);
    AddGroupBox(-1, "Sort Options", {}, qx::kStyleGroup);
    // DDX_Radio turns the ticked button's place in this run into m_sort_option, so the five ids
    // must stay consecutive and in this order: kFirstSortId + 3, "Sample Id", gives 3.
    AddRadioButton(kFirstSortId, "Set Value (No Sort)", {}, qx::kStyleGroup);
    AddRadioButton(kFirstSortId + 1, "Set Value then Sort Exp Variable (Increasing Order)");
    AddRadioButton(kFirstSortId + 2, "Set Value then Sort Exp Variable (Decreasing Order)");
    AddRadioButton(kFirstSortId + 3, "Sample Id");
    AddRadioButton(kFirstSortId + 4, "Row Selection Order");
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup);
    AddButton(qx::IDCANCEL, "Cancel");
}

void CEditExpVarRow::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kLabelId, m_label);
    qx::DDX_Text(dx, kValueId, m_value);
    qx::DDV_MinMaxDouble(dx, m_value, -1e37, 1e37);
    qx::DDX_Radio(dx, kFirstSortId, m_sort_option);
}
