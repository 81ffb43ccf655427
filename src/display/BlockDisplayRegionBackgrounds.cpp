// The background curves of a block's regions, filled down to the data
// area's lower edge, on a regular or an irregular abscissa.
#include "display/BlockDisplay.h"

#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

namespace {


}  // namespace

// Shared by the regular and irregular paths below. Slot 0 of pts is reserved for a closing corner,
// the curve occupies slots 1 to k-1, and slots k and k+1 finish the polygon, hence three points
// more than there are channels.
void CBlockDisplay::DrawBackgroundPolygon(qx::CDrawContext* dc, const double* x, const double* bg,
                                          const std::vector<int>& channels, int colour_index, double lift_t0,
                                          int fill, int exclusive_fill) const
{
    const CBlockTransform& t = m_transform;
    const double x_lo = std::min(t.GetDataXMin(), t.GetDataXMax()), x_hi = std::max(t.GetDataXMin(), t.GetDataXMax());
    const double y_lo = std::min(t.GetDataYMin(), t.GetDataYMax()), y_hi = std::max(t.GetDataYMin(), t.GetDataYMax());
    const double W = x_hi - x_lo, H = y_hi - y_lo;
    std::vector<qx::CPoint> pts(channels.size() + 3);
    // Only a provisional corner, so that the first curve point has something to be compared with;
    // it is replaced once the curve's ends are known.
    pts[0] = qx::CPoint(t.GetClientX1(), t.GetClientY1());
    std::size_t k = 1;
    int left = t.GetClientX2(), right = t.GetClientX1();
    for (int c : channels) {
        // Only positive values are lifted, since the square root needs them: a background of 100
        // with lift_t0 of 3 is drawn at 130.
        double v = bg[c];
        if (lift_t0 != 0.0 && v > 0.0)
            v += lift_t0 * std::sqrt(v);
        // Written as a negated range test so that a NaN abscissa is skipped too. For data limits 0
        // to 10 it accepts -11 to 21, and other channels still count.
        if (!(x[c] >= x_lo - 1.1 * W && x[c] <= x_hi + 1.1 * W))
            continue;
        // NaN fails this test as well. Returning here needs no clean-up because no pen or brush
        // has been selected yet.
        if (!(v >= y_lo - 1000.0 * H && v <= y_hi + 1000.0 * H))
            return;  // far outside: the region's curve and fill are dropped
        pts[k] = qx::CPoint(t.XToClient(x[c]), t.YToClient(v));
        // Channels falling on the same pixel as the previous point do not advance k, so the next
        // one overwrites the slot.
        if (pts[k] != pts[k - 1]) {
            left = std::min(left, pts[k].x);
            right = std::max(right, pts[k].x);
            ++k;
        }
    }
    // k includes the reserved slot, so 2 means a single distinct curve point, which makes neither
    // line nor area.
    if (k <= 2)
        return;
    // Closed down to the lower edge under the curve's own ends, so that a
    // curve running right to left (a reversed axis) closes without crossing.
    const bool rightwards = pts[k - 1].x >= pts[1].x;
    // A curve running from x 300 to 100 ends at the corner under 100 and starts from the one under
    // 300.
    pts[k] = qx::CPoint(rightwards ? right : left, t.GetClientY1());
    pts[0] = qx::CPoint(rightwards ? left : right, t.GetClientY1());
    pts[k + 1] = pts[0];
    if (fill) {
        const qx::Brush old = dc->SelectBrush(qx::SolidBrush(m_region_limit_colours[colour_index % 16]));
        const qx::Pen old_pen = dc->SelectPen(qx::kNullPen);
        // Without exclusive_fill the current mode is merely read, so the restore below suits both
        // cases.
        const qx::RasterOp old_rop = exclusive_fill ? dc->SetROP2(qx::RasterOp::NotXorPen) : dc->GetROP2();
        dc->BeginPath();
        DrawPolyline(dc, pts.data(), static_cast<int>(k) + 2);
        dc->EndPath();
        dc->FillPath();
        dc->SetROP2(old_rop);
        dc->SelectPen(old_pen);
        dc->SelectBrush(old);
    }
    // The stroke skips the reserved slot and the closing points, so only the curve is outlined,
    // not the sides or the base.
    const qx::Pen old = dc->SelectPen(BackgroundPen());
    DrawPolyline(dc, pts.data() + 1, static_cast<int>(k) - 1);
    dc->SelectPen(old);
}

void CBlockDisplay::DrawRegionBackgrounds(CVamasFile* file, qx::CDrawContext* dc, int fill, int detection_limit_pass,
                                          int exclusive_fill)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    if (file->GetExperiment().GetScanMode() == kScanIrregular) {
        DrawRegionBackgroundsIrregular(file, dc, fill, detection_limit_pass);
        return;
    }
    double start = 0.0, step = 0.0;
    int m = 0, n = 0, an = 0;
    const double* bg = nullptr;
    double* x = nullptr;
    // The channel numbers index bg and x alike, so all three counts must agree before anything is
    // drawn.
    const bool ok = block->GetAbscissa(start, step, m, 0) && block->GetBackgroundArray(n, bg) && bg &&
                    file->GetBlockAbscissaValues(m_block_index, an, x) && x && n >= 2 && n <= 1000000 && n == m &&
                    an == n;
    if (ok) {
        for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
            const CQuantRegion* r = block->GetRegion(i);
            // One pass draws only the detection limit regions and the other only the rest, so a
            // full picture takes two calls.
            if (!r || (r->GetBackgroundType() == CQuantRegion::BG_LIMIT_OF_DETECTION) != (detection_limit_pass != 0))
                continue;
            int first = 0, last = 0;
            if (!r->GetChannelRange(n, start, step, first, last) || last - first + 1 <= 1)
                continue;
            // The range may reach past the data, so it is clamped before it is used to index the
            // arrays.
            first = std::max(first, 0);
            last = std::min(last, n - 1);
            std::vector<int> channels;
            for (int c = first; c <= last; ++c)
                channels.push_back(c);
            DrawBackgroundPolygon(dc, x, bg, channels, i, detection_limit_pass ? r->GetT0() : 0.0, fill, exclusive_fill);
        }
    }
    // Reached whether or not the checks passed, and only after the last use of x.
    file->FreeAbscissaBuffer();
}

void CBlockDisplay::DrawRegionBackgroundsIrregular(CVamasFile* file, qx::CDrawContext* dc, int fill,
                                                   int detection_limit_pass)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc || file->GetExperiment().GetScanMode() != kScanIrregular)
        return;
    int n = 0, an = 0;
    const double* bg = nullptr;
    double* x = nullptr;
    if (!block->GetBackgroundArray(n, bg) || !bg || !file->GetBlockAbscissaValues(m_block_index, an, x) || !x ||
        an != n || n < 2)
        return;
    for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
        const CQuantRegion* r = block->GetRegion(i);
        if (!r)
            continue;
        // Channels are picked by value rather than computed from a step, because the spacing is
        // uneven here; the region's ends may be stored in either order.
        const double lo = std::min(r->GetStart(), r->GetEnd()), hi = std::max(r->GetStart(), r->GetEnd());
        std::vector<int> channels;
        for (int c = 0; c < n; ++c)
            if (x[c] >= lo && x[c] <= hi)
                channels.push_back(c);
        if (channels.size() < 2)
            continue;
        // In this path the pass flag decides only the lift; it does not filter the regions.
        const double lift = detection_limit_pass && r->GetBackgroundType() == CQuantRegion::BG_LIMIT_OF_DETECTION ? r->GetT0() : 0.0;
        DrawBackgroundPolygon(dc, x, bg, channels, i, lift, fill, 0);
    }
}
