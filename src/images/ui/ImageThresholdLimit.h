// "Define Threshold for Image Quantification": the percentage of each
// image's maximum below which pixels count as missing, kept for the run.
// The exchange works on the program's percentage itself (0 to 100).
#pragma once

#include "platform/Dialog.h"

class CImageThresholdLimit : public qx::CDialog {
public:
    enum : int { kThreshold = 1613 };

    CImageThresholdLimit();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The program's percentage (0 at start).
    static double s_threshold_percent;
};
