// "Order Quantification Regions": by mass, binding energy, atomic
// concentration or name.
#pragma once

#include "platform/Dialog.h"

class CVamasBlock;

class COrderRegions : public qx::CDialog {
public:
    enum : int { kIdd = 249, kByMass = 1595, kByEnergy = 1596, kByConcentration = 1597, kByName = 1598 };

    COrderRegions();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The choice the regions page remembers (2, by concentration, at start).
    static int& RememberedOrder();
    // Reorders the block's regions by `order`; false for no choice (-1).
    static bool Apply(CVamasBlock& block, int order);

    int m_order = -1;
};
