/*
 * Builds the X axis page, wires its controls and moves their values to and from the members. Most
 * controls only mark the page as modified; the energy type buttons and Set Scale also work on the
 * range. Both rely on m_min and m_max still holding the values of the last exchange while the
 * edits may already show something newer. Applying goes through the owning sheet, which updates
 * the view.
 */
#include "pages/display/XAxisSpec.h"

#include "pages/display/TileDisplayPropSh.h"
#include "platform/DataExchange.h"
#include "platform/StringUtil.h"

CXAxisSpec::CXAxisSpec() : CAxisPage(138, "X Axis")
{
    BeginColumns();
    BeginGroup(-1, "Axis Type");
    BeginRow();
    AddRadioButton(kBindingEnergy, "Binding Energy", {}, qx::kStyleGroup);
    AddEdit(kBeLabel);
    EndRow();
    BeginRow();
    AddRadioButton(kKineticEnergy, "Kinetic Energy");
    AddEdit(kKeLabel);
    EndRow();
    EndGroup();
    BeginGroup(-1, "Range");
    AddStatic(-1, "Min", {}, qx::kStyleGroup);
    AddEdit(kMin);
    AddStatic(-1, "Max");
    AddEdit(kMax);
    EndGroup();
    BeginGroup(-1, "Rescale");
    BeginRow();
    AddCheckBox(kRescale, "Rescale Axis", {}, qx::kStyleGroup);
    AddEdit(kRescaleLabel);
    EndRow();
    AddButton(kSetScale, "Set Scale");
    AddStatic(kScalePoints, "Scale Points:\n(0 , 0)\n(1 , 1)");
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Axis");
    AddCheckBox(kDisplayLabel, "Display Axis Label", {}, qx::kStyleGroup);
    AddCheckBox(kReverse, "Reverse Plot Direction");
    AddCheckBox(kMinorTicks, "Display Minor Tick-Marks");
    AddCheckBox(kDisplayScale, "Display Axis Scale");
    BeginRow();
    AddCheckBox(kManualScale, "Manual Axis Scale");
    AddEdit(kManualTicks);
    EndRow();
    AddCheckBox(kRemoveBaseline, "Remove Baseline from Display");
    EndGroup();
    BeginGroup(-1, "Offset Plot X Axes");
    AddCheckBox(kOffsetAxes, "Draw Offset X Axes", {}, qx::kStyleGroup);
    AddCheckBox(kOffsetAxesScale, "Draw Offset X Axes Scale");
    EndGroup();
    BeginGroup(-1, "Label Font");
    AddButton(kFont, "Font ...");
    EndGroup();
    EndColumns();

    OnClicked(kBindingEnergy, [this] { OnEnergyType(0); });
    OnClicked(kKineticEnergy, [this] { OnEnergyType(1); });
    OnClicked(kSetScale, [this] { OnSetScale(); });
    BindFontButton(kFont);
    for (int id : {kDisplayLabel, kReverse, kMinorTicks, kDisplayScale, kManualScale, kRemoveBaseline, kRescale,
                   kOffsetAxes, kOffsetAxesScale})
        OnClicked(id, [this] { SetModified(); });
    for (int id : {kBeLabel, kKeLabel, kMin, kMax, kManualTicks, kRescaleLabel})
        OnChanged(id, [this] { SetModified(); });
}

void CXAxisSpec::DoDataExchange(qx::CDataExchange& dx)
{
    // The radio group maps to the index of the pressed button, so the binding button must stay
    // first for 0 to mean binding energy.
    qx::DDX_Radio(dx, kBindingEnergy, m_abscissa_type);
    qx::DDX_Text(dx, kBeLabel, m_be_label);
    qx::DDV_MaxChars(dx, m_be_label, 80);
    qx::DDX_Text(dx, kKeLabel, m_ke_label);
    qx::DDV_MaxChars(dx, m_ke_label, 80);
    ExchangeRange(dx, kMin, kMax);
    qx::DDX_Check(dx, kDisplayLabel, m_display_label);
    qx::DDX_Check(dx, kReverse, m_reverse);
    qx::DDX_Check(dx, kMinorTicks, m_minor_ticks);
    qx::DDX_Check(dx, kDisplayScale, m_display_scale);
    qx::DDX_Check(dx, kManualScale, m_manual_scale);
    qx::DDX_Text(dx, kManualTicks, m_manual_ticks);
    // The check reads the member that the line above has just filled, so the two calls stay in
    // this order.
    qx::DDV_MinMaxInt(dx, m_manual_ticks, 1, 10);
    qx::DDX_Check(dx, kRemoveBaseline, m_remove_baseline);
    qx::DDX_Check(dx, kRescale, m_rescale);
    qx::DDX_Text(dx, kRescaleLabel, m_rescale_label);
    qx::DDX_Check(dx, kOffsetAxes, m_offset_axes);
    qx::DDX_Check(dx, kOffsetAxesScale, m_offset_axes_scale);
}

bool CXAxisSpec::OnInitDialog()
{
    // The scale points are not part of DoDataExchange, so their text has to be set here and again
    // after each change.
    SetDlgItemText(kScalePoints, ScalePointsText());
    return CPropertyPage::OnInitDialog();
}

bool CXAxisSpec::OnApply()
{
    // Under a sheet of another type the cast gives null and only the base handling runs.
    if (auto* sheet = dynamic_cast<CTileDisplayPropSh*>(GetSheet()))
        sheet->ApplyToView();
    return CPropertyPage::OnApply();
}

std::string CXAxisSpec::ScalePointsText() const
{
    return qx::Format("Scale Points:\n(%lg , %lg)\n(%lg , %lg)", m_old_x1, m_new_x1, m_old_x2, m_new_x2);
}

// The clicked button's type; the range is converted from the members as last
// exchanged when the type changes (E - x is its own inverse).
void CXAxisSpec::OnEnergyType(int type)
{
    // True only when the other type was active, so clicking the current button again does not
    // convert twice. With an excitation energy of 1486, a bound of 200 becomes 1286 and a second
    // click leaves it there.
    if (m_abscissa_type == 1 - type) {
        m_abscissa_type = type;
        m_min = SwapEnergyScale(m_min);
        m_max = SwapEnergyScale(m_max);
    }
    UpdateData(false);
    SetModified();
}

void CXAxisSpec::OnSetScale()
{
    // The old points are taken before the exchange, which overwrites m_min and m_max with the
    // typed range. With 0 and 1 held and 10 and 20 typed, the pairs become (0 , 10) and (1 , 20).
    m_old_x1 = m_min;
    m_old_x2 = m_max;
    if (!UpdateData(true))
        return;
    m_new_x1 = m_min;
    m_new_x2 = m_max;
    // The typed numbers were only targets for the rescale, so the range goes back to its old
    // bounds and the last UpdateData shows them again.
    m_min = m_old_x1;
    m_max = m_old_x2;
    SetModified();
    SetDlgItemText(kScalePoints, ScalePointsText());
    UpdateData(false);
}
