// "Time to Mass Calibration": which formula calibrates the time-of-flight
// spectra of the active tile (0: C, t0 quadratic, 1: three-parameter quadratic).
#pragma once

#include "platform/Dialog.h"

class CToFCalibTypeDlg : public qx::CDialog {
public:
    enum : int { kCt0Quadratic = 1600, kThreeParameter = 1601 };

    CToFCalibTypeDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    int m_type = -1;
};
