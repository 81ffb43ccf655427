// The residual (fit minus data) of a block in the tile's top band, and its
// standard deviation, root mean square and Abbe criterion.
#include "display/BlockDisplay.h"

#include "annotations/Annotate.h"
#include "display/BlockChannels.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

using qx::display::BlockChannels;
using qx::display::ComponentsToDraw;

namespace {

// The sum of the component values at every channel; with `fitted_only`
// channels where the background is the data keep 0.
std::vector<double> ModelValues(const BlockChannels& c, const std::vector<const CComponent*>& components,
                                const CBlockTransform& t, bool fitted_only)
{
    // Each component's value is scaled by the transform as passed in, so callers compute the model
    // before BandTransform changes their copy.
    std::vector<double> m(static_cast<std::size_t>(c.n), 0.0);
    for (const CComponent* comp : components) {
        if (!comp)
            continue;
        // The test is relative to the data: at a value of 1000 the background must differ by at
        // least 1e-5 for the channel to count as fitted.
        for (int i = 0; i < c.n; ++i)
            if (!fitted_only || std::fabs(c.y[i] - c.bg[i]) >= 1e-8 * std::fabs(c.y[i]))
                m[static_cast<std::size_t>(i)] += t.ScaleOrdinate(comp->GetPeakValue(c.x[i]));
    }
    return m;
}

// The band as the client rectangle and -e..e as the ordinate range; false
// when the band is empty.
bool BandTransform(CBlockTransform& t, const CWinPosition& band, double e)
{
    // Residuals take both signs, so a logarithmic scale has to be off before the symmetric range
    // is set. On failure the transform may be partly changed, and the callers then give up on it.
    try {
        t.SetLogScale(0);
        t.SetClientRect(band.m_corner1, band.m_corner2);
        t.SetYRange(CDataPoint(-e, e));
    } catch (const CTransformException&) {
        return false;
    }
    return true;
}

}  // namespace

qx::LogFont CBlockDisplay::CreateLabelFont(const qx::LogFont& font)
{
    // Scaling works on a copy, so the caller's font keeps its size.
    qx::LogFont scaled = font;
    CAnnotate::CreateScaledFont(scaled);
    return scaled;
}

void CBlockDisplay::DrawResidual(CVamasFile* file, qx::CDrawContext* dc, CWinPosition band, int use_pen,
                                 qx::LogFont font, qx::COLORREF text_colour, int single_block, int draw_lines,
                                 int draw_points, int normalise, const std::vector<CComponent>& list)
{
    // A local copy takes the band's rectangle and range; the member transform must go on
    // describing the data area.
    CBlockTransform t = m_transform;
    if (!dc)
        return;
    BlockChannels c;
    if (!c.Load(file, m_block_index))
        return;
    if (c.IsLongSims()) {
        // Released first because the decimated version loads the channels again for itself.
        c.Release();
        DrawResidualDecimated(file, dc, band, use_pen, font, text_colour, normalise, list);
        return;
    }
    const std::vector<double> m = ModelValues(c, ComponentsToDraw(*c.block, list), t, true);
    std::vector<double> r(static_cast<std::size_t>(c.n));
    double largest = 0.0;
    for (int i = 0; i < c.n; ++i) {
        double v = c.bg[i] + m[static_cast<std::size_t>(i)] - c.y[i];
        // Dividing by the root of the data expresses the residual in counting-noise units: data of
        // 100 against a fit of 120 gives 20 / 10 = 2. Data near zero keeps the plain difference.
        if (normalise && std::fabs(c.y[i]) > 1e-40)
            v /= std::sqrt(std::fabs(c.y[i]));
        r[static_cast<std::size_t>(i)] = v;
        // Channels outside the fit and non-finite values do not set the scale, though their points
        // are still computed.
        if (std::fabs(c.y[i] - c.bg[i]) >= 1e-8 * std::fabs(c.y[i]) && std::isfinite(v))
            largest = std::max(largest, std::fabs(v));
    }
    // Leaves 5 % headroom, so a largest residual of 2 gives a range of -2.1 to 2.1; an exact fit
    // falls back to 1 because the range cannot be empty.
    const double e = largest > 1e-200 ? 1.05 * largest : 1.0;
    if (!BandTransform(t, band, e))
        return;
    const qx::Pen old = use_pen ? dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_residual_colour}) : dc->GetPen();
    std::vector<qx::CPoint> points(static_cast<std::size_t>(c.n));
    for (int i = 0; i < c.n; ++i)
        points[static_cast<std::size_t>(i)] = qx::CPoint(t.XToClient(c.x[i]), t.YToClient(r[static_cast<std::size_t>(i)]));
    // A single block is drawn as a line even if only points were asked for; otherwise each flag
    // draws its own form.
    if (single_block && (draw_lines || draw_points)) {
        DrawPolyline(dc, points.data(), c.n);
    } else {
        if (draw_lines)
            DrawPolyline(dc, points.data(), c.n);
        if (draw_points)
            DrawSymbols(dc, points.data(), c.n);
    }
    if (use_pen)
        dc->SelectPen(old);
}

void CBlockDisplay::DrawResidualDecimated(CVamasFile* file, qx::CDrawContext* dc, CWinPosition band, int use_pen,
                                          qx::LogFont, qx::COLORREF, int normalise,
                                          const std::vector<CComponent>& list)
{
    CBlockTransform t = m_transform;
    BlockChannels c;
    if (!dc || !c.Load(file, m_block_index))
        return;
    const std::vector<const CComponent*> components = ComponentsToDraw(*c.block, list);
    if (components.empty())
        return;
    // Here the components are summed over all channels, including those where the background
    // equals the data.
    const std::vector<double> m = ModelValues(c, components, t, false);
    double largest = 0.0;
    for (double v : m)
        if (std::isfinite(v))
            largest = std::max(largest, std::fabs(v));
    // The scale comes from the model's peak, not from the residual: a peak of 10000 gives a root
    // of 100 and a normalised range of -10 to 10. Without normalising it is a tenth of the data
    // range, which must be read before BandTransform overwrites it.
    const double s = largest > 0.0 ? std::sqrt(largest) : 1.0;
    const double e = normalise ? 0.1 * s : 0.1 * std::fabs(t.GetDataYMin() - t.GetDataYMax());
    if (!BandTransform(t, band, e))
        return;
    const qx::Pen old = use_pen ? dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_residual_colour}) : dc->GetPen();
    std::vector<double> r(static_cast<std::size_t>(c.n), 0.0);
    for (int i = 0; i < c.n; ++i) {
        // Channels with no data keep a residual of 0, which also avoids dividing by zero below.
        if (!(std::fabs(c.y[i]) > 1e-40))
            continue;
        const double v = c.bg[i] + m[static_cast<std::size_t>(i)] - c.y[i];
        r[static_cast<std::size_t>(i)] = normalise ? v / std::sqrt(std::fabs(c.y[i])) : v;
    }
    double start = 0.0, step = 0.0;
    int count = 0;
    // The decimated drawing works from a start and a step, so the block must supply them for
    // exactly this number of channels.
    if (c.block->GetAbscissa(start, step, count, 0) && count == c.n)
        DrawDecimatedSpectrum(file, dc, 0, 0, c.n, r.data(), start, step, m_residual_colour, 0, 1, t);
    if (use_pen)
        dc->SelectPen(old);
}

// Accumulates three sums over the channels that carry a fit. For residuals 1, 2, 1 on data of 4
// each, chi is 1.5 and the deviation sqrt(1.5 / 2) = 0.866, the root mean square is sqrt(6 / 3) =
// 1.414, and Abbe is 2 / 12 = 0.167.
CBlockDisplay::ResidualStatistics CBlockDisplay::CalcResidualStatistics(const double* d, const double* b,
                                                                        const double* m, int n)
{
    ResidualStatistics out;
    double chi = 0.0, sum = 0.0, abbe = 0.0;
    for (int i = 0; i < n; ++i) {
        // Data at zero would divide by zero, and a background equal to the data means nothing was
        // fitted there.
        if (!(std::fabs(b[i] - d[i]) > 1e-40 && std::fabs(d[i]) > 1e-40))
            continue;
        const double r = b[i] + m[i] - d[i];
        ++out.counted;
        chi += r * r / std::fabs(d[i]);
        sum += r * r;
        // The last channel has no successor. The next residual is taken without the test above, so
        // a channel that is itself left out can still enter this sum.
        if (i < n - 1) {
            const double next = b[i + 1] + m[i + 1] - d[i + 1];
            abbe += (next - r) * (next - r);
        }
    }
    if (sum > 1e-200)
        abbe /= 2.0 * sum;
    // The deviation divides by counted - 1, so two channels are the least it can use; callers
    // check counted before showing the figures.
    if (out.counted > 1) {
        out.std = std::sqrt(chi / (out.counted - 1));
        out.rms = std::sqrt(sum / out.counted);
        out.abbe = abbe;
    }
    return out;
}

void CBlockDisplay::DrawResidualStatistics(CVamasFile* file, qx::CDrawContext* dc, CWinPosition band, int inset_x,
                                           int inset_y, qx::LogFont font, qx::COLORREF text_colour, int normalise,
                                           const std::vector<CComponent>& list)
{
    CBlockTransform t = m_transform;
    try {
        t.SetClientRect(band.m_corner1, band.m_corner2);
    } catch (const CTransformException&) {
        return;
    }
    BlockChannels c;
    if (!dc || !c.Load(file, m_block_index))
        return;
    const std::vector<double> m = ModelValues(c, ComponentsToDraw(*c.block, list), t, false);
    const ResidualStatistics stats = CalcResidualStatistics(c.y, c.bg, m.data(), c.n);
    if (stats.counted <= 1)
        return;
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Opaque);
    const qx::COLORREF old_text = dc->SetTextColor(text_colour);
    const qx::COLORREF old_bk = dc->SetBkColor(m_region_colour);
    // The font has to be selected before the text is measured, since the height decides the
    // layout.
    const qx::LogFont old_font = dc->SelectFont(CreateLabelFont(font));
    const std::string line1 = qx::Format("Residual STD = %.4lg", stats.std);
    const int h = dc->GetTextExtent(line1).cy;
    // The text counts as too large once it exceeds a fifth of the band: a height of 12 in a band
    // of 50 gives 60 > 50, and the lines are then placed from the Y1 edge.
    const bool small = 5 * std::abs(h) > std::abs(t.GetClientY1() - t.GetClientY2());
    const int x = t.GetClientX1() + inset_x + 5;
    dc->TextOut(x, small ? t.GetClientY1() : t.GetClientY2() - inset_y, line1);
    // The root mean square and Abbe figures come from plain differences, so they are left out when
    // the residual is shown normalised.
    if (!normalise) {
        const std::string line2 = qx::Format("Residual RMS = %.4lg Residual Abbe = %.4lg", stats.rms, stats.abbe);
        const int h2 = dc->GetTextExtent(line2).cy;
        dc->TextOut(x, small ? t.GetClientY1() - h2 : t.GetClientY1() + h2, line2);
    }
    dc->SelectFont(old_font);
    dc->SetBkColor(old_bk);
    dc->SetTextColor(old_text);
    dc->SetBkMode(old_mode);
}
