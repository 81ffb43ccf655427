/*
 * Matches a photon energy against a fixed table; the result points into static storage, so callers
 * may keep it and must not delete it.
 */
#include "formats/vendor/ScientaSource.h"

#include <cmath>

const CScientaSource* CScientaSource::Find(double energy)
{
    static const CScientaSource kRows[] = {{"Al", 1486.6, true},  {"Mg", 1253.6, true},  {"He I", 21.21, false},
                                           {"He II", 40.8, false}, {"Ag", 2984.2, false}, {"Cr", 5946.0, false}};
    for (const auto& row : kRows) {
        if (std::fabs(energy - row.energy) < 2.0)
            return &row;
    }
    return nullptr;
}
