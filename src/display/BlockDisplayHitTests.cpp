// The block display's hit tests: regions, components, backgrounds and the
// spectrum curve, in the block's stored coordinates.
#include "display/BlockDisplay.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

// Decides whether a point in data coordinates falls on a region, a component, the background or
// the spectrum curve of this block. Each test looks the block up first and reports a miss when
// there is none. The background and curve tests measure nearness in client pixels through
// m_transform, so their tolerance looks the same at any zoom, and the background test also needs
// HitTestRegion to find a region at x. The curve test returns a block index or -1; the others hand
// their findings back through reference parameters.
int CBlockDisplay::HitTestRegion(CVamasFile* file, CQuantRegion*& region, qx::CRect& rect, int& hit, double x)
{
    region = nullptr;
    rect = qx::CRect();
    hit = 0;
    CVamasBlock* block = LookUpBlock(file);
    if (!block)
        return 0;
    const CVamasExp& exp = file->GetExperiment();
    if (exp.GetScanMode() == kScanIrregular && exp.GetExperimentMode() == kModeSDPSV &&
        block->GetTechnique() == kTechniqueSIMS && block->GetAbscissaVariableIndex() != 0)
        return 0;
    int hits = 0;
    for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
        CQuantRegion* r = block->GetRegion(i);
        const int code = r ? r->HitTest(x) : 0;
        if (code == 0)
            continue;
        qx::CRect box(m_transform.XToClient(r->GetStart()), m_transform.GetClientY1(), m_transform.XToClient(r->GetEnd()),
                      m_transform.GetClientY2());
        // The corners can come in either order, so they are sorted before top and bottom are each
        // moved 2 pixels inwards.
        box.NormalizeRect();
        box.top += 2;
        box.bottom -= 2;
        // Overlapping regions overwrite one another here, so the outputs describe the last region
        // hit while the return value counts them all.
        rect = box;
        hit = code;
        region = r;
        ++hits;
    }
    return hits;
}

// Returns 1 whenever the block exists, even if nothing matched, so success has to be read from
// hit. After a miss, component still points at the last element tested. The pointer leads into the
// caller's vector and is valid only as long as that storage is.
int CBlockDisplay::HitTestComponent(CVamasFile* file, CComponent*& component, int subtracted, int& hit, double x,
                                    double y, std::vector<CComponent>& components, int take_last)
{
    component = nullptr;
    hit = 0;
    CVamasBlock* block = LookUpBlock(file);
    if (!block)
        return 0;
    // Components are tested without the background under them, so it is taken off y unless the
    // display is already subtracted.
    const double compare = subtracted ? y : y - block->GetBackgroundAtNearestChannel(x);
    CComponent* last_hit = nullptr;
    int last_code = 0;
    for (CComponent& c : components) {
        component = &c;
        const int code = c.HitTest(x, compare, m_transform);
        if (code == 0)
            continue;
        if (!take_last) {
            hit = code;
            return 1;
        }
        last_hit = &c;
        last_code = code;
    }
    if (last_hit) {
        component = last_hit;
        hit = last_code;
    }
    return 1;
}

int CBlockDisplay::HitTestBackground(CVamasFile* file, CQuantRegion*& region, double x, double y, int& hit)
{
    region = nullptr;
    hit = 0;
    CVamasBlock* block = LookUpBlock(file);
    if (!block)
        return 0;
    const bool irregular = file->GetExperiment().GetScanMode() == kScanIrregular;
    const double bg = irregular ? block->GetBackgroundAtIrregular(x) : block->GetBackgroundAt(x);
    const int py = m_transform.YToClient(bg);
    // The tolerance is 12 pixels either side of the background, converted back to data units; the
    // two ends swap when data and client y run in opposite directions.
    double lo = m_transform.ClientToY(py - 12), hi = m_transform.ClientToY(py + 12);
    if (lo > hi)
        std::swap(lo, hi);
    if (y >= lo && y <= hi) {
        CQuantRegion* r = nullptr;
        qx::CRect rect;
        int code = 0;
        if (HitTestRegion(file, r, rect, code, x) > 0 && r && r->GetBackgroundType() != CQuantRegion::BG_CURVED) {
            region = r;
            hit = 1;
            return 1;
        }
    }
    region = nullptr;
    hit = 0;
    return 0;
}

// A miss is -1 rather than 0, because 0 can be a block index.
int CBlockDisplay::HitTestCurve(CVamasFile* file, double x, double y, int subtracted)
{
    CVamasBlock* block = LookUpBlock(file);
    int n = 0;
    double* values = nullptr;
    if (!block || !file->GetBlockActiveOrdinate(m_block_index, n, values) || !values || n < 2)
        return -1;
    double x_left = 0.0, x_right = 0.0, y_left = 0.0, y_right = 0.0, bg = 0.0;
    if (file->GetExperiment().GetScanMode() != kScanIrregular) {
        double step = 0.0;
        if (!block->GetDataBracket(x, x_left, step, y_left, y_right))
            return -1;
        x_right = x_left + step;
        bg = block->GetBackgroundAt(x);
    } else {
        double y_middle = 0.0;
        if (!block->GetDataBracketIrregular(x, x_left, x_right, y_left, y_right, y_middle))
            return -1;
        bg = block->GetBackgroundAtIrregular(x);
    }
    if (subtracted) {
        y_left -= bg;
        y_right -= bg;
    }
    const double u = static_cast<double>(m_transform.XToClient(x)) - m_transform.XToClient(x_left);
    const double v = static_cast<double>(m_transform.YToClient(y)) - m_transform.YToClient(y_left);
    const double dx = static_cast<double>(m_transform.XToClient(x_right)) - m_transform.XToClient(x_left);
    const double dy = static_cast<double>(m_transform.YToClient(y_right)) - m_transform.YToClient(y_left);
    // Both ends on one pixel column give no usable slope and count as a miss; the negated
    // comparison also rejects NaN.
    if (!(std::fabs(dx) >= 1e-200))
        return -1;
    const double a = std::atan(dy / dx);
    // Perpendicular pixel distance from the point to the line through the bracket. With dx=3, dy=4
    // the sine is 0.8 and the cosine 0.6, so u=3, v=9 gives -2.4+5.4=3, inside the limit of 6.
    const double distance = -u * std::sin(a) + v * std::cos(a);
    const double ex = m_transform.ClientToX(6) - m_transform.ClientToX(0);
    const double ey = m_transform.ClientToY(12) - m_transform.ClientToY(0);
    // The distance is to an endless line, so the point must also lie near the segment itself. The
    // margins can be negative on a reversed axis, hence fabs.
    const auto within = [](double value, double a1, double a2, double e) {
        const double lo = std::min(a1, a2) - std::fabs(e), hi = std::max(a1, a2) + std::fabs(e);
        return value >= lo && value <= hi;
    };
    if (std::fabs(distance) < 6.0 && within(x, x_left, x_right, ex) && within(y, y_left, y_right, ey))
        return m_block_index;
    return -1;
}
