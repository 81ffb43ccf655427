// CTileDisplay: the block list, the display ranges and the transforms,
// colours and drawing settings of every displayed block.
#include "tiles/TileDisplay.h"

#include "geometry/TransformException.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Gives each displayed block its transform and drawing style from one shared window of abscissa
// and ordinate limits. The window is kept in the stored units of the first block, the reference;
// other blocks are reached by adding the difference in source energy and multiplying by the ratio
// of dwell times. SetBlocks replaces the block list and either measures a new window or carries
// the old one over, while CalcRanges keeps both list and window. Both end in BuildBlockTransforms,
// which sets up the reference, lays out the data area through it and then places the blocks.
constexpr int kExperimentMapSV = 2;
constexpr int kExperimentSDPSV = 6;
// Ranges start reversed, from 1e38 to -1e38, so the first value sets both ends and a lower limit
// above the upper one means that nothing was measured.
constexpr double kEmpty = 1e38;

bool IsPhotoemission(const CVamasBlock* block)
{
    return block && (block->GetTechnique() == kTechniqueXPS || block->GetTechnique() == kTechniqueUPS);
}

// Dwell time and source energy of a block: both available, or false.
bool BlockCorrections(const CVamasFile* file, int index, double& dwell, double& energy)
{
    const CVamasBlock* block = file ? file->GetBlock(index) : nullptr;
    if (!block || !block->GetTotalDwellTime(dwell))
        return false;
    // A missing source energy counts as 0, whereas a missing dwell time makes the whole call fail.
    if (!block->GetSourceEnergy(energy))
        energy = 0.0;
    return std::isfinite(dwell) && std::isfinite(energy);
}

double DwellOr(const CVamasFile* file, int index, double fallback)
{
    const CVamasBlock* block = file ? file->GetBlock(index) : nullptr;
    double dwell = 0.0;
    return (block && block->GetTotalDwellTime(dwell) && std::isfinite(dwell)) ? dwell : fallback;
}

double EnergyOr(const CVamasFile* file, int index, double fallback)
{
    const CVamasBlock* block = file ? file->GetBlock(index) : nullptr;
    double energy = 0.0;
    return (block && block->GetSourceEnergy(energy) && std::isfinite(energy)) ? energy : fallback;
}

// A measured range with infinite or NaN values (a damaged block) is
// measured again over the finite ordinates only; false when none is finite.
bool FiniteRange(CVamasFile* file, int block, CDataPoint& lower, CDataPoint& upper)
{
    if (std::isfinite(lower.m_x) && std::isfinite(upper.m_x) && std::isfinite(lower.m_y) &&
        std::isfinite(upper.m_y))
        return true;
    // Only the ordinate can be measured again; a damaged abscissa range is given up.
    if (!std::isfinite(lower.m_x) || !std::isfinite(upper.m_x))
        return false;
    int count = 0;
    double* values = nullptr;
    if (!file->GetBlockActiveOrdinate(block, count, values) || !values)
        return false;
    double lo = kEmpty, hi = -kEmpty;
    for (int i = 0; i < count; ++i) {
        // Values of 3, NaN, 7 and infinity give the range 3 to 7.
        if (std::isfinite(values[i])) {
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
        }
    }
    if (lo > hi)
        return false;
    lower.m_y = lo;
    upper.m_y = hi;
    return true;
}

}  // namespace

// Resizing keeps the block objects at the positions that remain, with their earlier transforms and
// styles, until these are set again.
int CTileDisplay::SetBlockIndices(const std::vector<int>& blocks)
{
    m_blocks.resize(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        m_blocks[i].SetBlockIndex(blocks[i]);
    return 1;
}

std::vector<int> CTileDisplay::GetBlockIndices() const
{
    std::vector<int> indices;
    indices.reserve(m_blocks.size());
    for (const CBlockDisplay& block : m_blocks)
        indices.push_back(block.GetBlockIndex());
    return indices;
}

// Moves each stored zoom window along the abscissa by dx and leaves its ordinate limits alone.
int CTileDisplay::ShiftZoomStack(double dx)
{
    for (CTransform& entry : m_zoom_stack) {
        try {
            // Just the data window is carried over; the client rectangle is replaced by a unit
            // square.
            entry = CTransform(qx::CPoint(0, 0), qx::CPoint(1, 1),
                               CDataPoint(entry.GetDataXMin() + dx, entry.GetDataYMin()),
                               CDataPoint(entry.GetDataXMax() + dx, entry.GetDataYMax()));
        } catch (const CTransformException&) {
            // Entries before the failing one have already been shifted and stay so.
            return 0;
        }
    }
    return 1;
}

// The colour follows the block's spectral region when that option is on and the block exists; in
// all other cases it follows the position in the tile.
int CTileDisplay::GetColourIndex(const CVamasFile* file, int position) const
{
    if (m_use_column_index_to_colour_graph && file && position >= 0 &&
        position < static_cast<int>(m_blocks.size())) {
        if (const CVamasBlock* block = file->GetBlock(m_blocks[position].GetBlockIndex()))
            return block->GetSpectralRegionIndex();
    }
    return position;
}

// The two points are input and output: they come in as the interval to measure in and go out as
// the common range in the units of the reference block. The result is 1 even if no block could be
// measured, so callers must check whether the range is still reversed.
int CTileDisplay::GetBlocksDataRange(CVamasFile* file, int reference, const std::vector<int>& blocks,
                                     CDataPoint& p1, CDataPoint& p2, int within_interval)
{
    if (!file)
        return 0;
    const CDataPoint i1 = p1;
    const CDataPoint i2 = p2;
    int before = 0;
    // If the background setting changes during a pass, the blocks have been measured under
    // different settings, so the whole pass is repeated until it stays the same.
    do {
        before = m_draw_bg_subtracted;
        p1 = CDataPoint(kEmpty, kEmpty);
        p2 = CDataPoint(-kEmpty, -kEmpty);
        for (const int k : blocks) {
            // With independent ranges each block is measured against the reference, otherwise
            // against itself.
            const int r = m_independent_intensity_range ? reference : k;
            // Each block starts again from the caller's interval, because the measuring call
            // overwrites these points.
            CDataPoint lower = i1;
            CDataPoint upper = i2;
            if (!file->GetBlockActiveDataRange(r, k, m_draw_bg_subtracted, lower, upper, within_interval,
                                               m_include_bg_range))
                continue;
            if (!FiniteRange(file, k, lower, upper))
                continue;
            double dwell = 0.0, energy = 0.0;
            if (!BlockCorrections(file, k, dwell, energy))
                continue;
            // Blocks are compared on a common scale, relative to their source energy. Positions
            // 1202 at energy 1486.6 and 969 at 1253.6 both become -284.6.
            if (m_abscissa_type == 0) {
                lower.m_x -= energy;
                upper.m_x -= energy;
            }
            // Counts become counts per second; a dwell time of practically zero leaves them
            // undivided.
            if (m_ordinate_type == 0 && std::fabs(dwell) > 1e-200) {
                lower.m_y /= dwell;
                upper.m_y /= dwell;
            }
            p1 = CDataPoint(std::min(p1.m_x, lower.m_x), std::min(p1.m_y, lower.m_y));
            p2 = CDataPoint(std::max(p2.m_x, upper.m_x), std::max(p2.m_y, upper.m_y));
        }
    } while (before != m_draw_bg_subtracted);

    double dwell = 0.0, energy = 0.0;
    // Back from the common scale to the reference block's units. The order test keeps an empty
    // range untouched.
    if (p1.m_x <= p2.m_x && BlockCorrections(file, reference, dwell, energy)) {
        if (m_abscissa_type == 0) {
            p1.m_x += energy;
            p2.m_x += energy;
        }
        if (m_ordinate_type == 0) {
            p1.m_y *= dwell;
            p2.m_y *= dwell;
        }
    }
    return 1;
}

// Finds the ordinate limits of the blocks between x1 and x2, given on the reference block's
// abscissa, and returns them in that block's counts. When no block qualifies, the limits stay
// reversed although the result is 1.
int CTileDisplay::GetOrdinateRangeInInterval(CVamasFile* file, int reference, const std::vector<int>& blocks,
                                             double& minimum, double& maximum, double x1, double x2)
{
    if (!file)
        return 0;
    const CVamasBlock* ref = file->GetBlock(reference);
    if (!ref)
        return 0;
    double t_a = 1.0;
    // Whether the reference has a usable dwell time is remembered, because the final scaling is
    // left out without one.
    const bool have_t_a = ref->GetTotalDwellTime(t_a) && std::isfinite(t_a);
    if (!have_t_a)
        t_a = 1.0;
    const double e_a = EnergyOr(file, reference, 0.0);
    const bool shift = IsPhotoemission(ref) && m_abscissa_type == 0;

    int before = 0;
    do {
        before = m_draw_bg_subtracted;
        minimum = kEmpty;
        maximum = -kEmpty;
        for (const int k : blocks) {
            // An empty, reversed or NaN interval is replaced by the present abscissa window.
            if (!(x1 < x2)) {
                x1 = m_min_abscissa;
                x2 = m_max_abscissa;
            }
            const CVamasBlock* block = file->GetBlock(k);
            if (!block)
                return 0;
            int count = 0;
            double* values = nullptr;
            if (file->GetBlockAbscissaValues(k, count, values) && count > 0 && values) {
                double lo = std::min(values[0], values[count - 1]);
                double hi = std::max(values[0], values[count - 1]);
                if (shift) {
                    // Brings the block's limits onto the reference scale before comparing. With
                    // energies 1253.6 here and 1486.6 for the reference, d is -233, and a block
                    // from 900 to 1000 is treated as 1133 to 1233.
                    const double d = EnergyOr(file, k, 0.0) - e_a;
                    lo -= d;
                    hi -= d;
                }
                // A block wholly to one side of the interval must not affect the limits.
                if ((x1 < lo && x2 < lo) || (x1 > hi && x2 > hi))
                    continue;
            }
            CDataPoint lower(x1, 0.0), upper(x2, 0.0);
            if (!file->GetBlockActiveDataRange(reference, k, m_draw_bg_subtracted, lower, upper, 1, 0) ||
                !FiniteRange(file, k, lower, upper))
                continue;
            double t_k = 0.0;
            if (!block->GetTotalDwellTime(t_k) || !std::isfinite(t_k))
                continue;
            if (m_ordinate_type == 0 && std::fabs(t_k) > 1e-200) {
                lower.m_y /= t_k;
                upper.m_y /= t_k;
            }
            minimum = std::min(minimum, lower.m_y);
            maximum = std::max(maximum, upper.m_y);
        }
    } while (before != m_draw_bg_subtracted);
    // The abscissa values are used only inside the loop, so their buffer is released once after
    // the last pass.
    file->FreeAbscissaBuffer();
    if (have_t_a && m_ordinate_type == 0 && minimum <= maximum) {
        minimum *= t_a;
        maximum *= t_a;
    }
    return 1;
}

// Replaces the displayed blocks. With rescale set, the window is measured anew; without it, the
// window is adapted to the new first block so that the same part of the spectrum stays in view.
int CTileDisplay::SetBlocks(int tile_index, qx::CDrawContext* dc, CVamasFile* file, const std::vector<int>& blocks,
                            int rescale, int previous_first_block)
{
    if (!file)
        return 0;
    const int n = static_cast<int>(blocks.size());
    const bool had_blocks = !m_blocks.empty();

    // Keep the binding-energy window when the reference block changes.
    if (m_abscissa_type == 0 && had_blocks && n > 0) {
        const CVamasBlock* first = file->GetBlock(blocks[0]);
        if (!first)
            return 0;
        double e_new = 0.0;
        if (!first->GetSourceEnergy(e_new) || !std::isfinite(e_new))
            e_new = 0.0;
        // Going from energy 1486.6 to 1253.6 gives d = -233, so a window from 1190 to 1210 becomes
        // 957 to 977 and shows the same binding energies.
        const double d = e_new - GetCurrentSourceEnergy(file);
        m_min_abscissa += d;
        m_max_abscissa += d;
        // Earlier zoom windows must move too, or stepping back would show another region.
        ShiftZoomStack(d);
    }
    // Keep the counts-per-second window likewise.
    if (m_ordinate_type == 0 && had_blocks && n > 0) {
        const CVamasBlock* first = file->GetBlock(blocks[0]);
        if (!first)
            return 0;
        const double t_new = DwellOr(file, blocks[0], 1.0);
        // The previous reference block's dwell time, 1 when it has none; a
        // reference block that is not XPS or UPS leaves the range as it is.
        const bool reference_in_range = m_current_block >= 0 && m_current_block < static_cast<int>(m_blocks.size());
        const int reference = reference_in_range ? m_blocks[m_current_block].GetBlockIndex() : -1;
        const bool photoemission = reference_in_range && IsPhotoemission(file->GetBlock(reference));
        const double dwell = GetCurrentDwellTime(file);
        const double t_old = photoemission ? (dwell > 1e-200 ? dwell : 1.0) : 0.0;
        if (t_new > 1e-200 && t_old > 1e-200) {
            // With the dwell time going from 0.5 to 1, a window of 0 to 1000 counts becomes 0 to
            // 2000, the same rate.
            m_min_ordinate *= t_new / t_old;
            m_max_ordinate *= t_new / t_old;
            m_current_dwell_time = t_new;
        }
    }

    m_image_cached = 0;
    m_tile_index = tile_index;
    m_scan_mode = file->GetExperiment().GetScanMode();
    // The list is replaced only now, since the adjustments above need the old reference block for
    // its energy and dwell time.
    SetBlockIndices(blocks);
    m_current_block = 0;

    CDataPoint a1(kEmpty, kEmpty), a2(-kEmpty, -kEmpty);
    if (rescale) {
        std::vector<int> measured = blocks;
        // When normalising, the other blocks are scaled to the first one, so the first alone sets
        // the range.
        if (m_normalise_display && !measured.empty())
            measured.resize(1);
        GetBlocksDataRange(file, n > 0 ? blocks[0] : 0, measured, a1, a2, 0);
        if (a1.m_x > a2.m_x || a1.m_y > a2.m_y) {
            // Nothing measured (no block, no data): keep a drawable window.
            a1 = CDataPoint(m_min_abscissa, m_min_ordinate);
            a2 = CDataPoint(m_max_abscissa, m_max_ordinate);
        }
        m_min_ordinate = a1.m_y;
        m_max_ordinate = a2.m_y;
        // A flat spectrum has no height to scale by, so it gets one unit on either side: a
        // constant 5 is shown from 4 to 6.
        if (std::fabs(m_max_ordinate - m_min_ordinate) < 1e-200) {
            const double v = m_min_ordinate;
            m_max_ordinate = v + 1.0;
            m_min_ordinate = v - 1.0;
            a1.m_y = m_min_ordinate;
            a2.m_y = m_max_ordinate;
        } else {
            // Leaves headroom above the data: a range of 0 to 1000 ends at 1150 on a linear scale,
            // while a logarithmic maximum is doubled.
            if (m_use_log_scale)
                m_max_ordinate *= 2.0;
            else
                m_max_ordinate += 0.15 * (m_max_ordinate - m_min_ordinate);
            // Doubling a negative maximum would lower it, so the corner keeps the measured top in
            // that case.
            a2.m_y = std::max(a2.m_y, m_max_ordinate);
        }
        // A single abscissa value is widened to a drawable interval.
        if (std::fabs(a2.m_x - a1.m_x) < 1e-200) {
            a1.m_x -= 1.0;
            a2.m_x += 1.0;
        }
    } else {
        a1 = CDataPoint(m_min_abscissa, m_min_ordinate);
        a2 = CDataPoint(m_max_abscissa, m_max_ordinate);
    }
    m_min_abscissa = a1.m_x;
    m_max_abscissa = a2.m_x;
    // The members stay in ascending order; a reversed plot swaps just the local corners passed to
    // the transforms.
    if (m_switch_abscissa_plot)
        std::swap(a1.m_x, a2.m_x);
    // A marker outside the new window moves to one fifth of it, so a window from 200 to 300 puts
    // it at 220.
    if (rescale && (m_normalise_marker_energy < m_min_abscissa || m_normalise_marker_energy > m_max_abscissa))
        m_normalise_marker_energy = m_min_abscissa + 0.2 * (m_max_abscissa - m_min_abscissa);
    if (rescale)
        ResetZoom();
    else
        ReplaceZoom();

    // BuildBlockTransforms reads the first block unconditionally, so an empty list has to end
    // here.
    if (n == 0)
        return 1;

    // The axis types must be settled before the transforms are built, because they decide whether
    // the energy shift and the dwell time scaling are applied.
    if (const CVamasBlock* first = file->GetBlock(blocks[0])) {
        const int technique = first->GetTechnique();
        if (technique == kTechniqueXPS || technique == kTechniqueUPS) {
            m_zero_baseline = 0;
            // A length axis (line scans) is drawn as stored, not as binding energy.
            const int units = first->GetAbscissaUnits();
            if (units == 6 || units == 15 || units == 16 || first->GetAbscissaLabel() == "Distance")
                m_abscissa_type = 1;
        } else {
            m_abscissa_type = 1;
            m_zero_baseline = 0;
            if (technique == kTechniqueSIMS && m_scan_mode == 0)
                m_zero_baseline = 1;
            if ((technique == kTechniqueAESDiff || technique == kTechniqueAESDir) && first->GetSignalMode() == 0)
                m_ordinate_type = 1;
        }
    }
    // This experiment mode overrides whatever the technique has chosen.
    if (file->GetExperiment().GetExperimentMode() == kExperimentSDPSV) {
        m_abscissa_type = 1;
        m_ordinate_type = 1;
    }
    m_current_source_energy = EnergyOr(file, blocks[0], 0.0);
    m_current_dwell_time = DwellOr(file, blocks[0], 1.0);
    return BuildBlockTransforms(dc, file, a1, a2, 1, rescale, previous_first_block, 1);
}

// Rebuilds the transforms after a change of window, without touching the block list or measuring a
// new window. The blocks' own ranges are measured again only on request.
int CTileDisplay::CalcRanges(int tile_index, qx::CDrawContext* dc, CVamasFile* file, int recompute_block_ranges)
{
    if (!file)
        return 0;
    m_tile_index = tile_index;
    m_scan_mode = file->GetExperiment().GetScanMode();
    // A logarithmic scale has no place for negative values, so the baseline is set to zero.
    if (m_use_log_scale && m_min_ordinate < 0.0)
        m_zero_baseline = 1;
    CDataPoint a1(m_min_abscissa, m_min_ordinate), a2(m_max_abscissa, m_max_ordinate);
    if (m_switch_abscissa_plot)
        std::swap(a1.m_x, a2.m_x);
    m_current_block = 0;
    if (m_blocks.empty())
        return 1;
    double dwell = 1.0, energy = 0.0;
    // The call may have filled in one of the values before failing, so both go back to their
    // defaults.
    if (!BlockCorrections(file, m_blocks[0].GetBlockIndex(), dwell, energy)) {
        dwell = 1.0;
        energy = 0.0;
    }
    m_current_dwell_time = dwell;
    m_current_source_energy = energy;
    return BuildBlockTransforms(dc, file, a1, a2, 0, 0, -1, recompute_block_ranges);
}

// Needs at least one block. The window corners come in the reference block's units, with the
// abscissa ends already swapped for a reversed plot.
int CTileDisplay::BuildBlockTransforms(qx::CDrawContext* dc, CVamasFile* file, const CDataPoint& a1,
                                       const CDataPoint& a2, int set_blocks, int rescale, int previous_first_block,
                                       int recompute)
{
    const int n = static_cast<int>(m_blocks.size());
    qx::CPoint c1(m_data_area_rect.left, m_data_area_rect.top);
    qx::CPoint c2(m_data_area_rect.right, m_data_area_rect.bottom);

    // The reference transform first: the layout measures the axes through it.
    CBlockDisplay& ref = m_blocks[0];
    // The reference's normalisation value is taken before the loop, as every block's window is
    // scaled against it.
    const double n_ref = ref.CalcNormalisation(file, m_normalise_marker_energy, m_current_source_energy,
                                               m_draw_bg_subtracted, m_normalise_marker_av_width);
    try {
        // If this throws, for instance on an empty rectangle, the settings below are skipped and
        // the layout goes on with the block as it stands.
        ref.SetTransform(dc, c1, c2, a1, a2);
        ref.SetDataMapping(m_abscissa_type == 0, m_current_source_energy, m_ordinate_type == 0,
                           m_current_dwell_time);
        ref.SetRescaleIntervals(m_old_x1, m_old_x2, m_new_x1, m_new_x2);
        ref.SetRescaleXAxis(m_rescale_x_axis);
        ref.SetMinorTicks(m_display_x_minor_tickmarks, m_display_y_minor_tickmarks);
    } catch (const CTransformException&) {
    }
    // The same corners go on to the planes and the 3D set-up, so the layout has to come first.
    LayoutDataArea(file, dc, c1, c2);
    CalcPlanes(file, c1, c2);

    ColourScale scale{};
    // The scale is filled in just for the option that reads it.
    if (m_graph_colour_use_scale)
        BuildTileGraphColourScale(scale);
    ApplyBlockColours(file, scale);

    const int reference_index = m_blocks[0].GetBlockIndex();
    const bool previous = set_blocks && previous_first_block >= 0 && !m_independent_intensity_range;
    for (int i = 0; i < n; ++i) {
        CBlockDisplay& block = m_blocks[i];
        const int k = block.GetBlockIndex();
        CDataPoint b1(m_min_abscissa, m_min_ordinate), b2(m_max_abscissa, m_max_ordinate);
        if (set_blocks || recompute) {
            // The reference for measuring is the earlier first block when SetBlocks was given one,
            // the block itself when CalcRanges runs with a common intensity range, and otherwise
            // the present first block.
            int measure_reference = reference_index;
            if (set_blocks && previous)
                measure_reference = previous_first_block;
            else if (!set_blocks && !m_independent_intensity_range)
                measure_reference = k;
            GetBlocksDataRange(file, measure_reference, std::vector<int>{k}, b1, b2, 1);
        }
        double t_i = 0.0, e_i = 0.0;
        // A block without usable corrections is passed over and keeps the transform it had.
        if (!BlockCorrections(file, k, t_i, e_i))
            continue;
        CDataPoint t1 = a1, t2 = a2;
        if (m_abscissa_type == 0) {
            // The difference is zero for the reference; for the others it shifts the window so
            // that equal binding energies share a screen position.
            const double d = e_i - m_current_source_energy;
            t1.m_x += d;
            t2.m_x += d;
            b1.m_x += d;
            b2.m_x += d;
        }
        // With several normalised blocks the factor further down sets the height instead, so the
        // dwell time is left out.
        if (m_ordinate_type == 0 && (!m_normalise_display || n == 1)) {
            double t_ref = m_current_dwell_time;
            if (previous && rescale)
                t_ref = DwellOr(file, previous_first_block, m_current_dwell_time);
            if (std::fabs(t_ref) > 1e-200) {
                // A block measured for 2 against a reference of 0.5 gets the factor 4, so a window
                // of 0 to 1000 becomes 0 to 4000 and equal rates are drawn equally high.
                const double f = t_i / t_ref;
                t1.m_y *= f;
                t2.m_y *= f;
                b1.m_y *= f;
                b2.m_y *= f;
            }
        }
        const CWinPosition position = GetBlockPosition(file, block, i);
        if (m_normalise_display && n_ref > 1e-200) {
            const double n_i = block.CalcNormalisation(file, m_normalise_marker_energy, m_current_source_energy,
                                                       m_draw_bg_subtracted, m_normalise_marker_av_width);
            // A block with value 200 at the marker against 100 for the reference gets a window
            // twice as high, which brings both curves to the same height there.
            t1.m_y *= n_i / n_ref;
            t2.m_y *= n_i / n_ref;
        }
        try {
            block.SetTransform(dc, position.m_corner1, position.m_corner2, t1, t2);
            block.SetDataMapping(m_abscissa_type == 0, e_i, m_ordinate_type == 0, t_i);
            block.SetRescaleIntervals(m_old_x1, m_old_x2, m_new_x1, m_new_x2);
            block.SetRescaleXAxis(m_rescale_x_axis);
            block.SetMinorTicks(m_display_x_minor_tickmarks, m_display_y_minor_tickmarks);
            // The block's own range is stored before WidenOrdinateToRange below, which depends on
            // it.
            if (set_blocks || (m_independent_intensity_range && recompute))
                block.SetRangeTransform(dc, position.m_corner1, position.m_corner2, b1, b2);
            block.SetLogScale(m_use_log_scale);
            if (m_independent_intensity_range)
                block.WidenOrdinateToRange();
        } catch (const CTransformException&) {
        }
        if (m_use_log_scale && m_min_ordinate < 0.0)
            m_zero_baseline = 1;
    }
    try {
        // Done after the loop, when the blocks have received their positions and scales.
        Setup3DTransform(dc, file, c1, c2);
    } catch (const CTransformException&) {
    }
    UpdateKeyAnnotation(file, dc);
    return 1;
}

// Spreads the colours over a scale of 256 entries: seven blocks give a step of 32. Beyond 255
// blocks the division yields 0, so the step is held at 1 or more to keep neighbours distinct.
int CTileDisplay::ColourStep(const CVamasFile* file) const
{
    int step = 256 / (static_cast<int>(m_blocks.size()) + 1);
    if (m_use_column_index_to_colour_graph) {
        const int k = file->GetSpectralRegionCount();
        if (k > 0)
            step = 256 / (k + 1);
    }
    return std::max(step, 1);
}

// Sets colours, symbols and line styles for every block; transforms are not touched. The scale is
// read only when the colour scale option is on.
void CTileDisplay::ApplyBlockColours(const CVamasFile* file, const ColourScale& scale)
{
    const int n = static_cast<int>(m_blocks.size());
    const CVamasExp& exp = const_cast<CVamasFile*>(file)->GetExperiment();
    const int step = ColourStep(file);
    const bool map_experiment = exp.GetExperimentMode() == kExperimentMapSV;
    // Declared outside the loop so that branches which do not choose a fill keep the 3D fill
    // colour.
    qx::COLORREF fill = m_colour_3d_fill;
    for (int i = 0; i < n; ++i) {
        CBlockDisplay& block = m_blocks[i];
        int ci = GetColourIndex(file, i);
        int s = step;
        // All blocks of a tile share one colour, picked by the tile index: tile 3 with a step of 6
        // uses scale entry 18.
        if (m_cycle_graph_colour) {
            ci = m_tile_index;
            s = 6;
        }
        if (map_experiment) {
            // In this mode the first three of several blocks are red, green and blue; a single
            // block and any later ones get the pale yellow.
            qx::COLORREF colour = qx::RGB(255, 255, 187);
            if (n > 1 && i == 0)
                colour = qx::RGB(255, 0, 0);
            else if (n > 1 && i == 1)
                colour = qx::RGB(0, 255, 0);
            else if (n > 1 && i == 2)
                colour = qx::RGB(0, 0, 255);
            block.SetSymbolStyle(colour, i, 0);
        } else if (m_graph_colour_use_scale) {
            // The product is formed in a wider type to avoid overflow, and negative indices count
            // as 0. Index 9 with step 32 gives 288, which wraps to entry 32.
            const long long v = std::max(0LL, static_cast<long long>(ci) * s);
            const qx::COLORREF colour = scale[static_cast<std::size_t>(v % 256)];
            block.SetSymbolStyle(colour, ci, m_graph_colour_use_scale);
            fill = block.ContrastColour(colour, 1);
        } else {
            const int c = std::max(ci, 0);
            const qx::COLORREF colour = m_colour_spectra[c % 16];
            block.SetSymbolStyle(colour, c, 0);
            // With tile geometry 1 the fill stays the 3D fill colour instead of following the
            // curve's colour.
            if (m_tile_geometry != 1)
                fill = block.ContrastColour(colour, 1);
        }
        // The colour tables have 16 entries and repeat: index 18 uses entry 2. Clamping first
        // keeps a negative index from giving a negative remainder.
        const int c2 = std::max(ci, 0) % 16;
        block.SetFillColour(fill);
        block.SetRegionColour(m_colour_regions);
        block.SetResidualColour(m_colour_residuals[c2]);
        block.SetEnvelopeColour(m_colour_envelope[c2]);
        block.SetBackgroundColour(m_colour_spectra_bkgrd[c2]);
        block.SetComponentColours(m_colour_synth_comps.data(), 16, m_high_quality_draw_components_option);
        block.SetRegionLimitColours(m_colour_region_limits.data(), 16, m_draw_region_av_width_markers);
        block.SetShapeSymbolList(m_draw_shape_symbol_list.data(), 16);
        block.SetLineWidth(m_line_width);
        block.SetShapeWidth(m_shape_width);
        block.SetLineStyle(m_dashed_lines);
        // Curves carry their own labels only when neither form of the tile key is shown.
        block.SetLabelCurve((!m_draw_tile_key && !m_tile_key_left) ? 1 : 0);
        // Bars replace symbols when points are drawn without lines and filling is on.
        block.SetBarSymbols((!m_draw_lines && m_draw_points && m_fill_2d_graphs) ? 1 : 0);
    }
}
