// Markers of the position, FWHM and area of components (free, fixed or
// linked), width bars, and the highlighted area of one component.
#include "display/BlockDisplay.h"

#include "display/BlockChannels.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>

using qx::display::BlockChannels;
using qx::display::FineGrid;

namespace {

// Shows the fitted parameters of components on the plot and fills the area of a highlighted one.
// Geometry turns a component into peak height, half widths and local background levels, from which
// the symbols and width bars are placed. DrawParameterMarkers does this for the block's
// components, while the highlight routines build a closed outline, fill it and then add the same
// symbols. Highlighting tries a fine grid first when high quality is on and falls back to the
// measured channels if the grid cannot be used.
struct MarkerGeometry {
    // p is the peak position and H its scaled height above the background. L and R are the
    // distances to the left and right half-height points, and b0, bL and bR are the background at
    // the peak and at those two points.
    double p, H, L, R, b0, bL, bR;
};

MarkerGeometry Geometry(const CBlockTransform& t, const CVamasBlock& block, const CComponent& c, int subtracted)
{
    // Zero initialisation matters: in a subtracted display the three background levels are never
    // assigned and must add nothing.
    MarkerGeometry g{};
    const double F = c.GetFwhm(), a = c.GetShapeAsymmetry();
    g.p = c.GetPosition();
    g.H = t.ScaleOrdinate(c.GetPeakValue(g.p));
    g.R = F / 2.0;
    // Asymmetry changes only the left side. With F=2, a=0.5 gives L=2 and a=-0.5 gives L=1.5,
    // while R stays 1. The test against 1 avoids a division by zero and falls back to the
    // symmetric half width.
    g.L = a > 0.0 ? (std::fabs(1.0 - a) > 1e-200 ? F / 2.0 / (1.0 - a) : F / 2.0) : F / 2.0 * (1.0 - a);
    if (!subtracted) {
        g.b0 = block.GetBackgroundAtNearestChannel(g.p);
        g.bL = block.GetBackgroundAtNearestChannel(g.p - g.L);
        g.bR = block.GetBackgroundAtNearestChannel(g.p + g.R);
    }
    return g;
}

}  // namespace

void CBlockDisplay::DrawComponentMarkerSymbols(qx::CDrawContext* dc, const CVamasBlock& block, const CComponent& c,
                                               int subtracted, qx::COLORREF base, int by_comp_index,
                                               bool position_line, bool symbols) const
{
    const MarkerGeometry g = Geometry(m_transform, block, c, subtracted);
    const auto X = [&](double v) { return m_transform.XToClient(v); };
    const auto Y = [&](double v) { return m_transform.YToClient(v); };
    if (position_line) {
        dc->MoveTo(X(g.p), Y(g.b0));
        dc->LineTo(X(g.p), Y(g.H + g.b0));
    }
    if (!symbols)
        return;
    // kind: the symbol-list entry of a free parameter.
    const auto mark = [&](int link, bool fixed, int free_entry, double x, double y) {
        qx::COLORREF colour = base;
        // A linked parameter takes the colour of the component it is linked to, which shows where
        // its value comes from. If that component is not found, the base colour remains.
        if (link >= 0)
            if (const CComponent* linked = block.GetComponent(link))
                colour = GetComponentColour(by_comp_index, linked, link);
        const qx::Brush old_brush = dc->SelectBrush(qx::SolidBrush(colour));
        const qx::Pen old_pen = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, colour});
        // A link takes precedence over the fixed flag, so a parameter that is both is shown as
        // linked.
        if (link >= 0)
            DrawSymbol(dc, X(x), Y(y), 1, 1);
        else if (fixed)
            DrawMarkerSymbol(dc, X(x), Y(y));
        else
            DrawSymbol(dc, X(x), Y(y), free_entry, 0);
        dc->SelectPen(old_pen);
        dc->SelectBrush(old_brush);
    };
    // Position is marked at the apex, FWHM at both half-height points and area midway up the peak.
    // Each symbol uses the background at its own x, so on a sloping background the two FWHM
    // symbols sit at different heights.
    mark(c.GetPositionLinkIndex(), c.IsPositionFixed(), 2, g.p, g.H + g.b0);
    mark(c.GetFwhmLinkIndex(), c.IsFwhmFixed(), 0, g.p - g.L, g.H / 2.0 + g.bL);
    mark(c.GetFwhmLinkIndex(), c.IsFwhmFixed(), 0, g.p + g.R, g.H / 2.0 + g.bR);
    mark(c.GetAreaLinkIndex(), c.IsAreaFixed(), 0, g.p, g.H / 2.0 + g.b0);
}

void CBlockDisplay::DrawParameterMarkers(CVamasFile* file, qx::CDrawContext* dc, int position_line, int markers,
                                         int subtracted, int by_comp_index, int fill_combined, int combine,
                                         int width_bars)
{
    if (!file || !dc || (!position_line && !markers))
        return;
    const CVamasBlock* block = LookUpBlock(file);
    if (!block || block->GetComponents().empty())
        return;
    const std::vector<CComponent>& components = block->GetComponents();
    for (std::size_t k = 0; k < components.size(); ++k) {
        const CComponent& c = components[k];
        const qx::COLORREF base = fill_combined ? m_spectrum_colour : GetComponentColour(by_comp_index, &c, static_cast<int>(k));
        const qx::Brush old_brush = dc->SelectBrush(qx::SolidBrush(base));
        const qx::Pen old_pen = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, base});
        if (width_bars) {
            const MarkerGeometry g = Geometry(m_transform, *block, c, subtracted);
            const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
            // Each bar shows the full width at 1/n of the peak height. With a FWHM of 1.2 and a
            // width ratio of 1.5 at n=5, the bar is 1.8 wide and lies a fifth of the way up.
            for (const double n : {2.0, 5.0, 12.0}) {
                const double w = c.GetWidthRatioAtFraction(1.0 / n) * c.GetFwhm();
                const int xl = m_transform.XToClient(g.p - w / 2), xr = m_transform.XToClient(g.p + w / 2);
                // The bar ends use the background levels found at the half-height points, not at
                // the ends of each bar.
                const int yl = m_transform.YToClient(g.H / n + g.bL), yr = m_transform.YToClient(g.H / n + g.bR);
                dc->MoveTo(xl, yl);
                dc->LineTo(xr, yr);
                DrawSymbol(dc, xl, yl, 0, 0);
                DrawSymbol(dc, xr, yr, 0, 0);
                const std::string text = qx::Format("n=%lg(%.3lgeV)", n, w);
                const qx::CSize e = dc->GetTextExtent(text);
                dc->TextOut(m_transform.XToClient(g.p) - e.cx / 2, yr - e.cy / 4, text);
            }
            dc->SetBkMode(old_mode);
        }
        // With combine set, components with a negative index get no symbols or position line;
        // their width bars have already been drawn.
        if (c.GetCompIndex() >= 0 || !combine)
            DrawComponentMarkerSymbols(dc, *block, c, subtracted, base, by_comp_index, position_line != 0, markers != 0);
        dc->SelectPen(old_pen);
        dc->SelectBrush(old_brush);
    }
}

// Returns 1 if an area was filled and 0 if the outline was too small. bg is read only when
// subtracted is 0, and x, like bg when it is used, must hold count values.
int CBlockDisplay::DrawHighlightArea(qx::CDrawContext* dc, const CVamasBlock& block, const double* x, const double* bg,
                                     int count, int subtracted, const CComponent* component, int component_index,
                                     int by_comp_index) const
{
    // Enough for one pass out, one pass back and the closing point, at most 2*count+1, so the size
    // checks below do not cut an outline short.
    const std::size_t cap = 2 * static_cast<std::size_t>(count) + 3;
    std::vector<qx::CPoint> pts;
    pts.reserve(cap);
    if (component) {
        const double p = component->GetPosition(), F = component->GetFwhm();
        const auto qualifies = [&](int k, double& v) {
            v = m_transform.ScaleOrdinate(component->GetPeakValue(x[k]));
            // Keeps the outline to where the component is noticeable: within ten FWHM of its
            // position and not practically zero. For a position of 285 and a FWHM of 1, x must lie
            // between 275 and 295.
            return std::fabs(v) > 1e-4 && x[k] > p - 10.0 * F && x[k] < p + 10.0 * F;
        };
        double v = 0.0;
        for (int k = 0; k < count && pts.size() < cap; ++k)
            if (qualifies(k, v))
                pts.emplace_back(m_transform.XToClient(x[k]), m_transform.YToClient(subtracted ? v : bg[k] + v));
        // The return pass follows the background backwards over the same channels, so the fill
        // covers just the strip between background and component. In a subtracted display the
        // closing line serves as the base.
        if (!subtracted)
            for (int k = count - 1; k >= 0 && pts.size() < cap; --k)
                if (qualifies(k, v))
                    pts.emplace_back(m_transform.XToClient(x[k]), m_transform.YToClient(bg[k]));
    }
    if (!pts.empty() && pts.size() < cap)
        pts.push_back(pts.front());
    // Besides skipping outlines too small to fill, this catches a null component, whose list is
    // empty, before it is dereferenced below. Unsubtracted, two qualifying channels already give
    // 2+2+1=5 points, enough to pass.
    if (pts.size() <= 4)
        return 0;
    const qx::Brush old_brush = dc->SelectBrush(qx::SolidBrush(GetComponentColour(by_comp_index, component, component_index)));
    // The null pen is in force while the path is built and filled; the value saved here is the
    // caller's pen, restored at the end.
    const qx::Pen old_pen = dc->SelectPen(qx::kNullPen);
    dc->BeginPath();
    DrawPolyline(dc, pts.data(), static_cast<int>(pts.size()));
    dc->EndPath();
    dc->FillPath();
    dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_spectrum_colour});
    dc->SelectBrush(qx::SolidBrush(m_spectrum_colour));
    // Markers first, then the position line over them.
    DrawComponentMarkerSymbols(dc, block, *component, subtracted, m_spectrum_colour, by_comp_index, false, true);
    DrawComponentMarkerSymbols(dc, block, *component, subtracted, m_spectrum_colour, by_comp_index, true, false);
    dc->SelectPen(old_pen);
    dc->SelectBrush(old_brush);
    return 1;
}

void CBlockDisplay::DrawComponentHighlight(CVamasFile* file, qx::CDrawContext* dc, int subtracted,
                                           const CComponent* component, int component_index, int by_comp_index)
{
    // Only a return of 0 leads on to the measured channels, so the area is not painted twice.
    if (m_high_quality_components &&
        DrawComponentHighlightHighQuality(file, dc, subtracted, component, component_index, by_comp_index))
        return;
    BlockChannels c;
    if (!dc || !c.Load(file, m_block_index))
        return;
    DrawHighlightArea(dc, *c.block, c.x, c.bg, c.n, subtracted, component, component_index, by_comp_index);
}

int CBlockDisplay::DrawComponentHighlightHighQuality(CVamasFile* file, qx::CDrawContext* dc, int subtracted,
                                                     const CComponent* component, int component_index,
                                                     int by_comp_index)
{
    BlockChannels c;
    FineGrid grid;
    // A grid that is too long counts as failure, which sends the caller back to the coarser
    // channel data.
    if (!dc || !c.Load(file, m_block_index) || !grid.Build(c, m_line_width, false) || grid.too_long)
        return 0;
    DrawHighlightArea(dc, *c.block, grid.x.data(), grid.bg.data(), grid.m, subtracted, component, component_index,
                      by_comp_index);
    // Success means that the grid was usable, even if the component was too small to fill, since
    // the measured channels are not tried after that.
    return 1;
}
