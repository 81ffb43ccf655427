// Automatic peak regions: a background estimate by window clipping, the
// runs of channels that stand significantly above it, and the regions or
// element markers made from them.
#include "vamas/VamasBlock.h"

#include "elements/AppLibraries.h"
#include "elements/blocks/BlockIdentify.h"
#include "platform/StringUtil.h"
#include "numerics/FindPeak.h"
#include "vamas/ProcessingArrays.h"
#include "numerics/SGConv.h"
#include "quant/QuantRegion.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kSmoothBackground = CQuantRegion::BG_SMOOTH;

// Starting clipping width: 7 channels, or 7 abscissa units, within 7..256.
int StartingWidth(double step)
{
    double w = 7.0;
    if (std::fabs(step) > 1e-200)
        w = std::trunc(7.0 / std::fabs(step));
    return static_cast<int>(std::clamp(w == w ? w : 7.0, 7.0, 256.0));
}

// Two passes of window clipping: every channel whose data stand above the
// mean of the two windows on either side is pulled down to that mean.
void ClipBackground(const double* y, double* b, int n, int start_width)
{
    for (int pass = 0; pass < 2; ++pass) {
        int w = start_width;
        int span = 3 * w;
        if (span >= n) {
            span = (n - 1) / 5;
            w = span / 3;
        }
        while (w >= 5) {
            const int c = span / 2 + 1;
            if (span < n) {
                double sum = 0.0;
                for (int j = 0; j < w; ++j)
                    sum += b[j] + b[span - w + j];
                for (int m = span; m < n; ++m) {
                    const double mean = sum / (2.0 * w);
                    if (std::fabs(y[m - c]) > std::fabs(mean))
                        b[m - c] = mean;
                    sum += b[m] - b[m - w] + b[m - span + w] - b[m - span];
                }
            }
            w = w / 2 + 1;
            span = 3 * w;
        }
    }
}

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
int CVamasBlock::FindPeakRegions(int mode)
try {
    double* y = nullptr;
    int n = 0;
    if (!processing_arrays::ActiveValues(this, y, n) || n < 2)
        return 0;
    if (!m_background) {
        if (m_points_per_ordinate < 1 || m_points_per_ordinate != n)
            return 0;
        m_background = std::make_unique<std::vector<double>>(static_cast<std::size_t>(n), 0.0);
    }
    std::vector<double>& background = *m_background;
    if (static_cast<int>(background.size()) < n)
        background.resize(static_cast<std::size_t>(n), 0.0);
    double* b = background.data();
    std::copy(y, y + n, b);
    if (mode == 99)
        return 1;

    double sigma = 0.0;
    CFindPeak finder;
    if (!finder.SmoothForSearch(b, n, sigma, true, false))
        return 0;
    double x0 = 0.0, h = 0.0;
    int count = 0;
    GetAbscissa(x0, h, count, 0);
    ClipBackground(y, b, n, StartingWidth(h));
    if (mode == 1)
        return 1;

    std::vector<double> a(y, y + n);
    if (n > 3) {
        const CSGConv significance_filter(3, 2);
        significance_filter.Smooth(a.data(), n);
        significance_filter.Smooth(a.data(), n);
    }
    for (int i = 0; i < n; ++i) {
        const double z = (a[static_cast<std::size_t>(i)] - b[i]) / std::sqrt(std::fabs(a[static_cast<std::size_t>(i)]));
        a[static_cast<std::size_t>(i)] = b[i];
        b[i] = z >= 2.0 * sigma ? z : 0.0;
    }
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
            region.SetParameter(2, x0 + start * h - h / 2.0);
            region.SetParameter(3, x0 + end * h + h / 2.0);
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
    SetModified(true);

    if (mode == 2 || mode == 3) {
        m_regions.clear();
        const std::vector<std::string> markers = m_element_markers;
        for (const std::string& marker : markers)
            CreateRegionForElement(*this, GetAppElementLibraries(), marker, peaks, mode == 3 ? 1 : 0);
        RecomputeRegions();
        return 1;
    }
    IdentifyElements(*this, GetAppElementLibraries(), mode, peaks);
    CalculateBackground(0);
    return 1;
} catch (const std::bad_alloc&) {
    return 0;
}
