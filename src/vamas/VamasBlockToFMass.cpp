// The ToF-SIMS mass calibration of a block, mass = alpha t^2 + beta t +
// gamma over the time bin t: the two conversions and the calibrated test.
#include "vamas/VamasBlock.h"

#include <cmath>

namespace {
}

double CVamasBlock::TimeBinToMass(double t) const
{
    return m_tof_alpha * t * t + m_tof_beta * t + m_tof_gamma;
}

double CVamasBlock::MassToTimeBin(double m) const
{
    if (std::fabs(m_tof_alpha) > 1e-200) {
        const double d = m_tof_beta * m_tof_beta - 4.0 * m_tof_alpha * (m_tof_gamma - m);
        return d >= 0.0 ? (-m_tof_beta + std::sqrt(d)) / (2.0 * m_tof_alpha) : m;
    }
    // Without alpha and beta there is no inverse: the mass stays.
    return m_tof_beta != 0.0 ? (m - m_tof_gamma) / m_tof_beta : m;
}

int CVamasBlock::IsToFTimeBinSpectrum() const
{
    return m_technique == kTechniqueSIMS && m_tof_alpha != 0.0 && m_tof_beta != 1.0 && m_tof_gamma != 0.0 &&
                   m_abscissa_label == "Time Bin"
               ? 1
               : 0;
}
