// The marks of a block's regions while they are worked on: limit and
// position lines, edge lines, window lines, averaging windows, the
// depth-resolution and power-law figures and spline knots.
#include "display/BlockDisplay.h"

#include "annotations/Annotate.h"
#include "display/BlockRegionIndex.h"
#include "geometry/ClientClamp.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "settings/DecimalSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

namespace {

// "y = C x<D>" with the application's position decimals (0..8), or in the
// general form when they are unset or the fixed text would be over 30 characters.
std::string PowerLawText(double c, double d)
{
    // Without settings the count becomes -1, which selects the general form. With 2 places, 1.5
    // and -0.5 give "y = 1.50 x<-0.50>", while a factor of 1e30 would exceed 30 characters in
    // fixed form and falls through.
    const CDecimalSettings* settings = GetDecimalSettings();
    const int places = settings ? settings->GetPositionDecimalPlaces() : -1;
    if (places >= 0 && places <= 8) {
        std::string text = qx::Format("y = %.*f x<%.*f>", places, c, places, d);
        if (text.size() <= 30)
            return text;
    }
    return qx::Format("y = %lg  x<%lg>", c, d);
}

}  // namespace

// Regions held as channel indices are handled by a first loop that returns early; the others go
// through the second, where the background type decides which marks are drawn. Pens are changed
// freely on the way, so both exits put back the pen saved at the top and release the abscissa
// buffer.
void CBlockDisplay::DrawRegionMarkers(CVamasFile* file, qx::CDrawContext* dc, const qx::LogFont& font,
                                      int regions_shown, int subtracted, int is_current, int show_knots, int mark_last)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    const CBlockTransform& t = m_transform;
    const int y1 = t.GetClientY1(), y2 = t.GetClientY2();
    const int n = block->GetNumberOfRegions();
    const auto full_line = [&](int x) {
        dc->MoveTo(x, y1);
        dc->LineTo(x, y2);
    };
    const auto line = [&](int xa, int ya, int xb, int yb) {
        dc->MoveTo(xa, ya);
        dc->LineTo(xb, yb);
    };
    const qx::Pen old_pen = dc->GetPen();
    const qx::Pen position_pen{qx::PenStyle::Solid, m_line_width, m_fill_colour};
    const qx::Pen edge_pen{qx::PenStyle::Solid, m_line_width, m_residual_colour};
    // Draws two lines between the region's ends: the ramp, taken from its values at both ends, and
    // the level T0. It leaves edge_pen selected, so what follows must select its own pen.
    const auto edge_lines = [&](const CQuantRegion& r, double start, double end) {
        dc->SelectPen(edge_pen);
        line(t.XToClient(start), t.YToClient(r.RampValue(start)), t.XToClient(end), t.YToClient(r.RampValue(end)));
        line(t.XToClient(start), t.YToClient(r.GetT0()), t.XToClient(end), t.YToClient(r.GetT0()));
    };

    if (qx::display::HoldsIndexRegions(*file, *block)) {
        for (int j = 0; j < n; ++j) {
            const CQuantRegion* r = block->GetRegion(j);
            double start = 0.0, end = 0.0;
            if (!r)
                continue;
            // A region whose ends cannot be converted ends the loop rather than being skipped, and
            // control still reaches the restore below.
            if (!qx::display::IndexToAbscissa(*block, r->GetStart(), start) ||
                !qx::display::IndexToAbscissa(*block, r->GetEnd(), end))
                break;
            if (!is_current)
                continue;
            if (block->GetAbscissaVariableIndex() == 0) {
                dc->SelectPen(qx::Pen{qx::PenStyle::Solid, 1, m_region_limit_colours[j % 16]});
                full_line(t.XToClient(start));
                full_line(t.XToClient(end));
            }
            const int type = r->GetBackgroundType();
            if (type == CQuantRegion::BG_EDGE_DOWN || type == CQuantRegion::BG_EDGE_UP)
                edge_lines(*r, r->GetStart(), r->GetEnd());
            dc->SelectPen(position_pen);
            full_line(t.XToClient(r->GetPosition()));
        }
        dc->SelectPen(old_pen);
        file->FreeAbscissaBuffer();
        return;
    }

    const bool irregular = file->GetExperiment().GetScanMode() == kScanIrregular;
    for (int j = 0; j < n; ++j) {
        const CQuantRegion* r = block->GetRegion(j);
        if (!r)
            continue;
        const int type = r->GetBackgroundType();
        const int xs = t.XToClient(r->GetStart()), xe = t.XToClient(r->GetEnd());
        // The sum is formed in 64 bits because two large client coordinates could overflow an int.
        const int mid = static_cast<int>((static_cast<long long>(xs) + xe) / 2), P = t.XToClient(r->GetPosition());
        double left_window = 0.0, right_window = 0.0;
        r->GetMarkers(left_window, right_window);
        const qx::COLORREF colour_j = m_region_limit_colours[j % 16];
        if (is_current) {
            // The last region is singled out only when there is more than one. The other limit
            // colours repeat after 16 regions, so region 16 shares the colour of region 0.
            const bool last = j == n - 1 && j != 0 && regions_shown && mark_last;
            dc->SelectPen(qx::Pen{qx::PenStyle::Solid, 1, last ? m_fill_colour : colour_j});
            full_line(xs);
            full_line(xe);
            if (type == CQuantRegion::BG_EDGE_DOWN || type == CQuantRegion::BG_EDGE_UP)
                edge_lines(*r, r->GetStart(), r->GetEnd());
        }
        // Draws two averaging windows, one about each end of the region. On an irregular scan
        // their four edges are stored; otherwise they are centre plus and minus half width, so
        // 100, 200 and a half width of 5 give lines at 95, 105, 195 and 205. The dotted pen stays
        // selected afterwards, so callers that draw more select another one first.
        const auto averaging_windows = [&] {
            const qx::COLORREF old_bk = dc->SetBkColor(m_region_colour);
            dc->SelectPen(qx::Pen{qx::PenStyle::Dot, 1, colour_j});
            if (irregular) {
                for (double edge : {r->m_start_window_edges[0], r->m_start_window_edges[1], r->m_end_window_edges[0],
                                    r->m_end_window_edges[1]})
                    full_line(t.XToClient(edge));
            } else {
                const double w = r->GetWindowHalfWidth(), s0 = r->GetStartIndex(), e0 = r->GetEndIndex();
                for (double edge : {s0 - w, s0 + w, e0 - w, e0 + w})
                    full_line(t.XToClient(edge));
            }
            dc->SetBkColor(old_bk);
        };
        // These two types show their marks even when the region set is not the current one; the
        // others need is_current.
        if (is_current || type == CQuantRegion::BG_L_SHIRLEY || type == CQuantRegion::BG_D_PARAMETER) {
            const bool dotted = m_draw_region_av_width_markers != 0;
            switch (type) {
            case CQuantRegion::BG_BILINEAR:
                dc->SelectPen(position_pen);
                full_line(t.XToClient(left_window));
                full_line(t.XToClient(right_window));
                dc->SelectPen(edge_pen);
                full_line(P);
                break;
            case CQuantRegion::BG_SP2SP3:
            case CQuantRegion::BG_LEIS:
                dc->SelectPen(type == CQuantRegion::BG_LEIS ? position_pen : edge_pen);
                full_line(t.XToClient(left_window));
                full_line(t.XToClient(right_window));
                break;
            case CQuantRegion::BG_L_SHIRLEY: {
                if (dotted)
                    averaging_windows();
                if (dotted && !subtracted) {
                    double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
                    r->GetCrossSection(b, c, d, t0);
                    // A non-zero d makes the sloping line level by giving both ends the value c.
                    if (d != 0.0)
                        b = c;
                    const qx::COLORREF old_bk = dc->SetBkColor(m_region_colour);
                    dc->SelectPen(qx::Pen{qx::PenStyle::Dot, 0, m_residual_colour});
                    const double start = r->GetStart(), end = r->GetEnd();
                    line(t.XToClient(start), t.YToClient(b), t.XToClient(end), t.YToClient(c));
                    // The division by the region's width needs this guard; a region of zero width
                    // gets no vertical line.
                    if (std::fabs(end - start) > 1e-200) {
                        // The vertical stands t0 before the end and rises to the sloping line.
                        // With start 0, end 10, b 2, c 6 and t0 3 it is at x 7 and reaches 2 + 7 *
                        // 0.4 = 4.8.
                        const double x3 = end - t0, y3 = b + (x3 - start) * (c - b) / (end - start);
                        line(t.XToClient(x3), t.YToClient(y3), t.XToClient(x3), y1);
                    }
                    dc->SetBkColor(old_bk);
                }
                break;
            }
            case CQuantRegion::BG_D_PARAMETER: {
                if (dotted)
                    averaging_windows();
                dc->SelectPen(edge_pen);
                const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
                const int y_max = t.YToClient(r->GetMaxHeight()), y_min = t.YToClient(r->GetMinHeight());
                const int xl = t.XToClient(left_window), xr = t.XToClient(right_window);
                // An L shape: the vertical spans the minimum to the maximum height at the left
                // window, and the horizontal joins both windows at the minimum.
                line(xl, y_min, xl, y_max);
                line(xl, y_min, xr, y_min);
                const double f = r->GetFwhm();
                // Values under 1 in magnitude are printed a thousand times larger in nm, so 0.25
                // reads "250.0 nm" and 1.5 reads "1.5 um".
                const std::string width = std::fabs(f) >= 1.0 ? qx::Format("%.1f um", f) : qx::Format("%.1f nm", f * 1000.0);
                dc->TextOut(static_cast<int>((static_cast<long long>(xl) + xr) / 2) -
                                static_cast<int>(0.5 * dc->GetTextExtent(width).cx),
                            y_min, width);
                double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
                r->GetCrossSection(b, c, d, t0);
                // Folds the fraction to the upper half, so that 0.2 and 0.8 both label the minimum
                // end 20 % and the maximum end 80 %.
                if (b < 0.5)
                    b = 1.0 - b;
                // The text is kept outside the span between the windows, with a gap of half its
                // height: left of xl normally, right of it when the axis is reversed and xl is the
                // larger coordinate.
                const auto level = [&](double v, int y) {
                    const std::string text = qx::Format("%.0f ", v * 100.0) + "%";
                    const qx::CSize e = dc->GetTextExtent(text);
                    dc->TextOut(xl < xr ? xl - e.cx - e.cy / 2 : xl + e.cy / 2, y, text);
                };
                // Moved by one text height because the width text already starts at y_min.
                level(1.0 - b, y_min + dc->GetTextExtent("0").cy);
                level(b, y_max);
                dc->SetBkMode(old_mode);
                break;
            }
            case CQuantRegion::BG_POWER_FIT: {
                dc->SelectPen(edge_pen);
                double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
                r->GetCrossSection(b, c, d, t0);
                const std::string text = PowerLawText(c, d);
                const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
                const qx::COLORREF old_text = dc->SetTextColor(m_background_colour);
                int w = 0;
                // The first call, with its flag at 1, supplies the width w; the second draws the
                // text centred on the middle of the region. Both must use the same font and text
                // or the centring is off.
                CAnnotate::DrawMarkupText(dc, 0, 0, font, text, w, 1, 0);
                // In the upper quarter of the data area for a non-negative exponent, else the lower.
                const int y = d >= 0.0 ? y1 + 3 * (y2 - y1) / 4 : y1 + (y2 - y1) / 4;
                CAnnotate::DrawMarkupText(dc, mid - w / 2, y, font, text, w, 0, 0);
                dc->SetTextColor(old_text);
                dc->SetBkMode(old_mode);
                // Dotted guides run from the left edge to the point (t0, b) and from there to the
                // lower edge. X is capped at the right edge, so a point beyond it still shows its
                // level across the data area.
                if (b > 1e-200) {
                    const int X = std::min(t.XToClient(t0), t.GetClientX2()), Y = t.YToClient(b);
                    dc->SelectPen(qx::Pen{qx::PenStyle::Dot, 1, m_spectrum_colour});
                    line(t.GetClientX1(), Y, X, Y);
                    line(X, y1, X, Y);
                }
                break;
            }
            case CQuantRegion::BG_EXTRAP_SHIRLEY: {
                if (dotted)
                    averaging_windows();
                const int R = t.XToClient(right_window);
                if (dotted) {
                    const qx::COLORREF old_bk = dc->SetBkColor(m_region_colour);
                    dc->SelectPen(qx::Pen{qx::PenStyle::Dot, 0, m_residual_colour});
                    full_line(R);
                    dc->SetBkColor(old_bk);
                } else if (!subtracted) {
                    dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_residual_colour});
                    // A twentieth of the height to either side of the background: with a height of
                    // 400 the tick reaches 20 each way, 40 in all.
                    const int d = qx::display::TruncClamp((y2 - y1) * 0.05);
                    const int b = t.YToClient(block->GetBackgroundAtNearestChannel(right_window));
                    line(R, b + d, R, b - d);
                }
                dc->SelectPen(edge_pen);
                full_line(P);
                break;
            }
            // The position line comes first because averaging_windows replaces the selected pen.
            default:
                dc->SelectPen(position_pen);
                full_line(P);
                if (dotted)
                    averaging_windows();
                break;
            }
        }
        if (show_knots) {
            dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_fill_colour});
            // This compares numeric values, so it depends on the spline types lying together
            // between these two constants; a type numbered in between would get knot lines too.
            if (type >= CQuantRegion::BG_SPLINE_LINEAR && type <= CQuantRegion::BG_SPLINE_RAMAN) {
                int an = 0;
                double* x = nullptr;
                int first = 0, last = 0;
                if (file->GetExperiment().GetScanMode() != kScanRegular) {
                    // x is valid only after this call succeeds, and the channel range is clamped
                    // below before it indexes the array.
                    if (file->GetBlockAbscissaValues(m_block_index, an, x) && x && an > 2 &&
                        r->GetChannelRangeFromAbscissa(x, 0.0, an, first, last)) {
                        first = std::max(first, 0);
                        last = std::min(last, an - 1);
                        const int L = last - first + 1;
                        for (int k = 1; k <= 4; ++k) {
                            // Four inner knots split the region into fifths by channel count, not
                            // by abscissa distance. Channels 10 to 59 give L = 50 and knots at 20,
                            // 30, 40 and 50.
                            const int c = first + (L * k) / 5;
                            if (c >= 0 && c < an)
                                full_line(t.XToClient(x[c]));
                        }
                    }
                } else {
                    // With even spacing, fifths can be taken directly in client coordinates: 100
                    // to 600 gives 200, 300, 400 and 500. The product is formed in 64 bits, and a
                    // reversed axis works as well since the difference may be negative.
                    for (int k = 1; k <= 4; ++k)
                        full_line(static_cast<int>(xs + (static_cast<long long>(xe) - xs) * k / 5));
                }
            }
        }
    }
    dc->SelectPen(old_pen);
    file->FreeAbscissaBuffer();
}
