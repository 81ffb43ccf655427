/*
 * Holds the number-to-text setters and the guarded area quotients of one quantification row. The
 * setters write only the column text, while the quotients are worked out from the stored area, RSF
 * and sensitivity on each call, so they follow the last fill or SetAreaStdDev.
 */
#include "quant_report/BrowserQuantInfo.h"

#include "platform/StringUtil.h"
#include "quant_report/QuantReportFormat.h"

#include <cmath>

using qx::report::DecimalPlaces;
using qx::report::Places;

using qx::report::kTiny;

CBrowserQuantInfo::CBrowserQuantInfo()
{
    // The blanket blank comes first, as the lines below then override single entries. A column
    // that is not filled later shows one space.
    m_text.fill(" ");
    for (Text empty : {T_VARIABLE, T_NAME, T_RSF, T_POSITION, T_AREA, T_FWHM, T_BLOCK_ACQUISITION_TIME})
        m_text[empty].clear();
    m_text[T_CONCENTRATION] = "Unknown";
    m_text[T_TRANSITION_TAG] = "NoTag";
}

void CBrowserQuantInfo::SetVariable(double value)
{
    // A negative count of decimals selects the general format.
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
    // Multiplying by the total sensitivity puts back the corrections that the fill divided out of
    // a component's area.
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
    // Stdev 6 with RSF 2 gives 3, so a variance of 9.
    const double sd = m_area_stdev / m_rsf;
    return sd * sd;
}
