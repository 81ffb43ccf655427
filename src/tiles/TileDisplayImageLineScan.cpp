// CTileDisplay: the overlays over a drawn image. The intensity profile along
// the tile's line and the line itself; for a tile of three or more images
// the spectrum of the zone between the line's end points, with the zone's
// outline. Both draw in device pixels over the image placed at (x0, y0) at
// `s` device pixels per image pixel.
#include "tiles/TileDisplay.h"
#include "tiles/ImageTileHelpers.h"

#include "images/ImageViewLineScans.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Clamping comes before the cast because converting a double outside the int range is undefined.
// The fraction is dropped toward zero, so 2.9 gives 2 and -2.9 gives -2.
int OverlayTrunc(double v)
{
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Four strokes through the point: both diagonals, the vertical and the
// horizontal of the square of half-side r.
void OverlayStartMarker(qx::CDrawContext* dc, qx::CPoint p, int r)
{
    dc->MoveTo(p.x - r, p.y - r);
    dc->LineTo(p.x + r, p.y + r);
    dc->MoveTo(p.x - r, p.y + r);
    dc->LineTo(p.x + r, p.y - r);
    dc->MoveTo(p.x, p.y - r);
    dc->LineTo(p.x, p.y + r);
    dc->MoveTo(p.x - r, p.y);
    dc->LineTo(p.x + r, p.y);
}

// The outline of the square of half-side r.
void OverlayEndMarker(qx::CDrawContext* dc, qx::CPoint p, int r)
{
    dc->MoveTo(p.x - r, p.y - r);
    dc->LineTo(p.x + r, p.y - r);
    dc->LineTo(p.x + r, p.y + r);
    dc->LineTo(p.x - r, p.y + r);
    dc->LineTo(p.x - r, p.y - r);
}

// A polyline through the points with a start marker on the first and an
// end marker on the last; nothing for no points.
void OverlayMarkedPath(qx::CDrawContext* dc, const std::vector<qx::CPoint>& points, int r)
{
    // front() and back() are undefined on an empty vector, so this test has to come first.
    if (points.empty())
        return;
    OverlayStartMarker(dc, points.front(), r);
    // The start marker leaves the pen position at the end of its last stroke, so the path must
    // move back to the first point. With a single point no segment is drawn and both markers land
    // on it.
    dc->MoveTo(points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i)
        dc->LineTo(points[i].x, points[i].y);
    OverlayEndMarker(dc, points.back(), r);
}

}  // namespace

// Scales the line width with the zoom but never goes below 2. A width of 3 at s = 2 gives 4; a
// width of 1 at s = 1 truncates to 0 and becomes 2.
int CTileDisplay::OverlayPenWidth(double s) const
{
    const int w = OverlayTrunc(m_line_width * s / 1.5);
    return w <= 1 ? 2 : w;
}

// Returns 0 only when the context or file is missing. A short line, a failed sampling or an
// exception all return 1, so the result does not tell whether anything was drawn.
int CTileDisplay::DrawLineScanOverlay(qx::CDrawContext* dc, CVamasFile* file, int block, int x0, int y0, int W, int H,
                                      double s)
{
    if (!dc || !file)
        return 0;
    // With both flags off the display limit lines further down are skipped as well.
    if (!m_display_line && !m_display_linescan)
        return 1;
    try {
        tile_detail::DeviceUnits device(dc);
        const int x1 = m_line_scan_start.x, y1 = m_line_scan_start.y;
        const int x2 = m_line_scan_end.x, y2 = m_line_scan_end.y;
        // The subtraction is done in double so that distant end points cannot overflow int. The
        // length is in image pixels, whatever the zoom: from (0, 0) to (6, 8) it is exactly 10 and
        // nothing is drawn.
        const double length = std::hypot(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
        if (length <= 10.0)
            return 1;
        std::vector<double> values;
        std::vector<int> columns, rows;
        // The loops below index all three arrays with one counter, so unequal sizes must stop
        // here.
        if (!images::SampleImageLine(*file, block, x1, y1, x2, y2, values, columns, rows) ||
            values.size() != columns.size() || values.size() != rows.size())
            return 1;
        const int n = static_cast<int>(values.size());
        // A sample with -1 as its column or row is dropped from both paths; its neighbours are
        // then joined directly.
        const auto valid = [&](int i) { return columns[i] != -1 && rows[i] != -1; };
        // This member keeps a mapping with its origin at 0 and its abscissa running to W, unlike
        // the local profile below, which is shifted to the drawn image and runs over sample
        // numbers. It is left alone while the histogram is active.
        if (!m_histogram_active)
            m_histogram_transform =
                CTransform(qx::CPoint(0, H), qx::CPoint(W, 0), CDataPoint(0.0, m_image_min), CDataPoint(W, m_image_max));
        // Samples spread from the left edge and intensities rise from the bottom edge. With W =
        // 200 and n = 100, sample 50 lies at x0 + 100 and the last, 99, at x0 + 198.
        const CTransform profile(qx::CPoint(x0, y0 + H), qx::CPoint(x0 + W, y0), CDataPoint(0.0, m_image_min),
                                 CDataPoint(n, m_image_max));
        const int w = OverlayPenWidth(s);
        const int r = OverlayTrunc(2.0 * s) + m_line_width;
        qx::COLORREF colour = qx::RGB(0, 180, 80);
        // The number of blocks decides first, so the colour scale type matters only for a tile
        // with fewer than two blocks. Type 4 takes the near-white pen when autoscale is off and
        // the blue one when it is on.
        if (m_blocks.size() == 2)
            colour = qx::RGB(0, 0, 180);
        else if (m_blocks.size() >= 3)
            colour = qx::RGB(160, 70, 0);
        else if (m_colour_scale_type == 6 || (m_colour_scale_type == 4 && !m_autoscale_flag))
            colour = qx::RGB(240, 240, 240);
        else if (m_colour_scale_type == 4)
            colour = qx::RGB(100, 100, 240);
        const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, w, colour});
        if (m_display_linescan) {
            std::vector<qx::CPoint> points;
            for (int i = 0; i < n; ++i)
                if (valid(i))
                    points.emplace_back(profile.XToClient(i), profile.YToClient(values[i]));
            OverlayMarkedPath(dc, points, r);
        }
        if (m_display_line) {
            std::vector<qx::CPoint> points;
            // Counting starts at 1, so sample 0 adds no point here although the profile above
            // includes it.
            for (int i = 1; i < n; ++i)
                if (valid(i))
                    points.emplace_back(x0 + OverlayTrunc(s * columns[i]), y0 + OverlayTrunc(s * rows[i]));
            OverlayMarkedPath(dc, points, r);
        }
        const double range = m_image_max - m_image_min;
        // range divides below, so a vanishing one is refused; fabs lets a reversed range through.
        if (!m_histogram_active && std::fabs(range) > 1e-200) {
            const qx::COLORREF limit = m_colour_scale_type == 6   ? qx::RGB(240, 160, 240)
                                       : m_colour_scale_type == 4 ? qx::RGB(100, 100, 240)
                                                                  : qx::RGB(0, 220, 80);
            dc->SelectPen(qx::Pen{qx::PenStyle::Solid, w, limit});
            // The limits use the profile's vertical scale, so they can be read against it. With y0
            // = 0, H = 100 and a range of 0 to 200, a level of 50 is drawn at y = 75.
            for (const double level : {m_image_scale_upper, m_image_scale_lower}) {
                const int y = OverlayTrunc((y0 + H) - (level - m_image_min) * H / range);
                dc->MoveTo(x0 + W, y);
                dc->LineTo(x0, y);
            }
        }
        dc->SelectPen(old);
    } catch (...) {
    }
    return 1;
}

// Returns 0 for two blocks or fewer, a missing first block or a failed summation. A flat spectrum
// or an exception returns 1.
int CTileDisplay::DrawZoneSpectrum(qx::CDrawContext* dc, CVamasFile* file, const std::vector<int>& blocks, int x0,
                                   int y0, int W, int H, double s)
{
    if (blocks.size() <= 2 || !dc || !file)
        return 0;
    const CVamasBlock* first = file->GetBlock(blocks[0]);
    if (!first)
        return 0;
    try {
        // Ordering the coordinates makes the zone the same whichever way the line was drawn.
        const int xl = std::min(m_line_scan_start.x, m_line_scan_end.x);
        const int xh = std::max(m_line_scan_start.x, m_line_scan_end.x);
        const int yl = std::min(m_line_scan_start.y, m_line_scan_end.y);
        const int yh = std::max(m_line_scan_start.y, m_line_scan_end.y);
        tile_detail::DeviceUnits device(dc);
        std::vector<double> intensities, abscissae;
        if (!images::SumImageSetRectangle(*file, blocks, xl, yl, xh, yh, intensities, abscissae) ||
            intensities.size() != abscissae.size())
            return 0;
        // Pairing keeps each intensity with its abscissa through the sort, which in turn makes the
        // curve join neighbouring abscissae.
        std::vector<std::pair<double, double>> pairs;
        for (std::size_t i = 0; i < intensities.size(); ++i)
            pairs.emplace_back(abscissae[i], intensities[i]);
        // Highest abscissa first, equal ones kept in list order.
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        double e_min = pairs[0].first, e_max = e_min, i_min = pairs[0].second, i_max = i_min;
        for (const auto& [e, i] : pairs) {
            e_min = std::min(e_min, e);
            e_max = std::max(e_max, e);
            i_min = std::min(i_min, i);
            i_max = std::max(i_max, i);
        }
        // Equal limits give no vertical scale, so a flat spectrum leaves before the outline and
        // the centre marker are drawn too.
        if (!(i_max > i_min))
            return 1;
        // The two conditions act as an exclusive or. XPS without a flip puts the highest abscissa
        // on the left, and a flip puts the lowest there; for other techniques it is the other way
        // round.
        const bool reversed = (m_flip_direction != 0) != (first->GetTechnique() == kTechniqueXPS);
        const CTransform graph(qx::CPoint(x0, y0 + H), qx::CPoint(x0 + W, y0),
                               CDataPoint(reversed ? e_max : e_min, i_min), CDataPoint(reversed ? e_min : e_max, i_max));
        const int w = OverlayPenWidth(s);
        const int r = OverlayTrunc(2.0 * s) + m_line_width;
        const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, w + 1, qx::RGB(160, 70, 0)});
        // The marker sits on the centre of the zone. s is a double, so the half pixel survives
        // until truncation: xl = 3, xh = 6 and s = 2 give an offset of 9.
        OverlayStartMarker(dc, qx::CPoint(x0 + OverlayTrunc(s * (xl + xh) / 2), y0 + OverlayTrunc(s * (yl + yh) / 2)),
                           r);
        const int left = x0 + OverlayTrunc(s * xl), right = x0 + OverlayTrunc(s * xh);
        const int top = y0 + OverlayTrunc(s * yl), bottom = y0 + OverlayTrunc(s * yh);
        dc->MoveTo(left, top);
        dc->LineTo(right, top);
        dc->LineTo(right, bottom);
        dc->LineTo(left, bottom);
        dc->LineTo(left, top);
        // The outline needed its own thicker pen; the curve gets a new one before its first
        // stroke.
        dc->SelectPen(qx::Pen{qx::PenStyle::Solid, w, m_colour_3d_fill});
        dc->MoveTo(graph.XToClient(pairs[0].first), graph.YToClient(pairs[0].second));
        for (std::size_t i = 1; i < pairs.size(); ++i)
            dc->LineTo(graph.XToClient(pairs[i].first), graph.YToClient(pairs[i].second));
        // The caller's pen goes back only after the last stroke that needs ours.
        dc->SelectPen(old);
    } catch (...) {
    }
    return 1;
}
