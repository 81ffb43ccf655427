// "ISS Information": the ion-source and analyser geometry of ISS blocks.
#pragma once

#include "platform/Dialog.h"

#include <vector>

class CVamasBlock;

class CISSInformation : public qx::CDialog {
public:
    enum : int {
        kIdd = 206,
        kAnalyserAzimuth = 1580,
        kAnalyserPolar = 1581,
        kIonAtomicNumber = 1582,
        kSourceAzimuth = 1583,
        kSourceEnergy = 1584,
        kAtomsPerIon = 1585,
        kSourcePolar = 1586,
    };

    CISSInformation();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The seven fields from a block, and back into each block given.
    void LoadFrom(const CVamasBlock& block);
    void ApplyTo(const std::vector<CVamasBlock*>& blocks) const;

    double m_analyser_azimuth = 0.0;
    double m_analyser_polar = 0.0;
    int m_ion_atomic_number = 0;
    double m_source_azimuth = 0.0;
    double m_source_energy = 0.0;
    int m_atoms_per_ion = 0;
    double m_source_polar = 0.0;
};
