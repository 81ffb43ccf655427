// The envelope (sum of a block's components) and the filled, normalised
// product of its components.
#include "display/BlockDisplay.h"

#include "display/BlockChannels.h"
#include "fit/Component.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

using qx::display::BlockChannels;
using qx::display::ComponentsToDraw;
using qx::display::FineGrid;

// Adds up all components at each x and draws the sum as one line in the envelope colour. Fewer
// than two entries draw nothing, since the sum would lie on the single component's curve.
void CBlockDisplay::DrawEnvelopeCurve(qx::CDrawContext* dc, const double* x, const double* bg, int count,
                                      const std::vector<const CComponent*>& components, int subtracted,
                                      int use_pen) const
{
    if (components.size() < 2)
        return;
    std::vector<qx::CPoint> points(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        double e = 0.0;
        // Each height is scaled before it is added, the same way as in the component curves, so
        // the envelope matches the curves it sums.
        for (const CComponent* c : components)
            if (c)
                e += m_transform.ScaleOrdinate(c->GetPeakValue(x[k]));
        points[static_cast<std::size_t>(k)] =
            qx::CPoint(m_transform.XToClient(x[k]), m_transform.YToClient(subtracted ? e : bg[k] + e));
    }
    const qx::Pen old = use_pen ? dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_envelope_colour}) : dc->GetPen();
    DrawPolyline(dc, points.data(), count);
    if (use_pen)
        dc->SelectPen(old);
}

// Follows the same order as DrawComponents: fine grid, then the per-column path for long SIMS
// spectra, then the channels.
void CBlockDisplay::DrawEnvelope(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                                 const std::vector<CComponent>& list)
{
    if (qx::display::NoComponentsToDraw(LookUpBlock(file), list))
        return;
    if (m_high_quality_components && DrawEnvelopeHighQuality(file, dc, subtracted, use_pen, list))
        return;
    BlockChannels c;
    if (!dc || !c.Load(file, m_block_index))
        return;
    if (c.IsLongSims()) {
        // The index of -1 asks for the sum of all components in the envelope colour.
        DrawComponentDecimated(file, dc, subtracted, use_pen, list, -1, 0);
        return;
    }
    DrawEnvelopeCurve(dc, c.x, c.bg, c.n, ComponentsToDraw(*c.block, list), subtracted, use_pen);
}

// The result says whether the request was dealt with, not whether a line appeared: a single
// component returns 1 with nothing drawn, because DrawEnvelopeCurve skips it. A 0 comes before any
// drawing and sends DrawEnvelope on to the channels.
int CBlockDisplay::DrawEnvelopeHighQuality(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int use_pen,
                                           const std::vector<CComponent>& list)
{
    BlockChannels c;
    if (!dc || !c.Load(file, m_block_index))
        return 0;
    const std::vector<const CComponent*> components = ComponentsToDraw(*c.block, list);
    if (components.empty())
        return 0;
    if (c.IsLongSims()) {
        DrawComponentDecimated(file, dc, subtracted, use_pen, list, -1, 0);
        return 1;
    }
    FineGrid grid;
    if (!grid.Build(c, m_line_width, true) || grid.too_long)
        return 0;
    DrawEnvelopeCurve(dc, grid.x.data(), grid.bg.data(), grid.m, components, subtracted, use_pen);
    return 1;
}

// Multiplies the component curves point by point, scales the result and fills the area between it
// and the background. It also marks the area under the product with a symbol at the first
// component's position. Long SIMS spectra and lists of fewer than two entries are left out.
void CBlockDisplay::DrawComponentProduct(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int,
                                         const std::vector<CComponent>& list)
{
    BlockChannels c;
    // The order matters: the length test reads the channels, so it may run only after Load has
    // succeeded.
    if (qx::display::NoComponentsToDraw(LookUpBlock(file), list) || !dc || !c.Load(file, m_block_index) ||
        c.IsLongSims())
        return;
    const std::vector<const CComponent*> components = ComponentsToDraw(*c.block, list);
    const int count = static_cast<int>(components.size());
    if (count < 2)
        return;
    const std::size_t n = static_cast<std::size_t>(c.n);
    const auto value = [&](const CComponent& comp, std::size_t k) {
        return m_transform.ScaleOrdinate(comp.GetPeakValue(c.x[k]));
    };
    // The product is scaled by f d^(1-N): by the first component's height d
    // (f 1), or without one by the largest height (f 2). Every factor is
    // divided by d as it is multiplied in, so many components of large
    // heights neither overflow nor underflow.
    bool first_found = false;
    int factors = 0;
    double p1 = 0.0, m1 = 0.0, largest = 0.0;
    for (const CComponent* comp : components) {
        if (!comp)
            continue;
        // Starting from zero means that a component which is negative throughout has height 0 and
        // so cannot supply the divisor.
        double height = 0.0;
        for (std::size_t k = 0; k < n; ++k)
            height = std::max(height, value(*comp, k));
        // The first entry that is not null supplies both the divisor and the x position of the
        // symbols.
        if (!first_found) {
            p1 = comp->GetPosition();
            m1 = height;
            first_found = true;
        }
        largest = std::max(largest, height);
        ++factors;
    }
    // The 1e-200 limit keeps a vanishing height from being used as a divisor. If no height passes
    // it, d and f stay at 1 and the plain product is used.
    double d = 1.0, f = 1.0;
    if (std::fabs(m1) > 1e-200) {
        d = m1;
    } else if (std::fabs(largest) > 1e-200) {
        d = largest;
        f = 2.0;
    }
    std::vector<double> product(n, 1.0);
    for (const CComponent* comp : components)
        if (comp)
            for (std::size_t k = 0; k < n; ++k)
                product[k] *= value(*comp, k) / d;
    // d^(1-N) times the d^K taken out of the K factors found.
    double s = f * std::pow(d, factors + 1 - count);
    // Extreme heights can still push the power out of range. A factor of 1 then keeps the points
    // finite at the cost of the normalisation.
    if (!std::isfinite(s))
        s = 1.0;
    const qx::Pen old_pen = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_envelope_colour});
    std::vector<qx::CPoint> points(n);
    double area = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double v = product[k] * s;
        area += v;
        points[k] = qx::CPoint(m_transform.XToClient(c.x[k]), m_transform.YToClient(subtracted ? v : c.bg[k] + v));
    }
    const qx::Brush old_brush = dc->SelectBrush(qx::SolidBrush(m_envelope_colour));
    // The test for more than one point also protects the division by n - 1 below.
    if (n > 1 && first_found) {
        // Turns the sum into an area using the mean spacing: 11 points from 0 to 10 are 1 apart,
        // so the sum is multiplied by 1.
        area *= (c.x[n - 1] - c.x[0]) / static_cast<double>(n - 1);
        const int px = m_transform.XToClient(p1);
        // Both symbols are drawn before BeginPath so that they do not become part of the filled
        // outline.
        DrawSymbol(dc, px, m_transform.YToClient(area), 0, 0);
        DrawSymbol(dc, px, m_transform.GetClientY1(), 0, 0);
    }
    dc->BeginPath();
    DrawPolyline(dc, points.data(), c.n);
    // The background is followed from the last channel to the first, which brings the outline back
    // to where it began. With the background subtracted only the curve is in the path.
    if (!subtracted) {
        std::vector<qx::CPoint> back(n);
        for (std::size_t k = 0; k < n; ++k)
            back[k] = qx::CPoint(m_transform.XToClient(c.x[n - 1 - k]), m_transform.YToClient(c.bg[n - 1 - k]));
        DrawPolyline(dc, back.data(), c.n);
    }
    dc->EndPath();
    dc->FillPath();
    // The caller's brush and pen go back only after FillPath, which needs the envelope brush still
    // selected.
    dc->SelectBrush(old_brush);
    dc->SelectPen(old_pen);
}
