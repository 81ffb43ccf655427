// Automatic peak regions: a background estimate by window clipping, the
// runs of channels that stand significantly above it, and the regions or
// element markers made from them.
#include "processing/BlockPeakRegions.h"

#include "elements/blocks/BlockIdentify.h"
#include "platform/StringUtil.h"
#include "processing/BlockReplay.h"
#include "processing/ProcessingArrays.h"
#include "numerics/SGConv.h"
#include "quant/PeakBackgroundEstimate.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Turns the block's active data into peak candidates. A background estimate is written to the
// block's background array, the smoothed excess over it is thresholded against the estimator's
// sigma, and runs of significant channels become trial regions tested for significance and width.
// The survivors go to the element markers or to identification, depending on the mode. In between,
// the background array holds significances while a local vector keeps the estimate, which is
// copied back before regions are made.
constexpr int kSmoothBackground = CQuantRegion::BG_SMOOTH;

// The Poisson significance and FWHM of a candidate region on the data
// against the background estimate (dwell time 1, no transmission, MFP
// exponent 0, reference energy 1); the significance stays 0 for a range
// that is not valid.
void CandidateStatistics(CQuantRegion& region, const double* y, int n, double x0, double h, const double* estimate,
                         double& significance, double& fwhm)
{
    region.CalculateQuantities(y, n, x0, h, 1.0, estimate, nullptr, 0.0, 1.0, false, 0);
    significance = region.GetPercentAreaStdDev();
    fwhm = region.GetFwhm();
}

}  // namespace

// An array that cannot be had ends the search with 0.
int FindPeakRegions(CVamasBlock& block, const CElementLibraries& libraries, int mode)
try {
    double* y = nullptr;
    int n = 0;
    if (!processing_arrays::ActiveValues(&block, y, n) || n < 2)
        return 0;
    if (!block.m_background) {
        // A missing array is made only when the block's own point count agrees with the active
        // data; an existing one that is too short is grown.
        if (block.m_points_per_ordinate < 1 || block.m_points_per_ordinate != n)
            return 0;
        block.m_background = std::make_unique<std::vector<double>>(static_cast<std::size_t>(n), 0.0);
    }
    std::vector<double>& background = *block.m_background;
    if (static_cast<int>(background.size()) < n)
        background.resize(static_cast<std::size_t>(n), 0.0);
    double* b = background.data();
    std::copy(y, y + n, b);
    if (mode == 99)
        return 1;

    double x0 = 0.0, h = 0.0;
    int count = 0;
    block.GetAbscissa(x0, h, count, 0);
    double sigma = 0.0;
    if (!EstimatePeakBackground(y, b, n, h, &sigma))
        return 0;
    if (mode == 1)
        return 1;

    std::vector<double> a(y, y + n);
    if (n > 3) {
        const CSGConv significance_filter(3, 2);
        significance_filter.Smooth(a.data(), n);
        significance_filter.Smooth(a.data(), n);
    }
    for (int i = 0; i < n; ++i) {
        // Smoothed data of 400 over an estimate of 300 gives z = 100 / 20 = 5, kept while sigma is
        // at most 2.5. Where both are 0, z is not a number, the comparison fails and the channel
        // becomes 0.
        const double z = (a[static_cast<std::size_t>(i)] - b[i]) / std::sqrt(std::fabs(a[static_cast<std::size_t>(i)]));
        // The estimate must move into `a` before `b[i]` is overwritten with the significance.
        a[static_cast<std::size_t>(i)] = b[i];
        b[i] = z >= 2.0 * sigma ? z : 0.0;
    }
    // Clears single channels with no significant neighbour, so a run needs two adjacent ones; the
    // two channels at each end are left as they are.
    for (int i = 2; i <= n - 3; ++i) {
        if (b[i - 1] == 0.0 && b[i + 1] == 0.0)
            b[i] = 0.0;
    }

    std::vector<CQuantRegion> peaks;
    int start = -1, end = 0, k = 1;
    for (int i = 1; i < n; ++i) {
        if (b[i] > 0.0 && start == -1) {
            start = i - 3;
            end = -1;
        } else if (b[i] == 0.0 && end == -1) {
            end = i + 3;
            CQuantRegion region(kSmoothBackground);
            // A run over channels 10 to 14 closes at channel 15, giving start 7 and end 18; with
            // x0 = 0 and h = 0.1 the limits are 0.65 and 1.85.
            region.SetParameter(CQuantRegion::PARAM_START, x0 + start * h - h / 2.0);
            region.SetParameter(CQuantRegion::PARAM_END, x0 + end * h + h / 2.0);
            region.SetFieldText(5, "1.0");
            double significance = 0.0, fwhm = 0.0;
            CandidateStatistics(region, y, n, x0, h, a.data(), significance, fwhm);
            if (significance > 2.0 * sigma && fwhm > 0.5 && fwhm < 10.0) {
                region.SetFieldText(0, qx::Format("Region %d", k));
                peaks.push_back(region);
                ++k;
            }
            start = -1;
        }
    }
    std::copy(a.begin(), a.end(), b);
    block.SetModified(true);

    if (mode == 2 || mode == 3) {
        block.m_regions.clear();
        // The loop runs over a copy, since the block itself is handed to each call.
        const std::vector<std::string> markers = block.m_element_markers;
        for (const std::string& marker : markers)
            CreateRegionForElement(block, libraries, marker, peaks, mode == 3 ? 1 : 0);
        RecomputeRegions(block);
        return 1;
    }
    IdentifyElements(block, libraries, mode, peaks);
    CalculateBackground(block, 0);
    return 1;
} catch (const std::bad_alloc&) {
    return 0;
}
