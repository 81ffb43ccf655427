// CTileDisplay: the zoom stack, the zoom box and stepping the abscissa
// window.
#include "tiles/TileDisplay.h"

#include "geometry/TransformException.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Wraps a data window in a CTransform so that it can go on the zoom stack. The pixel corners are a
// dummy unit square, because the stack entries are read back for their data ranges. Returns false
// when a limit is not finite or when CTransform refuses the window, and callers then leave the
// stack alone.
bool MakeWindow(double x1, double y1, double x2, double y2, CTransform& out)
{
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2))
        return false;
    try {
        out = CTransform(qx::CPoint(0, 0), qx::CPoint(1, 1), CDataPoint(x1, y1), CDataPoint(x2, y2));
        return true;
    } catch (const CTransformException&) {
        return false;
    }
}

// Pushes [x1, x2] back inside [lo, hi], the moved end pulling the other
// to width `w`; `upper_first` chooses which end is tested first. A
// time-of-flight window stepped in mass keeps the time-bin width it had.
void KeepInside(double& x1, double& x2, double w, double lo, double hi, bool upper_first)
{
    auto upper = [&] {
        if (x2 > hi) {
            x2 = hi;
            x1 = x2 - w;
        }
    };
    auto lower = [&] {
        if (x1 < lo) {
            x1 = lo;
            x2 = x1 + w;
        }
    };
    // The order matters when the window is wider than the limits, because the end tested last
    // wins. With limits 0 to 10 and a window of 1 to 13, testing the upper end first gives -2 to
    // 10 and then 0 to 12, while testing the lower end first ends at -2 to 10. ZoomTo cuts off the
    // overhang unless it is told to be exact.
    if (upper_first) {
        upper();
        lower();
    } else {
        lower();
        upper();
    }
}

}  // namespace

// Appends the current ranges but leaves the zoom position and the zoomed flag alone; PushZoom sets
// those.
int CTileDisplay::PushWindow()
{
    CTransform window;
    if (!MakeWindow(m_min_abscissa, m_min_ordinate, m_max_abscissa, m_max_ordinate, window))
        return 0;
    m_zoom_stack.push_back(window);
    return 1;
}

// Keeps no entry, so the current ranges become the new full window at the bottom of the stack.
int CTileDisplay::ResetZoom() { return RestartZoom(0); }

// Keeps the bottom entry, the full window, and puts the current ranges on top of it in place of
// all later zooms.
int CTileDisplay::ReplaceZoom() { return RestartZoom(1); }

// Cuts the stack to at most `keep` entries and pushes the current ranges. The window is built
// before anything is cut, so a failure leaves the stack as it was. The position goes to 0, which
// makes the next ZoomOut show the bottom entry.
int CTileDisplay::RestartZoom(std::size_t keep)
{
    CTransform window;
    if (!MakeWindow(m_min_abscissa, m_min_ordinate, m_max_abscissa, m_max_ordinate, window))
        return 0;
    // The size test stops resize from growing a stack that is already shorter than `keep`.
    if (m_zoom_stack.size() > keep)
        m_zoom_stack.resize(keep);
    m_zoom_position = 0;
    m_zoomed = 0;
    m_zoom_stack.push_back(window);
    return 1;
}

int CTileDisplay::PushZoom()
{
    if (!PushWindow())
        return 0;
    // Points at the entry under the new one, so the next ZoomOut returns to the previous window.
    // After the very first push this is -1, which ZoomOut wraps to the top entry.
    m_zoom_position = static_cast<int>(m_zoom_stack.size()) - 2;
    m_zoomed = 0;
    return 1;
}

// Shows the entry at the zoom position and then moves the position down by one. Entries are not
// removed, so repeated calls go round the stack: with three entries and position 1 they show 1, 0,
// then 2 again.
int CTileDisplay::ZoomOut(CVamasFile* file, qx::CDrawContext* dc)
{
    const int size = static_cast<int>(m_zoom_stack.size());
    if (size == 0)
        return 1;
    if (m_zoom_position < 0)
        m_zoom_position = size - 1;
    if (m_zoom_position >= size)
        m_zoom_position = 0;
    const CTransform& entry = m_zoom_stack[m_zoom_position];
    m_min_abscissa = entry.GetDataXMin();
    m_max_abscissa = entry.GetDataXMax();
    m_min_ordinate = entry.GetDataYMin();
    m_max_ordinate = entry.GetDataYMax();
    CalcRanges(m_tile_index, dc, file, 0);
    --m_zoom_position;
    m_zoomed = 0;
    return 1;
}

std::vector<int> CTileDisplay::AutoscaleList(bool first_only) const
{
    std::vector<int> list = GetBlockIndices();
    // The empty test is needed because resize(1) on an empty list would add a block index of 0
    // that the tile doesn't have.
    if (first_only && !list.empty())
        list.resize(1);
    return list;
}

// Sets the abscissa to x1 to x2 and works out a matching ordinate. Each call starts again from the
// bottom stack entry, so zooms don't narrow one another. The steps depend on their order: full
// window, abscissa, autoscaling over that abscissa, fraction changes, then the zero base line. The
// result is not pushed here.
int CTileDisplay::ZoomTo(CVamasFile* file, qx::CDrawContext* dc, double x1, double x2, int autoscale,
                         int keep_ordinate, double fraction, int no_lower_margin, int exact, int raise_minimum)
{
    if (!m_zoom_stack.empty()) {
        const CTransform& full = m_zoom_stack.front();
        if (!keep_ordinate) {
            m_min_ordinate = full.GetDataYMin();
            m_max_ordinate = full.GetDataYMax();
        }
        m_min_abscissa = full.GetDataXMin();
        m_max_abscissa = full.GetDataXMax();
    }
    // An exact request may reach beyond the full window; otherwise it is cut to it.
    if (exact) {
        m_min_abscissa = x1;
        m_max_abscissa = x2;
    } else {
        m_min_abscissa = std::max(m_min_abscissa, x1);
        m_max_abscissa = std::min(m_max_abscissa, x2);
    }
    if (m_min_abscissa > m_max_abscissa)
        std::swap(m_min_abscissa, m_max_abscissa);
    if (autoscale && !m_blocks.empty()) {
        double lo = 0.0, hi = 0.0;
        // Data that is flat to within 0.0001 leaves the ordinate alone, since margins in
        // proportion to the height would give almost no window. For data from 100 to 200 the
        // linear window is 95 to 215, or 95 to 230 to make room for the residual, and the log
        // window is 50 to 400.
        if (GetOrdinateRangeInInterval(file, m_blocks[0].GetBlockIndex(), AutoscaleList(m_normalise_display), lo,
                                       hi, m_min_abscissa, m_max_abscissa) &&
            hi > lo + 0.0001) {
            if (m_use_log_scale) {
                m_min_ordinate = lo / 2.0;
                m_max_ordinate = hi * 2.0;
            } else {
                m_min_ordinate = no_lower_margin ? lo : lo - 0.05 * (hi - lo);
                m_max_ordinate = hi + (m_draw_residual ? 0.3 : 0.15) * (hi - lo);
            }
        }
    }
    // With the ordinate kept, the top moves by a share of the present height, so repeated calls
    // add up: 0 to 100 with fraction 0.1 becomes 0 to 110. Raising the minimum comes second and
    // uses the new height, giving 11 to 110.
    if (keep_ordinate)
        m_max_ordinate += fraction * std::fabs(m_max_ordinate - m_min_ordinate);
    if (raise_minimum)
        m_min_ordinate += fraction * std::fabs(m_max_ordinate - m_min_ordinate);
    // Comes last so that it overrides both the autoscale margin and a raised minimum.
    if (m_zero_baseline || (m_use_log_scale && m_min_ordinate < 0.0))
        m_min_ordinate = 0.0;
    CalcRanges(m_tile_index, dc, file, autoscale && m_independent_intensity_range);
    return 1;
}

// Scales the window about its centre: factor 2 turns 40 to 60 into 30 to 70, and 0.5 turns it into
// 45 to 55. Unless exact, each end is limited on its own, so near the edge of the full window the
// centre can shift.
int CTileDisplay::ExpandAbscissa(CVamasFile* file, qx::CDrawContext* dc, double factor, int autoscale,
                                 int keep_ordinate, int exact)
{
    if (m_zoom_stack.empty())
        return 1;
    const double w = std::fabs(m_max_abscissa - m_min_abscissa);
    const double c = m_min_abscissa + 0.5 * (m_max_abscissa - m_min_abscissa);
    double x1 = c - w * factor / 2.0;
    double x2 = c + w * factor / 2.0;
    if (!exact) {
        x2 = std::min(x2, m_zoom_stack.front().GetDataXMax());
        x1 = std::max(x1, m_zoom_stack.front().GetDataXMin());
    }
    return ZoomTo(file, dc, x1, x2, autoscale, keep_ordinate, 0.0, 0, exact, 0);
}

// The first block stands for the whole tile in energy and mass conversions. Null means no file, no
// blocks, or a file that returned none.
const CVamasBlock* CTileDisplay::FirstBlock(const CVamasFile* file) const
{
    return (file && !m_blocks.empty()) ? file->GetBlock(m_blocks[0].GetBlockIndex()) : nullptr;
}

// Moves the window by a fraction of its own width: step 0.5 takes 10 to 20 to 15 to 25. For a
// time-bin spectrum the fraction is of the width in mass, and both ends are converted back to time
// bins.
int CTileDisplay::StepAbscissa(CVamasFile* file, qx::CDrawContext* dc, double step, int autoscale,
                               int keep_ordinate, double fraction, int no_lower_margin, int exact, int raise_minimum)
{
    const double w = std::fabs(m_max_abscissa - m_min_abscissa);
    double x1 = m_min_abscissa + w * step;
    double x2 = m_max_abscissa + w * step;
    const CVamasBlock* first = FirstBlock(file);
    if (first && first->IsToFTimeBinSpectrum()) {
        const double m1 = first->TimeBinToMass(m_min_abscissa);
        const double m2 = first->TimeBinToMass(m_max_abscissa);
        const double wm = std::fabs(m2 - m1);
        const double t1 = first->MassToTimeBin(m1 + wm * step);
        const double t2 = first->MassToTimeBin(m2 + wm * step);
        // A mass that has no time bin leaves the window where it is.
        if (std::isfinite(t1) && std::isfinite(t2)) {
            x1 = t1;
            x2 = t2;
        }
    }
    if (m_zoom_stack.empty())
        return 1;
    // Moving up tests the upper end first and moving down the lower, so the leading end is the
    // first to be held.
    if (!exact)
        KeepInside(x1, x2, w, m_zoom_stack.front().GetDataXMin(), m_zoom_stack.front().GetDataXMax(), step > 0.0);
    return ZoomTo(file, dc, x1, x2, autoscale, keep_ordinate, fraction, no_lower_margin, exact, raise_minimum);
}

// Unlike StepAbscissa, `step` is an absolute amount, in mass for a time-bin spectrum. A step that
// is practically zero returns 0 and changes nothing.
int CTileDisplay::StepMass(CVamasFile* file, qx::CDrawContext* dc, double step, int autoscale, int keep_ordinate,
                           double fraction)
{
    if (std::fabs(step) < 1e-200)
        return 0;
    const double w = std::fabs(m_max_abscissa - m_min_abscissa);
    double x1 = m_min_abscissa + step;
    double x2 = m_max_abscissa + step;
    const CVamasBlock* first = FirstBlock(file);
    if (first && first->IsToFTimeBinSpectrum()) {
        const double t1 = first->MassToTimeBin(first->TimeBinToMass(m_min_abscissa) + step);
        const double t2 = first->MassToTimeBin(first->TimeBinToMass(m_max_abscissa) + step);
        if (std::isfinite(t1) && std::isfinite(t2)) {
            x1 = t1;
            x2 = t2;
        }
    }
    if (m_zoom_stack.empty())
        return 1;
    KeepInside(x1, x2, w, m_zoom_stack.front().GetDataXMin(), m_zoom_stack.front().GetDataXMax(), true);
    return ZoomTo(file, dc, x1, x2, autoscale, keep_ordinate, fraction, 0, 0, 0);
}

// Has three ways to a window. With no block, or a current window of no width, it runs from the
// present minimum over |width|. For a time-bin spectrum the width is a mass added to the minimum.
// Otherwise the ends are rounded to multiples of a step taken from the present span, and `width`
// plays no part.
int CTileDisplay::SetAbscissaInterval(CVamasFile* file, qx::CDrawContext* dc, double width, int autoscale,
                                      int keep_ordinate, double fraction)
{
    const double f = std::fabs(width);
    const CVamasBlock* first = FirstBlock(file);
    if (!first)
        return ZoomTo(file, dc, m_min_abscissa, m_min_abscissa + f, autoscale, keep_ordinate, fraction, 0, 0, 0);
    if (first->IsToFTimeBinSpectrum()) {
        if (m_zoom_stack.empty())
            return 1;
        double x1 = m_min_abscissa;
        double x2 = first->MassToTimeBin(first->TimeBinToMass(m_min_abscissa) + f);
        if (!std::isfinite(x2))
            return 1;
        KeepInside(x1, x2, x2 - x1, m_zoom_stack.front().GetDataXMin(), m_zoom_stack.front().GetDataXMax(), true);
        return ZoomTo(file, dc, x1, x2, autoscale, keep_ordinate, fraction, 0, 0, 0);
    }
    double energy = 0.0;
    if (!first->GetSourceEnergy(energy) || !std::isfinite(energy))
        energy = 0.0;
    const bool be = m_abscissa_type == 0;
    double t = be ? energy - m_min_abscissa : m_min_abscissa;
    double u = be ? energy - m_max_abscissa : m_max_abscissa;
    const double v = std::fabs(u - t);
    if (!(v > 0.0) || !std::isfinite(v))
        return ZoomTo(file, dc, m_min_abscissa, m_min_abscissa + f, autoscale, keep_ordinate, fraction, 0, 0, 0);
    // Splits the span into g times a power of ten, with g from 10 up to 100. A span of 447 gives e
    // = 1, g = 44.7 and p10 = 10.
    const double e = std::floor(std::log10(v)) - 1.0;
    const double g = std::pow(10.0, std::log10(v) - e);
    const double p10 = std::pow(10.0, e);
    double o = 10.0;
    // Picks the step by how many would fit in g: 44.7 / 5 rounds down to 8, which is between 6 and
    // 10, so o = 5. Steps of 4 and 3 are used only when they come to at least 1 in abscissa units,
    // and 10 remains when nothing else fits.
    if (std::floor(g / 5) > 5 && std::floor(g / 5) < 11)
        o = 5.0;
    else if (std::floor(g / 4) > 3 && std::floor(g / 4) < 11 && 4 * p10 >= 1)
        o = 4.0;
    else if (std::floor(g / 3) > 3 && std::floor(g / 3) < 11 && 3 * p10 >= 1)
        o = 3.0;
    else if (std::floor(g / 2) < 11)
        o = 2.0;
    const double p = std::copysign(o * p10, u - t);
    // For 212.3 to 257 the step p is 5, so t = 43 * 5 - 5 = 210 and u = 51 * 5 + 5 = 260.
    if (u > t) {
        t = std::ceil(t / p) * p - p;
        u = std::floor(u / p) * p + p;
    } else {
        t = std::floor(t / p) * p + p;
        u = std::ceil(u / p) * p - p;
    }
    if (be) {
        t = energy - t;
        u = energy - u;
    }
    return ZoomTo(file, dc, t, u, 0, 1, 0.0, 0, 1, 0);
}

// Goes back to the full window and stacks one window for each region of the first block. The empty
// check must come first because RestoreFullWindow reads the bottom entry.
int CTileDisplay::ResetZoomToRegions(CVamasFile* file, qx::CDrawContext* dc)
{
    if (m_zoom_stack.empty())
        return 1;
    RestoreFullWindow(file, dc);
    const CVamasBlock* first = FirstBlock(file);
    if (!first)
        return 1;
    std::vector<double> starts, ends;
    for (int r = 0; r < first->GetNumberOfRegions(); ++r) {
        if (const CQuantRegion* region = first->GetRegion(r)) {
            starts.push_back(region->GetStart());
            ends.push_back(region->GetEnd());
        }
    }
    return PushIntervalWindows(file, starts, ends);
}

int CTileDisplay::ResetZoomToSegments(CVamasFile* file, qx::CDrawContext* dc)
{
    if (m_zoom_stack.empty())
        return 1;
    RestoreFullWindow(file, dc);
    const CVamasBlock* first = FirstBlock(file);
    if (!first)
        return 1;
    // Regions, where there are any, take precedence over segments found in the data.
    if (first->GetNumberOfRegions() > 0)
        return ResetZoomToRegions(file, dc);
    std::vector<double> starts, ends;
    first->GetAbscissaSegments(5.0, starts, ends);
    return PushIntervalWindows(file, starts, ends);
}

void CTileDisplay::RestoreFullWindow(CVamasFile* file, qx::CDrawContext* dc)
{
    const CTransform full = m_zoom_stack.front();
    m_min_abscissa = full.GetDataXMin();
    m_max_abscissa = full.GetDataXMax();
    m_min_ordinate = full.GetDataYMin();
    m_max_ordinate = full.GetDataYMax();
    // Has to follow the four assignments, because ResetZoom stores the current ranges as the sole
    // entry.
    ResetZoom();
    CalcRanges(m_tile_index, dc, file, 0);
}

// Pushes one autoscaled window per interval, leaving the current ranges unchanged. Callers make
// sure there is a first block. The position ends on the last window pushed, so ZoomOut shows that
// one first and works down to the full window.
int CTileDisplay::PushIntervalWindows(CVamasFile* file, const std::vector<double>& starts,
                                      const std::vector<double>& ends)
{
    const std::vector<int> list = AutoscaleList(m_normalise_display || m_independent_intensity_range);
    for (std::size_t i = 0; i < starts.size() && i < ends.size(); ++i) {
        const double start = starts[i], end = ends[i];
        // Pads by 10 where there is room, otherwise keeps the end, cut to the current window. In a
        // window from 0 to 100 a start of 30 becomes 20, 5 stays 5 and -3 becomes 0.
        double lo = start - 10.0 >= m_min_abscissa ? start - 10.0 : (start < m_min_abscissa ? m_min_abscissa : start);
        double hi = end + 10.0 <= m_max_abscissa ? end + 10.0 : (end > m_max_abscissa ? m_max_abscissa : end);
        double ymin = 0.0, ymax = 0.0, y1 = 0.0, y2 = 0.0;
        if (GetOrdinateRangeInInterval(file, m_blocks[0].GetBlockIndex(), list, ymin, ymax, lo, hi) &&
            std::fabs(ymax - ymin) > 1e-14 * std::fabs(ymax)) {
            y1 = ymin - 0.05 * (ymax - ymin);
            y2 = ymax + 0.1 * (ymax - ymin);
        }
        CTransform window;
        // When no usable ordinate range was found y1 and y2 are both still 0, and this test drops
        // the interval.
        if (lo < hi - 1e-20 && std::fabs(y2 - y1) > 1e-14 * std::fabs(y2) && MakeWindow(lo, y1, hi, y2, window)) {
            m_zoom_stack.push_back(window);
            m_zoom_position = static_cast<int>(m_zoom_stack.size()) - 1;
        }
    }
    return 1;
}

// Turns a box in client coordinates into m_zoom_transform and sets m_zoomed, without touching the
// ranges. SetRangesFromTransform then applies the box, and PushZoom can stack the result and clear
// the flag. A box with no width or height, or a tile without a reference transform, returns 0 and
// keeps the previous box.
int CTileDisplay::SetZoomBox(const qx::CRect& client, qx::CPoint kept1, qx::CPoint kept2)
{
    if (client.left == client.right || client.top == client.bottom)
        return 0;
    CBlockTransform t;
    if (!GetReferenceTransform(t))
        return 0;
    double x1 = t.ClientToX(client.left), x2 = t.ClientToX(client.right);
    double y1 = t.ClientToY(client.top), y2 = t.ClientToY(client.bottom);
    // The box may be dragged from any corner and an axis may run backwards, so the data limits are
    // put in ascending order.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    try {
        m_zoom_transform = CTransform(client.TopLeft(), client.BottomRight(), CDataPoint(x1, y1), CDataPoint(x2, y2));
    } catch (const CTransformException&) {
        return 0;
    }
    m_zoom_transform.SetLinePoints(kept1, kept2);
    m_zoomed = 1;
    return 1;
}


int CTileDisplay::SetRangesFromTransform(CVamasFile* file, qx::CDrawContext* dc)
{
    // Without a pending zoom box the stored transform is not used and the ranges stay as they are.
    if (!m_zoomed)
        return 0;
    m_min_ordinate = m_zero_baseline ? 0.0 : m_zoom_transform.GetDataYMin();
    m_max_ordinate = m_zoom_transform.GetDataYMax();
    m_min_abscissa = m_zoom_transform.GetDataXMin();
    m_max_abscissa = m_zoom_transform.GetDataXMax();
    CalcRanges(m_tile_index, dc, file, 0);
    return 1;
}

// Hands out the transform of the zoom box, not that of the window on show.
int CTileDisplay::GetTileTransform(CTransform& transform) const
{
    transform = m_zoom_transform;
    return 1;
}

int CTileDisplay::GetAbscissaRange(double& minimum, double& maximum) const
{
    minimum = m_min_abscissa;
    maximum = m_max_abscissa;
    return 1;
}

int CTileDisplay::GetOrdinateRange(double& minimum, double& maximum) const
{
    minimum = m_min_ordinate;
    maximum = m_max_ordinate;
    return 1;
}
