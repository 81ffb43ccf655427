// Component concentrations of a block and the block summaries of its
// component envelope. The other component operations are in quant/blocks.
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "numerics/ProcessingFormulas.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockFitStatistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Gives each component a correction c from transmission and escape depth, then a percent
// concentration against the total of area / (rsf * c). The first pass sets c and gathers the sums;
// percentages need a second pass because they depend on the finished total. The same sums then
// yield the block's effective RSF and mass, and the fit statistics come last.
int CVamasBlock::CalculateComponentConcentrations()
{
    const int escape_type = GetQuantificationEscapeDepthType();
    const double* transmission = nullptr;
    int transmission_count = GetQuantificationTransmission(transmission);
    const bool irregular = m_abscissa_from_variable == 1;
    double x0 = 0.0, s = 0.0;
    int m = 0;
    if (transmission != nullptr && !irregular) {
        // Without a usable regular abscissa no channel can be found, so the components fall back
        // to the escape depth alone.
        if (!GetAbscissa(x0, s, m, 0))
            transmission = nullptr;
        transmission_count = std::min(transmission_count, m);
    }
    const double reference = GetReferenceKineticEnergy(this);
    const double exponent = GetMfpExponent();
    // A ratio that is not a finite number corrects nothing.
    const auto escape_depth = [&](double x) {
        const double e = CProcessingFormulas::EscapeDepthRatio(x, escape_type, reference, exponent);
        return std::isfinite(e) ? e : 1.0;
    };

    double total = 0.0, area_sum = 0.0, sensitivity_sum = 0.0, mass_sum = 0.0;
    for (CComponent& component : m_components) {
        const double x = component.GetPosition();
        const double a = component.GetArea();
        const double rsf = component.GetRsf();
        component.ClearErrors();
        // Clears what an earlier run left, since a component positioned outside the transmission
        // table gets no new value below and must end with a correction of 1.
        component.SetEscapeDepth(1.0);
        double c = 1.0;
        if (transmission == nullptr) {
            const double e = escape_depth(x);
            component.SetEscapeDepth(e);
            c = 1.0 / e;
        } else if (!irregular) {
            if (std::fabs(s) > 1e-200) {
                // Takes the channel at or before x: with x0 = 100, s = 0.5 and x = 103.7, 7.4
                // becomes 7. The range is tested while u is still a double, so a huge or NaN value
                // never reaches the cast.
                const double u = std::trunc((x - x0) / s);
                if (u >= 0.0 && u < transmission_count) {
                    const double e = escape_depth(x);
                    component.SetEscapeDepth(e);
                    c = transmission[static_cast<int>(u)] / e;
                }
            }
        } else {
            const double e = escape_depth(x);
            component.SetEscapeDepth(e);
            c = GetTransmissionAt(x) / e;
        }
        if (!(c >= 1e-200) || !std::isfinite(c))
            c = 1.0;
        component.SetCorrection(c);
        if (std::fabs(rsf) > 1e-200) {
            total += a / (rsf * c);
            sensitivity_sum += a / rsf;
            mass_sum += component.GetMass() * a / rsf;
            // A component without sensitivity stays out of the summaries.
            area_sum += a;
        }
    }
    if (total > 1e-300) {
        for (CComponent& component : m_components)
            component.CalculatePercentConcentration(total);
    }

    const double a = m_regions.size() == 1 ? m_regions.front().GetUncorrectedArea() : area_sum;
    m_effective_rsf = 0.0;
    m_component_area_rsf = 0.0;
    if (sensitivity_sum > 1e-300) {
        // Areas 200 and 300 with RSFs 1 and 2 give a sensitivity sum of 350, hence 500 / 350 =
        // 1.43. A single region replaces the 500 by its own uncorrected area.
        m_effective_rsf = a / sensitivity_sum;
        m_component_area_rsf = area_sum / sensitivity_sum;
        m_effective_mass = 0.0;
        if (m_effective_rsf > 1e-300 && mass_sum > 1e-300)
            m_effective_mass = mass_sum / sensitivity_sum;
    }
    CalculateFitStatistics(*this, nullptr, 0);
    return 1;
}
