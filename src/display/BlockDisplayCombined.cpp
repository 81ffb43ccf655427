// Combined components: one curve per Comp Index, optionally filled and
// standing on the components without an index.
#include "display/BlockDisplay.h"

#include "display/BlockChannels.h"
#include "fit/Component.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

using qx::display::BlockChannels;
using qx::display::ComponentsToDraw;
using qx::display::FineGrid;

// Sums the components that share a Comp Index into one curve per group and draws the groups in
// order. It works on whatever x and bg arrays it is given, so the channel and the fine-grid
// callers share it; both arrays must hold n values.
void CBlockDisplay::DrawCombinedCurves(qx::CDrawContext* dc, const double* x, const double* bg, int n,
                                       const std::vector<const CComponent*>& components, int subtracted, int use_pen,
                                       int ghost_offset, int by_comp_index, int fill, int comps_as_background,
                                       int translucent, int one_fill_colour) const
{
    const std::size_t count = components.size();
    const std::size_t nn = static_cast<std::size_t>(n);
    const int offset = ghost_offset ? -4 : 0;
    std::vector<double> B(nn, 0.0);
    // The curve takes the first n slots. A fill then needs either n more for the way back or a
    // single closing point, so 2n + 1 covers both.
    std::vector<qx::CPoint> pts(2 * nn + 1);
    std::vector<int> index(count), comp_index(count), done(count, 0);
    for (std::size_t p = 0; p < count; ++p) {
        index[p] = static_cast<int>(p);
        // A null entry is filed under -1 like a component without an index, which is why the later
        // loops test the pointer as well as the index.
        comp_index[p] = components[p] ? components[p]->GetCompIndex() : -1;
    }
    // Both arrays are swapped together so that entry p of each still means the same component.
    // Comp Indices 2, -1, 2, 0 become -1, 0, 2, 2 with index 1, 3, 0, 2. Without the sort the
    // groups are still formed, but they are drawn in the order in which their first members
    // appear.
    if (by_comp_index)  // a stable bubble sort by Comp Index
        for (std::size_t pass = 0; pass + 1 < count; ++pass)
            for (std::size_t p = 0; p + 1 < count - pass; ++p)
                if (comp_index[p] > comp_index[p + 1]) {
                    std::swap(comp_index[p], comp_index[p + 1]);
                    std::swap(index[p], index[p + 1]);
                }
    const auto value = [&](const CComponent* c, double at) { return m_transform.ScaleOrdinate(c->GetPeakValue(at)); };
    // Sums the components without an index into B and marks them done, so the group loop passes
    // over them and the last block draws their sum once. When the option is off B stays zero and
    // they form an ordinary group of their own.
    if (comps_as_background)
        for (std::size_t p = 0; p < count; ++p) {
            const CComponent* c = components[static_cast<std::size_t>(index[p])];
            if (!c || comp_index[p] != -1)
                continue;
            for (std::size_t k = 0; k < nn; ++k)
                B[k] += value(c, x[k]);
            done[p] = 1;
        }
    // Fills a path of the curve (the first n points) closed on itself or
    // back along `base`; curve lines are clipped to the client x range.
    const auto fill_curve = [&](qx::COLORREF colour, const std::vector<double>* base) {
        const qx::Brush old = dc->SelectBrush(qx::SolidBrush(colour));
        // The null pen keeps the fill from getting an outline of its own.
        const qx::Pen old_pen = dc->SelectPen(qx::kNullPen);
        const qx::RasterOp old_rop = translucent ? dc->SetROP2(qx::RasterOp::NotXorPen) : dc->GetROP2();
        dc->BeginPath();
        if (subtracted) {
            // With the background subtracted, the path returns straight from the last point to the
            // first, and base is not used.
            pts[nn] = pts[0];
            DrawPolyline(dc, pts.data(), n + 1);
        } else {
            for (std::size_t k = 0; k < nn; ++k) {
                // The lower edge runs from the last x back to the first, so the outline goes round
                // the area without crossing itself. With n = 3, slots 3, 4 and 5 take x[2], x[1]
                // and x[0].
                const std::size_t back = nn - 1 - k;
                pts[nn + k] = qx::CPoint(m_transform.XToClient(x[back]),
                                         m_transform.YToClient(bg[back] + (base ? (*base)[back] : 0.0)));
            }
            DrawPolyline(dc, pts.data(), 2 * n);
        }
        dc->EndPath();
        dc->FillPath();
        dc->SetROP2(old_rop);
        dc->SelectPen(old_pen);
        dc->SelectBrush(old);
    };
    const auto fill_colour = [&](qx::COLORREF colour) {
        return (translucent || !one_fill_colour) ? ContrastColour(colour, 1) : colour;
    };
    for (std::size_t p = 0; p < count; ++p) {
        const CComponent* c = components[static_cast<std::size_t>(index[p])];
        if (!c || done[p])
            continue;
        const int group = comp_index[p];
        // The first member of the group in drawing order gives the pen for the whole curve.
        // Without use_pen the current pen is read only to give old a value, and it is not selected
        // again.
        const qx::Pen old = use_pen ? dc->SelectPen(ComponentPen(static_cast<int>(p), c, by_comp_index, 0)) : dc->GetPen();
        // Marks the whole group at once, so its later members do not start a second copy of the
        // same curve.
        for (std::size_t q = 0; q < count; ++q)
            if (comp_index[q] == group && components[static_cast<std::size_t>(index[q])])
                done[q] = 1;
        const bool stands_on_b = group != -1;
        for (std::size_t k = 0; k < nn; ++k) {
            double S = 0.0;
            for (std::size_t q = 0; q < count; ++q) {
                const CComponent* member = components[static_cast<std::size_t>(index[q])];
                if (member && comp_index[q] == group)
                    S += value(member, x[k]);
            }
            // With a background of 100, B of 20 and a group sum of 30, an indexed group is drawn
            // at 150, or at 50 when the background is subtracted.
            const double Y = (subtracted ? 0.0 : bg[k]) + S + (stands_on_b ? B[k] : 0.0);
            pts[k] = qx::CPoint(m_transform.XToClient(x[k]), m_transform.YToClient(Y) + offset);
        }
        // Passing B as the base makes the lower edge background plus B, so an unsubtracted fill
        // covers just this group's own share and not the components it stands on.
        if (fill)
            fill_curve(fill_colour(GetComponentColour(1, c, static_cast<int>(p))), comps_as_background ? &B : nullptr);
        else
            DrawClippedPolyline(dc, m_transform.GetClientX1(), m_transform.GetClientX2(), pts.data(), n, 0);
        if (use_pen)
            dc->SelectPen(old);
    }
    // Drawn after the groups, in colour 15 of the component colours. Its fill goes down to the
    // plain background, hence the null base: B is the curve itself here.
    if (comps_as_background) {
        const qx::Pen old =
            use_pen ? dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_component_colours[15]}) : dc->GetPen();
        for (std::size_t k = 0; k < nn; ++k)
            pts[k] = qx::CPoint(m_transform.XToClient(x[k]), m_transform.YToClient((subtracted ? 0.0 : bg[k]) + B[k]) + offset);
        if (fill)
            fill_curve(fill_colour(m_component_colours[15]), nullptr);
        else
            DrawClippedPolyline(dc, m_transform.GetClientX1(), m_transform.GetClientX2(), pts.data(), n, 0);
        if (use_pen)
            dc->SelectPen(old);
    }
}

// Tries the fine grid first and falls back to the block's own channels when that returns 0. A
// fine-grid success is reported as 1 whatever the number of components, so treat the result as
// drawn or not drawn rather than as a count.
int CBlockDisplay::DrawCombinedComponents(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                                          int ghost_offset, const std::vector<CComponent>& list, int by_comp_index,
                                          int fill, int comps_as_background, int translucent, int one_fill_colour,
                                          int index_outline)
{
    if (qx::display::NoComponentsToDraw(LookUpBlock(file), list))
        return 0;
    if (m_high_quality_components &&
        DrawCombinedComponentsHighQuality(file, dc, subtracted, use_pen, ghost_offset, list, by_comp_index, fill,
                                          comps_as_background, translucent, one_fill_colour, index_outline))
        return 1;
    int count = 0;
    {
        // The channels live only in this inner scope, which ends before DrawComponents loads its
        // own.
        BlockChannels c;
        if (!dc || !c.Load(file, m_block_index))
            return 0;
        const std::vector<const CComponent*> components = ComponentsToDraw(*c.block, list);
        count = static_cast<int>(components.size());
        if (count > 0)
            DrawCombinedCurves(dc, c.x, c.bg, c.n, components, subtracted, use_pen, ghost_offset, by_comp_index, fill,
                               comps_as_background, translucent, one_fill_colour);
    }
    // The outlines come after the fills so that they lie on top. The final 1 asks for the contrast
    // colour in place of each component's own.
    if (index_outline)
        DrawComponents(file, dc, subtracted, use_pen, ghost_offset, list, by_comp_index, 1);
    return count;
}

// Each return of 0 comes before anything is drawn, so the caller can draw on the channels without
// leaving a half-finished picture underneath. Keep that order when adding checks.
int CBlockDisplay::DrawCombinedComponentsHighQuality(CVamasFile* file, qx::CDrawContext* dc, int subtracted,
                                                     int use_pen, int ghost_offset, const std::vector<CComponent>& list,
                                                     int by_comp_index, int fill, int comps_as_background,
                                                     int translucent, int one_fill_colour, int index_outline)
{
    int count = 0;
    {
        BlockChannels c;
        if (!dc || !c.Load(file, m_block_index))
            return 0;
        const std::vector<const CComponent*> components = ComponentsToDraw(*c.block, list);
        count = static_cast<int>(components.size());
        FineGrid grid;
        // A grid that is too long counts as a failure here and sends the caller back to the
        // channels; there is no per-column path for combined curves.
        if (count == 0 || !grid.Build(c, m_line_width, false) || grid.too_long)
            return 0;
        DrawCombinedCurves(dc, grid.x.data(), grid.bg.data(), grid.m, components, subtracted, use_pen, ghost_offset,
                           by_comp_index, fill, comps_as_background, translucent, one_fill_colour);
    }
    if (index_outline)
        DrawComponentsHighQuality(file, dc, subtracted, use_pen, ghost_offset, list, by_comp_index, 1);
    return count;
}
