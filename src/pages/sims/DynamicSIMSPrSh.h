// "Dynamic SIMS": the modeless sheet of the Calibration, SNMS RSF
// Calculator and Prepare Profiles pages, owned by the main frame.
#pragma once

#include "pages/sims/DSIMSCopyRSFs.h"
#include "pages/sims/DynamicSIMSCalibPrPage.h"
#include "pages/sims/SNMSCalibration.h"
#include "platform/PropertySheet.h"

#include <functional>

class ISimsContext;

class CDynamicSIMSPrSh : public qx::CPropertySheet {
public:
    explicit CDynamicSIMSPrSh(ISimsContext* context, int start_page = 0);
    ~CDynamicSIMSPrSh() override;

    // The three pages show the active view's data again.
    void Refresh();
    bool IsCalibrationPageActive() const;
    // Percentage concentration profiles of the active profile's row in a
    // new document ("_%AtConc.vms" or "_%MassConc.vms"); false when none.
    bool MakeConcentrationProfiles(bool mass_percent, bool nanometres);

    void OnClose() override;
    // Called once the sheet has closed (the main frame forgets it).
    std::function<void()> on_closed;

    CDynamicSIMSCalibPrPage m_calibration;
    CSNMSCalibration m_snms;
    CDSIMSCopyRSFs m_prepare;

private:
    ISimsContext* m_context = nullptr;
};
