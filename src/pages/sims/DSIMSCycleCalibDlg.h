// "Define Depth by Cycle": the chosen cycle (read-only), the depth reached
// there, the atom density and whether the RSF is computed from it.
#pragma once

#include "platform/Dialog.h"

class CDSIMSCycleCalibDlg : public qx::CDialog {
public:
    enum : int { kIdd = 213, kCycle = 1572, kDepth = 1573, kAtomDensity = 1574, kCalcRsf = 1576 };

    CDSIMSCycleCalibDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    int m_cycle = 0;
    double m_depth_nm = 0.0;
    double m_atom_density = 0.0;
    int m_calc_rsf = 0;
};
