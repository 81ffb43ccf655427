// "Chemical State Images": confirms the fit of the active tile's pixel
// spectra and chooses the peak models of the false-colour spectra.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CChemStatePeakModel : public qx::CDialog {
public:
    enum : int { kMessage = 1618, kUsePeakModels = 1619 };

    CChemStatePeakModel();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_message;
    bool m_use_peak_models = false;
};
