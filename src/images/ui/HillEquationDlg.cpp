/*
 * Edits two parameters held in a static member, so a new dialog opens with the values last
 * exchanged.
 */
#include "images/ui/HillEquationDlg.h"

#include "platform/DataExchange.h"

images::CHillParameters CHillEquationDlg::s_parameters{1.0, 0.0};

CHillEquationDlg::CHillEquationDlg() : CDialog(218, "Hill Equation Parameters")
{
    AddStatic(-1, "Attenuation Length:");
    AddEdit(kLength);
    AddStatic(-1, "Emission Angle (Degrees):");
    AddEdit(kAngle);
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CHillEquationDlg::DoDataExchange(qx::CDataExchange& dx)
{
    // Writes straight to the shared values; there is no per-dialog copy to restore from.
    qx::DDX_Text(dx, kLength, s_parameters.length);
    qx::DDX_Text(dx, kAngle, s_parameters.angle_degrees);
}
