// The block display's drawing of regions, components, residuals, markers,
// labels and annotations, as the tile calls it. Components, envelopes,
// products and residuals forward to the block display; the other layers are
// not drawn by the block display yet: until they are, each call here draws
// nothing, and wiring one is a one-line forward to the CBlockDisplay member
// of the same name.
#pragma once

#include "display/BlockDisplay.h"
#include "display/WinPosition.h"
#include "fit/Component.h"
#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <string>
#include <vector>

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

inline void DrawComponents(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int subtracted, int paint, int drag,
                           std::vector<CComponent>& components, int by_index, int last)
{
    b.DrawComponents(file, dc, subtracted, paint, drag, components, by_index, last);
}

inline void DrawCombinedComponents(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, std::vector<CComponent>&, int, int, int, int, int, int)
{
}

inline void DrawEnvelope(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int subtracted, int paint,
                         std::vector<CComponent>& components)
{
    b.DrawEnvelope(file, dc, subtracted, paint, components);
}

inline void DrawComponentProduct(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int subtracted, int paint,
                                 std::vector<CComponent>& components)
{
    b.DrawComponentProduct(file, dc, subtracted, paint, components);
}

inline void DrawComponentLabels(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, qx::LogFont, std::vector<CComponent>&, int, int)
{
}

inline void DrawComponentMarkers(CBlockDisplay&, CVamasFile*, qx::CDrawContext*, int, int, int, int, int, int, int)
{
}

inline void DrawResidual(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, CWinPosition band, int paint,
                         qx::LogFont font, qx::COLORREF colour, int single, int lines, int points, int normalise,
                         std::vector<CComponent>& components)
{
    b.DrawResidual(file, dc, band, paint, font, colour, single, lines, points, normalise, components);
}

inline void DrawResidualStatistics(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, CWinPosition band,
                                   int inset_x, int inset_y, qx::LogFont font, qx::COLORREF colour, int normalise,
                                   std::vector<CComponent>& components)
{
    b.DrawResidualStatistics(file, dc, band, inset_x, inset_y, font, colour, normalise, components);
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
