/*
 * Derives fonts, units and page lengths for printed reports from the current display settings,
 * with metric defaults when there are none.
 */
#include "reports/ReportPrintSettings.h"

#include "annotations/Annotate.h"
#include "settings/DisplaySettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

qx::MapMode CReportPrintSettings::PrintMappingMode()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings != nullptr ? settings->GetDrawingMapMode() : qx::MapMode::LoMetric;
}

double CReportPrintSettings::FontLengthFactor()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings != nullptr ? settings->GetFontUnitFactor() : 2.54;
}

double CReportPrintSettings::MillimetresPerUnit(qx::MapMode mode)
{
    return mode == qx::MapMode::LoEnglish ? 0.254 : 0.1;
}

qx::LogFont CReportPrintSettings::MakeReportFont(int size)
{
    qx::LogFont font;
    font.face = "Courier New";
    font.out_precision = 4;      // OUT_TT_PRECIS
    font.quality = 2;            // PROOF_QUALITY
    font.pitch_and_family = 0x30;  // FF_MODERN | DEFAULT_PITCH
    // With factor 2.54, size 10 gives 25.4 and so a height of 25.
    font.height = static_cast<int>(std::trunc(size * FontLengthFactor()));
    return font;
}

qx::LogFont CReportPrintSettings::ScaledFont(const qx::LogFont& font)
{
    qx::LogFont scaled = font;
    CAnnotate::CreateScaledFont(scaled);
    return scaled;
}

int CReportPrintSettings::RowsPerPage(const qx::CDrawContext& dc, qx::MapMode mode, int line_height, int fallback)
{
    // The sign of the height is ignored. On a page 6600 dots high at 600 dpi, which is 279.4 mm,
    // metric lines of 50 units take 5 mm: 55 fit, and 49 remain after the head.
    const double line_mm = std::abs(line_height) * MillimetresPerUnit(mode);
    const double dpi = dc.Caps().dpi_y > 0.0 ? dc.Caps().dpi_y : 96.0;
    const double page_mm = dc.Caps().size.cy / dpi * 25.4;
    if (line_mm <= 0.0001)
        return std::max(1, fallback);
    const double lines = std::floor(page_mm / line_mm) - 6.0;
    // The upper limit is applied before the cast to int.
    return lines >= 1.0 ? static_cast<int>(std::min(lines, 100000.0)) : 1;
}
