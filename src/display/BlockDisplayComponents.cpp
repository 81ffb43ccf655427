// The synthetic components of a block: each on the block's channels, on
// the fine grid, or per pixel column for long SIMS spectra.
#include "display/BlockDisplay.h"

#include "display/BlockChannels.h"
#include "fit/Component.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

using qx::display::BlockChannels;
using qx::display::ComponentsToDraw;
using qx::display::FineGrid;

// In line styles 1 and 3 components differ by dash pattern, repeating every five positions, and
// use the shape width. Otherwise the pen is solid with the normal line width. A contrast outline
// replaces the component's colour in both cases.
qx::Pen CBlockDisplay::ComponentPen(int position, const CComponent* component, int by_comp_index,
                                    int contrast_outline) const
{
    const qx::COLORREF colour = contrast_outline ? ContrastColour(m_envelope_colour, 1)
                                                 : GetComponentColour(by_comp_index, component, position);
    if (m_line_style == 1 || m_line_style == 3) {
        static const qx::PenStyle kCycle[5] = {qx::PenStyle::Dot, qx::PenStyle::Dash, qx::PenStyle::DashDot,
                                               qx::PenStyle::DashDotDot, qx::PenStyle::Solid};
        const int i = position % 5;
        // Position 7 gives 2, a dash-dot line. The remainder of a negative position can be
        // negative, so it falls back to the first pattern instead of indexing before the array.
        return qx::Pen{kCycle[i < 0 ? 0 : i], m_shape_width, colour};
    }
    return qx::Pen{qx::PenStyle::Solid, m_line_width, colour};
}

// Draws each component as its own curve on the given x values, for both the channels and the fine
// grid. x and bg must hold count values, and one point buffer is refilled for each component.
void CBlockDisplay::DrawComponentCurves(qx::CDrawContext* dc, const double* x, const double* bg, int count,
                                        const std::vector<const CComponent*>& components, int subtracted,
                                        int use_pen, int ghost_offset, int by_comp_index, int contrast_outline) const
{
    std::vector<qx::CPoint> points(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < components.size(); ++i) {
        const CComponent* c = components[i];
        if (!c)
            continue;
        // The position includes null entries, so a component keeps its colour and pattern when an
        // earlier entry is missing.
        const qx::Pen old = use_pen ? dc->SelectPen(ComponentPen(static_cast<int>(i), c, by_comp_index, contrast_outline))
                                    : dc->GetPen();
        for (int k = 0; k < count; ++k) {
            const double v = m_transform.ScaleOrdinate(c->GetPeakValue(x[k]));
            // Only the component's height is scaled; the background is added as it is. The ghost
            // offset is taken off in pixels after the conversion, so it does not depend on the
            // zoom.
            points[static_cast<std::size_t>(k)] =
                qx::CPoint(m_transform.XToClient(x[k]), m_transform.YToClient(subtracted ? v : bg[k] + v) - (ghost_offset ? 4 : 0));
        }
        DrawClippedPolyline(dc, m_transform.GetClientX1(), m_transform.GetClientX2(), points.data(), count, 0);
        if (use_pen)
            dc->SelectPen(old);
    }
}

// Tries the fine grid when high quality is on, then the channels. As with the combined curves, a
// fine-grid success returns 1 rather than the number of components.
int CBlockDisplay::DrawComponents(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                                  int ghost_offset, const std::vector<CComponent>& list, int by_comp_index,
                                  int contrast_outline)
{
    if (qx::display::NoComponentsToDraw(LookUpBlock(file), list))
        return 0;
    if (m_high_quality_components &&
        DrawComponentsHighQuality(file, dc, subtracted, use_pen, ghost_offset, list, by_comp_index, contrast_outline))
        return 1;
    BlockChannels c;
    if (!dc || !c.Load(file, m_block_index))
        return 0;
    const std::vector<const CComponent*> components = ComponentsToDraw(*c.block, list);
    const int count = static_cast<int>(components.size());
    // Long SIMS spectra go through the per-column drawing one component at a time. That path has
    // no ghost offset or contrast outline, so those arguments have no effect here.
    if (c.IsLongSims()) {
        for (int i = 0; i < count; ++i)
            DrawComponentDecimated(file, dc, subtracted, use_pen, list, i, by_comp_index);
        return count;
    }
    DrawComponentCurves(dc, c.x, c.bg, c.n, components, subtracted, use_pen, ghost_offset, by_comp_index,
                        contrast_outline);
    return count;
}

// Returns 0 before drawing anything if the channels or the grid cannot be had, which lets
// DrawComponents fall back. Otherwise it returns the number of entries in the component list.
int CBlockDisplay::DrawComponentsHighQuality(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                                             int ghost_offset, const std::vector<CComponent>& list,
                                             int by_comp_index, int contrast_outline)
{
    BlockChannels c;
    if (!dc || !c.Load(file, m_block_index))
        return 0;
    const std::vector<const CComponent*> components = ComponentsToDraw(*c.block, list);
    const int count = static_cast<int>(components.size());
    if (count == 0)
        return 0;
    FineGrid grid;
    if (!grid.Build(c, m_line_width, true))
        return 0;
    // Unlike the combined version, an overlong grid is handled here and not handed back to the
    // caller. A regular SIMS grid of exactly 8000 points is still drawn as curves; 8001 goes to
    // the per-column path.
    if (grid.too_long || (c.IsSimsRegular() && grid.m > 8000)) {
        for (int i = 0; i < count; ++i)
            DrawComponentDecimated(file, dc, subtracted, use_pen, list, i, by_comp_index);
        return count;
    }
    DrawComponentCurves(dc, grid.x.data(), grid.bg.data(), grid.m, components, subtracted, use_pen, ghost_offset,
                        by_comp_index, contrast_outline);
    return count;
}

// Builds a whole spectrum of background plus components and hands it to the decimated spectrum
// drawing. An index of 0 or more picks one component, and -1 sums them all for the envelope. The
// unnamed argument is the callers' subtracted flag, so the background is included whatever they
// ask for.
void CBlockDisplay::DrawComponentDecimated(CVamasFile* file, qx::CDrawContext* dc, int, int use_pen,
                                           const std::vector<CComponent>& list, int index, int by_comp_index)
{
    BlockChannels c;
    if (!dc || !c.Load(file, m_block_index))
        return;
    const std::vector<const CComponent*> components = ComponentsToDraw(*c.block, list);
    const int count = static_cast<int>(components.size());
    // With fewer than two entries an envelope would add nothing to the component's own curve.
    if (index == -1 && count < 2)
        return;
    // This must stay ahead of the colour lookup, which uses components[index] without a further
    // test.
    if (index >= count || index < -1 || (index >= 0 && !components[static_cast<std::size_t>(index)]))
        return;
    std::vector<double> sum(static_cast<std::size_t>(c.n), 0.0);
    for (int i = 0; i < count; ++i) {
        const CComponent* comp = components[static_cast<std::size_t>(i)];
        if (!comp || (index >= 0 && i != index))
            continue;
        for (int k = 0; k < c.n; ++k)
            sum[static_cast<std::size_t>(k)] += m_transform.ScaleOrdinate(comp->GetPeakValue(c.x[k]));
    }
    // Only the colour is taken from the component's pen. The line is solid whatever the line
    // style.
    const qx::COLORREF colour = index == -1 ? m_envelope_colour
                                            : ComponentPen(index, components[static_cast<std::size_t>(index)], by_comp_index, 0).colour;
    const qx::Pen old = use_pen ? dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, colour}) : dc->GetPen();
    // Added after the components so that the ordinate scaling applies to their heights and not to
    // the background.
    for (int k = 0; k < c.n; ++k)
        sum[static_cast<std::size_t>(k)] += c.bg[k];
    double start = 0.0, step = 0.0;
    int n = 0;
    // The decimated drawing takes a start and a step instead of x values, so it runs only if the
    // block gives them for the same number of points as the channels. The pen is restored either
    // way.
    if (c.block->GetAbscissa(start, step, n, 0) && n == c.n)
        DrawDecimatedSpectrum(file, dc, 0, 0, n, sum.data(), start, step, colour, 0, 1, m_transform);
    if (use_pen)
        dc->SelectPen(old);
}
