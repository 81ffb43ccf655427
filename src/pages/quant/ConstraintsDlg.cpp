/*
 * Lays out and exchanges the constraint text, the scope and the index-matching flag. Only the
 * members are exchanged; the statics are left to the caller, before and after the run.
 */
#include "pages/quant/ConstraintsDlg.h"

#include "platform/DataExchange.h"

int CConstraintsDlg::s_scope = 0;
int CConstraintsDlg::s_match_comp_index = 0;

CConstraintsDlg::CConstraintsDlg() : CDialog(240, "Set Component Constraints")
{
    AddStatic(-1, "Constraint Width:");
    AddEdit(IDC_CONSTRAINT);
    AddRadioButton(IDC_CURRENT_BLOCK, "Apply to Current VAMAS Block", {}, qx::kStyleGroup);
    AddRadioButton(IDC_ALL_BLOCKS, "Apply to ALL VAMAS Blocks in Active Tile");
    AddCheckBox(IDC_MATCH_INDEX, "Apply to matching Comp Index (Current VAMAS Block only)", {}, qx::kStyleGroup);
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CConstraintsDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, IDC_CONSTRAINT, m_constraint);
    // The scope is the button's position in its group: 0 for the current block, 1 for the whole
    // tile.
    qx::DDX_Radio(dx, IDC_CURRENT_BLOCK, m_scope);
    qx::DDX_Check(dx, IDC_MATCH_INDEX, m_match_comp_index);
}
