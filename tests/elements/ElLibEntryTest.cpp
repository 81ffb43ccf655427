/*
 * Checks a single library entry on its own: its default values, the text shown and read for each
 * field, its energy on a given scale, and the quantities derived from its transition and source.
 * The derived values build on each other: the asymmetry parameter feeds the angular factor, the
 * factor and the subshell ratio feed the RSF share. The angular factor also depends on the
 * application settings, so its tests hold a settings object for their whole duration, and one test
 * checks the result without it.
 */
#include "ElementTestSupport.h"
#include "geometry/BlockTransform.h"
#include "elements/ElLibEntry.h"
#include "settings/Settings.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Width, RSF and line shape stay at the constructor's defaults, so tests that need other values
// set them afterwards. A kind of 0 is a binding energy, 1 a kinetic energy.
CElLibEntry ElLibEntryLine(const std::string& element, const std::string& transition, int kind, double energy,
                 const std::string& source = "Al")
{
    CElLibEntry entry;
    entry.m_element = element;
    entry.m_transition = transition;
    entry.m_name = element + " " + transition;
    entry.m_kind = kind;
    entry.m_energy = energy;
    entry.m_source = source;
    return entry;
}

double Radians(double degrees)
{
    return degrees * std::acos(-1.0) / 180.0;
}

// Holds a settings object, because without one the angular factor is 1 in all cases. SetMode()
// writes all three switches at once, so nothing is left over from an earlier mode in the same
// test.
class AngularTest : public ::testing::Test {
protected:
    void SetMode(bool correct, bool table, bool fixed_beta)
    {
        m_settings.m_correct_angular_distribution = correct;
        m_settings.m_rsf_source_angle_54_44 = table;
        m_settings.m_jeol_angular_distribution = fixed_beta;
    }
    CScopedSettings m_settings;
};

// The order matters: the first check has to run before the settings object exists. The default
// line shape is read when an entry is constructed, so a changed setting shows only in entries made
// after it.
TEST(ElLibEntry, NewEntriesTakeTheApplicationsDefaultLineShape)
{
    EXPECT_EQ(CElLibEntry().m_line_shape, "GL(30)") << "no application object";
    CScopedSettings settings;
    EXPECT_EQ(CElLibEntry().m_line_shape, "LA(40)");
    settings.m_default_line_shape = "GL(50)";
    EXPECT_EQ(CElLibEntry().m_line_shape, "GL(50)");
    const CElLibEntry entry;
    EXPECT_EQ(entry.m_element, "Empty");
    EXPECT_EQ(entry.m_source, "Mg");
    EXPECT_EQ(entry.m_fwhm, 1.0);
    EXPECT_EQ(entry.m_rsf, 1.0);
}

// A binding energy is shown as stored on the reversed scale and as 1486.6 - 284.8 = 1201.8 on the
// kinetic one. For a kinetic energy it is the other way round: 1486.6 - 1000 = 486.6 on the
// reversed scale, unchanged on the kinetic one.
TEST(ElLibEntry, EnergyTextFollowsTheBlockScale)
{
    const CBlockTransform reversed = eltest::EnergyScale(1486.6);
    const CBlockTransform kinetic = eltest::EnergyScale(1486.6, false);
    struct Case {
        int kind;
        double stored;
        const CBlockTransform* scale;
        const char* shown;
    } cases[] = {
        {0, 284.8, nullptr, "284.8"},   {0, 284.8, &reversed, "284.8"}, {0, 284.8, &kinetic, "1201.8"},
        {1, 1000.0, &reversed, "486.6"}, {1, 1000.0, &kinetic, "1000"},
    };
    for (const Case& c : cases) {
        CElLibEntry entry = ElLibEntryLine("C", "1s", c.kind, c.stored);
        std::string text;
        entry.GetFieldText(kElFieldEnergy, text, c.scale);
        EXPECT_EQ(text, c.shown) << c.kind << " " << c.stored;
        // Without a scale a text is not accepted as an energy, so there is no way back to check.
        if (!c.scale)
            continue;
        // Cleared first, so that the energy compared below can only come from the text.
        entry.m_energy = 0.0;
        entry.SetFieldText(kElFieldEnergy, text, c.scale);
        EXPECT_NEAR(entry.m_energy, c.stored, 1e-9) << "the shown text stores the energy again";
    }

    CElLibEntry entry = ElLibEntryLine("C", "1s", 0, 284.8);
    entry.SetFieldText(kElFieldEnergy, "300", nullptr);
    EXPECT_EQ(entry.m_energy, 284.8) << "without a transform the energy is not taken";
    entry.SetFieldText(kElFieldEnergy, "eV 300", &reversed);
    EXPECT_EQ(entry.m_energy, 284.8) << "a text that does not begin with a number";
    // Neither a binding nor a kinetic energy. The text passed in is left untouched, not emptied,
    // so a caller sees its own old value.
    entry.m_kind = 2;
    std::string text = "kept";
    entry.GetFieldText(kElFieldEnergy, text, &reversed);
    EXPECT_EQ(text, "kept") << "a kind other than BE or KE shows nothing";
}

// Numbers are read from the start of the text, with leading blanks skipped and a unit after them
// ignored. Source, element and transition are trimmed, while name and line shape keep their
// blanks. An unknown field code changes nothing.
TEST(ElLibEntry, FieldTextsOfTheOtherCodes)
{
    CElLibEntry entry = ElLibEntryLine("Si", "2p", 0, 99.3);
    entry.SetFieldText(kElFieldFwhm, "  1.25 eV", nullptr);
    entry.SetFieldText(kElFieldRsf, "x", nullptr);
    entry.SetFieldText(kElFieldName, " Si 2p ", nullptr);
    entry.SetFieldText(kElFieldLineShape, " GL(30) ", nullptr);
    entry.SetFieldText(kElFieldSource, "  Al ", nullptr);
    entry.SetFieldText(kElFieldElement, " Si\t", nullptr);
    entry.SetFieldText(kElFieldTransition, " 2p ", nullptr);
    entry.SetFieldText(9, "ignored", nullptr);
    EXPECT_EQ(entry.m_fwhm, 1.25);
    EXPECT_EQ(entry.m_rsf, 1.0) << "an unreadable number leaves the field";
    EXPECT_EQ(entry.m_name, " Si 2p ");
    EXPECT_EQ(entry.m_line_shape, " GL(30) ");
    EXPECT_EQ(entry.m_source, "Al");
    EXPECT_EQ(entry.m_element, "Si");
    EXPECT_EQ(entry.m_transition, "2p");

    std::string text;
    entry.GetFieldText(kElFieldFwhm, text, nullptr);
    EXPECT_EQ(text, "1.25");
    entry.GetFieldText(42, text, nullptr);
    // The text returned for a field code that the entry does not know.
    EXPECT_EQ(text, "Not Done Yet");

    // Marks the limit for the shown text: 98 characters appear as they are, while 99 are followed
    // by dots. What is shown for this field is therefore not fit to be stored back.
    entry.m_misc = std::string(98, 'm');
    entry.GetFieldText(kElFieldMisc, text, nullptr);
    EXPECT_EQ(text, entry.m_misc);
    entry.m_misc = std::string(99, 'm');
    entry.GetFieldText(kElFieldMisc, text, nullptr);
    EXPECT_EQ(text, std::string(99, 'm') + "...");
}

// The name is cut at the first colon unless that would leave nothing, as for ":oxide". A source
// matches when the entry's own source text occurs in the given label with the same case, so "Al"
// fits "Mono(Al)" but not "al", and an empty source fits any label.
TEST(ElLibEntry, NamesSourcesAndScales)
{
    CElLibEntry entry = ElLibEntryLine("Si", "2p", 0, 99.3);
    entry.m_name = "Si 2p:oxide";
    EXPECT_EQ(entry.GetNameBeforeColon(), "Si 2p");
    entry.m_name = ":oxide";
    EXPECT_EQ(entry.GetNameBeforeColon(), ":oxide");
    entry.m_name = "Si 2p";
    EXPECT_EQ(entry.GetNameBeforeColon(), "Si 2p");

    EXPECT_TRUE(entry.MatchesSource("Mono(Al)"));
    EXPECT_FALSE(entry.MatchesSource("al"));
    entry.m_source = "";
    EXPECT_TRUE(entry.MatchesSource("anything"));

    // A binding energy is turned into 1486.6 - 99.3 = 1387.3 on the scale; the same number marked
    // as kinetic is returned as it stands.
    EXPECT_DOUBLE_EQ(entry.GetEnergyInScale(eltest::EnergyScale(1486.6)), 1486.6 - 99.3);
    entry.m_kind = 1;
    EXPECT_DOUBLE_EQ(entry.GetEnergyInScale(eltest::EnergyScale(1486.6)), 99.3);
}

// The parameter is interpolated linearly between tabulated atomic numbers: for Z 14 it is 0.69 +
// 4/5 * (1.09 - 0.69) = 1.01. The source may be given by name or by its energy, and case does not
// matter in source or transition. A result of -1 means that no value is available.
TEST(ElLibEntry, AsymmetryParameterFromTheTables)
{
    struct Case {
        const char* transition;
        const char* source;
        int z;
        double beta;
    } cases[] = {
        {"2p3/2", "Al", 14, 1.01},     // between 0.69 at Z 10 and 1.09 at Z 15
        {"2p3/2", "Ti", 14, -1.0},     // no table for the source
        {"1s", "mg", 6, 2.0},          // s lines for every shell
        {"3d5/2", "1253.6 eV", 47, 1.194},
        {"2p", "Al", 80, 0.80},        // extrapolated beyond Z 30
        {"7p", "Al", 90, -1.0},        // no row
        {"KLL", "Al", 8, -1.0},        // no shell number
        {"4F7/2", "1486.6", 79, 1.032},   // Al 4f row, Z 75 to 80
    };
    for (const Case& c : cases) {
        // The element "X" does not exist, which shows that the atomic number comes from the
        // argument and not from the entry.
        const CElLibEntry entry = ElLibEntryLine("X", c.transition, 0, 100.0, c.source);
        EXPECT_NEAR(entry.GetAsymmetryBeta(c.z), c.beta, 1e-12) << c.transition << " " << c.source;
    }
}

// At the magic angle cos^2 is 1/3, so P = 3 cos^2 - 1 is zero and the asymmetry parameter drops
// out. Modes 0 to 3 are no correction, the correction, the table mode, and the correction with a
// fixed parameter.
TEST_F(AngularTest, FactorIsOneAtTheMagicAngleInEveryMode)
{
    const CElLibEntry si = ElLibEntryLine("Si", "2p3/2", 0, 99.3, "Al");
    const double magic = std::acos(1.0 / std::sqrt(3.0));
    for (int mode = 0; mode < 4; ++mode) {
        SetMode(mode == 1 || mode == 3, mode == 2, mode == 3);
        EXPECT_NEAR(si.AngularAsymmetryFactor(magic), 1.0, 1e-12) << mode;
        // 54.74 degrees is the rounded angle, where P is about -0.0002 and not zero, hence the
        // wider tolerance.
        EXPECT_NEAR(si.AngularAsymmetryFactor(Radians(54.74)), 1.0, 1e-4) << mode;
    }
}

// At 90 degrees P is -1. The correction then gives (1 + 1.01 / 4) / 1.5, about 0.835, and the
// table mode the inverse, about 1.198.
TEST_F(AngularTest, CorrectionAndTableModesAreReciprocal)
{
    const CElLibEntry si = ElLibEntryLine("Si", "2p3/2", 0, 99.3, "Al");
    const double beta = 1.01;
    const double ninety = Radians(90.0);  // P = -1

    SetMode(0, 0, 0);
    EXPECT_EQ(si.AngularAsymmetryFactor(ninety), 1.0);
    SetMode(1, 0, 0);
    EXPECT_NEAR(si.AngularAsymmetryFactor(ninety), (1.0 + beta / 4.0) / 1.5, 1e-12);
    SetMode(0, 1, 0);
    EXPECT_NEAR(si.AngularAsymmetryFactor(ninety), 1.5 / (1.0 + beta / 4.0), 1e-12);
    SetMode(1, 0, 1);
    // With the fixed parameter there is no division by 1.5, and the tables are not used. That is
    // why the Ti source, which has no table, gives the same 1.25 on the next check.
    EXPECT_NEAR(si.AngularAsymmetryFactor(ninety), 1.25, 1e-12) << "fixed beta: 1 - P/4";
    EXPECT_NEAR(ElLibEntryLine("Ti", "2p3/2", 0, 454.0, "Ti").AngularAsymmetryFactor(ninety), 1.25, 1e-12);

    // The same line with a source that has no table: no parameter is available, so both modes fall
    // back to a factor of 1.
    const CElLibEntry untabulated = ElLibEntryLine("Si", "2p3/2", 0, 99.3, "Ti");
    SetMode(1, 0, 0);
    EXPECT_EQ(untabulated.AngularAsymmetryFactor(ninety), 1.0);
    SetMode(0, 1, 0);
    EXPECT_EQ(untabulated.AngularAsymmetryFactor(ninety), 1.0);

    SetMode(1, 0, 0);
    // At 0 degrees P is 2 and the normalising term 1 - P / 2 is zero. The factor is then 0, so an
    // RSF multiplied by it becomes 0 too.
    EXPECT_NEAR(si.AngularAsymmetryFactor(0.0), 0.0, 1e-12) << "the normalising term vanishes at 0 degrees";
    // A huge or negative angle counts as not known, and the RSF stays as it is.
    EXPECT_EQ(si.AngularAsymmetryFactor(1e37), 1.0) << "unknown angle";
    EXPECT_EQ(si.AngularAsymmetryFactor(-0.5), 1.0);
}

// A plain TEST on purpose: the fixture above would create the settings object whose absence is
// checked here.
TEST(ElLibEntry, AngularFactorIsOneWithoutApplication)
{
    EXPECT_EQ(ElLibEntryLine("Si", "2p3/2", 0, 99.3, "Al").AngularAsymmetryFactor(Radians(90.0)), 1.0);
}

// A definition needs the lower-case word and all three numbers. It may stand anywhere in the text,
// with other words before and after it and with blanks inside the brackets.
TEST(ElLibEntry, DoubletDefinitionsAndShares)
{
    CElLibEntry entry = ElLibEntryLine("Si", "2p", 0, 99.3);
    struct Case {
        const char* misc;
        bool complete;
    } cases[] = {
        {"doublet(1.2,0.5,1)", true},
        {"oxide doublet( 0.6 , 0.5 , 1 ) tail", true},
        {"doublet(1.2,0.5)", false},
        {"Doublet(1.2,0.5,1)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        entry.m_misc = c.misc;
        EXPECT_EQ(entry.HasDoublet(), c.complete) << c.misc;
    }
    entry.m_misc = "x doublet( 0.6 , 0.5 , 1 )";
    double s = 0, r = 0, w = 0;
    ASSERT_TRUE(entry.GetDoubletDefinition(s, r, w));
    EXPECT_EQ(s, 0.6);
    EXPECT_EQ(r, 0.5);
    EXPECT_EQ(w, 1.0);

    // The ratio is weaker over stronger line, following the 2j + 1 occupations: 2/4 for p, 4/6 for
    // d and 6/8 for f. The letter must follow the shell number, so "p1" and "KLL" give 1, as does
    // an s line, which does not split.
    const struct {
        const char* transition;
        double ratio;
    } ratios[] = {{"2p3/2", 0.5}, {"3D", 2.0 / 3.0}, {"4f7/2", 0.75}, {"2s", 1.0}, {"KLL", 1.0}, {"p1", 1.0}};
    for (const auto& c : ratios) {
        entry.m_transition = c.transition;
        EXPECT_DOUBLE_EQ(entry.GetSubshellAreaRatio(), c.ratio) << c.transition;
    }

    entry.m_transition = "2p";
    entry.m_rsf = 3.0;
    double rsf = 0, uncorrected = 0;
    // With a ratio of 0.5 the RSF of 3 is divided into 3 / 1.5 = 2 for the main line and 1 for the
    // partner. No settings object exists here, so the angle has no influence.
    entry.GetRsfShare(1e37, false, rsf, uncorrected);
    EXPECT_DOUBLE_EQ(rsf, 2.0);
    EXPECT_DOUBLE_EQ(uncorrected, 2.0);
    entry.GetRsfShare(1e37, true, rsf, uncorrected);
    EXPECT_DOUBLE_EQ(rsf, 1.0);
}

}  // namespace
