// ISS kinematics of a block: the energy of a primary ion scattered
// elastically by a target of a given mass into the analyser, and back.
#include "elements/ElementLib.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts between target mass and scattered ion energy for elastic scattering of the block's
// primary ion. GetISSGeometry supplies the scattering angle and ion mass to both directions. Mass
// to energy is a closed formula, while energy to mass finds the root of IssKinematicResidual by
// bisection. Without a usable geometry, the first returns -1.0 and the second hands back its
// energy argument.
constexpr int kTechniqueISS = 6;

double Sin2(double x)
{
    const double s = std::sin(x);
    return s * s;
}

// The scattering angle theta (radians) and the primary ion's mass of an ISS
// block; false without installed settings or a complete geometry.
bool GetISSGeometry(const CVamasBlock& b, double& theta, double& ion_mass)
{
    if (!GetSettings())
        return false;
    const double fields[] = {b.m_source_energy, b.m_source_polar_angle, b.m_source_azimuth,
                             b.m_analyser_take_off_polar, b.m_analyser_take_off_azimuth};
    for (double value : fields) {
        if (value == CVamasBlock::kUnset)
            return false;
    }
    if (b.m_sputter_ion_atomic_number <= 0 || b.m_sputter_ion_atom_count <= 0)
        return false;
    // atan(1) is pi/4, so dividing by 45 gives radians per degree.
    const double radians = std::atan(1.0) / 45.0;
    const double ts = b.m_source_polar_angle * radians;
    const double ta = b.m_analyser_take_off_polar * radians;
    const double ps = b.m_source_azimuth * radians;
    const double pa = b.m_analyser_take_off_azimuth * radians;
    // Dot product of the source and analyser directions, each given by its polar angle and
    // azimuth; dividing by both lengths gives the cosine of the angle between them.
    const double c = std::sin(ts) * std::sin(ta) * (std::cos(ps) * std::cos(pa) + std::sin(ps) * std::sin(pa)) +
                     std::cos(ts) * std::cos(ta);
    const double length_s = Sin2(ts) * (std::cos(ps) * std::cos(ps) + std::sin(ps) * std::sin(ps)) +
                            std::cos(ts) * std::cos(ts);
    const double length_a = Sin2(ta) * (std::cos(pa) * std::cos(pa) + std::sin(pa) * std::sin(pa)) +
                            std::cos(ta) * std::cos(ta);
    if (length_s < 1e-200 || length_a < 1e-200)
        return false;
    // Rounding can take the cosine a little beyond 1.
    const double cosine = std::clamp(c / (std::sqrt(length_s) * std::sqrt(length_a)), -1.0, 1.0);
    // The ion travels in from the source, so its deflection is pi minus the angle between the two
    // directions. Polar angles of 45 degrees at azimuths 0 and 180 are 90 degrees apart, giving
    // theta of 90 degrees.
    theta = 4.0 * std::atan(1.0) - std::acos(cosine);
    const std::string symbol = CElementLib::GetElementSymbol(b.m_sputter_ion_atomic_number);
    // A cluster ion counts as one projectile with the mass of all its atoms.
    ion_mass = CElementLib::GetAverageAtomicMass(symbol) * b.m_sputter_ion_atom_count;
    return ion_mass > 0.001;
}

}  // namespace

// Zero when a target a times as heavy as the ion leaves it the energy fraction x. The square root
// needs a to be at least sin(theta), which the search range starting at 1 ensures.
double IssKinematicResidual(double a, double x, double theta)
{
    const double k = (std::cos(theta) + std::sqrt(a * a - Sin2(theta))) / (1.0 + a);
    return x - k * k;
}

int CVamasBlock::IsISS() const
{
    return m_technique == kTechniqueISS ? 1 : 0;
}

double CVamasBlock::ISSEnergyForMass(double mass) const
{
    double theta = 0.0;
    double ion_mass = 0.0;
    if (!GetISSGeometry(*this, theta, ion_mass))
        return -1.0;
    const double a = mass / ion_mass;
    // A negative w means so light a target cannot scatter the ion to this angle: at 90 degrees, a
    // = 0.5 gives -0.75.
    const double w = a * a - Sin2(theta);
    if (w < 0.0 || a < 0.0)
        return -1.0;
    const double k = (std::cos(theta) + std::sqrt(w)) / (1.0 + a);
    // At 90 degrees with a = 4, k squared is 15/25, so a 1000 eV ion keeps 600 eV.
    return m_source_energy * k * k;
}

double CVamasBlock::ISSMassForEnergy(double energy) const
{
    double theta = 0.0;
    double ion_mass = 0.0;
    if (!GetISSGeometry(*this, theta, ion_mass) || !(m_source_energy > 1e-20))
        return energy;
    const double x = energy / m_source_energy;
    if (x < 1e-20)
        return energy;
    // The search covers mass ratios from 1 to 300, not masses; the ion mass is multiplied in at
    // the end.
    double lo = 1.0;
    double hi = 300.0;
    double mid = lo + (hi - lo) * 0.5;
    double f_lo = IssKinematicResidual(lo, x, theta);
    double f_mid = IssKinematicResidual(mid, x, theta);
    while (hi - lo > 1e-4) {
        // A sign change between lo and mid keeps the lower half, otherwise the upper. Starting 299
        // wide, the interval falls below 1e-4 after 22 halvings.
        if (f_lo * f_mid < 0.0) {
            hi = mid;
        } else {
            lo = mid;
            f_lo = f_mid;
        }
        mid = lo + (hi - lo) * 0.5;
        f_mid = IssKinematicResidual(mid, x, theta);
    }
    return mid * ion_mass;
}
