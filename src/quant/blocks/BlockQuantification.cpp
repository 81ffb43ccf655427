// Region quantification on a block: every region's quantities from the
// data and the background array with the percentage concentrations over
// the regions, the backgrounds and areas recomputed after a change to the
// regions, the concentration errors over the regions,
// and the block's other region operations (component overlap and clamping,
// the single whole-spectrum region, tags, drag handles, counts).
#include "quant/blocks/BlockQuantification.h"

#include "fit/Component.h"
#include "multivariate/Random.h"
#include "quant/BackgroundTypes.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/QuantRegion.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

constexpr int kSimsTechnique = 7;  // "SIMS" in the technique list

}  // namespace

// Integrates the regions over the stored background array, so that array must be up to date before
// the call. Each check that can return 0 comes before the first change, which leaves components
// and regions as they were on failure.
int CalculateRegionAreas(CVamasBlock& block)
{
    const CQuantSettings* settings = GetQuantSettings();
    const double* y = nullptr;
    int n = block.ActiveData(y);
    if (settings == nullptr || n <= 0 || !block.m_background)
        return 0;
    // Limits the work to channels that have both data and background.
    n = std::min(n, static_cast<int>(block.m_background->size()));

    const double* transmission = nullptr;
    // A transmission array shorter than the channels in use is ignored altogether, not applied to
    // part of the data.
    if (block.GetQuantificationTransmission(transmission) < n)
        transmission = nullptr;

    const bool irregular = block.m_abscissa_from_variable == 1;
    double x0 = 0.0, s = 0.0;
    const double* abscissa = nullptr;
    if (irregular) {
        int count = 0;
        if (!block.GetAbscissaVariable(count, abscissa) || abscissa == nullptr)
            return 0;
        // The length of the stored array is checked besides the reported count, because the region
        // calculation is told to work over n abscissa values.
        const OrdinateArray* values = block.m_ordinates[static_cast<std::size_t>(block.m_abscissa_variable)].get();
        if (values == nullptr || static_cast<int>(values->size()) < n || count < n)
            return 0;
    } else {
        int count = 0;
        if (!block.GetAbscissa(x0, s, count, 0))
            return 0;
    }
    double dwell = 1.0;
    if (!block.GetTotalDwellTime(dwell))
        return 0;
    for (CComponent& component : block.m_components)
        component.ClearErrors();
    // Applies only when the dwell time is exactly 1.0; another dwell time is kept. The two factors
    // differ by 1000, as the two units do, and the factor reaches the regions through the dwell
    // argument.
    if (irregular && block.m_technique == kSimsTechnique && dwell == 1.0) {
        if (block.m_abscissa_units == kUnitsNm)
            dwell = 1e7;
        else if (block.m_abscissa_units == kUnitsUm)
            dwell = 1e4;
    }
    const int escape_type = block.GetQuantificationEscapeDepthType();
    const double exponent = block.GetMfpExponent();
    const double reference = CVamasBlock::GetReferenceKineticEnergy(&block);
    const bool aes = block.m_technique == kTechniqueAESDiff || block.m_technique == kTechniqueAESDir;
    const bool clip = settings->m_clip_concentration;
    const double* b = block.m_background->data();
    double area_total = 0.0, height_total = 0.0;
    for (CQuantRegion& region : block.m_regions) {
        if (irregular)
            region.CalculateQuantitiesIrregular(y, abscissa, block.m_calibration_shift, n, dwell, b, transmission,
                                                exponent, reference, aes, escape_type);
        else
            region.CalculateQuantities(y, n, x0, s, dwell, b, transmission, exponent, reference, aes, escape_type);
        region.ClearParameterErrors();
        const double rsf = region.GetRSF();
        // A region with a practically zero RSF adds nothing to either total, which avoids a
        // division by zero.
        const double term = std::fabs(rsf) > 1e-200 ? region.GetArea() / rsf : 0.0;
        const double height_term = std::fabs(rsf) > 1e-200 ? region.GetPeakToPeakHeight() / rsf : 0.0;
        // With clipping on, negative terms stay out of the total: terms of 30, 10 and -5 give 40,
        // against 35 without clipping. Areas and peak-to-peak heights are clipped separately, so a
        // region may count in one total and not in the other.
        if (!clip || term > 0.0)
            area_total += term;
        if (!clip || height_term > 0.0)
            height_total += height_term;
    }
    // Needs a second pass, since each concentration is relative to totals that are complete only
    // after the last region.
    for (CQuantRegion& region : block.m_regions) {
        region.SetConcentration(area_total);
        region.SetPeakToPeakConcentration(height_total);
    }
    return 1;
}

// The background has to come first because the areas are measured against it. The areas are
// calculated even when the background step reports failure, and the result is 1 only if both
// succeed.
int RecalculateRegionResults(CVamasBlock& block)
{
    const int background = CalculateBackground(block, 0);
    const int areas = CalculateRegionAreas(block);
    return background && areas;
}

// Works from the areas and parameter errors already held by the regions and recalculates neither,
// so both must be in place. Returns 0 without settings or regions.
int UpdateRegionTotals(CVamasBlock& block)
{
    const CQuantSettings* settings = GetQuantSettings();
    if (settings == nullptr || block.m_regions.empty())
        return 0;
    double total = 0.0, variance = 0.0;
    for (const CQuantRegion& region : block.m_regions) {
        const double rsf = region.GetRSF();
        // The negated test skips a NaN sensitivity as well as a zero one.
        if (!(std::fabs(rsf) > 1e-200))
            continue;
        const double term = region.GetArea() / rsf;
        if (!settings->m_clip_concentration || term > 0.0)
            total += term;
        double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
        region.GetParameterErrors(area_sd, position_sd, fwhm_sd);
        // Errors add as squares after division by the RSF: an area deviation of 10 with RSF 2 adds
        // 25, one of 12 with RSF 1 adds 144, and the sum of 169 corresponds to a deviation of 13.
        variance += (area_sd / rsf) * (area_sd / rsf);
    }
    for (CQuantRegion& region : block.m_regions)
        region.SetConcentrationStdDev(total, variance);
    return 1;
}

int IsRegionFreeOfComponents(const CVamasBlock& block, const CQuantRegion* region, int positive_rsf_only,
                             int allow_step_types)
{
    if (region == nullptr)
        return 1;
    // A region with a fitted step counts as occupied even without components, unless the caller
    // allows such types. FindPeaksInBlock relies on this to include those regions in the fit
    // points.
    if (!allow_step_types && BackgroundTypeHas(region->GetBackgroundType(), BackgroundTypeInfo::kFittedStep))
        return 0;
    // Start and end may be stored in either order.
    const double lo = std::min(region->GetStart(), region->GetEnd());
    const double hi = std::max(region->GetStart(), region->GetEnd());
    for (const CComponent& component : block.m_components) {
        if (positive_rsf_only && !(component.GetRsf() > 0.0))
            continue;
        const double width = std::fabs(component.GetFwhm());
        if (component.GetPosition() + width >= lo && component.GetPosition() - width <= hi)
            return 0;
    }
    return 1;
}

// Returns 0 when the position limits of an eligible component reach outside the region. The answer
// describes the limits as found, so it is 0 even when this same call has just narrowed them;
// check_only reports without changing anything.
int ConstrainComponentsToRegion(CVamasBlock& block, const CQuantRegion* region, int check_only)
{
    if (region == nullptr)
        return 0;
    const double lo = std::min(region->GetStart(), region->GetEnd());
    const double hi = std::max(region->GetStart(), region->GetEnd());
    int result = 1;
    for (CComponent& component : block.m_components) {
        const double position = component.GetPosition();
        const double pmin = component.GetPositionMin();
        const double pmax = component.GetPositionMax();
        // Left alone are components outside the region, linked positions, and positions already
        // outside their own limits.
        if (position < lo || position > hi || component.GetPositionLinkIndex() >= 0 || position < pmin ||
            position > pmax)
            continue;
        if (lo > pmin || hi < pmax)
            result = 0;
        if (!check_only) {
            // The new limits are the overlap of the old ones with the region: limits 285 to 295 in
            // a region from 280 to 290 become 285 to 290 for a component at 288.
            const double low = std::max(pmin, lo);
            const double high = std::min(pmax, hi);
            if (low <= position && position <= high)
                component.SetParameter(CComponent::PARAM_POSITION_LIMITS, low, high);
        }
    }
    return result;
}

int ConstrainComponentsToRegions(CVamasBlock& block, int check_only)
{
    int result = 1;
    // Does not stop at the first 0, so the remaining regions are still applied. A component lying
    // in two overlapping regions is narrowed by each in turn.
    for (const CQuantRegion& region : block.m_regions) {
        if (!ConstrainComponentsToRegion(block, &region, check_only))
            result = 0;
    }
    return result;
}

// Discards the existing regions and puts one in their place, then recalculates. The result of the
// recalculation is not reported.
int SetSingleRegion(CVamasBlock& block, const std::string& cross_section_text)
{
    block.m_regions.clear();
    CQuantRegion region;
    region.SetFieldText(0, "Single Region");
    region.SetBackgroundType(CQuantRegion::BG_CURVED);
    region.SetFieldText(8, cross_section_text);
    double x0 = 0.0, s = 0.0;
    int n = 0;
    block.GetAbscissa(x0, s, n, 0);
    // The region leaves out the first and last channels: with x0 = 0, s = 1 and n = 100 it runs
    // from 1 to 98, while the data run from 0 to 99.
    region.SetParameter(CQuantRegion::PARAM_START, x0 + s);
    region.SetParameter(CQuantRegion::PARAM_END, x0 + (n - 2) * s);
    region.SetParameter(CQuantRegion::PARAM_RSF, 1.0);
    block.m_regions.push_back(region);
    RecalculateRegionResults(block);
    return 1;
}

int SetRegionTags(CVamasBlock& block, const std::string& tag)
{
    for (CQuantRegion& region : block.m_regions)
        region.SetTag(tag);
    // Done once, after all the tags are set, not once per region.
    RecalculateRegionResults(block);
    return 1;
}

// Tells how far h lies below the data at the channel nearest x, as a fraction of the data: a value
// of 200 and h = 150 give 0.25, and h above the data gives a negative result. 0.0 also stands for
// an unusable abscissa or an x outside the data.
double GetEndPointOffsetFraction(const CVamasBlock& block, double x, double h)
{
    const double* y = nullptr;
    const int n = block.ActiveData(y);
    double x0 = 0.0, s = 0.0;
    int count = 0;
    block.GetAbscissa(x0, s, count, 0);
    if (n <= 0 || !(std::fabs(s) > 0.0))
        return 0.0;
    // Rounds to the nearest channel: with x0 = 100 and s = 0.5, x = 101.3 gives 2.6 and so channel
    // 3. The range is tested on the double, before the cast, because converting NaN or an
    // oversized value to int is undefined.
    const double index = std::floor((x - x0) / s + 0.5);
    if (!(index >= 0.0 && index < n))
        return 0.0;
    const double value = y[static_cast<int>(index)];
    // A channel without counts gives no fraction.
    if (!(std::fabs(value) > 1e-200))
        return 0.0;
    return 1.0 - h / value;
}

// Scans every value, so the abscissa need not be sorted. Returns -1 when the block has no abscissa
// variable or no values in it.
int NearestAbscissaVariableIndex(const CVamasBlock& block, double x)
{
    int n = 0;
    const double* a = nullptr;
    if (!block.m_abscissa_from_variable || !block.GetAbscissaVariable(n, a) || a == nullptr || n <= 0)
        return -1;
    if (const OrdinateArray* v = block.m_ordinates[static_cast<std::size_t>(block.m_abscissa_variable)].get();
        v != nullptr)
        n = std::min(n, static_cast<int>(v->size()));
    if (n <= 0)
        return -1;
    int best = 0;
    for (int i = 1; i < n; ++i) {
        // The shift is added to the stored values, so x is expected on the calibrated scale. The
        // strict comparison keeps the earlier of two equally near channels.
        if (std::fabs(a[i] + block.m_calibration_shift - x) < std::fabs(a[best] + block.m_calibration_shift - x))
            best = i;
    }
    return best;
}

namespace {

// The channel range of the region and the channel k nearest x, as the drag
// handles use them; 0 when the block has no usable abscissa.
int RegionHandleChannels(const CVamasBlock& block, const CQuantRegion& region, double x, int& first, int& last, int& k)
{
    if (block.m_abscissa_from_variable) {
        int n = 0;
        const double* a = nullptr;
        if (!block.GetAbscissaVariable(n, a) || a == nullptr || n < 2)
            return 0;
        if (const OrdinateArray* v = block.m_ordinates[static_cast<std::size_t>(block.m_abscissa_variable)].get();
            v != nullptr)
            n = std::min(n, static_cast<int>(v->size()));
        if (!region.GetChannelRangeFromAbscissa(a, block.m_calibration_shift, n, first, last))
            return 0;
        k = NearestAbscissaVariableIndex(block, x);
        if (k < 0)
            return 0;
        // On a falling abscissa the two ends trade places, so the handles receive them in the
        // opposite order from a rising one.
        if (a[0] > a[n - 1])
            std::swap(first, last);
        return 1;
    }
    double x0 = 0.0, s = 0.0;
    int n = 0;
    block.GetAbscissa(x0, s, n, 0);
    if (!(std::fabs(s) > 0.0) || !region.GetChannelRange(n, x0, s, first, last))
        return 0;
    const double index = std::floor((x - x0) / s + 0.5);
    // k is not limited to the data: an x well before the start gives -1 and one past the end may
    // exceed the last channel. The clamp, with NaN turned into -1, only keeps the cast to int
    // defined.
    k = static_cast<int>(std::clamp(std::isnan(index) ? -1.0 : index, -1.0, 1e9));
    return 1;
}

}  // namespace

// Finds the region's channels and the channel under x, then leaves it to the region to decide
// which handle that is and what its value is.
int GetRegionHandleValue(const CVamasBlock& block, const CQuantRegion* region, double& value, double x)
{
    int first = 0, last = 0, k = 0;
    const double* y = nullptr;
    const int n = block.ActiveData(y);
    if (region == nullptr || n <= 0 || !RegionHandleChannels(block, *region, x, first, last, k))
        return 0;
    return region->GetHandleValue(first, last, k, value, y, n) ? 1 : 0;
}

int SetRegionHandleValue(CVamasBlock& block, CQuantRegion* region, double value, double x)
{
    int first = 0, last = 0, k = 0;
    const double* y = nullptr;
    const int n = block.ActiveData(y);
    if (region == nullptr || n <= 0 || !RegionHandleChannels(block, *region, x, first, last, k))
        return 0;
    if (!region->SetHandleValue(first, last, k, value, y, n))
        return 0;
    // Reached only once the region has accepted the value, so a refused drag costs no
    // recalculation.
    RecalculateRegionResults(block);
    return 1;
}

// Adds up the raw data over the region, both end channels included, without subtracting the
// background. Invalid input gives 0.0, the same as a region without counts.
double GetRegionCounts(const CVamasBlock& block, const CQuantRegion* region)
{
    const double* y = nullptr;
    const int n = block.ActiveData(y);
    double x0 = 0.0, s = 0.0, dwell = 1.0;
    int count = 0;
    block.GetAbscissa(x0, s, count, 0);
    int first = 0, last = 0;
    // The sum needs a regular, rising abscissa. A dwell time must be available, although its value
    // does not enter the sum.
    if (region == nullptr || block.m_abscissa_from_variable || !(s >= 1e-300) || n <= 0 ||
        !block.GetTotalDwellTime(dwell) || !region->GetChannelRange(n, x0, s, first, last))
        return 0.0;
    double sum = 0.0;
    for (int i = first; i <= last; ++i)
        sum += y[i];
    return sum;
}

int PerturbRegionLimits(CVamasBlock& block, int kind, double amplitude)
{
    // One generator for the program, created on first use.
    static std::mutex mutex;
    static CRandom generator;
    if (kind == 2 || kind == 3) {
        // The lock lasts to the end of this block, so it also covers the recalculation, and other
        // threads wait here until that is done.
        std::lock_guard lock(mutex);
        for (CQuantRegion& region : block.m_regions) {
            // Separate draws move the two ends independently, by at most the amplitude for
            // deviates between 0 and 1: u1 = 0.75 with amplitude 0.4 moves the start by 2 * 0.25 *
            // 0.4 = 0.2. Named variables fix the order of the draws.
            const double u1 = generator.UniformDeviate(0);
            const double u2 = generator.UniformDeviate(0);
            region.SetParameter(CQuantRegion::PARAM_START, region.GetStart() + 2.0 * (u1 - 0.5) * amplitude);
            region.SetParameter(CQuantRegion::PARAM_END, region.GetEnd() + 2.0 * (u2 - 0.5) * amplitude);
        }
        RecalculateRegionResults(block);
    }
    return block.GetNumberOfRegions();
}
