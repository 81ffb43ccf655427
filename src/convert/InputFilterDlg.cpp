// The paired-data settings dialog.
#include "convert/InputFilterDlg.h"

#include "platform/DataExchange.h"

#include <algorithm>
#include <charconv>
#include <cfloat>

// Builds the form that asks for technique, scale direction and excitation source, and carries the
// answers between its controls and the public members. The order of the AddRadioButton calls fixes
// the indices: FTIR, id 1649, is added second and so reads as 1. DoDataExchange serves both
// directions, and the click handler of 1658 goes through it too.
CInputFilterDlg::CInputFilterDlg() : CDialog(232, "X Y Paired Data Information")
{
    AddGroupBox(-1, "Technique");
    AddRadioButton(1647, "XPS", {}, qx::kStyleGroup);
    AddRadioButton(1649, "FTIR");
    AddRadioButton(1648, "Auger");
    AddRadioButton(1650, "Raman");
    AddRadioButton(1658, "XRD");
    AddRadioButton(1659, "Uniform Mass Bins");
    AddRadioButton(1660, "SIMS Time Bins");
    AddGroupBox(-1, "Abscissa Type", {}, qx::kStyleGroup);
    AddRadioButton(1651, "Decreasing Scale (BE)", {}, qx::kStyleGroup);
    AddRadioButton(1652, "Increasing Scale (KE)");
    AddGroupBox(-1, "Excitation Source", {}, qx::kStyleGroup);
    AddRadioButton(1653, "Al", {}, qx::kStyleGroup);
    AddRadioButton(1654, "Mg");
    AddRadioButton(1655, "Other");
    AddStatic(-1, "Label:", {}, qx::kStyleGroup);
    AddEdit(1656);
    AddStatic(-1, "Energy:");
    AddEdit(1657);
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup);
    AddButton(qx::IDCANCEL, "Cancel");
    // Choosing XRD moves the scale to increasing at once.
    OnClicked(1658, [this] {
        // Fetches the controls first; otherwise the UpdateData(false) below would overwrite what
        // the user has just typed with older member values.
        UpdateData(true);
        if (m_technique_choice == kXRD) {
            m_abscissa_choice = kIncreasingKE;
            UpdateData(false);
        }
    });
}

void CInputFilterDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Radio(dx, 1651, m_abscissa_choice);
    qx::DDX_Radio(dx, 1647, m_technique_choice);
    qx::DDX_Radio(dx, 1653, m_source_choice);
    // The shortest decimal of the float, so the edit shows 1253.6, not its
    // widened double digits.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, m_energy).ptr;
    double energy = 0.0;
    std::from_chars(digits, end, energy);
    qx::DDX_Text(dx, 1657, energy);
    // A double beyond the range of float has no defined conversion, so an entry of 1e300 is held
    // at FLT_MAX.
    m_energy = static_cast<float>(std::clamp(energy, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
    qx::DDX_Text(dx, 1656, m_source_label);
}
