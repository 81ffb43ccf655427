// "Source and Analyzer Information": source label and energy, magnification,
// resolution and the abscissa of the selected blocks, each field with the
// switch that says whether it is written.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CEditSourceFieldsDlg : public qx::CDialog {
public:
    enum : int {
        kIdd = 189,
        kUpdateSourceLabelId = 1751,
        kUpdateSourceEnergyId = 1752,
        kUpdateMagnificationId = 1753,
        kUpdateResolutionId = 1754,
        kUpdateAbscissaStartId = 1756,
        kUpdateAbscissaIncrementId = 1757,
        kSourceLabelId = 1412,
        kSourceEnergyId = 1413,
        kMagnificationId = 1414,
        kResolutionId = 1415,
        kAbscissaStartId = 1416,
        kAbscissaIncrementId = 1417,
        kInfoId = 1755,
    };

    CEditSourceFieldsDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The source and analyser fields the block edit dialogs share, in the
    // edits `ids` (label, energy, magnification, resolution, abscissa start,
    // abscissa increment): energy, magnification and resolution within
    // -1e40..1e40.
    static void ExchangeSourceFields(qx::CDataExchange& dx, const int (&ids)[6], std::string& label, double& energy,
                                     double& magnification, double& resolution, double& start, double& increment);

    bool m_update_source_label = false;
    bool m_update_source_energy = false;
    bool m_update_magnification = false;
    bool m_update_resolution = false;
    bool m_update_abscissa_start = false;
    bool m_update_abscissa_increment = false;
    std::string m_source_label;
    double m_source_energy = 0.0;
    double m_magnification = 0.0;
    double m_resolution = 0.0;
    double m_abscissa_start = 0.0;
    double m_abscissa_increment = 0.0;
    std::string m_info;
};
