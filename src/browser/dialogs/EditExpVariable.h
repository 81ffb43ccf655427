// "Adjust Experimental Variable": the kind and range of a new label
// variable, a scale for the selected values and the variable's label; its
// command buttons end it with their own ids, some after storing the controls.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CEditExpVariable : public qx::CDialog {
public:
    enum : int {
        kIdd = 182,
        kFirstTypeId = 1376,
        kStartId = 1382,  // after the six type radio buttons (1376..1381)
        kEndId = 1383,
        kScaleId = 1761,
        kLabelId = 1810,
        kElapseTimeId = 1757,
        kCycleEtchId = 1758,
        kApplyToSelectionId = 1759,
        kSumCycleEtchId = 1760,
        kPassEnergyId = 1762,
        kAcquisitionTimeId = 1763,
        kChangeElapseTimeId = 1764,
        kMeanBeId = 1765,
        kApplyLabelId = 1811,
    };

    CEditExpVariable();
    void DoDataExchange(qx::CDataExchange& dx) override;

    int m_type = -1;  // 0 Etch Time .. 5 Depth (Interpolate by Selection)
    double m_start = 0.0;
    double m_end = 0.0;
    double m_scale = 0.0;
    std::string m_label;
};
