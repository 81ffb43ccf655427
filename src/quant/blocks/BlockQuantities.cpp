// Named quantities of a block: sums over the regions and components of one
// name for reports, the browser's quantification columns and tag-based
// quantification, the "$" block values, and the components' concentration
// errors.

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "quant/blocks/BlockQuantities.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace {

using qx::Contains;

// The sensitivity correction of a component; below 1e-200 it counts as 1.
double Correction(const CComponent& component)
{
    // The test has no absolute value, so zero and negative corrections also become 1. Callers can
    // therefore divide by the result without meeting a zero or a change of sign from it.
    const double f = component.GetCorrection();
    return f < 1e-200 ? 1.0 : f;
}

// The fit figure of a block: for unit weights |chi2| or sqrt(|chi2 / (f -
// 1)|) with f > 1 degrees of freedom, otherwise chi2 or that root.
double FitFigureOfMerit(const CVamasBlock& block)
{
    const double c = block.GetFitChiSquare();
    const double f = block.GetFitDegreesOfFreedom();
    // The two branches differ only for f <= 1, where this one drops the sign of chi2 and the other
    // keeps it. Above that both take the root: chi2 = 400 with f = 101 gives sqrt(400 / 100) = 2.
    if (block.GetFitStatisticType() == 1)
        return f <= 1.0 ? std::fabs(c) : std::sqrt(std::fabs(c / (f - 1.0)));
    return f > 1.0 ? std::sqrt(std::fabs(c / (f - 1.0))) : c;
}

double SourceEnergy(const CVamasBlock& block)
{
    // Stays 0 if the getter does not write it, and the "binding" tags then yield the negated
    // position.
    double source = 0.0;
    block.GetSourceEnergy(source);
    return source;
}

// The quantity a region's tag chooses, r its RSF.
double RegionQuantityByTag(const CVamasBlock& block, const CQuantRegion& region, double r)
{
    // For this background type the region's name acts as the tag. GetQuantityByName has already
    // matched that name, so the name asked for also picks the quantity.
    const std::string& tag =
        region.GetBackgroundType() == CQuantRegion::BG_V_TOUGAARD ? region.GetName() : region.GetTag();
    double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
    region.GetParameterErrors(area_sd, position_sd, fwhm_sd);
    if (tag == "height")
        return region.GetMaxHeight() / r;
    if (tag == "plus")
        return region.GetMaxHeight();
    if (tag == "minus")
        return region.GetMinHeight();
    if (tag == "position" || tag == "intersection")
        return region.GetPosition();
    if (tag == "stdev position" || tag == "stdev intersection" || tag == "stdev binding")
        return position_sd;
    if (tag == "binding")
        return SourceEnergy(block) - region.GetPosition();
    if (tag == "stdev fwhm")
        return fwhm_sd;
    if (tag == "fwhm")
        return region.GetFwhm();
    if (tag == "centroid")
        return region.GetCentroid();
    double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
    // The four cross-section tests look for a substring where the other tags need an exact match,
    // so a longer name such as "C 1s cross_section_b" still selects b. The exact tags above are
    // tried first.
    region.GetCrossSection(b, c, d, t0);
    if (Contains(tag, "cross_section_b"))
        return b;
    if (Contains(tag, "cross_section_c"))
        return c;
    if (Contains(tag, "cross_section_d"))
        return d;
    if (Contains(tag, "cross_section_t0"))
        return t0;
    if (tag == "tofsims")
        return GetRegionCounts(block, &region) / r;
    if (tag == "raw area")
        return region.GetRawArea();
    if (tag == "raw area cpsev")
        return region.GetRateArea();
    // Scales the area's deviation by the ratio of rate area to area: area 2000, deviation 50 and
    // rate area 400 give 10. A practically zero area gives 0 instead of a division by it.
    if (tag == "stdev raw area cpsev")
        return std::fabs(region.GetArea()) > 1e-200 ? area_sd * region.GetRateArea() / region.GetArea() : 0.0;
    if (tag == "RMS" || tag == "MABS")
        return region.GetTagStatistic();
    if (tag == "figure of merit")
        return FitFigureOfMerit(block);
    if (tag == "corrected area")
        return region.GetArea() / r;
    if (tag == "%mass")
        return region.GetArea() * region.GetMass() / r;
    // An empty or unknown tag ends here, so a misspelt tag yields the rate area over the RSF and
    // no error.
    return region.GetRateArea() / r;
}

// The quantity a component's tag chooses, r its RSF and f its sensitivity
// correction.
double ComponentQuantityByTag(const CVamasBlock& block, const CComponent& component, double r, double f)
{
    const std::string& tag = component.GetTag();
    if (tag == "height")
        return component.GetCentreHeight() / r;
    if (tag == "tofsims")
        return GetComponentCounts(block, component) / r;
    if (tag == "position")
        return component.GetPosition();
    if (tag == "binding")
        return SourceEnergy(block) - component.GetPosition();
    if (tag == "fwhm") {
        double a = 0.0;
        const CQuantSettings* settings = GetQuantSettings();
        // Keeps one half-width and stretches the other by 1 / (1 - a): a width of 1 with a = 0.5
        // gives 0.5 + 1 = 1.5, and a = 0 leaves it unchanged. The a < 1 test keeps the divisor
        // positive; without settings the plain width is returned.
        if (settings && settings->m_quant_report_component_fwhm
            && component.GetParameter(CComponent::PARAM_ASYMMETRY, a) && a < 1.0)
            return component.GetFwhm() / 2.0 * (2.0 - a) / (1.0 - a);
        return component.GetFwhm();
    }
    if (tag == "corrected area")
        return component.GetArea() / (r * f);
    if (tag == "%mass")
        return component.GetArea() * component.GetMass() / (r * f);
    if (tag == "raw area cpsev")
        return component.GetArea();
    // The fallback for unknown tags divides by the RSF alone; f enters only for "corrected area"
    // and "%mass".
    return component.GetArea() / r;
}

}  // namespace

// The "$" names are answered first and ignore list, mode and threshold. Other names are compared
// exactly, case included, and a name that matches nothing gives 0, which a caller cannot tell from
// a true zero sum.
double GetQuantityByName(const CVamasBlock& block, const std::string& name, int list, int mode, double threshold)
{
    // A negative threshold counts as 0.
    const double t = std::max(threshold, 0.0);
    if (Contains(name, "$VALUE")) {
        int index = 0;
        // "$VALUE2" reads index 2. With "$VALUE" further inside the name, or no number after it,
        // the result is 0 and no region or component is searched.
        if (name.rfind("$VALUE", 0) != 0 || !qx::ParseIntPrefix(name.substr(6), index))
            return 0.0;
        return block.GetExperimentalVariableValueAt(index);
    }
    if (name == "$PHOTON")
        return SourceEnergy(block);
    if (name == "$PASSENERGY")
        return block.m_analyser_pass_energy;
    if (name == "$ACQTIME") {
        double dwell = 1.0;
        return block.GetTotalDwellTime(dwell) ? dwell : 1.0;
    }
    if (name == "$OPTION")
        return block.GetMfpExponent();

    std::string target = name;
    bool deviation = false;
    // Text before "STDEV:" is dropped with it. The "$" names were tested before this, so
    // "STDEV:$PHOTON" is looked up as an ordinary name.
    const std::size_t stdev = name.find("STDEV:");
    if (stdev != std::string::npos) {
        target = name.substr(stdev + 6);
        deviation = true;
    }

    // With list 0 a region and a component of the same name both add to this one sum.
    double sum = 0.0;
    if (list == 0 || list == 1) {
        for (const CQuantRegion& region : block.m_regions) {
            if (region.GetName() != target)
                continue;
            const double r = region.GetRSF();
            // Written as a negated comparison so that a NaN RSF is skipped along with a zero one;
            // negative RSFs pass.
            if (!(std::fabs(r) > 1e-200))
                continue;
            double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
            region.GetParameterErrors(area_sd, position_sd, fwhm_sd);
            switch (mode) {
            case 0:
                // Deviations add linearly here: 3 and 4 at RSF 1 give 7.
                sum += (deviation ? area_sd : region.GetArea()) / r;
                break;
            case 1:
                sum += (region.GetMaxHeight() - region.GetMinHeight()) / r;
                break;
            case 2:
                sum += RegionQuantityByTag(block, region, r);
                break;
            case 3:
                // With area 100 and deviation 30, a threshold of 3 admits the region (100 > 90)
                // and a threshold of 4 does not (120).
                if (region.GetArea() > t * area_sd)
                    sum += region.GetArea() / r;
                break;
            default:
                break;
            }
        }
    }
    if (list == 0 || list == 2) {
        for (const CComponent& component : block.m_components) {
            if (component.GetName() != target)
                continue;
            const double r = component.GetRsf();
            if (!(std::fabs(r) > 1e-200))
                continue;
            const double f = Correction(component);
            double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
            component.GetParameterErrors(area_sd, position_sd, fwhm_sd);
            switch (mode) {
            case 0:
            // The threshold is not applied to components: mode 3 sums them just as mode 0 does.
            case 3:
                sum += (deviation ? area_sd : component.GetArea()) / (r * f);
                break;
            case 1:
                sum += component.GetCentreHeight() / r;
                break;
            case 2:
                sum += ComponentQuantityByTag(block, component, r, f);
                break;
            default:
                break;
            }
        }
    }
    return sum;
}

// Works in two passes because each component's error needs the totals over all of them. Returns 0,
// with nothing changed, when there are no settings or no components.
int CalculateComponentConcentrationErrors(CVamasBlock& block)
{
    const CQuantSettings* settings = GetQuantSettings();
    if (!settings || block.m_components.empty())
        return 0;
    double total = 0.0;
    double squares = 0.0;
    for (const CComponent& component : block.m_components) {
        const double r = component.GetRsf();
        if (!(std::fabs(r) > 1e-200))
            continue;
        const double rf = r * Correction(component);
        double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
        component.GetParameterErrors(area_sd, position_sd, fwhm_sd);
        const double normalised = component.GetArea() / rf;
        // Clipping affects the total only: normalised areas 10 and -2 total 10 with it and 8
        // without, while both deviations still enter the squares.
        if (!settings->m_clip_concentration || normalised > 0.0)
            total += normalised;
        // A sum of variances, passed on without taking the root: 3 and 4 give 25.
        squares += (area_sd / rf) * (area_sd / rf);
    }
    // Components skipped above for their RSF are updated here too.
    for (CComponent& component : block.m_components)
        component.CalculatePercentConcStdev(total, squares);
    return 1;
}
