#include "quant_report/BrowserQuantInfo.h"

#include "platform/StringUtil.h"
#include "quant_report/QuantReportFormat.h"

#include <cmath>

using qx::report::DecimalPlaces;
using qx::report::Places;

using qx::report::kTiny;

CBrowserQuantInfo::CBrowserQuantInfo()
{
    m_text.fill(" ");
    for (Text empty : {T_VARIABLE, T_NAME, T_RSF, T_POSITION, T_AREA, T_FWHM, T_BLOCK_ACQUISITION_TIME})
        m_text[empty].clear();
    m_text[T_CONCENTRATION] = "Unknown";
    m_text[T_TRANSITION_TAG] = "NoTag";
}

void CBrowserQuantInfo::SetVariable(double value)
{
    const int n = DecimalPlaces(Places::ExpVar);
    m_text[T_VARIABLE] = n >= 0 ? qx::report::Fixed(value, n) : qx::report::G(value);
}

void CBrowserQuantInfo::SetRowVariable(double value)
{
    m_text[T_ROW_VARIABLE] = qx::report::G(value);
}

void CBrowserQuantInfo::SetBlockIndex(int index)
{
    m_text[T_VAMAS_BLOCK_INDEX] = qx::Format("vb%d", index);
}

void CBrowserQuantInfo::SetAcquisitionTime(double seconds)
{
    m_text[T_BLOCK_ACQUISITION_TIME] = qx::report::G(seconds);
}

void CBrowserQuantInfo::SetGoodnessOfFit(double value)
{
    m_text[T_GOODNESS_OF_FIT] = qx::report::G(value);
}

void CBrowserQuantInfo::SetDegreesOfFreedom(double value)
{
    m_text[T_DEGREES_OF_FREEDOM] = qx::report::G(value);
}

double CBrowserQuantInfo::GetIntensity() const
{
    return std::fabs(m_rsf) > kTiny ? m_area / m_rsf : 0.0;
}

double CBrowserQuantInfo::GetRawArea() const
{
    return std::fabs(m_rsf) > kTiny ? m_area / m_rsf * m_total_sensitivity : 0.0;
}

double CBrowserQuantInfo::GetPeakToPeakIntensity() const
{
    return std::fabs(m_rsf) > kTiny ? m_peak_to_peak / m_rsf : 0.0;
}

double CBrowserQuantInfo::GetCorrectedAreaVariance() const
{
    if (std::fabs(m_rsf) <= kTiny)
        return 0.0;
    const double sd = m_area_stdev / m_rsf;
    return sd * sd;
}

void CBrowserQuantInfo::SetNumbers(double area, double rsf, double mass, double position)
{
    m_area = area;
    m_rsf = rsf;
    m_mass = mass;
    m_position = position;
    if (m_transmission == 0.0 && m_mean_free_path == 0.0)
        SetTransmissionAndMfp(1.0, 1.0);
    m_total_sensitivity = m_rsf * m_transmission * m_mean_free_path;
}

void CBrowserQuantInfo::SetTransmissionAndMfp(double transmission, double mean_free_path)
{
    m_transmission = transmission;
    m_mean_free_path = mean_free_path;
    m_total_sensitivity = m_rsf * m_transmission * m_mean_free_path;
}
