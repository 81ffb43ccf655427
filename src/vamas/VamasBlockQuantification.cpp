// Region quantification on a block: every region's quantities from the data
// and the background array, the percentage concentrations over the regions,
// their errors, and the block's other region operations (component overlap
// and clamping, the single whole-spectrum region, tags, drag handles, counts).
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "multivariate/Random.h"
#include "quant/BackgroundTypes.h"
#include "quant/QuantRegion.h"
#include "settings/QuantSettings.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

constexpr int kSimsTechnique = 7;  // "SIMS" in the technique list

}  // namespace

int CVamasBlock::RecalculateRegionResults()
{
    const int background = CalculateBackground(0);
    const int areas = CalculateRegionAreas();
    return background && areas;
}

int CVamasBlock::GetQuantificationTransmission(const double*& values) const
{
    values = nullptr;
    if (m_transmission_index < 0 || m_transmission_index != m_number_of_variables - 1 ||
        m_transmission_index >= static_cast<int>(m_ordinates.size()) || HasHistoryEntry("InCalib"))
        return 0;
    const OrdinateArray* array = m_ordinates[static_cast<std::size_t>(m_transmission_index)].get();
    if (array == nullptr || array->empty())
        return 0;
    values = array->data();
    return static_cast<int>(array->size());
}

int CVamasBlock::GetQuantificationEscapeDepthType() const
{
    return m_analysis_source_label == "NMR" ? 0 : m_escape_depth_type;
}

int CVamasBlock::CalculateRegionAreas()
{
    const CQuantSettings* settings = GetQuantSettings();
    const double* y = nullptr;
    int n = ActiveData(y);
    if (settings == nullptr || n <= 0 || !m_background)
        return 0;
    n = std::min(n, static_cast<int>(m_background->size()));

    const double* transmission = nullptr;
    if (GetQuantificationTransmission(transmission) < n)
        transmission = nullptr;

    const bool irregular = m_abscissa_from_variable == 1;
    double x0 = 0.0, s = 0.0;
    const double* abscissa = nullptr;
    if (irregular) {
        int count = 0;
        if (!GetAbscissaVariable(count, abscissa) || abscissa == nullptr)
            return 0;
        const OrdinateArray* values = m_ordinates[static_cast<std::size_t>(m_abscissa_variable)].get();
        if (values == nullptr || static_cast<int>(values->size()) < n || count < n)
            return 0;
    } else {
        int count = 0;
        if (!GetAbscissa(x0, s, count, 0))
            return 0;
    }
    double dwell = 1.0;
    if (!GetTotalDwellTime(dwell))
        return 0;
    for (CComponent& component : m_components)
        component.ClearErrors();
    if (irregular && m_technique == kSimsTechnique && dwell == 1.0) {
        if (m_abscissa_units == kUnitsNm)
            dwell = 1e7;
        else if (m_abscissa_units == kUnitsUm)
            dwell = 1e4;
    }
    const int escape_type = GetQuantificationEscapeDepthType();
    const double exponent = GetMfpExponent();
    const double reference = GetReferenceKineticEnergy(this);
    const bool aes = m_technique == kTechniqueAESDiff || m_technique == kTechniqueAESDir;
    const bool clip = settings->m_clip_concentration;
    const double* b = m_background->data();
    double area_total = 0.0, height_total = 0.0;
    for (CQuantRegion& region : m_regions) {
        if (irregular)
            region.CalculateQuantitiesIrregular(y, abscissa, m_calibration_shift, n, dwell, b, transmission, exponent,
                                                reference, aes, escape_type);
        else
            region.CalculateQuantities(y, n, x0, s, dwell, b, transmission, exponent, reference, aes, escape_type);
        region.ClearParameterErrors();
        const double rsf = region.GetRSF();
        const double term = std::fabs(rsf) > 1e-200 ? region.GetArea() / rsf : 0.0;
        const double height_term = std::fabs(rsf) > 1e-200 ? region.GetPeakToPeakHeight() / rsf : 0.0;
        if (!clip || term > 0.0)
            area_total += term;
        if (!clip || height_term > 0.0)
            height_total += height_term;
    }
    for (CQuantRegion& region : m_regions) {
        region.SetConcentration(area_total);
        region.SetPeakToPeakConcentration(height_total);
    }
    return 1;
}

int CVamasBlock::UpdateRegionTotals()
{
    const CQuantSettings* settings = GetQuantSettings();
    if (settings == nullptr || m_regions.empty())
        return 0;
    double total = 0.0, variance = 0.0;
    for (const CQuantRegion& region : m_regions) {
        const double rsf = region.GetRSF();
        if (!(std::fabs(rsf) > 1e-200))
            continue;
        const double term = region.GetArea() / rsf;
        if (!settings->m_clip_concentration || term > 0.0)
            total += term;
        double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
        region.GetParameterErrors(area_sd, position_sd, fwhm_sd);
        variance += (area_sd / rsf) * (area_sd / rsf);
    }
    for (CQuantRegion& region : m_regions)
        region.SetConcentrationStdDev(total, variance);
    return 1;
}

int CVamasBlock::IsRegionFreeOfComponents(const CQuantRegion* region, int positive_rsf_only, int allow_step_types) const
{
    if (region == nullptr)
        return 1;
    if (!allow_step_types && BackgroundTypeHas(region->GetBackgroundType(), BackgroundTypeInfo::kFittedStep))
        return 0;
    const double lo = std::min(region->GetStart(), region->GetEnd());
    const double hi = std::max(region->GetStart(), region->GetEnd());
    for (const CComponent& component : m_components) {
        if (positive_rsf_only && !(component.GetRsf() > 0.0))
            continue;
        const double width = std::fabs(component.GetFwhm());
        if (component.GetPosition() + width >= lo && component.GetPosition() - width <= hi)
            return 0;
    }
    return 1;
}

int CVamasBlock::ConstrainComponentsToRegion(const CQuantRegion* region, int check_only)
{
    if (region == nullptr)
        return 0;
    const double lo = std::min(region->GetStart(), region->GetEnd());
    const double hi = std::max(region->GetStart(), region->GetEnd());
    int result = 1;
    for (CComponent& component : m_components) {
        const double position = component.GetPosition();
        const double pmin = component.GetPositionMin();
        const double pmax = component.GetPositionMax();
        if (position < lo || position > hi || component.GetPositionLinkIndex() >= 0 || position < pmin ||
            position > pmax)
            continue;
        if (lo > pmin || hi < pmax)
            result = 0;
        if (!check_only) {
            const double low = std::max(pmin, lo);
            const double high = std::min(pmax, hi);
            if (low <= position && position <= high)
                component.SetParameter(8, low, high);
        }
    }
    return result;
}

int CVamasBlock::ConstrainComponentsToRegions(int check_only)
{
    int result = 1;
    for (const CQuantRegion& region : m_regions) {
        if (!ConstrainComponentsToRegion(&region, check_only))
            result = 0;
    }
    return result;
}

int CVamasBlock::SetSingleRegion(const std::string& cross_section_text)
{
    m_regions.clear();
    CQuantRegion region;
    region.SetFieldText(0, "Single Region");
    region.SetBackgroundType(CQuantRegion::BG_CURVED);
    region.SetFieldText(8, cross_section_text);
    double x0 = 0.0, s = 0.0;
    int n = 0;
    GetAbscissa(x0, s, n, 0);
    region.SetParameter(2, x0 + s);
    region.SetParameter(3, x0 + (n - 2) * s);
    region.SetParameter(1, 1.0);
    m_regions.push_back(region);
    RecalculateRegionResults();
    return 1;
}

int CVamasBlock::SetRegionTags(const std::string& tag)
{
    for (CQuantRegion& region : m_regions)
        region.SetTag(tag);
    RecalculateRegionResults();
    return 1;
}

double CVamasBlock::GetEndPointOffsetFraction(double x, double h) const
{
    const double* y = nullptr;
    const int n = ActiveData(y);
    double x0 = 0.0, s = 0.0;
    int count = 0;
    GetAbscissa(x0, s, count, 0);
    if (n <= 0 || !(std::fabs(s) > 0.0))
        return 0.0;
    const double index = std::floor((x - x0) / s + 0.5);
    if (!(index >= 0.0 && index < n))
        return 0.0;
    const double value = y[static_cast<int>(index)];
    // A channel without counts gives no fraction.
    if (!(std::fabs(value) > 1e-200))
        return 0.0;
    return 1.0 - h / value;
}

int CVamasBlock::NearestAbscissaVariableIndex(double x) const
{
    int n = 0;
    const double* a = nullptr;
    if (!m_abscissa_from_variable || !GetAbscissaVariable(n, a) || a == nullptr || n <= 0)
        return -1;
    if (const OrdinateArray* v = m_ordinates[static_cast<std::size_t>(m_abscissa_variable)].get(); v != nullptr)
        n = std::min(n, static_cast<int>(v->size()));
    if (n <= 0)
        return -1;
    int best = 0;
    for (int i = 1; i < n; ++i) {
        if (std::fabs(a[i] + m_calibration_shift - x) < std::fabs(a[best] + m_calibration_shift - x))
            best = i;
    }
    return best;
}

int CVamasBlock::RegionHandleChannels(const CQuantRegion& region, double x, int& first, int& last, int& k) const
{
    if (m_abscissa_from_variable) {
        int n = 0;
        const double* a = nullptr;
        if (!GetAbscissaVariable(n, a) || a == nullptr || n < 2)
            return 0;
        if (const OrdinateArray* v = m_ordinates[static_cast<std::size_t>(m_abscissa_variable)].get(); v != nullptr)
            n = std::min(n, static_cast<int>(v->size()));
        if (!region.GetChannelRangeFromAbscissa(a, m_calibration_shift, n, first, last))
            return 0;
        k = NearestAbscissaVariableIndex(x);
        if (k < 0)
            return 0;
        if (a[0] > a[n - 1])
            std::swap(first, last);
        return 1;
    }
    double x0 = 0.0, s = 0.0;
    int n = 0;
    GetAbscissa(x0, s, n, 0);
    if (!(std::fabs(s) > 0.0) || !region.GetChannelRange(n, x0, s, first, last))
        return 0;
    const double index = std::floor((x - x0) / s + 0.5);
    k = static_cast<int>(std::clamp(std::isnan(index) ? -1.0 : index, -1.0, 1e9));
    return 1;
}

int CVamasBlock::GetRegionHandleValue(const CQuantRegion* region, double& value, double x) const
{
    int first = 0, last = 0, k = 0;
    const double* y = nullptr;
    const int n = ActiveData(y);
    if (region == nullptr || n <= 0 || !RegionHandleChannels(*region, x, first, last, k))
        return 0;
    return region->GetHandleValue(first, last, k, value, y, n) ? 1 : 0;
}

int CVamasBlock::SetRegionHandleValue(CQuantRegion* region, double value, double x)
{
    int first = 0, last = 0, k = 0;
    const double* y = nullptr;
    const int n = ActiveData(y);
    if (region == nullptr || n <= 0 || !RegionHandleChannels(*region, x, first, last, k))
        return 0;
    if (!region->SetHandleValue(first, last, k, value, y, n))
        return 0;
    RecalculateRegionResults();
    return 1;
}

double CVamasBlock::GetRegionCounts(const CQuantRegion* region) const
{
    const double* y = nullptr;
    const int n = ActiveData(y);
    double x0 = 0.0, s = 0.0, dwell = 1.0;
    int count = 0;
    GetAbscissa(x0, s, count, 0);
    int first = 0, last = 0;
    if (region == nullptr || m_abscissa_from_variable || !(s >= 1e-300) || n <= 0 || !GetTotalDwellTime(dwell) ||
        !region->GetChannelRange(n, x0, s, first, last))
        return 0.0;
    double sum = 0.0;
    for (int i = first; i <= last; ++i)
        sum += y[i];
    return sum;
}

int CVamasBlock::PerturbRegionLimits(int kind, double amplitude)
{
    // One generator for the program, created on first use.
    static std::mutex mutex;
    static CRandom generator;
    if (kind == 2 || kind == 3) {
        std::lock_guard lock(mutex);
        for (CQuantRegion& region : m_regions) {
            const double u1 = generator.UniformDeviate(0);
            const double u2 = generator.UniformDeviate(0);
            region.SetParameter(2, region.GetStart() + 2.0 * (u1 - 0.5) * amplitude);
            region.SetParameter(3, region.GetEnd() + 2.0 * (u2 - 0.5) * amplitude);
        }
        RecalculateRegionResults();
    }
    return GetNumberOfRegions();
}
