/*
 * Builds the dialog that offers two calibration formulas and carries the choice in m_type as a
 * zero-based radio index, starting at -1 with neither button chosen.
 */
#include "pages/display/ToFCalibTypeDlg.h"

#include "platform/DataExchange.h"

CToFCalibTypeDlg::CToFCalibTypeDlg() : CDialog(231, "Time to Mass Calibration")
{
    AddStatic(-1, "Mass Calibrate all Time Spectra in Active Tile?");
    AddRadioButton(kCt0Quadratic, "C, t0 Quadratic (Recommended)", {}, qx::kStyleGroup);
    AddRadioButton(kThreeParameter, "3 Parameter Quadratic");
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
}

void CToFCalibTypeDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Radio(dx, kCt0Quadratic, m_type);
}
