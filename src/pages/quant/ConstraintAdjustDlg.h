// "Component Constraints": the half width by which the FWHM or position
// limits of every component of the blocks overlaid in the active tile are
// set about their values.
#pragma once

#include "platform/Dialog.h"

class IQuantContext;

class CConstraintAdjustDlg : public qx::CDialog {
public:
    enum { IDC_HALF_WIDTH = 1716, IDC_FWHM = 1717, IDC_POSITION = 1718 };

    CConstraintAdjustDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The dialog's run from the "Adjust Peaks" command: ask, then set row 6
    // (FWHM) or row 8 (position) of every component of the tile's blocks to
    // "#half width". The half width is remembered for the next run.
    static void AdjustTileConstraints(IQuantContext& context);
    static double s_half_width;

    double m_half_width = 0.0;
};
