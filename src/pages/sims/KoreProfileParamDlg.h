// "Convert ToF SIMS Cycles to Profile": the etch time per cycle and the
// cycles per layer of a list-file depth profile, remembered while the
// program runs.
#pragma once

#include "platform/Dialog.h"

class CKoreProfileParamDlg : public qx::CDialog {
public:
    enum : int { kIdd = 229, kEtchTime = 1590, kCyclesPerLayer = 1591 };

    // Starts with the remembered values.
    CKoreProfileParamDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;
    // Keeps the values for the next use.
    void Remember() const;

    static int& RememberedEtchTime();       // microseconds, 100 at start
    static int& RememberedCyclesPerLayer();  // 10000 at start

    int m_etch_time_us = 100;
    int m_cycles_per_layer = 10000;
};
