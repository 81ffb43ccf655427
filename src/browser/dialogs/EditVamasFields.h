// "Edit VAMAS Fields": the main fields of one block. The number of scans
// starts outside its range, so the opener sets it before the dialog runs.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CEditVAMASFields : public qx::CDialog {
public:
    enum : int {
        kIdd = 186,
        kBlockIdId = 1399,
        kSpeciesId = 1400,
        kTransitionId = 1401,
        kExpVariableId = 1402,
        kSourceLabelId = 1403,
        kSourceEnergyId = 1404,
        kMagnificationId = 1405,
        kResolutionId = 1406,
        kScansId = 1407,
        kDwellTimeId = 1408,
        kAbscissaStartId = 1409,
        kTechniqueId = 1410,
        kAbscissaIncrementId = 1411,
    };

    CEditVAMASFields();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_block_id;
    std::string m_species;
    std::string m_transition;
    double m_exp_variable = 0.0;
    std::string m_technique;
    std::string m_source_label;
    double m_source_energy = 0.0;
    double m_magnification = 0.0;
    double m_resolution = 0.0;
    int m_scans = 0;
    double m_dwell_time = 0.0;
    double m_abscissa_start = 0.0;
    double m_abscissa_increment = 0.0;
};
