// The peak model of ToF-SIMS spectra: peaks as runs of negative second
// derivative of the smoothed spectrum, each turned into a synthetic
// component under one spanning region, fitted when there are few.
#include "sims/BlockToFModel.h"

#include "fit/Component.h"
#include "fit/blocks/BlockFit.h"
#include "geometry/BlockTransform.h"
#include "numerics/SGConv.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/FitSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasRounding.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Builds a peak model on a ToF-SIMS block. The search smooths the logarithm of the counts,
// differentiates the result twice and hands back channel triples together with the smoothed
// spectrum, whose heights then seed the components. The model step sets one region, fills the
// components from the triples and runs background, fit, areas and concentrations in that order,
// since the later results rest on the earlier ones. The limit here is exclusive: 19 peaks are
// modelled, while 20 or more are handed back as triples without a region or components being made.
constexpr int kMaxModelledPeaks = 20;
// Exclusive as well: 9 peaks are fitted, while 10 to 19 keep their starting values.
constexpr int kMaxFittedPeaks = 10;
constexpr const char* kDefaultLineShape = "LA(3,2.6,0)";

// The smoothed spectrum `a` and the runs of negative second derivative that
// pass the threshold, as (centre, lower, upper) channels.
void FindSecondDerivativePeaks(const double* v, int n, double step, double dwell, double threshold, int width,
                               int passes, std::vector<double>& a, std::vector<int>& centres, std::vector<int>& lower,
                               std::vector<int>& upper)
{
    a.assign(static_cast<std::size_t>(n), 0.0);
    // Smoothing works on logarithms so that a huge peak does not swamp a small one beside it.
    // Values below 1, and NaN, enter as 0, the logarithm of 1.
    for (int j = 0; j < n; ++j)
        a[static_cast<std::size_t>(j)] = v[j] >= 1.0 ? std::log(v[j]) : 0.0;
    // The window is at least 3 and is made odd by setting its lowest bit: 8 gives 9, 2 gives 3.
    const CSGConv smoother(std::max(width, 3) | 1, 1);
    for (int pass = 0; pass < std::clamp(passes, 0, 20); ++pass)
        smoother.Smooth(a.data(), n);
    // Back to counts less 1, so a steady 100 returns as 99. What is then not above 1 is cut to 0,
    // which makes empty stretches exactly flat.
    for (double& x : a) {
        x = x >= 0.0 ? std::exp(x) - 1.0 : 0.0;
        if (!(x > 1.0))
            x = 0.0;
    }
    // The derivatives overwrite a copy, because the sums below and the caller's heights still need
    // the smoothed counts.
    std::vector<double> c(a);
    const CSGConv derivative(5, 2);
    derivative.Differentiate(c.data(), n, step);
    derivative.Differentiate(c.data(), n, step);

    centres.clear();
    lower.clear();
    upper.clear();
    for (int j = 0; j < n;) {
        if (!(c[static_cast<std::size_t>(j)] < 0.0)) {
            ++j;
            continue;
        }
        int e = j + 1;
        // Zero curvature does not end a run. The run is j..e-1, and e, the first channel of
        // positive curvature, becomes the upper limit.
        while (e < n && !(c[static_cast<std::size_t>(e)] > 0.0))
            ++e;
        if (e >= n)
            break;  // no positive value after the run: rejected, and nothing follows
        double sum = 0.0;
        int centre = j;
        for (int k = j; k < e; ++k) {
            sum += a[static_cast<std::size_t>(k)];
            if (c[static_cast<std::size_t>(k)] < c[static_cast<std::size_t>(centre)])
                centre = k;
        }
        // A run needs three channels and either enough area or enough mean height. With a
        // threshold of 50, channels of 4, 9 and 5 have a mean of 6, above 5, and pass whatever
        // their area.
        if (e - j > 2 && (sum * step / dwell > 0.01 * threshold || sum / (e - j) > 0.1 * threshold)) {
            centres.push_back(centre);
            lower.push_back(j);
            upper.push_back(e);
        }
        j = e + 1;
    }
}

}  // namespace

int CreatePeaksFromSecondDerivative(CVamasBlock& block, double threshold, int width, int passes,
                                    std::vector<int>& centres, std::vector<int>& lower, std::vector<int>& upper)
{
    block.SaveOriginalData();
    double dwell = 0.0, start = 0.0, step = 0.0;
    int count = 0;
    const double* v = nullptr;
    const int n = block.ActiveData(v);
    // These exits come before the triples are touched, so the caller's vectors keep what they
    // held.
    if (!block.GetTotalDwellTime(dwell) || !(dwell > 0.0) || !block.GetAbscissa(start, step, count, 0) || n < 10)
        return 0;

    // Work arrays that cannot be had end the model with 0, the block unchanged.
    std::vector<double> a;
    try {
        FindSecondDerivativePeaks(v, n, step, dwell, threshold, width, passes, a, centres, lower, upper);
    } catch (const std::bad_alloc&) {
        // The search may have stopped between two push_back calls, so the triples are emptied
        // rather than left with unequal lengths.
        centres.clear();
        lower.clear();
        upper.clear();
        return 0;
    }
    const int peaks = static_cast<int>(centres.size());
    if (peaks >= kMaxModelledPeaks)
        return 1;

    block.SetNumberOfRegions(1);
    CQuantRegion& region = block.m_regions[0];
    region.SetName("R:" + block.m_block_identifier);
    // The region runs from channel 1 to channel n - 1, leaving out channel 0.
    region.SetParameter(CQuantRegion::PARAM_START, start + step);
    region.SetParameter(CQuantRegion::PARAM_END, start + step * (n - 1));
    region.SetBackgroundType(CQuantRegion::BG_ZERO);

    if (peaks > 0) {
        block.ClearComponents();
        block.SetNumberOfComponents(peaks);
        const CFitSettings* settings = GetFitSettings();
        const std::string shape =
            settings != nullptr && !settings->m_tof_line_shape.empty() ? settings->m_tof_line_shape : kDefaultLineShape;
        const CBlockTransform transform;
        for (int i = 0; i < peaks; ++i) {
            const int centre = centres[static_cast<std::size_t>(i)];
            const double x = start + step * centre;
            const double xl = start + step * lower[static_cast<std::size_t>(i)];
            const double xu = start + step * upper[static_cast<std::size_t>(i)];
            // Limits of 27.000 and 27.004 give a width of 0.0044; limits 0.02 apart would give
            // 0.022 and are held at 0.01.
            const double w = std::min(1.1 * (xu - xl), 0.01);
            const double height = centre >= 0 && centre < n ? a[static_cast<std::size_t>(centre)] / dwell : 1.0;
            CComponent& component = block.m_components[static_cast<std::size_t>(i)];
            // A first peak at 27.02 is named "C0027:1: " followed by the block identifier.
            const std::string name =
                qx::Format("C%.4d:%d: ", vamas_rounding::RoundToInt(x), i + 1) + block.m_block_identifier;
            component.SetFieldText(CComponent::ROW_NAME, name, 0, transform, true);
            component.SetFieldText(CComponent::ROW_LINE_SHAPE, shape, 0, transform, true);
            component.SetParameter(CComponent::PARAM_POSITION, x, 0.0);
            component.SetParameter(CComponent::PARAM_POSITION_LIMITS, xl, xu);
            component.SetParameter(CComponent::PARAM_FWHM, w, 0.0);
            component.SetParameter(CComponent::PARAM_FWHM_LIMITS, w / 2.0, 2.0 * w);
            // The height is counts over dwell time, so 2000 counts, a dwell time of 10 and a width
            // of 0.0044 start the area at 200 * 0.0044 = 0.88.
            component.SetParameter(CComponent::PARAM_AREA, height * w, 0.0);
            component.SetParameter(CComponent::PARAM_AREA_LIMITS, 1e-5, 1e8);
        }
    }
    CalculateBackground(block, 0);
    if (peaks < kMaxFittedPeaks) {
        int failing = -1;
        block.FlattenComponentLinks(failing);
        FitComponents(block, 1, nullptr, 0, 1);
    }
    CalculateRegionAreas(block);
    CalculateComponentConcentrations(block);
    block.m_modified = true;
    return 1;
}
