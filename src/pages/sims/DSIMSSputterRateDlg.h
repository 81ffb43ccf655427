// "Sputter Rate": the sputter rate in Angstrom per minute.
#pragma once

#include "platform/Dialog.h"

class CDSIMSSputterRateDlg : public qx::CDialog {
public:
    enum : int { kIdd = 214, kRate = 1577 };

    CDSIMSSputterRateDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    double m_rate = 1.0;  // A/min
};
