/*
 * Builds and runs a small modal form that shows three read-only settings and lets the person edit
 * the fourth. AskSlit fills the members and runs the form; DoDataExchange carries them to the
 * controls and back, and the caller's string changes only when the update button closes it.
 */
#include "formats/vendor/TransFunctParameters.h"

#include "platform/DataExchange.h"

CTransFunctParameters::CTransFunctParameters() : CDialog(kIdd, "Transmission Function Parameters", {236, 92})
{
    const struct {
        int id;
        const char* label;
        unsigned style;
    } rows[] = {{kInstrumentId, "Instrument", qx::kStyleReadOnly},
                {kLensModeId, "Lens Mode", qx::kStyleReadOnly},
                {kPassEnergyId, "Pass Energy", qx::kStyleReadOnly},
                {kSlitId, "Slit", 0}};
    // Tops run 7, 23, 39, 55, so the last edit ends at 67, just above the buttons at 71.
    int top = 7;
    for (const auto& row : rows) {
        AddStatic(-1, row.label, {7, top + 2, 62, top + 10});
        AddEdit(row.id, {64, top, 229, top + 12}, row.style);
        top += 16;
    }
    AddButton(kUpdateId, "Update Trans. Function", qx::kStyleDefault, {84, 71, 174, 85});
    AddButton(qx::IDCANCEL, "Cancel", 0, {179, 71, 229, 85});
    OnClicked(kUpdateId, [this] {
        // A failed exchange keeps the dialog open, so AskSlit never returns a half-read entry.
        if (UpdateData(true))
            EndDialog(kUpdateId);
    });
}

void CTransFunctParameters::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kInstrumentId, m_instrument);
    qx::DDV_MaxChars(dx, m_instrument, 80);
    qx::DDX_Text(dx, kLensModeId, m_lens_mode);
    qx::DDX_Text(dx, kPassEnergyId, m_pass_energy);
    qx::DDV_MinMaxDouble(dx, m_pass_energy, -1e39, 1e39);
    qx::DDX_Text(dx, kSlitId, m_slit);
    qx::DDV_MaxChars(dx, m_slit, 80);
}

bool CTransFunctParameters::AskSlit(const std::string& instrument, const std::string& lens_mode, double pass_energy,
                                   std::string& slit)
{
    CTransFunctParameters dlg;
    dlg.m_instrument = instrument;
    dlg.m_lens_mode = lens_mode;
    dlg.m_pass_energy = pass_energy;
    dlg.m_slit = slit;
    // Any other result, Cancel included, leaves the caller's slit untouched.
    if (dlg.DoModal() != kUpdateId)
        return false;
    slit = dlg.m_slit;
    return true;
}
