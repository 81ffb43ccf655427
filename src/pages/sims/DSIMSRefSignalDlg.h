// "Reference Signal": the reference count rate of a dynamic SIMS profile.
#pragma once

#include "platform/Dialog.h"

class CDSIMSRefSignalDlg : public qx::CDialog {
public:
    enum : int { kIdd = 235, kSignal = 1670 };

    CDSIMSRefSignalDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    double m_signal = 0.0;
};
