// Filling a row from a region or a component of a block.
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "quant_report/BrowserQuantInfo.h"

#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/BackgroundTypes.h"
#include "quant/QuantRegion.h"
#include "quant_report/QuantReportFormat.h"
#include "vamas/VamasBlock.h"

#include <cmath>

using qx::report::DecimalPlaces;
using qx::report::Fixed;
using qx::report::G;
using qx::report::Places;
using qx::report::kTechniqueSims;
using qx::report::kTechniqueUps;
using qx::report::kTechniqueXps;

namespace {

// A null block counts as not time-of-flight, so the callers below may use the block pointer once
// this returns true.
bool IsTimeOfFlight(const CVamasBlock* block)
{
    return block != nullptr && block->IsToFTimeBinSpectrum() != 0;
}

// A position shown with the position decimals: the transformed value, or a
// time-of-flight block's mass.
void WritePosition(std::string& text, double x, const CBlockTransform& transform, const CVamasBlock* block)
{
    const int n = DecimalPlaces(Places::Position);
    // A negative count means that no decimals are set. The text is then left alone, so callers
    // must put the default text there first.
    if (n < 0)
        return;
    text = Fixed(IsTimeOfFlight(block) ? block->TimeBinToMass(x) : transform.ToDataX(x), n);
}

// A width at a position shown with the FWHM decimals (a mass width on a
// time-of-flight block).
void WriteWidth(std::string& text, double width, double position, const CVamasBlock* block)
{
    const int n = DecimalPlaces(Places::Fwhm);
    if (n < 0)
        return;
    // The width is taken as the difference between the masses of its two edges, not by converting
    // the width itself, because the conversion depends on where on the time axis the peak lies.
    if (IsTimeOfFlight(block))
        width = block->TimeBinToMass(position + 0.5 * width) - block->TimeBinToMass(position - 0.5 * width);
    text = Fixed(width, n);
}

}  // namespace

// Each text is first taken from the region's own field text and then overwritten where the report
// sets its own number of decimals. The plain numbers are stored beside the texts for the
// statistics, which work on them and not on the rounded texts.
void CBrowserQuantInfo::FillFromRegion(const CQuantRegion* region, CBlockTransform transform,
                                       const CVamasBlock* block)
{
    if (region == nullptr)
        return;
    m_kind = KIND_REGION;
    // Only component rows take a colour index, so -1 also wipes one left by an earlier component
    // fill.
    m_colour_index = -1;

    region->GetFieldText(0, m_text[T_NAME], transform);
    region->GetFieldText(13, m_text[T_POSITION], transform);
    // Must follow the field text above, which stays as the result when no position decimals are
    // set.
    WritePosition(m_text[T_POSITION], region->GetPosition(), transform, block);
    region->GetFieldText(12, m_text[T_FWHM], transform);
    WriteWidth(m_text[T_FWHM], region->GetFwhm(), region->GetPosition(), block);
    region->GetFieldText(1, m_text[T_RSF], transform);
    m_text[T_UNCORRECTED_RSF] = G(region->GetUncorrectedRSF());

    region->GetFieldText(10, m_text[T_AREA], transform);
    region->GetFieldText(15, m_text[T_PEAK_PLUS], transform);
    region->GetFieldText(16, m_text[T_PEAK_MINUS], transform);
    if (const int n = DecimalPlaces(Places::Area); n >= 0)
        m_text[T_AREA] = Fixed(region->GetArea(), n);
    // One setting, the height decimals, governs both the maximum and the minimum, so the two
    // columns keep the same precision.
    if (const int n = DecimalPlaces(Places::Height); n >= 0) {
        m_text[T_PEAK_PLUS] = Fixed(region->GetMaxHeight(), n);
        m_text[T_PEAK_MINUS] = Fixed(region->GetMinHeight(), n);
    }
    region->GetFieldText(4, m_text[T_LINE_SHAPE], transform);

    region->GetCrossSection(m_cross_section[0], m_cross_section[1], m_cross_section[2], m_cross_section[3]);
    // The region keeps no detection limits; the four LoD numbers stay 0.
    region->GetFieldText(9, m_text[T_TRANSITION_TAG], transform);

    m_area = region->GetArea();
    m_rsf = region->GetRSF();
    m_peak_to_peak = region->GetPeakToPeakHeight();
    m_position = region->GetPosition();
    m_transmission = region->GetTransmission();
    const double divisor = region->GetEscapeDepthRatio();
    // The stored value is the reciprocal of the region's ratio. A ratio of practically zero gives
    // 0, which makes the total sensitivity 0 as well, and with it GetRawArea.
    m_mean_free_path = std::fabs(divisor) > 1e-200 ? 1.0 / divisor : 0.0;
    // Needs the three values set just above. With RSF 2, transmission 3 and a ratio of 4 this is 2
    // * 3 * 0.25 = 1.5.
    m_total_sensitivity = m_rsf * m_transmission * m_mean_free_path;

    // The general format is the fallback. The next call replaces it when position decimals are
    // set, and then shows a mass on a time-of-flight block.
    m_text[T_CENTROID] = G(transform.ToDataX(region->GetCentroid()));
    WritePosition(m_text[T_CENTROID], region->GetCentroid(), transform, block);

    // Counts are taken only for a SIMS block. Any other technique, or no block, gives 0.
    m_sims_counts = (block != nullptr && block->GetTechnique() == kTechniqueSims) ? GetRegionCounts(*block, region) : 0.0;
    region->GetParameterErrors(m_area_stdev, m_position_stdev, m_fwhm_stdev);
    region->GetFieldText(2, m_text[T_START], transform);
    region->GetFieldText(3, m_text[T_END], transform);

    m_percent_area = region->GetRawArea();
    m_percent_area_stdev = region->GetPercentAreaStdDev();
    m_mass = region->GetMass();

    std::string noise;
    // Written only when the region supplies a tag value, so a signal-to-noise text set earlier
    // otherwise survives.
    if (region->GetTagValueText(noise))
        m_text[T_SIGNAL_TO_NOISE] = noise;

    // Step and edge backgrounds: where the window of the step ends.
    const int type = region->GetBackgroundType();
    // The position constraint column is borrowed here for the end of the step window. At position
    // 285 with half width 2, a rising step passes 283 through the transform and a falling step
    // 287. Other background types leave the text as it was.
    const double half_width = region->GetWindowHalfWidth();
    if (BackgroundTypeHas(type, BackgroundTypeInfo::kRisingStep))
        m_text[T_POSITION_CONST] = G(transform.ToDataX(m_position - half_width));
    else if (BackgroundTypeHas(type, BackgroundTypeInfo::kFallingStep))
        m_text[T_POSITION_CONST] = G(transform.ToDataX(m_position + half_width));
}

// Follows the same pattern as the region fill, with default text first and configured decimals
// second. The area and its standard deviation are stored divided by the component's correction, so
// the intensities computed from them are already corrected.
void CBrowserQuantInfo::FillFromComponent(const CComponent* component, CBlockTransform transform,
                                          const CVamasBlock* block, bool with_concentration)
{
    if (component == nullptr)
        return;
    m_kind = KIND_COMPONENT;
    m_colour_index = component->GetColourIndex();
    // Without this flag the concentration text stays as it was, which is "Unknown" on a fresh row,
    // until one of the statistics methods writes it.
    if (with_concentration)
        component->GetFieldText(CComponent::ROW_PERCENT_CONC, m_text[T_CONCENTRATION], transform);
    component->GetFieldText(CComponent::ROW_NAME, m_text[T_NAME], transform);
    component->GetFieldText(CComponent::ROW_COMP_INDEX, m_text[T_COMPONENT_INDEX], transform);

    const double position = component->GetPosition();
    component->GetFieldText(CComponent::ROW_POSITION, m_text[T_POSITION], transform);
    WritePosition(m_text[T_POSITION], position, transform, block);

    component->GetFieldText(CComponent::ROW_FWHM, m_text[T_FWHM], transform);
    double width = component->GetFwhm();
    // With this option on, the width is widened for the peak's asymmetry. A component without that
    // parameter counts as symmetric, which leaves the width unchanged.
    if (qx::report::QuantReportComponentFwhm()) {
        double asymmetry = 0.0;
        if (!component->GetParameter(CComponent::PARAM_ASYMMETRY, asymmetry))
            asymmetry = 0.0;
        // Width 2 with asymmetry 0.5 becomes 1 * 1.5 / 0.5 = 3. The test keeps the divisor above
        // zero; from 1.0 upwards the plain width is reported.
        if (asymmetry < 1.0)
            width = (width / 2.0) * (2.0 - asymmetry) / (1.0 - asymmetry);
    }
    WriteWidth(m_text[T_FWHM], width, position, block);

    component->GetFieldText(CComponent::ROW_RSF, m_text[T_RSF], transform);
    m_text[T_UNCORRECTED_RSF] = G(component->GetUncorrectedRsf());
    // These two RSFs belong to the block and not to the component, so without a block their texts
    // are left alone.
    if (block != nullptr) {
        m_text[T_EFFECTIVE_RSF] = G(block->GetEffectiveRSF());
        m_text[T_COMPONENT_AREA_RSF] = G(block->GetComponentAreaRSF());
    }
    component->GetFieldText(CComponent::ROW_AREA, m_text[T_AREA], transform);
    component->GetFieldText(CComponent::ROW_LINE_SHAPE, m_text[T_LINE_SHAPE], transform);
    component->GetFieldText(CComponent::ROW_TAG, m_text[T_TRANSITION_TAG], transform);

    m_rsf = component->GetRsf();
    const double s = component->GetCorrection();
    const double m = component->GetEscapeDepth();
    // An escape depth of practically zero gives 0 here instead of a division by zero.
    m_mean_free_path = std::fabs(m) > 1e-200 ? 1.0 / m : 0.0;
    m_transmission = s * m;
    // For a nonzero escape depth this equals RSF * transmission * mean free path, the product used
    // for a region, because the depth cancels out.
    m_total_sensitivity = s * m_rsf;

    m_area = component->GetArea();
    // GetRawArea undoes this division. Area 1000 with correction 2 and RSF 4 is stored as 500 with
    // total sensitivity 8, and 500 / 4 * 8 gives 1000 again. A correction that is not positive
    // leaves the area as it is.
    if (s > 1e-200)
        m_area /= s;
    // Replaces the component's own area text, since m_area may just have been divided. Two
    // decimals apply unless the area decimals are set.
    m_text[T_AREA] = qx::Format("%.2lf", m_area);
    if (const int n = DecimalPlaces(Places::Area); n >= 0)
        m_text[T_AREA] = Fixed(m_area, n);

    double position_sd = 0.0;
    double fwhm_sd = 0.0;
    component->GetParameterErrors(m_area_stdev, position_sd, fwhm_sd);
    // Scaled by the same correction as the area so that the relative error is kept.
    // GetParameterErrors must have filled the value first.
    if (m_transmission > 1e-200 && s > 1e-200)
        m_area_stdev /= s;

    m_percent_area = component->GetPercentConc();
    m_percent_area_stdev = component->GetPercentConcStdev();

    m_position = position;
    const double height = component->GetHeight();
    m_peak_to_peak = height;
    m_text[T_PEAK_PLUS] = qx::Format("%.2lf", height);
    if (const int n = DecimalPlaces(Places::Area); n >= 0)
        m_text[T_PEAK_PLUS] = Fixed(height, n);
    // Copied after the height has its final format, so both columns show the same text.
    m_text[T_PEAK_TO_PEAK] = m_text[T_PEAK_PLUS];
    // XPS and UPS rows report no peak-to-peak value. The number is cleared along with the text so
    // that GetPeakToPeakIntensity returns 0 for them.
    if (block != nullptr && (block->GetTechnique() == kTechniqueXps || block->GetTechnique() == kTechniqueUps)) {
        m_text[T_PEAK_TO_PEAK] = "N/A";
        m_peak_to_peak = 0.0;
    }

    component->GetFieldText(CComponent::ROW_POSITION_CONSTRAINT, m_text[T_POSITION_CONST], transform);
    component->GetFieldText(CComponent::ROW_FWHM_CONSTRAINT, m_text[T_FWHM_CONST], transform);
    component->GetFieldText(CComponent::ROW_AREA_CONSTRAINT, m_text[T_AREA_CONST], transform);

    // As for a region, counts are taken only when the block is a SIMS block.
    m_sims_counts = (block != nullptr && block->GetTechnique() == kTechniqueSims)
                        ? GetComponentCounts(*block, *component)
                        : 0.0;
    // Runs after the last write to these three texts, so leading blanks from either the field text
    // or the fixed format are removed.
    for (Text trimmed : {T_AREA, T_FWHM, T_POSITION})
        m_text[trimmed] = qx::TrimLeft(m_text[trimmed]);
    m_mass = component->GetMass();
}
