/*
 * Lays out the dialog and exchanges its edits, check box and radios with public members that the
 * caller sets before and reads after. The colour has no control in the exchange: its button
 * changes m_colour directly.
 */
#include "images/ui/LUTRangeDlg.h"

#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"

#include <array>

CLUTRangeDlg::CLUTRangeDlg() : CDialog(219, "Image Lookup Table Range")
{
    AddStatic(-1, "Intensity 1");
    AddEdit(kIntensity1);
    AddStatic(-1, "Intensity 2");
    AddEdit(kIntensity2);
    AddStatic(-1, "No. Steps");
    AddEdit(kSteps, {}, qx::kStyleNumber);
    BeginRow();
    AddButton(kColour, "Colour");
    AddCheckBox(kEqualise, "Histogram Equalization");
    EndRow();
    BeginGroup(-1, "Colour Scale");
    // The three radios need consecutive numbers from kBiColour, as their position is stored in
    // m_scale: 0, 1 or 2, matching the kScale constants.
    AddRadioButton(kBiColour, "Bi-Colour Scale", {}, qx::kStyleGroup);
    AddRadioButton(kBiColour + 1, "Spectrum Colour Scale");
    AddRadioButton(kBiColour + 2, "Single Colour");
    EndGroup();
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
    OnClicked(kColour, [this] { OnColour(); });
}

void CLUTRangeDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kIntensity1, m_intensity1);
    qx::DDX_Text(dx, kIntensity2, m_intensity2);
    qx::DDX_Text(dx, kSteps, m_steps);
    qx::DDV_MinMaxInt(dx, m_steps, 1, 64);
    qx::DDX_Check(dx, kEqualise, m_equalise);
    qx::DDX_Radio(dx, kBiColour, m_scale);
}

void CLUTRangeDlg::OnColour()
{
    // The chooser works on a copy, so cancelling it leaves m_colour unchanged.
    qx::COLORREF chosen = m_colour;
    std::array<qx::COLORREF, 16> custom{};
    if (qx::HasDesktop() && qx::Desktop().ChooseColour(chosen, custom))
        m_colour = chosen;
}
