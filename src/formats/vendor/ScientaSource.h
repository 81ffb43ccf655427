// Excitation sources that Scienta files name by photon energy.
#pragma once

class CScientaSource {
public:
    const char* label;
    double energy;  // the row's energy
    bool keeps_energy;  // the stored source energy is the file's, not the row's

    // The first row within 2 eV of `energy`, or null.
    static const CScientaSource* Find(double energy);
};
