/*
 * Builds the Y axis page, wires its controls and exchanges their values with the members. Edits
 * and check boxes just mark the page as modified, while a change between counts per second and
 * counts per bin also converts the range through the dwell time. That conversion needs
 * SetDwellTime to have been called with the block's value; until then the factor is 1 and the
 * numbers stay as they are. The label font is the base page's font with its angles replaced.
 */
#include "pages/display/YAxisSpec.h"

#include "settings/DisplaySettings.h"
#include "platform/DataExchange.h"

CYAxisSpec::CYAxisSpec() : CAxisPage(106, "Y Axis")
{
    BeginColumns();
    BeginGroup(-1, "Axis Type");
    BeginRow();
    AddRadioButton(kCountsPerSec, "Counts Per Sec.", {}, qx::kStyleGroup);
    AddEdit(kCpsLabel);
    EndRow();
    BeginRow();
    AddRadioButton(kCountsPerBin, "Counts Per Bin");
    AddEdit(kCpbinLabel);
    EndRow();
    BeginRow();
    AddCheckBox(kArbitraryUnits, "Arbitrary Units", {}, qx::kStyleGroup);
    AddEdit(kArbitraryLabel);
    EndRow();
    AddCheckBox(kArbitraryLabelFlag, "Normalisation Label with Arbitrary Units Scale");
    EndGroup();
    BeginGroup(-1, "Range");
    AddStatic(-1, "Min", {}, qx::kStyleGroup);
    AddEdit(kMin);
    AddStatic(-1, "Max");
    AddEdit(kMax);
    EndGroup();
    BeginGroup(-1, "Normalisation");
    AddCheckBox(kNormaliseRange, "Normalise Range", {}, qx::kStyleGroup);
    AddCheckBox(kNormaliseDisplay, "Normalise Display at Point");
    AddStatic(-1, " Normalisation Av Width");
    AddEdit(kNormaliseWidth);
    AddCheckBox(kAlwaysMarkers, "Always Display Normalise Markers");
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Axis");
    AddCheckBox(kDisplayLabel, "Display Axis Label", {}, qx::kStyleGroup);
    AddCheckBox(kZeroBaseline, "Zero Base-Line on Zoom");
    AddCheckBox(kLogScale, "Log Scale");
    AddCheckBox(kX10Label, "x 10 with Y Label");
    AddCheckBox(kScientific, "Scientific Notation");
    AddCheckBox(kMinorTicks, "Display Minor Tick-Marks");
    AddCheckBox(kDisplayScale, "Display Axis Scale");
    BeginRow();
    AddCheckBox(kOffsetEnabled, "Offset Spectra %");
    AddEdit(kOffsetPercent);
    EndRow();
    AddCheckBox(kIncludeBg, "Auto-Scale Range Include BG");
    // Created disabled, yet it takes part in the exchange and the click wiring like the other
    // boxes.
    AddCheckBox(kBgSubtracted, "Display Background Subtracted", {}, qx::kStyleDisabled);
    EndGroup();
    BeginGroup(-1, "Side Labels");
    AddCheckBox(kExpVariableLeft, "Display Exp. Variable Left", {}, qx::kStyleGroup);
    AddCheckBox(kExpVariableRight, "Display Exp. Variable Right");
    AddCheckBox(kSampleIdLeft, "Display Sample Id Left");
    AddCheckBox(kSampleIdRight, "Display Sample Id Right");
    AddCheckBox(kSampleIdCentred, "Display Sample Id Vert. Centred");
    EndGroup();
    BeginGroup(-1, "Label Font");
    AddButton(kFont, "Font ...");
    EndGroup();
    EndColumns();

    OnClicked(kCountsPerSec, [this] { OnOrdinateType(0); });
    OnClicked(kCountsPerBin, [this] { OnOrdinateType(1); });
    BindFontButton(kFont);
    for (int id : {kDisplayLabel, kZeroBaseline, kLogScale, kX10Label, kScientific, kOffsetEnabled, kMinorTicks,
                   kDisplayScale, kExpVariableLeft, kExpVariableRight, kSampleIdLeft, kSampleIdRight, kSampleIdCentred,
                   kIncludeBg, kNormaliseRange, kNormaliseDisplay, kAlwaysMarkers, kBgSubtracted, kArbitraryUnits,
                   kArbitraryLabelFlag})
        OnClicked(id, [this] { SetModified(); });
    for (int id : {kCpsLabel, kCpbinLabel, kMin, kMax, kOffsetPercent, kNormaliseWidth, kArbitraryLabel})
        OnChanged(id, [this] { SetModified(); });
}

void CYAxisSpec::DoDataExchange(qx::CDataExchange& dx)
{
    // Index 0 is counts per second and 1 counts per bin, the same numbers that OnOrdinateType
    // receives from the click handlers.
    qx::DDX_Radio(dx, kCountsPerSec, m_ordinate_type);
    qx::DDX_Text(dx, kCpsLabel, m_cps_label);
    qx::DDV_MaxChars(dx, m_cps_label, 80);
    qx::DDX_Text(dx, kCpbinLabel, m_cpbin_label);
    qx::DDV_MaxChars(dx, m_cpbin_label, 80);
    qx::DDX_Check(dx, kArbitraryUnits, m_arbitrary_units);
    qx::DDX_Text(dx, kArbitraryLabel, m_arbitrary_label);
    qx::DDV_MaxChars(dx, m_arbitrary_label, 80);
    qx::DDX_Check(dx, kArbitraryLabelFlag, m_arbitrary_label_flag);
    ExchangeRange(dx, kMin, kMax);
    qx::DDX_Check(dx, kNormaliseRange, m_normalise_range);
    qx::DDX_Check(dx, kNormaliseDisplay, m_normalise_display);
    qx::DDX_Text(dx, kNormaliseWidth, m_normalise_width);
    // A width of 0 is accepted here, while the offset percentage below has to be at least 1.
    qx::DDV_MinMaxInt(dx, m_normalise_width, 0, 100);
    qx::DDX_Check(dx, kAlwaysMarkers, m_always_markers);
    qx::DDX_Check(dx, kDisplayLabel, m_display_label);
    qx::DDX_Check(dx, kZeroBaseline, m_zero_baseline);
    qx::DDX_Check(dx, kLogScale, m_log_scale);
    qx::DDX_Check(dx, kX10Label, m_x10_label);
    qx::DDX_Check(dx, kScientific, m_scientific);
    qx::DDX_Check(dx, kMinorTicks, m_minor_ticks);
    qx::DDX_Check(dx, kDisplayScale, m_display_scale);
    qx::DDX_Check(dx, kOffsetEnabled, m_offset_enabled);
    qx::DDX_Text(dx, kOffsetPercent, m_offset_percent);
    qx::DDV_MinMaxInt(dx, m_offset_percent, 1, 100);
    qx::DDX_Check(dx, kIncludeBg, m_include_bg);
    qx::DDX_Check(dx, kBgSubtracted, m_bg_subtracted);
    qx::DDX_Check(dx, kExpVariableLeft, m_exp_variable_left);
    qx::DDX_Check(dx, kExpVariableRight, m_exp_variable_right);
    qx::DDX_Check(dx, kSampleIdLeft, m_sampleid_left);
    qx::DDX_Check(dx, kSampleIdRight, m_sampleid_right);
    qx::DDX_Check(dx, kSampleIdCentred, m_sampleid_centred);
}

// The dwell time is the divisor in CountsToRate, so zero, negative and vanishingly small values
// are ignored and the previous one stays. A NaN fails the comparison too and is dropped.
void CYAxisSpec::SetDwellTime(double dwell)
{
    if (dwell > 1e-20)
        m_dwell_time = dwell;
}

void CYAxisSpec::GetLabelFont(qx::LogFont& font, qx::COLORREF& colour) const
{
    const CDisplaySettings* settings = GetDisplaySettings();
    // Font angles count in tenths of a degree, so 900 is a quarter turn. Without display settings
    // the uncompensated -900 is used.
    const int angle = settings && settings->m_hp_text_compensation ? 900 : -900;
    CAxisPage::GetLabelFont(font, colour);
    // Set after the base call so that the quarter turn holds whatever angles that call leaves in
    // the font. Both fields get the same value, which turns the characters together with the line
    // of text.
    font.escapement = angle;
    font.orientation = angle;
}

// Converts the range only on a real change of type, as m_ordinate_type still holds the type from
// before the click. With a dwell time of 0.5, a maximum of 100 counts becomes 200 per second and
// returns to 100 on the way back. Clicking the active button leaves the numbers alone.
void CYAxisSpec::OnOrdinateType(int type)
{
    if (type == 0 && m_ordinate_type == 1) {
        m_ordinate_type = 0;
        m_min = CountsToRate(m_min);
        m_max = CountsToRate(m_max);
    } else if (type == 1 && m_ordinate_type == 0) {
        m_ordinate_type = 1;
        m_min = RateToCounts(m_min);
        m_max = RateToCounts(m_max);
    }
    // Writes the converted bounds into the edits; text typed since the last exchange is replaced
    // by the member values.
    UpdateData(false);
    SetModified();
}
