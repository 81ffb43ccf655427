// "Transmission Function Parameters": the analyser setting of the first
// Igor wave of a conversion, shown read-only, and the slit whose
// transmission function the conversion applies.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CTransFunctParameters : public qx::CDialog {
public:
    enum : int {
        kIdd = 194,
        kInstrumentId = 1466,
        kLensModeId = 1467,
        kPassEnergyId = 1468,
        kSlitId = 1469,
        kUpdateId = 1470,
    };

    CTransFunctParameters();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The Igor readers' slit prompt: the dialog with the setting and `slit`;
    // true with the edited slit after "Update Trans. Function".
    static bool AskSlit(const std::string& instrument, const std::string& lens_mode, double pass_energy,
                        std::string& slit);

    std::string m_instrument;
    std::string m_lens_mode;
    double m_pass_energy = 0.0;
    std::string m_slit;
};
