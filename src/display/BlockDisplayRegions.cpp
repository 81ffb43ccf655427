// A block's quantification regions: their bands, position symbols, labels
// and clip rectangles, and the "Rescale" notice.
#include "display/BlockDisplay.h"

#include "annotations/Annotate.h"
#include "display/BlockRegionIndex.h"
#include "geometry/ClientClamp.h"
#include "platform/StringUtil.h"
#include "quant/BackgroundTypes.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

using qx::display::HoldsIndexRegions;
using qx::display::IndexToAbscissa;

namespace {


// A rectangle normalised, grown by 2 at top and bottom, filled solid; the
// context's background colour is left at the fill colour.
void FillBand(qx::CDrawContext& dc, qx::CRect r, qx::COLORREF colour, int grow)
{
    // Normalising must come before growing, because moving the edges of an inverted rectangle
    // outwards by sign would shrink it.
    r.NormalizeRect();
    r.top -= grow;
    r.bottom += grow;
    dc.SetBkColor(colour);
    dc.FillSolidRect(r, colour);
}

}  // namespace

// Line styles 1 and 3 give a dashed pen that takes its width from m_shape_width; the others are
// solid and use m_line_width. DrawBackgroundPolygon strokes the region curves with it.
qx::Pen CBlockDisplay::BackgroundPen() const
{
    if (m_line_style == 1 || m_line_style == 3)
        return qx::Pen{qx::PenStyle::Dash, m_shape_width, m_background_colour};
    return qx::Pen{qx::PenStyle::Solid, m_line_width, m_background_colour};
}

void CBlockDisplay::DrawRegionBands(CVamasFile* file, qx::CDrawContext* dc, int fill, int is_current, int mark_last,
                                    int residual_shown, CWinPosition band, int use_band, int erase_empty)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    const int n = block->GetNumberOfRegions();
    const CBlockTransform& t = m_transform;
    // With no regions the loop below paints nothing, so the residual band is cleared here across
    // the full width of the data area.
    if (erase_empty && n == 0 && residual_shown)
        FillBand(*dc, qx::CRect(t.GetClientX1(), band.m_corner1.y, t.GetClientX2(), band.m_corner2.y), m_region_colour, 2);
    const bool index_regions = HoldsIndexRegions(*file, *block);
    for (int i = 0; i < n; ++i) {
        const CQuantRegion* r = block->GetRegion(i);
        if (!r)
            continue;
        double start = r->GetStart(), end = r->GetEnd();
        // Both ends must convert from channel index to abscissa; the first region that fails ends
        // the loop, so later ones get no band either.
        if (index_regions && (!IndexToAbscissa(*block, r->GetStart(), start) || !IndexToAbscissa(*block, r->GetEnd(), end)))
            break;
        const int xs = t.XToClient(start), xe = t.XToClient(end);
        if (fill) {
            const int y1 = use_band ? band.m_corner1.y : t.GetClientY1();
            const int y2 = use_band ? band.m_corner2.y : t.GetClientY2();
            FillBand(*dc, qx::CRect(xs, y1, xe, y2), m_region_colour, 2);
        }
        // As in DrawRegionMarkers, a lone region is not marked as the last.
        if (mark_last && is_current && i == n - 1 && i != 0) {
            // Over a filled band the marks need the region's own limit colour, since
            // m_region_colour would not show against itself.
            const qx::COLORREF colour = fill ? m_region_limit_colours[i % 16] : m_region_colour;
            const int y1 = t.GetClientY1(), y2 = t.GetClientY2();
            FillBand(*dc, qx::CRect(xs - 6, y1, xe + 6, y1 + m_line_width + 8), colour, 0);
            FillBand(*dc, qx::CRect(xs - 6, y2 - 8 - m_line_width, xe + 6, y2), colour, 0);
            // A seventh of the height, measured from y1: with y1 at 700 and y2 at 0 the edge is at
            // 4200 / 7 = 600.
            FillBand(*dc, qx::CRect(xs - 6, y1, xe + 6, (6 * y1 + y2) / 7), colour, 0);
        }
    }
    file->FreeAbscissaBuffer();
}

// Applies the same type test by which DrawRegionBackgrounds separates its two passes, and returns
// 0 when the block cannot be found.
int CBlockDisplay::HasDetectionLimitRegion(CVamasFile* file)
{
    const CVamasBlock* block = LookUpBlock(file);
    if (!block)
        return 0;
    for (int i = 0; i < block->GetNumberOfRegions(); ++i)
        if (const CQuantRegion* r = block->GetRegion(i); r && r->GetBackgroundType() == CQuantRegion::BG_LIMIT_OF_DETECTION)
            return 1;
    return 0;
}

void CBlockDisplay::DrawRegionPositionMarkers(CVamasFile* file, qx::CDrawContext* dc, int mark_position,
                                              int mark_windows)
{
    if (!mark_position && !mark_windows)
        return;
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    const qx::Brush old = dc->SelectBrush(qx::SolidBrush(m_fill_colour));
    const bool irregular = block->HasAbscissaVariable() == 1;
    for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
        const CQuantRegion* r = block->GetRegion(i);
        if (!r)
            continue;
        const double p = r->GetPosition();
        double l = 0.0, rw = 0.0;
        r->GetMarkers(l, rw);
        if (!irregular) {
            double start = 0.0, step = 0.0;
            int count = 0;
            if (!block->GetAbscissa(start, step, count, 0) || count < 1)
                break;
            // The step may be negative, so the ends are ordered before the comparison: start 10,
            // step -0.5 and 5 channels cover 8 to 10.
            const double a = start, b = start + (count - 1) * step;
            // A position outside the data, or NaN, stops the marking for this and the later
            // regions. Irregular blocks skip this test.
            if (!(p >= std::min(a, b) && p <= std::max(a, b)))
                break;
        }
        const auto background = [&](double x) {
            return irregular ? block->GetBackgroundAtIrregular(x) : block->GetBackgroundAt(x);
        };
        if (mark_position)
            DrawSymbol(dc, m_transform.XToClient(p), m_transform.YToClient(background(p)), 3, 1);
        // For these types the two marker values are distances from the position: 284 with 1.5 and
        // 2 puts symbols at 282.5 and 286, each on the background curve.
        if (mark_windows && BackgroundTypeHas(r->GetBackgroundType(), BackgroundTypeInfo::kStepOrEdge)) {
            DrawSymbol(dc, m_transform.XToClient(p - l), m_transform.YToClient(background(p - l)), 0, 0);
            DrawSymbol(dc, m_transform.XToClient(p + rw), m_transform.YToClient(background(p + rw)), 0, 0);
        }
    }
    dc->SelectBrush(old);
}

// Labels are centred on the region's position and set off from the data by fractions of the text
// height. Index regions use plain text output, while the others go through the markup drawing,
// which measures first and draws second. The background mode is changed only after the early
// return, and both kinds leave through the restore at the end.
void CBlockDisplay::DrawRegionLabels(CVamasFile* file, qx::CDrawContext* dc, qx::LogFont font, int subtracted,
                                     int vertical, int index_prefix)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc || block->GetNumberOfRegions() == 0)
        return;
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    const bool index_regions = HoldsIndexRegions(*file, *block);
    for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
        const CQuantRegion* r = block->GetRegion(i);
        if (!r)
            continue;
        std::string text = qx::Trim(r->GetName());
        if (index_prefix)
            text = qx::Format("r%d: ", i) + text;
        const qx::CSize extent = dc->GetTextExtent(text);
        const double w = extent.cx, h = extent.cy;
        if (index_regions) {
            int count = 0;
            const double* values = nullptr;
            // The position of an index region is a channel number; it is truncated and then
            // checked against the array before use. A channel out of range ends the labelling.
            const int channel = qx::display::TruncClamp(r->GetPosition(), 2147483647.0);
            if (!block->GetAbscissaVariable(count, values) || !values || channel < 0 || channel >= count)
                break;
            const double x = values[channel];
            double y = block->GetDataAtNearestChannel(x);
            // With the background subtracted the curve sits lower by that amount, so the label has
            // to follow it.
            if (subtracted)
                y -= block->GetBackgroundAtNearestChannel(x);
            const int X = m_transform.XToClient(x), Y = m_transform.YToClient(y);
            // Vertical text is as wide on screen as its height, so h takes the place of w in the
            // centring.
            if (vertical)
                dc->TextOut(qx::display::TruncClamp(X - 0.5 * h), qx::display::TruncClamp(Y + 0.4 * h), text);
            else
                dc->TextOut(qx::display::TruncClamp(X - 0.5 * w), qx::display::TruncClamp(Y + 1.4 * h), text);
            continue;
        }
        const double x = r->GetPosition();
        // A negative area marks a dip. Its label starts from the region's largest data value
        // instead of the value at the position, and is offset the other way.
        const bool dip = r->GetArea() < 0.0;
        double y = dip ? r->GetMaxData() : block->GetDataAtNearestChannel(x);
        if (subtracted)
            y -= block->GetBackgroundAtNearestChannel(x);
        int measured = 0;
        CAnnotate::DrawMarkupText(dc, 0, 0, font, text, measured, 1, vertical);
        const int X = m_transform.XToClient(x), Y = m_transform.YToClient(y);
        int ax, ay;
        if (!vertical) {
            ax = qx::display::TruncClamp(X - 0.5 * measured);
            // With a text height of 20, the label moves by +28 normally and by -8 for a dip.
            ay = dip ? Y - static_cast<int>(0.4 * h) : Y + static_cast<int>(1.4 * h);
        } else {
            ax = qx::display::TruncClamp(X - 0.5 * h);
            // A vertical label extends by its length, so for a dip that is added to the gap: w 50
            // and h 20 give -58, against +8 otherwise.
            ay = dip ? Y - static_cast<int>(w + 0.4 * h) : Y + static_cast<int>(0.4 * h);
        }
        CAnnotate::DrawMarkupText(dc, ax, ay, font, text, measured, 0, vertical);
    }
    dc->SetBkMode(old_mode);
}

void CBlockDisplay::AddRegionsToClip(CVamasFile* file, qx::CDrawContext* dc, CWinPosition area, int replace_allowed,
                                     int* clip_set)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    const CBlockTransform& t = m_transform;
    for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
        const CQuantRegion* r = block->GetRegion(i);
        if (!r)
            continue;
        // The fallback inset is one hundredth of the region, so 280 to 290 becomes 280.1 to 289.9.
        // It stays in force for an end whose neighbouring channels are not found.
        const double s = r->GetStart(), e = r->GetEnd(), d = (e - s) * 0.01;
        double lo = s + d, hi = e - d, lower = 0.0, upper = 0.0;
        if (block->AbscissaToIndexWithNeighbours(s, lower, upper) >= 0)
            lo = upper + (upper - lower) * 0.25;
        if (block->AbscissaToIndexWithNeighbours(e, lower, upper) >= 0)
            hi = lower - (upper - lower) * 0.25;
        // The clip must not reach beyond the region's own limits, whatever the neighbours
        // returned.
        lo = std::max(lo, s);
        hi = std::min(hi, e);
        int L = t.XToClient(lo), R = t.XToClient(hi);
        const int S = t.XToClient(s), E = t.XToClient(e), c = std::max(3, m_line_width);
        // Keeps the clip off the limit lines. With a line width of 1, c is 3, so S at 100 and L at
        // 102 move L to 108.
        if (L - S <= 2 * c)
            L += 2 * c;
        if (E - R <= 2 * c)
            R -= 2 * c;
        if (L > R)
            std::swap(L, R);
        // std::clamp requires its bounds in order, and the client corners may be reversed.
        const int cx_lo = std::min(t.GetClientX1(), t.GetClientX2()), cx_hi = std::max(t.GetClientX1(), t.GetClientX2());
        L = std::clamp(L, cx_lo, cx_hi);
        R = std::clamp(R, cx_lo, cx_hi);
        // Nothing is left when the region lies outside the data area or the insets used it up.
        if (R - L <= 0)
            continue;
        qx::CRect rect(L, area.m_corner1.y, R, area.m_corner2.y);
        rect.NormalizeRect();
        // The first rectangle replaces the clip and later ones extend it. The flag belongs to the
        // caller, so it carries over between calls; with a null flag rectangles are only added.
        if (replace_allowed && clip_set && *clip_set == 0) {
            dc->SelectClipRect(rect);
            *clip_set = 1;
        } else {
            dc->AddClipRect(rect);
        }
    }
}

void CBlockDisplay::DrawRescalePrompt(qx::CDrawContext* dc)
{
    if (!dc)
        return;
    qx::CRect r(m_transform.GetClientX1(), m_transform.GetClientY2(), m_transform.GetClientX2(), m_transform.GetClientY1());
    r.NormalizeRect();
    dc->SetBkColor(qx::RGB(150, 255, 150));
    dc->FillSolidRect(r, qx::RGB(150, 255, 150));
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    // Vertical centring takes effect only together with the single line flag.
    dc->DrawText("Rescale", r, qx::DT_CENTER | qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX);
    dc->SetBkMode(old_mode);
}
