// The conversion settings that carry from one input-filter conversion to
// the next: the technique of x-y data and the excitation source. The
// dispatcher owns one set for the run and lends it to every filter; the
// paired-data dialog shows and edits it.
#pragma once

#include <string>

struct CInputFilterSettings {
    int FilterTechniqueState = 2;  // 2 XPS; see CInputFilter for the other values
    int FilterIncreasingScale = 0;  // 0: x-y abscissae are binding energies
    int FilterSourceChoice = 0;     // dialog choice: 0 Al, 1 Mg, 2 other
    std::string FilterSourceLabel = "Al";
    double FilterExcitationEnergy = 1486.6;
};
