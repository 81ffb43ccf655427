// The sensitivity factor of a library line corrected for the angular
// asymmetry and, against a block, for its escape depth and transmission.
#include "elements/ElLibEntry.h"

#include "vamas/VamasBlock.h"

#include <cmath>

// Scales the stored factor by the line's own depth and transmission terms over those of a
// reference energy, so only their ratio matters. A line at the reference energy keeps its factor.
double CElLibEntry::GetCorrectedRsf(bool apply_angle, double angle, int mode, const CVamasBlock* block) const
{
    double r = m_rsf;
    if (apply_angle)
        r = m_rsf * AngularAsymmetryFactor(angle * 4.0 * std::atan(1.0) / 180.0);
    if ((mode == 0 && !apply_angle) || !block)
        return r;

    double e_line = m_energy;
    double e_ref = 1.0;
    // Kind 1 keeps its stored energy, against a reference of 1. Other kinds are subtracted from
    // the photon energy: for "Al", a line at 284 gives 1486.6 - 284 = 1202.6, equal to the
    // reference, so the ratio is 1.
    if (m_kind != 1) {
        double photon = 0.0;
        if (m_source == "Al" || m_source.find("1486") != std::string::npos)
            photon = 1486.6;
        else if (m_source == "Mg" || m_source.find("1253") != std::string::npos)
            photon = 1253.6;
        else
            block->GetSourceEnergy(photon);
        e_line = photon - m_energy;
        e_ref = photon - 284.0;
    }
    double d_line = 1.0;
    double d_ref = 1.0;
    double t_line = 1.0;
    double t_ref = 1.0;
    if (mode != 0) {
        const double p = block->GetMfpExponent();
        if (e_line > 1e-200)
            d_line = std::pow(e_line, -p);
        if (e_ref > 1e-200)
            d_ref = std::pow(e_ref, -p);
        // Widened before the sign change, because negating the smallest int would overflow.
        const long long choice = mode < 0 ? -static_cast<long long>(mode) : mode;
        if (choice == 1 || choice == 3) {
            t_line = block->GetTransmissionAt(e_line);
            t_ref = block->GetTransmissionAt(e_ref);
        }
        // Replaces the power law set above, so the block's exponent has no effect here for
        // positive energies.
        if (choice == 2 || choice == 3) {
            if (e_line > 1e-200)
                d_line = 0.65 + 0.007 * std::pow(e_line, 0.93);
            if (e_ref > 1e-200)
                d_ref = 0.65 + 0.007 * std::pow(e_ref, 0.93);
        }
        // A negative mode inverts the correction. Line and reference are inverted together or not
        // at all, which keeps their ratio consistent.
        if (mode < 0) {
            if (t_line > 1e-200 && t_ref > 1e-200) {
                t_line = 1.0 / t_line;
                t_ref = 1.0 / t_ref;
            }
            if (d_line > 1e-200 && d_ref > 1e-200) {
                d_line = 1.0 / d_line;
                d_ref = 1.0 / d_ref;
            }
        }
    }
    r = r * d_line * t_line;
    // A vanishing reference term skips the division instead of producing an infinite factor.
    if (d_ref * t_ref > 1e-200)
        r = r / (d_ref * t_ref);
    return r;
}
