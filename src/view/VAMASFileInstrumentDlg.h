// The dialog "VAMAS File Instrument": the identifying texts of a VAMAS
// file (instrument, operator, institution, experiment, quantification
// description), loaded from the members and saved to them on OK.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CVAMASFileInstrumentDlg : public qx::CDialog {
public:
    static constexpr int kTemplateId = 242;
    enum : int {
        kInstrumentEdit = 1714,
        kOperatorEdit = 1715,
        kInstitutionEdit = 1716,
        kExperimentEdit = 1717,
        kQuantificationEdit = 1718,
    };

    CVAMASFileInstrumentDlg();

    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_instrument_model_identifier;
    std::string m_operator_identifier;
    std::string m_institution_identifier;
    std::string m_experiment_identifier;
    std::string m_quantification_description;
};
