/*
 * Pins the vocabulary's fixed texts by index and checks the parser that goes from a unit's text
 * back to its index. Reordering or respelling a checked entry fails here. The unit list and the
 * parser's cases use the same numbers, so they must change together.
 */
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(VamasVocabulary, CodeTablesHoldTheirExactTexts)
{
    // The loop bound comes from the vocabulary, so this list needs an entry for each mode it
    // counts.
    const char* modes[] = {"MAP", "MAPDP", "MAPSV", "MAPSVDP", "NORM", "SDP", "SDPSV", "SEM"};
    for (int i = 0; i < kNumberOfExperimentModes; ++i)
        EXPECT_STREQ(ExperimentModeNames[i], modes[i]);
    EXPECT_STREQ(ScanModeNames[0], "REGULAR");
    EXPECT_STREQ(ScanModeNames[1], "IRREGULAR");
    EXPECT_STREQ(ScanModeNames[2], "MAPPING");
    EXPECT_STREQ(TechniqueNames[0], "AES diff");
    EXPECT_STREQ(TechniqueNames[5], "FABMS energy spec");
    EXPECT_STREQ(TechniqueNames[12], "XPS");
    EXPECT_STREQ(TechniqueNames[13], "XRF");
    EXPECT_STREQ(AnalyserModeNames[3], "constant m/delta m");
    EXPECT_STREQ(SignalModeNames[1], "pulse counting");
    EXPECT_STREQ(SputterModeNames[1], "cyclic");
    const char* units[] = {"c/s", "d",  "degree", "eV", "K",  "micro C", "um",    "m/s",     "n",
                           "nA",  "ps", "s",      "u",  "V", "CPSeV",   "nm",    "micro m"};
    for (int i = 0; i < kNumberOfUnits; ++i)
        EXPECT_STREQ(UnitNames[i], units[i]);
    // The list above has 17 units, indexes 0 to 16, so 17 is the first index past the end.
    EXPECT_EQ(GetUnitName(17), nullptr);
    EXPECT_EQ(GetUnitName(-1), nullptr);
}

TEST(VamasVocabulary, FieldNamesKeepTheirSpelling)
{
    EXPECT_STREQ(VamasFieldNames[0], "format identifier");
    EXPECT_STREQ(VamasFieldNames[8], "comment line");
    EXPECT_STREQ(VamasFieldNames[35], "comment line");
    // The misspelt last word is part of the expected text; correcting it here alone fails the
    // test.
    EXPECT_STREQ(VamasFieldNames[59], "analyser pass energy or retard ratio or mass resoltuion");
    EXPECT_STREQ(VamasFieldNames[64], "analyser width x");
    EXPECT_STREQ(VamasFieldNames[101], "end of experiment");
}

struct UnitCase {
    const char* text;
    bool ok;
    int units;
};

TEST(VamasVocabulary, ParseUnitsAnswersExactlyTheUnitTexts)
{
    // Unit names match in either case and with blanks around them, so " EV " gives 3, and blank
    // text gives 1, the index of "d". The count words are stricter: "Counts", "counts" and "c"
    // give 1, but "COUNTS", " counts" and "C" are refused.
    const UnitCase cases[] = {
        {"", true, 1},          {"   ", true, 1},        {"eV", true, 3},       {" EV ", true, 3},
        {"ev", true, 3},        {"D", true, 1},          {"MICRO M", true, 16}, {"micro m", true, 16},
        {"um", true, 6},        {"nm", true, 15},        {"K", true, 4},        {"k", true, 4},
        {"c/s", true, 0},       {"cps", true, 0},        {" CpS ", true, 0},    {"Counts", true, 1},
        {"counts", true, 1},    {"c", true, 1},          {"COUNTS", false, 0},  {" counts", false, 0},
        {"C", false, 0},        {"seconds", false, 0},   {"CPSeV", true, 14},   {"micro C", true, 5},
        {"s", true, 11},        {"S", true, 11},         {"m/s", true, 7},
    };
    for (const UnitCase& c : cases) {
        // Starts from a known unit so that a refused text can be seen to leave it alone.
        e_units units = kUnitsMicroCoulomb;
        EXPECT_EQ(ParseUnits(c.text, units), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(units, c.units) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(units, kUnitsMicroCoulomb) << "output unchanged for \"" << c.text << '"';
        }
    }
}

}  // namespace
