// The block display's drawing of regions, components, residuals, markers,
// labels and annotations as the tile's layers call it: each call forwards
// to the block display member that draws it, mapping the tile's argument
// list onto the block display's.
#pragma once

#include "display/BlockDisplay.h"
#include "display/WinPosition.h"
#include "fit/Component.h"
#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <string>
#include <vector>

// Passes drawing requests through to a CBlockDisplay, which the caller supplies as the first
// argument of each function. The other arguments go on in the same order and with unchanged
// values, apart from a few unnamed ones that are dropped. Nothing is stored or checked here, so
// pointers reach the member just as they were given. Most options are plain ints standing side by
// side, so two swapped arguments still compile; check the order against the member's declaration
// when changing a signature.
class CVamasFile;

namespace qx {
class CDrawContext;
}

namespace block_layers {

// The member takes started by address; the reference here spares the caller the pointer and means
// it always has a variable behind it. Since it is passed in and out, one variable can be handed
// through several calls.
inline void ClipToRegions(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, CWinPosition area, int replace,
                          int& started)
{
    b.AddRegionsToClip(file, dc, area, replace, &started);
}

// Draws for a single component, given by pointer; DrawComponentLabels is the counterpart that
// takes the whole list. The font comes by const reference here, while the other calls with a font
// take it by value.
inline void DrawComponentLabel(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int subtracted, int vertical,
                               int label_index, const qx::LogFont& font, const CComponent* component)
{
    b.DrawComponentLabel(file, dc, subtracted, vertical, label_index, font, component);
}

// The component and its index are separate arguments, and nothing here checks that they belong
// together; the caller has to keep them matched.
inline void DrawComponentHighlight(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int subtracted,
                                   const CComponent* component, int index, int by_index)
{
    b.DrawComponentHighlight(file, dc, subtracted, component, index, by_index);
}

// Here panel and in_panel do reach the member, unlike the trailing position and int of
// DrawRegionMarkers.
inline void DrawRegionBands(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int draw, int selected,
                            int last_marker, int residual_box, CWinPosition panel, int in_panel, int fill_background)
{
    b.DrawRegionBands(file, dc, draw, selected, last_marker, residual_box, panel, in_panel, fill_background);
}

// Three arguments are accepted but not passed on: the int before last_marker, the position and the
// final int. They are unnamed to show this, and last_marker therefore directly follows
// components_page in the member's list.
inline void DrawRegionMarkers(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, qx::LogFont font, int draw,
                              int subtracted, int selected, int components_page, int, int last_marker, CWinPosition,
                              int)
{
    // The residual panel pass differs only by the clip the tile selects.
    b.DrawRegionMarkers(file, dc, font, draw, subtracted, selected, components_page, last_marker);
}

// Takes one index and no list of regions; the member has to find the regions through the file and
// its own state.
inline void DrawRegionLabels(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, qx::LogFont font, int subtracted,
                             int vertical, int index)
{
    b.DrawRegionLabels(file, dc, font, subtracted, vertical, index);
}

inline void DrawRegionPositionMarkers(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int position, int width)
{
    b.DrawRegionPositionMarkers(file, dc, position, width);
}

// Maps to DrawRegionBackgrounds; the three ints are fill, detection_limit and translucent, in that
// order.
inline void DrawBackgrounds(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int fill, int detection_limit,
                            int translucent)
{
    b.DrawRegionBackgrounds(file, dc, fill, detection_limit, translucent);
}

// A query, not a drawing call: it needs no drawing context and is the one function here that
// returns a value.
inline int HasLimitOfDetectionRegion(CBlockDisplay& b, CVamasFile* file)
{
    return b.HasDetectionLimitRegion(file);
}

// The tile's marked points are the block display's found peaks, so the member has a different
// name.
inline void DrawMarkedPoints(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int draw, int subtracted)
{
    b.DrawFoundPeaks(file, dc, draw, subtracted);
}

inline void DrawElementMarkers(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int draw)
{
    b.DrawElementMarkers(file, dc, draw);
}

inline void DrawMassMarkers(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int draw)
{
    b.DrawMassMarkers(file, dc, draw);
}

// The three doubles are adjacent and convert freely into one another, so keep the order energy,
// source_energy, intensity.
inline void DrawNormaliseMarker(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, double energy,
                                double source_energy, double intensity, int always)
{
    b.DrawNormaliseMarker(file, dc, energy, source_energy, intensity, always);
}

inline void DrawIndependentRangeMarker(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int always)
{
    b.DrawIndependentRangeMarkers(file, dc, always);
}

// The one call that takes no file: the member gets just the drawing context.
inline void DrawRescaleNotice(CBlockDisplay& b, qx::CDrawContext* dc)
{
    b.DrawRescalePrompt(dc);
}

// The list is passed by non-const reference, as in the other calls that take components, so a
// temporary or const vector cannot be given.
inline void DrawComponents(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int subtracted, int paint, int drag,
                           std::vector<CComponent>& components, int by_index, int last)
{
    b.DrawComponents(file, dc, subtracted, paint, drag, components, by_index, last);
}

// Begins with the same arguments as DrawComponents up to by_index; from there five ints follow
// instead of last, so the two calls are not interchangeable.
inline void DrawCombinedComponents(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int subtracted, int paint,
                                   int drag, std::vector<CComponent>& components, int by_index, int fill,
                                   int as_background, int translucent, int one_fill_colour, int index_outline)
{
    b.DrawCombinedComponents(file, dc, subtracted, paint, drag, components, by_index, fill, as_background, translucent,
                             one_fill_colour, index_outline);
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

inline void DrawComponentLabels(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int subtracted, int vertical,
                                int index_prefix, qx::LogFont font, std::vector<CComponent>& components, int by_index,
                                int all_labels)
{
    b.DrawComponentLabels(file, dc, subtracted, vertical, index_prefix, font, components, by_index, all_labels);
}

// Maps to DrawParameterMarkers. No component list is passed, unlike in the calls above that draw
// the components themselves.
inline void DrawComponentMarkers(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int position, int fwhm,
                                 int subtracted, int by_index, int fill_combined, int combine, int width_markers)
{
    b.DrawParameterMarkers(file, dc, position, fwhm, subtracted, by_index, fill_combined, combine, width_markers);
}

inline void DrawResidual(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, CWinPosition band, int paint,
                         qx::LogFont font, qx::COLORREF colour, int single, int lines, int points, int normalise,
                         std::vector<CComponent>& components)
{
    b.DrawResidual(file, dc, band, paint, font, colour, single, lines, points, normalise, components);
}

// Shares band, font, colour, normalise and components with DrawResidual, but has two insets in
// place of paint and none of the single, lines and points switches.
inline void DrawResidualStatistics(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, CWinPosition band,
                                   int inset_x, int inset_y, qx::LogFont font, qx::COLORREF colour, int normalise,
                                   std::vector<CComponent>& components)
{
    b.DrawResidualStatistics(file, dc, band, inset_x, inset_y, font, colour, normalise, components);
}

inline void DrawAnnotations(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int selected, int tables,
                            int by_index, int texts)
{
    b.DrawAnnotations(file, dc, selected, tables, by_index, texts);
}

inline void DrawExpVariableLabels(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int left, int right,
                                  int leader, int line_width, qx::COLORREF colour, int x_ticks, int y_ticks)
{
    b.DrawExpVariableLabel(file, dc, left, right, leader, line_width, colour, x_ticks, y_ticks);
}

// The trailing colour is accepted and dropped, so changing it at the call has no effect on the
// label; DrawExpVariableLabels does pass its colour on.
inline void DrawSampleIdLabels(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int left, int right, int beside,
                               int vertical_centre, int count, int height, qx::COLORREF)
{
    b.DrawSampleIdLabel(file, dc, left, right, beside, vertical_centre, count, height);
}

inline void DrawSpectrumIndexLabel(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int left, int right)
{
    b.DrawSpectrumIndexLabel(file, dc, left, right);
}

// Maps to DrawShiftedTrace; offset is a double and goes through without rounding.
inline void DrawShiftedSpectrum(CBlockDisplay& b, CVamasFile* file, qx::CDrawContext* dc, int subtracted, double offset)
{
    b.DrawShiftedTrace(file, dc, subtracted, offset);
}

}  // namespace block_layers
