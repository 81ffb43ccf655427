// The ISO 14976 vocabularies: code tables that turn the integer
// codes of the block and header records into VAMAS texts, the unit
// enumeration e_units with ParseUnits, and the 102 field names.
#pragma once

#include <string>

enum e_units {
    kUnitsCountsPerSecond = 0,  // "c/s"
    kUnitsDimensionless = 1,    // "d"
    kUnitsDegree = 2,
    kUnitsEV = 3,
    kUnitsKelvin = 4,
    kUnitsMicroCoulomb = 5,
    kUnitsUm = 6,
    kUnitsMetresPerSecond = 7,
    kUnitsN = 8,
    kUnitsNanoAmp = 9,
    kUnitsPicoSecond = 10,
    kUnitsSecond = 11,
    kUnitsU = 12,
    kUnitsVolt = 13,
    kUnitsCPSeV = 14,
    kUnitsNm = 15,
    kUnitsMicroM = 16,
};

constexpr int kNumberOfExperimentModes = 8;
constexpr int kNumberOfScanModes = 3;
constexpr int kNumberOfTechniques = 14;
constexpr int kNumberOfAnalyserModes = 4;
constexpr int kNumberOfSignalModes = 2;
constexpr int kNumberOfSputterModes = 2;
constexpr int kNumberOfUnits = 17;
constexpr int kNumberOfVamasFieldNames = 102;

extern const char* const ExperimentModeNames[kNumberOfExperimentModes];
extern const char* const ScanModeNames[kNumberOfScanModes];
extern const char* const TechniqueNames[kNumberOfTechniques];
extern const char* const AnalyserModeNames[kNumberOfAnalyserModes];
extern const char* const SignalModeNames[kNumberOfSignalModes];
extern const char* const SputterModeNames[kNumberOfSputterModes];
extern const char* const UnitNames[kNumberOfUnits];

// Experiment-mode and scan-mode codes that callers test by name.
enum { kModeMAP = 0, kModeMAPDP = 1, kModeMAPSV = 2, kModeMAPSVDP = 3, kModeNORM = 4, kModeSDP = 5, kModeSDPSV = 6, kModeSEM = 7 };
enum { kScanRegular = 0, kScanIrregular = 1, kScanMapping = 2 };
enum { kTechniqueAESDiff = 0, kTechniqueAESDir = 1, kTechniqueSIMS = 7, kTechniqueUPS = 11, kTechniqueXPS = 12 };

// The ISO 14976 field names, entry k-1 for field number k of the list
// ("comment line" stands twice: 9 for the experiment, 36 for the block).
extern const char* const VamasFieldNames[kNumberOfVamasFieldNames];

// Text of a code, or null for a code outside the table.
const char* GetUnitName(int units);

// Turns a unit line of a file into an e_units value; false (output
// unchanged) when the text is not recognised.
bool ParseUnits(const std::string& text, e_units& units);
