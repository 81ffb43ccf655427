// The process-wide print settings of the report views: the mapping mode they
// print in and the factor their fonts' initial heights go with. Both follow
// the display setting "use low english font size" (0.01 inch units, factor
// 1.0); otherwise 0.1 mm units and factor 2.54.
#pragma once

#include "platform/DrawContext.h"
#include "platform/LogFont.h"

class CReportPrintSettings {
public:
    static qx::MapMode PrintMappingMode();
    static double FontLengthFactor();
    // Millimetres in one logical unit of `mode` (0.1 for the metric mode,
    // 0.254 for the English one).
    static double MillimetresPerUnit(qx::MapMode mode);
    // A fixed-pitch "Courier New" report font of height `size` x
    // FontLengthFactor, truncated toward zero.
    static qx::LogFont MakeReportFont(int size);
    // A copy of `font` scaled as the annotations' print fonts are.
    static qx::LogFont ScaledFont(const qx::LogFont& font);
    // Lines per printed page for a line `line_height` units high on the
    // page of `dc` in `mode`, six lines kept for the head; `fallback` when
    // the height is not usable. Never below 1.
    static int RowsPerPage(const qx::CDrawContext& dc, qx::MapMode mode, int line_height, int fallback);
};
