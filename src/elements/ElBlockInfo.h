// What the element library reads of a VAMAS block: the active block when an
// index is built for it, or when sensitivity factors are written corrected
// for its transmission and escape depth.
#pragma once

#include <string>

class CElBlockInfo {
public:
    virtual ~CElBlockInfo() = default;
    // Technique code: 0 and 1 the Auger techniques, 12 XPS.
    virtual int GetTechnique() const = 0;
    virtual std::string GetAnalysisSourceLabel() const = 0;
    // Analysis-source energy in eV, 0 when unset.
    virtual double GetSourceEnergy() const = 0;
    virtual double GetMfpExponent() const = 0;
    // Transmission at a kinetic energy; 1 without a transmission function.
    virtual double GetTransmissionAt(double kinetic_energy) const = 0;
};
