/*
 * Reads the application's settings anew at each call and turns numbers into report text. Callers
 * ask for the decimals of a quantity first and choose fixed or general format by the result, where
 * -1 means no usable setting. Each option has its own fallback for when the settings object does
 * not exist.
 */
#include "quant_report/QuantReportFormat.h"

#include "settings/DecimalSettings.h"
#include "settings/DisplaySettings.h"
#include "settings/QuantSettings.h"
#include "platform/StringUtil.h"

namespace qx::report {

bool HasApplication()
{
    return GetDecimalSettings() != nullptr;
}

int DecimalPlaces(Places kind)
{
    const CDecimalSettings* settings = GetDecimalSettings();
    if (settings == nullptr)
        return -1;
    int n = -1;
    switch (kind) {
    case Places::Position: n = settings->GetPositionOutputDecimalPlaces(); break;
    case Places::Fwhm: n = settings->GetFwhmOutputDecimalPlaces(); break;
    case Places::Area: n = settings->GetAreaDecimalPlaces(); break;
    case Places::Height: n = settings->GetHeightDecimalPlaces(); break;
    case Places::Concentration: n = settings->GetConcentrationDecimalPlaces(); break;
    case Places::StdDev: n = settings->GetStdevDecimalPlaces(); break;
    case Places::ExpVar: n = settings->GetExpVarDecimalPlaces(); break;
    }
    // Values outside 0 to 8 become -1, so 9 is refused and not cut to 8. Callers must test for it
    // before using Fixed().
    return (n >= 0 && n <= 8) ? n : -1;
}

std::string Fixed(double value, int n)
{
    return qx::Format("%.*lf", n, value);
}

// Six significant digits: 1234567 gives 1.23457e+06.
std::string G(double value)
{
    return qx::Format("%lg", value);
}

bool ClipConcentration()
{
    const CQuantSettings* settings = GetQuantSettings();
    return settings != nullptr && settings->m_clip_concentration;
}

bool OrderByPosition()
{
    const CQuantSettings* settings = GetQuantSettings();
    // Unlike the other options here, this one is on when there are no settings.
    return settings == nullptr || settings->m_order_by_position;
}

bool QuantReportComponentFwhm()
{
    const CQuantSettings* settings = GetQuantSettings();
    return settings != nullptr && settings->m_quant_report_component_fwhm;
}

bool RowLabelMode()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings != nullptr && settings->m_browser_edit_mode;
}

}  // namespace qx::report
