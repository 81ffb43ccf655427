// The "Integration" page: integrates the active block, optionally with the
// zero adjustment.
#pragma once

#include "platform/PropertyPage.h"

#include <string>

class CIntegratePrPage : public qx::CPropertyPage {
public:
    enum : int { kStatus = 1210, kApply = 1211, kZeroAdjust = 1225 };

    CIntegratePrPage();
    void DoDataExchange(qx::CDataExchange& dx) override;
    void Apply();

    std::string m_status = "Int";
    int m_zero_adjust = 0;
};
