// The "X Axis" page of the tile display sheet: abscissa type and labels,
// range (shown as kinetic or binding energy), ticks, the two-point rescale
// and the label font. The sheet fills the members from a tile and writes
// them back (CTileDisplayPropSh).
#pragma once

#include "pages/display/AxisPage.h"

#include <string>

class CXAxisSpec : public CAxisPage {
public:
    enum : int {
        kBindingEnergy = 1100,  // radio group: binding, kinetic
        kKineticEnergy = 1101,
        kBeLabel = 1102,
        kKeLabel = 1103,
        kMin = 1104,
        kMax = 1105,
        kDisplayLabel = 1106,
        kReverse = 1107,
        kMinorTicks = 1108,
        kDisplayScale = 1109,
        kManualScale = 1110,
        kManualTicks = 1111,
        kRemoveBaseline = 1112,
        kRescale = 1113,
        kRescaleLabel = 1114,
        kSetScale = 1115,
        kScalePoints = 1116,
        kOffsetAxes = 1117,
        kOffsetAxesScale = 1118,
        kFont = 1119,
    };

    CXAxisSpec();

    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnInitDialog() override;
    bool OnApply() override;

    void SetExcitationEnergy(double energy) { m_excitation_energy = energy; }
    double SwapEnergyScale(double x) const { return m_excitation_energy - x; }
    // "Scale Points:\n(old x1 , new x1)\n(old x2 , new x2)".
    std::string ScalePointsText() const;

    int m_abscissa_type = 1;  // 0 binding, 1 kinetic
    std::string m_be_label;
    std::string m_ke_label;
    int m_display_label = 0;
    int m_reverse = 0;
    int m_minor_ticks = 0;
    int m_display_scale = 0;
    int m_manual_scale = 0;
    int m_manual_ticks = 3;
    int m_remove_baseline = 0;
    int m_rescale = 0;
    std::string m_rescale_label;
    int m_offset_axes = 0;
    int m_offset_axes_scale = 0;
    double m_old_x1 = 0.0;
    double m_old_x2 = 1.0;
    double m_new_x1 = 0.0;
    double m_new_x2 = 1.0;

private:
    void OnEnergyType(int type);
    void OnSetScale();

    double m_excitation_energy = 0.0;
};
