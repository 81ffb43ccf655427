// "Split ToF Spectrum to AMU Blocks": the window of each unit mass and
// what the blocks are made of.
#pragma once

#include "platform/Dialog.h"
#include "sims/UnitMassSplit.h"

class CMSToFSplitAMUDlg : public qx::CDialog {
public:
    enum : int { kIdd = 232, kFactor = 1610, kOffset = 1611, kRow = 1612, kTimeBins = 1613 };

    // Starts with the application's delta-mass factor and offset and the
    // remembered check boxes.
    CMSToFSplitAMUDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;
    // After OK: the factor and offset back into the application's settings,
    // the check boxes remembered; the options of the split.
    SUnitMassSplitOptions Accept() const;

    double m_factor = 250.0;
    double m_offset = 0.0;
    int m_row = 1;
    int m_time_bins = 0;
};
