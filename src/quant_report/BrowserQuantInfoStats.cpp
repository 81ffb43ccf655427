// Concentrations, error bars and the film-thickness metric of a row within
// its group.
#include "quant_report/BrowserQuantInfo.h"

#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant_report/QuantReportFormat.h"

#include <cmath>

using qx::report::DecimalPlaces;
using qx::report::kTiny;
using qx::report::Places;

namespace {

// Rounds up so that a shown error is not understated: with two decimals 0.123 becomes 12.3, then
// 13, then 0.13.
std::string ErrorBarText(double percent)
{
    const int n = DecimalPlaces(Places::StdDev);
    if (n < 0)
        return qx::Format("%.4lg", percent);
    // Rounded up to n decimals; a value that already has n decimals (0.07
    // held as 0.07000000000000001) keeps them.
    const double scale = std::pow(10.0, n);
    double scaled = percent * scale;
    const double nearest = std::round(scaled);
    // The tolerance is relative for large values and absolute below 1. Without this snap,
    // 7.000000000000001 would be raised to 8 and 0.07 shown as 0.08.
    if (std::fabs(scaled - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(nearest)))
        scaled = nearest;
    return qx::report::Fixed(std::ceil(scaled) / scale, n);
}

}  // namespace

void CBrowserQuantInfo::WriteConcentration(Text which, bool valid, double value)
{
    if (!valid) {
        m_text[which] = "Unknown";
        return;
    }
    // Clipping comes before formatting, so -3 is written as 0 and 104 as 100.
    if (qx::report::ClipConcentration())
        value = std::fmin(100.0, std::fmax(0.0, value));
    const int n = DecimalPlaces(Places::Concentration);
    m_text[which] = n >= 0 ? qx::report::Fixed(value, n) : qx::Format("%.4lg", value);
}

// Works from the text already written, not from the stored area, so any rounding or clipping in
// that text carries into the result. The matching Set method must run first, and a text with no
// leading number ends as "Unknown".
void CBrowserQuantInfo::ScaleText(Text which, double factor)
{
    double value = 0.0;
    const bool valid = std::fabs(m_rsf) > kTiny && qx::ParseDoublePrefix(m_text[which], value);
    WriteConcentration(which, valid, factor * value);
}

void CBrowserQuantInfo::SetConcentration(double total_intensity, double scale)
{
    // The total must be positive, whereas the RSF need only be nonzero. Area 300 with RSF 3
    // against a total of 400 and scale 1 gives 25.
    const bool valid = total_intensity > kTiny && std::fabs(m_rsf) > kTiny;
    WriteConcentration(T_CONCENTRATION, valid, valid ? 100.0 * scale * (m_area / m_rsf) / total_intensity : 0.0);
}

void CBrowserQuantInfo::ScaleConcentration(double factor)
{
    ScaleText(T_CONCENTRATION, factor);
}

void CBrowserQuantInfo::SetMassConcentration(double total_mass_intensity, double scale)
{
    // The mass must be nonzero too, because each intensity is weighted by it. The total passed in
    // has to be weighted the same way.
    const bool valid = total_mass_intensity > kTiny && std::fabs(m_rsf) > kTiny && std::fabs(m_mass) > kTiny;
    WriteConcentration(T_MASS_CONC, valid,
                       valid ? 100.0 * scale * (m_area * m_mass / m_rsf) / total_mass_intensity : 0.0);
}

void CBrowserQuantInfo::ScaleMassConcentration(double factor)
{
    ScaleText(T_MASS_CONC, factor);
}

void CBrowserQuantInfo::SetPeakToPeakConcentration(double total_peak_to_peak)
{
    // Replaces the text left by the fill, including the "N/A" of an XPS or UPS component, whose
    // stored value of 0 is then shown.
    m_text[T_PEAK_TO_PEAK] = qx::report::G(m_peak_to_peak);
    const bool valid = total_peak_to_peak > kTiny && std::fabs(m_rsf) > kTiny;
    WriteConcentration(T_PEAK_TO_PEAK_CONC, valid, valid ? 100.0 * (m_peak_to_peak / m_rsf) / total_peak_to_peak : 0.0);
}

void CBrowserQuantInfo::SetConcentrationErrorBar(double total_intensity, double summed_variance)
{
    // The blank is written first so that both early returns leave an empty-looking cell and no old
    // error bar.
    m_text[T_ERROR_BAR] = " ";
    if (!(total_intensity > kTiny && std::fabs(m_rsf) > kTiny))
        return;
    const double d = m_area / m_rsf;
    const double sd = m_area_stdev / m_rsf;
    const double e = sd * sd;
    // Error propagation for d / total, where the row's own variance e counts in both the numerator
    // and the total, and is therefore taken out of the sum first. With d 30, total 100, e 4 and
    // sum 13, q is 900 * 9 + 4900 * 4 = 27700, which gives about 1.66 percent.
    const double q = d * d * (summed_variance - e) + (total_intensity - d) * (total_intensity - d) * e;
    // The difference of variances can be negative when the sum does not cover this row, and the
    // square root would then fail.
    if (q < 0.0)
        return;
    m_text[T_ERROR_BAR] = ErrorBarText(100.0 * std::sqrt(q) / (total_intensity * total_intensity));
}

void CBrowserQuantInfo::SetErrorBar(double percent)
{
    // Exactly 0 is shown as blank, not as a zero error.
    m_text[T_ERROR_BAR] = percent == 0.0 ? std::string(" ") : ErrorBarText(percent);
}

void CBrowserQuantInfo::SetFilmThicknessMetric(double reference_position, double reference_intensity,
                                               double reference_mass)
{
    // The masses must match exactly and the positions differ by more than 1. Writing the test as a
    // negated whole sends NaN positions to "N/A" as well.
    if (!(std::fabs(m_rsf) > kTiny && m_mass == reference_mass && std::fabs(reference_position - m_position) > 1.0)) {
        m_text[T_FILM_THICKNESS_METRIC] = "N/A";
        return;
    }
    // The raw area is divided by RSF and transmission only, so the mean free path correction stays
    // out of the intensity given to the formula.
    double g = GetRawArea() / m_rsf;
    if (std::fabs(m_transmission) > kTiny)
        g /= m_transmission;
    const double t = CProcessing::AttenuationLengthFormula(reference_position, reference_intensity, m_position, g, 1.0);
    const int n = DecimalPlaces(Places::Position);
    m_text[T_FILM_THICKNESS_METRIC] = n >= 0 ? qx::report::Fixed(t, n) : qx::Format("%.4lg", t);
}
