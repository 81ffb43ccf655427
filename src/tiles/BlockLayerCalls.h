// The block display's drawing of regions, components, residuals, markers,
// labels and annotations, as the tile calls it. The block display does not
// draw these layers yet: until it does, each call here draws nothing, and
// wiring one is a one-line forward to the CBlockDisplay member of the same
// name.
#pragma once

#include "display/BlockDisplay.h"
#include "display/WinPosition.h"
#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <string>
#include <vector>

class CComponent;
class CVamasFile;

namespace qx {
class CDrawContext;
}

namespace block_layers {

inline void ClipToRegions(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, CWinPosition, int, int&)
{
}

inline void DrawComponentLabel(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, const qx::LogFont&, const CComponent*)
{
}

inline void DrawComponentHighlight(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, const CComponent*, int, int)
{
}

inline void DrawRegionBands(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, int, CWinPosition, int, int)
{
}

inline void DrawRegionMarkers(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, qx::LogFont, int, int, int, int, int, int, CWinPosition, int)
{
}

inline void DrawRegionLabels(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, qx::LogFont, int, int, int)
{
}

inline void DrawRegionPositionMarkers(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int)
{
}

inline void DrawBackgrounds(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int)
{
}

inline int HasLimitOfDetectionRegion(CBlockDisplay&, CVamasFile*)
{
    return 0;
}

inline void DrawMarkedPoints(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int)
{
}

inline void DrawElementMarkers(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int)
{
}

inline void DrawMassMarkers(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int)
{
}

inline void DrawNormaliseMarker(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, double, double, double, int)
{
}

inline void DrawIndependentRangeMarker(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int)
{
}

inline void DrawRescaleNotice(CBlockDisplay&, qx::CDrawContext*)
{
}

inline void DrawComponents(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, std::vector<CComponent>&, int, int)
{
}

inline void DrawCombinedComponents(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, std::vector<CComponent>&, int, int, int, int, int, int)
{
}

inline void DrawEnvelope(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, std::vector<CComponent>&)
{
}

inline void DrawComponentProduct(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, std::vector<CComponent>&)
{
}

inline void DrawComponentLabels(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, qx::LogFont, std::vector<CComponent>&, int, int)
{
}

inline void DrawComponentMarkers(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, int, int, int, int)
{
}

inline void DrawResidual(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, CWinPosition, int, qx::LogFont, qx::COLORREF, int, int, int, int, std::vector<CComponent>&)
{
}

inline void DrawResidualStatistics(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, CWinPosition, int, int, qx::LogFont, qx::COLORREF, int, std::vector<CComponent>&)
{
}

inline void DrawAnnotations(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, int)
{
}

inline void DrawExpVariableLabels(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, int, qx::COLORREF, int, int)
{
}

inline void DrawSampleIdLabels(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, int, int, int, qx::COLORREF)
{
}

inline void DrawSpectrumIndexLabel(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int)
{
}

inline void DrawShiftedSpectrum(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, double)
{
}

}  // namespace block_layers
