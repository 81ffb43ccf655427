// Region quantities of a block: every region's quantities from the data and
// the background array, and the percentage concentrations over the regions.
// The other region operations are in quant/blocks.
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "settings/QuantSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kSimsTechnique = 7;  // "SIMS" in the technique list

}  // namespace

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













