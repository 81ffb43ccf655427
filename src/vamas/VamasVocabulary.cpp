/*
 * Holds the text tables of the VAMAS vocabularies and converts units in both directions. A code is
 * simply the position of its text in a table, so the tables work only while their order agrees
 * with the constants in the header. GetUnitName goes from code to text by a bounds-checked lookup,
 * and ParseUnits goes from text to code by searching the same table and then a few extra
 * spellings. Nothing here changes at run time, so the tables can be read from several threads.
 */
#include "vamas/VamasVocabulary.h"

#include "platform/StringUtil.h"

// The extern declarations in the header give these const arrays external linkage; without that
// include they would be private to this file. The position is the code: entry 4, "NORM", is
// kModeNORM. A missing entry would compile and leave a null pointer at the end, while one too many
// is a compile error.
const char* const ExperimentModeNames[kNumberOfExperimentModes] = {
    "MAP", "MAPDP", "MAPSV", "MAPSVDP", "NORM", "SDP", "SDPSV", "SEM",
};

const char* const ScanModeNames[kNumberOfScanModes] = {"REGULAR", "IRREGULAR", "MAPPING"};

// Callers test some of these codes by name, so a text inserted in the middle would shift them:
// "SIMS" has to stay at 7, "UPS" at 11 and "XPS" at 12.
const char* const TechniqueNames[kNumberOfTechniques] = {
    "AES diff", "AES dir", "EDX", "ELS", "FABMS", "FABMS energy spec", "ISS",
    "SIMS", "SIMS energy spec", "SNMS", "SNMS energy spec", "UPS", "XPS", "XRF",
};

const char* const AnalyserModeNames[kNumberOfAnalyserModes] = {"FAT", "FRR", "constant delta m", "constant m/delta m"};

const char* const SignalModeNames[kNumberOfSignalModes] = {"analogue", "pulse counting"};

const char* const SputterModeNames[kNumberOfSputterModes] = {"continuous", "cyclic"};

// Same order as e_units, because ParseUnits casts the position found here straight to that type.
// No two entries may differ in case alone, since the search there ignores case and would stop at
// the first.
const char* const UnitNames[kNumberOfUnits] = {
    "c/s", "d", "degree", "eV", "K", "micro C", "um", "m/s", "n", "nA", "ps", "s", "u", "V", "CPSeV", "nm", "micro m",
};

// Field number k stands at k-1, so "block identifier", field 26, is entry 25.
const char* const VamasFieldNames[kNumberOfVamasFieldNames] = {
    "format identifier",
    "number of blocks",
    "experiment terminator",
    "institution identifier",
    "instrument model identifier",
    "operator identifier",
    "experiment identifier",
    "number of lines in comment",
    "comment line",
    "experiment mode",
    "scan mode",
    "number of spectral regions",
    "number of analysis positions",
    "number of discrete x coordinates available in full map",
    "number of discrete y coordinates available in full map",
    "number of experimental variables",
    "experimental variable label",
    "experimental variable units",
    "number of entries in parameter inclusion or exclusion list",
    "parameter inclusion or exclusion prefix number",
    "number of manually entered items in block",
    "prefix number of manually entered item",
    "number of future upgrade experiment entries",
    "number of future upgrade block entries",
    "future upgrade experiment entry",
    "block identifier",
    "sample identifier",
    "year in full",
    "month",
    "day of month",
    "hours",
    "minutes",
    "seconds",
    "number of hours in advance of Greenwich Mean Time",
    "number of lines in block comment",
    "comment line",
    "technique",
    "x coordinate",
    "y coordinate",
    "value of experimental variable",
    "analysis source label",
    "sputtering ion or atom atomic number",
    "number of atoms in sputtering ion or atom particle",
    "sputtering ion or atom charge sign and number",
    "analysis source characteristic energy",
    "analysis source strength",
    "analysis source beam width x",
    "analysis source beam width y",
    "field of view x",
    "field of view y",
    "first linescan start x coordinate",
    "first linescan start y coordinate",
    "first linescan finish x coordinate",
    "first linescan finish y coordinate",
    "last linescan finish x coordinate",
    "last linescan finish y coordinate",
    "analysis source polar angle of incidence",
    "analysis source azimuth",
    "analyser mode",
    "analyser pass energy or retard ratio or mass resoltuion",
    "differential width",
    "magnification of analyser transfer lens",
    "analyser work function or acceptance energy of atom or ion",
    "target bias",
    "analyser width x",
    "analyser width y",
    "analyser axis take off polar angle",
    "analyser axis take off azimuth",
    "species label",
    "transition or charge state label",
    "charge of detected particle",
    "abscissa label",
    "abscissa units",
    "abscissa start",
    "abscissa increment",
    "number of corresponding variables",
    "corresponding variable label",
    "corresponding variable units",
    "signal mode",
    "signal collection time",
    "number of scans to compile this block",
    "signal time correction",
    "sputter source energy",
    "sputter source beam current",
    "sputter source width x",
    "sputter source width y",
    "sputter source polar angle of incidence",
    "sputter source azimuth",
    "sputter mode",
    "sample normal polar angle of tilt",
    "sample normal tilt azimuth",
    "sample rotation angle",
    "number of additional numerical parameters",
    "additional numerical parameter label",
    "additional numerical parameter units",
    "additional numerical parameter value",
    "future upgrade block entry",
    "number of ordinate values",
    "minimum ordinate value",
    "maximum ordinate value",
    "ordinate value",
    "end of experiment",
};

// The result points to a constant string that the caller must not free. It has to be tested for
// null before it is made into a std::string.
const char* GetUnitName(int units)
{
    if (units < 0 || units >= kNumberOfUnits)
        return nullptr;
    return UnitNames[units];
}

bool ParseUnits(const std::string& text, e_units& units)
{
    // Both sides of the comparison are lowered, so " EV " becomes "ev" and matches "eV" at
    // position 3.
    const std::string work = qx::Trim(qx::ToLower(text));
    // An empty or blank unit line counts as a valid answer, not as a failure.
    if (work.empty()) {
        units = kUnitsDimensionless;
        return true;
    }
    for (int i = 0; i < kNumberOfUnits; ++i) {
        if (work == qx::ToLower(UnitNames[i])) {
            units = static_cast<e_units>(i);
            return true;
        }
    }
    // Spellings of plain counts that the table lacks; they share the code of "d".
    if (text == "counts" || text == "Counts" || text == "c") {
        units = kUnitsDimensionless;
        return true;
    }
    // The whole text is compared, so "CPSeV" has already matched its own table entry and does not
    // end up here.
    if (work == "cps") {
        units = kUnitsCountsPerSecond;
        return true;
    }
    return false;
}
