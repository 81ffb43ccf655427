/*
 * Builds the form that asks for an analyser angle and three correction choices before a library
 * file is saved. One exchange method moves the values both ways, so the caller presets the members
 * and reads them back after OK.
 */
#include "pages/elements/InstrumentGeometry.h"

#include "platform/DataExchange.h"

CInstrumentGeometry::CInstrumentGeometry() : CDialog(kIdd, "Save QuorXPS Lib File", qx::CSize(230, 104))
{
    AddStatic(-1, "Analyser Source Angle (deg)", qx::CRect(7, 9, 120, 19));
    AddEdit(kAngle, qx::CRect(125, 7, 223, 21));
    AddCheckBox(kTransmission, "Adjust RSFs using Transmission Function", qx::CRect(7, 27, 223, 39));
    AddCheckBox(kEscapeDepth, "Adjust RSFs using Escape Depth", qx::CRect(7, 43, 223, 55));
    AddCheckBox(kAngular, "Adjust RSFs using Angular Distribution Correction", qx::CRect(7, 59, 223, 71));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(55, 83, 105, 97));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(125, 83, 175, 97));
}

void CInstrumentGeometry::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kAngle, m_angle);
    // Follows the transfer of the angle, so the check from 0 to 180 sees the value just read, not
    // the earlier one.
    qx::DDV_MinMaxDouble(dx, m_angle, 0.0, 180.0);
    qx::DDX_Check(dx, kTransmission, m_use_transmission);
    qx::DDX_Check(dx, kEscapeDepth, m_use_escape_depth);
    qx::DDX_Check(dx, kAngular, m_use_angular);
}
