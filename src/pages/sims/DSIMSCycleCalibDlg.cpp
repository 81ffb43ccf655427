/*
 * Shows a modal form for one cycle and carries four values between its controls and the public
 * members, which the caller fills before DoModal and reads after OK.
 */
#include "pages/sims/DSIMSCycleCalibDlg.h"

#include "platform/DataExchange.h"

CDSIMSCycleCalibDlg::CDSIMSCycleCalibDlg() : CDialog(kIdd, "Define Depth by Cycle", qx::CSize(186, 90))
{
    AddStatic(-1, "Cycle:", qx::CRect(7, 9, 60, 19));
    AddEdit(kCycle, qx::CRect(65, 7, 125, 21), qx::kStyleReadOnly);
    AddStatic(-1, "Depth (nm):", qx::CRect(7, 28, 60, 38));
    AddEdit(kDepth, qx::CRect(65, 26, 125, 40));
    AddStatic(-1, "Atom/cm3:", qx::CRect(7, 47, 60, 57));
    AddEdit(kAtomDensity, qx::CRect(65, 45, 125, 59));
    AddCheckBox(kCalcRsf, "Calc RSF", qx::CRect(65, 66, 125, 78));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(131, 7, 179, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(131, 26, 179, 40));
}

void CDSIMSCycleCalibDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kCycle, m_cycle);
    qx::DDV_MinMaxInt(dx, m_cycle, 0, 10000000);
    qx::DDX_Text(dx, kDepth, m_depth_nm);
    // The tiny positive lower limit refuses zero and negative depths, so the member's initial 0.0
    // has to be replaced before OK is accepted; the atom density follows the same rule.
    qx::DDV_MinMaxDouble(dx, m_depth_nm, 1e-100, 1e200);
    qx::DDX_Text(dx, kAtomDensity, m_atom_density);
    qx::DDV_MinMaxDouble(dx, m_atom_density, 1e-100, 1e200);
    qx::DDX_Check(dx, kCalcRsf, m_calc_rsf);
}
