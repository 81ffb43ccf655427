// CTileDisplay: raising the ordinate range over vertical peak labels, the
// normalisation marker check and the per-second ordinate range.
#include "tiles/TileDisplay.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

// Adjusts the display limits to what the blocks contain. Autoscaling works in steps: the peak
// labels are measured in client units through the first block's transform, the highest one is
// turned back into an ordinate, and CalcRanges rebuilds the transforms before the next step
// measures again. The other methods keep the normalisation marker inside the data and convert the
// ordinate limits to and from values per second.
void CTileDisplay::AutoscaleOrdinate(CVamasFile* file, qx::CDrawContext* dc)
{
    // Labels keep their pixel size while the scale changes under them, so one raise may not be
    // enough. The limit on passes ends the loop even if the labels never fit.
    for (int pass = 0; pass < 101; ++pass) {
        if (AutoscaleOrdinateStep(file, dc))
            return;
    }
}

// Returns 1 when there is nothing more to do and 0 when the maximum was raised and the labels must
// be measured again.
int CTileDisplay::AutoscaleOrdinateStep(CVamasFile* file, qx::CDrawContext* dc)
{
    if (m_blocks.empty())
        return 1;
    const CBlockTransform t = m_blocks[0].GetTransform();
    double lo = 1410065408.0, hi = -1410065408.0;
    // Client y grows upwards here, so a label top greater than the pixel of the maximum sticks out
    // of the range.
    if (GetPeakLabelExtent(file, dc, GetBlockIndices(), lo, hi, m_min_abscissa, m_max_abscissa, 1) &&
        hi > t.YToClient(m_max_ordinate)) {
        const double top = t.ClientToY(static_cast<int>(hi));
        // Without a real gain another step would measure the same thing again, so this counts as
        // finished.
        if (!std::isfinite(top) || top <= m_max_ordinate)
            return 1;
        m_max_ordinate = top;
        CalcRanges(m_tile_index, dc, file, m_independent_intensity_range);
        return 0;
    }
    return 1;
}

int CTileDisplay::GetPeakLabelExtent(CVamasFile* file, qx::CDrawContext* dc, const std::vector<int>& blocks,
                                     double& lowest, double& highest, double x1, double x2, int peak_labels)
{
    if (!file || m_blocks.empty())
        return 0;
    const CBlockTransform t = m_blocks[0].GetTransform();
    int counted = 0;
    for (const int index : blocks) {
        const CVamasBlock* block = file->GetBlock(index);
        // A missing block fails the whole measurement, although the limits may already include
        // labels from earlier blocks.
        if (!block)
            return 0;
        for (int a = 0; a < block->GetNumberOfAnnotations(); ++a) {
            const CAnnotate* annotation = block->GetAnnotation(a);
            int px = 0, ylo = 0, yhi = 0;
            if (!annotation || !annotation->GetPeakLabelExtent(t, dc, px, ylo, yhi, peak_labels))
                continue;
            const double x = t.ClientToX(px);
            // Labels outside the abscissa window are ignored, both ends of the window being
            // included.
            if (x1 <= x && x <= x2) {
                lowest = std::min(lowest, static_cast<double>(ylo));
                highest = std::max(highest, static_cast<double>(yhi));
                counted = 1;
            }
        }
    }
    return counted;
}

int CTileDisplay::CheckNormaliseMarker(CVamasFile* file, const std::vector<int>& blocks)
{
    if (!m_normalise_display)
        return 1;
    if (!file)
        return 0;
    for (const int index : blocks) {
        int count = 0;
        double* values = nullptr;
        if (!file->GetBlockAbscissaValues(index, count, values) || count < 1 || !values)
            continue;
        // The end values are taken as the limits, whichever way the abscissa runs.
        const double lo = std::min(values[0], values[count - 1]);
        const double hi = std::max(values[0], values[count - 1]);
        if (m_normalise_marker_energy < lo || m_normalise_marker_energy > hi) {
            // The marker moves to one fifth of the range: for 200 to 300 it lands on 220. The
            // search stops at the first block that does not contain it.
            m_normalise_marker_energy = lo + 0.2 * (hi - lo);
            break;
        }
    }
    file->FreeAbscissaBuffer();
    return 1;
}

int CTileDisplay::GetOrdinateRangePerSecond(CVamasFile* file, double& minimum, double& maximum, int position)
{
    if (!file || position < 0 || position >= static_cast<int>(m_blocks.size()))
        return 0;
    double t = 0.0;
    // Written as a negated comparison so that NaN is rejected along with zero and negative times.
    if (!file->GetBlockTotalDwellTime(m_blocks[position].GetBlockIndex(), t) || !(t > 1e-200))
        return 0;
    minimum = m_min_ordinate / t;
    maximum = m_max_ordinate / t;
    return 1;
}

int CTileDisplay::SetOrdinateRangePerSecond(CVamasFile* file, double minimum, double maximum, int position)
{
    // Other ordinate types leave the limits alone and still report success.
    if (m_ordinate_type != 0)
        return 1;
    if (!file || position < 0 || position >= static_cast<int>(m_blocks.size()))
        return 0;
    double t = 0.0;
    if (!file->GetBlockTotalDwellTime(m_blocks[position].GetBlockIndex(), t) || !std::isfinite(t))
        return 0;
    // The inverse of the division in GetOrdinateRangePerSecond: a limit of 50 per second with a
    // dwell time of 0.2 is stored as 10.
    m_min_ordinate = minimum * t;
    m_max_ordinate = maximum * t;
    return 1;
}
