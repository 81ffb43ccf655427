// "Time Bins to Mass Bins": the number of mass bins of a rebinned ToF
// spectrum, 100 to 2000001 inclusive.
#pragma once

#include "platform/Dialog.h"

class CNoMassBinsDlg : public qx::CDialog {
public:
    enum : int { kIdd = 231, kBins = 1600 };

    explicit CNoMassBinsDlg(int bins = 250000);
    void DoDataExchange(qx::CDataExchange& dx) override;

    int m_bins = 250000;
};
