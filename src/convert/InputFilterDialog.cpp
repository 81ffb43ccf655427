// CInputFilter: the paired-data dialog over the conversion settings.
#include "convert/InputFilter.h"

#include "convert/InputFilterDlg.h"
#include "platform/DialogTemplate.h"

// Copies the settings into the dialog, runs it and, on OK, copies the choices back and returns
// `value` unchanged. Any other way out returns 0 with the settings untouched, so a caller that
// passes 0 could not tell the two apart.
int CInputFilter::RunPairedDataDialog(int value)
{
    CInputFilterSettings& s = m_settings;
    CInputFilterDlg dlg;
    dlg.m_abscissa_choice = s.FilterIncreasingScale == 1 ? CInputFilterDlg::kIncreasingKE : CInputFilterDlg::kDecreasingBE;
    // A state without a case of its own is shown as XPS.
    switch (s.FilterTechniqueState) {
    case kFTIR: dlg.m_technique_choice = CInputFilterDlg::kFTIR; break;
    case kRaman: dlg.m_technique_choice = CInputFilterDlg::kRaman; break;
    case kAuger: dlg.m_technique_choice = CInputFilterDlg::kAuger; break;
    case kXRD: dlg.m_technique_choice = CInputFilterDlg::kXRD; break;
    case kTofUniformBins: dlg.m_technique_choice = CInputFilterDlg::kUniformMassBins; break;
    case kTofTimeBins: dlg.m_technique_choice = CInputFilterDlg::kSimsTimeBins; break;
    default: dlg.m_technique_choice = CInputFilterDlg::kXPS; break;
    }
    // The stored choice is 0 for Al, 1 for Mg and 2 for a source with its own label and energy.
    // Anything but 1 and 2 shows as Al.
    if (s.FilterSourceChoice == 1) {
        dlg.m_source_choice = CInputFilterDlg::kMg;
        dlg.m_source_label = "Mg";
        dlg.m_energy = 1253.6f;
    } else if (s.FilterSourceChoice == 2) {
        dlg.m_source_choice = CInputFilterDlg::kOther;
        dlg.m_source_label = s.FilterTechniqueState == kAuger ? "Electron Gun" : s.FilterSourceLabel;
        dlg.m_energy = static_cast<float>(s.FilterExcitationEnergy);
    } else {
        dlg.m_source_choice = CInputFilterDlg::kAl;
        dlg.m_source_label = "Al";
        dlg.m_energy = 1486.6f;
    }
    if (dlg.DoModal() != qx::IDOK)
        return 0;

    // Has to come before the switch, where XRD and both time-of-flight choices force the scale to
    // 1 whatever the dialog says.
    s.FilterIncreasingScale = dlg.m_abscissa_choice == CInputFilterDlg::kIncreasingKE ? 1 : 0;
    // For techniques with a fixed source label. Choice 2 makes the next opening show the stored
    // label and energy rather than those of Al or Mg.
    auto set = [&](int state, const char* label, double energy) {
        s.FilterTechniqueState = state;
        s.FilterSourceLabel = label;
        s.FilterExcitationEnergy = energy;
        s.FilterSourceChoice = 2;
    };
    switch (dlg.m_technique_choice) {
    case CInputFilterDlg::kAuger:
        s.FilterTechniqueState = kAuger;
        // Auger takes its energy from the dialog only with the "other" source. With Al or Mg
        // chosen, the stored label, energy and choice stay as they were.
        if (dlg.m_source_choice == CInputFilterDlg::kOther) {
            s.FilterSourceLabel = "Electron Gun";
            s.FilterExcitationEnergy = dlg.m_energy;
            s.FilterSourceChoice = 2;
        }
        break;
    case CInputFilterDlg::kFTIR: set(kFTIR, "FTIR", 0.0); break;
    case CInputFilterDlg::kRaman: set(kRaman, "Raman", 0.0); break;
    case CInputFilterDlg::kXRD:
        set(kXRD, "XRD", 0.0);
        s.FilterIncreasingScale = 1;
        break;
    case CInputFilterDlg::kUniformMassBins:
        set(kTofUniformBins, "Ion Gun", 0.0);
        s.FilterIncreasingScale = 1;
        break;
    case CInputFilterDlg::kSimsTimeBins:
        set(kTofTimeBins, "Ion Gun", 0.0);
        s.FilterIncreasingScale = 1;
        break;
    default:  // XPS
        s.FilterTechniqueState = kXPS;
        if (dlg.m_source_choice == CInputFilterDlg::kMg) {
            s.FilterSourceLabel = "Mg";
            // The constant is written out as a double rather than taken from the dialog, because
            // 1253.6f widened to double is about 1253.59998. The Al energy below is handled the
            // same way.
            s.FilterExcitationEnergy = 1253.6;
            s.FilterSourceChoice = 1;
        } else if (dlg.m_source_choice == CInputFilterDlg::kOther) {
            s.FilterSourceLabel = dlg.m_source_label;
            s.FilterExcitationEnergy = dlg.m_energy;
            s.FilterSourceChoice = 2;
        } else {
            s.FilterSourceLabel = "Al";
            s.FilterExcitationEnergy = 1486.6;
            s.FilterSourceChoice = 0;
        }
        break;
    }
    return value;
}
