/*
 * Checks the in-memory experiment header, CVamasExp, without reading or writing any text. Each
 * test builds a header through its setters and add calls, then compares what the getters return.
 * Much of the work is on the spectral region list, whose order code decides where an added name
 * lands: 1 keeps the order of arrival, 2 reverses it, 3 sorts by name and 4 sorts by energy. The
 * order code is also kept in the application's settings, where a header built later finds it. The
 * remaining tests fix which members survive a copy, an assignment or a reset.
 */
#include "settings/Settings.h"
#include "geometry/BlockTransform.h"
#include "elements/ElementLib.h"
#include "vamas/VamasExp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

std::vector<std::string> Names(const CVamasExp& e)
{
    return e.GetSpectralRegionNames();
}

TEST(VamasExp, DefaultHeader)
{
    const CVamasExp e;
    std::string text;
    e.GetInstitutionIdentifier(text);
    EXPECT_EQ(text, "Not Specified");
    e.GetExperimentIdentifier(text);
    EXPECT_EQ(text, "Not Specified");
    EXPECT_EQ(e.GetExperimentMode(), kModeNORM);
    EXPECT_EQ(e.GetScanMode(), kScanRegular);
    EXPECT_EQ(e.GetNumberOfCommentLines(), 0);
    EXPECT_EQ(e.GetNumberOfExperimentalVariables(), 0);
    EXPECT_TRUE(Names(e).empty());
    EXPECT_EQ(e.GetSpectralRegionOrder(), 1);
}

TEST(VamasExp, SpectralRegionOrderModes)
{
    CVamasExp e;
    // The second name differs only by its outer blanks. These are trimmed before the duplicate
    // test, so the list still holds one entry.
    e.AddSpectralRegion("C 1s");
    e.AddSpectralRegion("  C 1s ");
    EXPECT_EQ(Names(e), (std::vector<std::string>{"C 1s"}));
    e.AddSpectralRegion("c 1s");
    EXPECT_EQ(Names(e).size(), 2u) << "the duplicate test is case-sensitive";

    CVamasExp reverse;
    reverse.SetSpectralRegionOrder(2);
    for (const char* n : {"A", "B", "C"})
        reverse.AddSpectralRegion(n);
    EXPECT_EQ(Names(reverse), (std::vector<std::string>{"C", "B", "A"}));

    // Case is ignored when sorting by name: "c 1s" lands between "Ag 3d" and "O 1s". A plain
    // character comparison would put it last, as lower-case letters follow capitals.
    CVamasExp alpha;
    alpha.SetSpectralRegionOrder(3);
    alpha.AddSpectralRegion("Ag 3d");
    alpha.AddSpectralRegion("O 1s");
    alpha.AddSpectralRegion("c 1s");
    EXPECT_EQ(Names(alpha), (std::vector<std::string>{"Ag 3d", "c 1s", "O 1s"}));
    alpha.SetSpectralRegionOrder(1);
    EXPECT_EQ(alpha.GetSpectralRegionSortValues().size(), 3u);
}

TEST(VamasExp, EnergyOrderWithoutLibraryEntries)
{
    // With an empty library the name itself must supply the sort value. A "KE=" name gives its
    // number, whatever its case or blanks, "Valence Band" gives 1e200 and an unknown name -1e200,
    // so those two end up at opposite ends.
    const CElementLib lib;
    CVamasExp e;
    e.SetRegionLibrary(&lib);
    e.SetSpectralRegionOrder(4);
    e.AddSpectralRegion("KE=500");
    e.AddSpectralRegion("Valence Band");
    e.AddSpectralRegion("ke = 100");
    e.AddSpectralRegion("Mystery");
    EXPECT_EQ(Names(e), (std::vector<std::string>{"Mystery", "ke = 100", "KE=500", "Valence Band"}));
    EXPECT_EQ(e.GetSpectralRegionSortValues(), (std::vector<double>{-1e200, 100.0, 500.0, 1e200}));
}

TEST(VamasExp, EnergyOrderTakesLibraryEnergiesFirst)
{
    CElementLib lib;
    for (const auto& [element, transition, energy] :
         {std::tuple{"C", "1s", 284.8}, std::tuple{"O", "1s", 531.0}, std::tuple{"Ag", "3d", 368.3}}) {
        CElLibEntry entry;
        entry.m_element = element;
        entry.m_transition = transition;
        entry.m_name = std::string(element) + " " + transition;
        entry.m_energy = energy;
        entry.m_source = "Al";
        lib.m_entries.push_back(entry);
    }
    CBlockTransform kinetic;
    kinetic.SetDataMapping(0, 1486.6, 0, 1.0);
    kinetic.SetRescaleXAxis(0);
    ASSERT_TRUE(lib.BuildIndex("Al", &kinetic));
    // The expected energies are read back from the indexed library instead of being written as
    // constants, so the test does not depend on how the transform changes them.
    double c1s = 0.0, o1s = 0.0, ag3d = 0.0;
    ASSERT_TRUE(lib.GetEnergyByName("C 1s", c1s));
    ASSERT_TRUE(lib.GetEnergyByName("O 1s", o1s));
    ASSERT_TRUE(lib.GetEnergyByName("Ag 3d", ag3d));
    // Equal energies would let the later comparison pass even if names were matched to the wrong
    // entry.
    ASSERT_NE(c1s, o1s);

    CVamasExp e;
    e.SetRegionLibrary(&lib);
    e.SetSpectralRegionOrder(4);
    // "c1s" must find the entry "C 1s". The two large KE values check sign and exponent, and still
    // fall between the -1e200 and 1e200 end markers.
    for (const char* name : {"Valence Band", "c1s", "Mystery", "O 1s", "Ag 3d", "KE=1e6", "KE=-1e6"})
        e.AddSpectralRegion(name);
    // Library names take their line's energy (matched without blanks or
    // case); the others keep their own rules.
    const std::map<std::string, double> expected = {
        {"c1s", c1s},          {"O 1s", o1s},      {"Ag 3d", ag3d},         {"Mystery", -1e200},
        {"KE=-1e6", -1e6},     {"KE=1e6", 1e6},    {"Valence Band", 1e200},
    };
    const std::vector<std::string> names = Names(e);
    const std::vector<double> values = e.GetSpectralRegionSortValues();
    ASSERT_EQ(names.size(), expected.size());
    ASSERT_EQ(values.size(), expected.size());
    // Values are looked up by name, as the order of the regions depends on the library energies.
    // That the list is in ascending order is checked separately.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(values[i], expected.at(names[i])) << names[i];
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(VamasExp, SetSpectralRegionOrderIsRememberedByTheApplication)
{
    CScopedSettings settings;
    CVamasExp e;
    e.SetSpectralRegionOrder(3);
    const CVamasExp later;
    EXPECT_EQ(later.GetSpectralRegionOrder(), 3);
    EXPECT_EQ(settings.m_browser_column_order, 3);
}

TEST(VamasExp, ReorderSpectralRegions)
{
    CVamasExp e;
    for (const char* n : {"A", "B", "C", "D"})
        e.AddSpectralRegion(n);
    // Four regions have indices 0 to 3, so 4 is refused with 0 and the list stays as it was. A
    // repeated index is refused too.
    EXPECT_EQ(e.ReorderSpectralRegions({4}), 0);
    EXPECT_EQ(Names(e), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(e.ReorderSpectralRegions({1, 1}), 0);
    // A partial list is enough: the named regions come first and the rest follow in their old
    // order. {2, 0} on A, B, C, D takes C and A, then B and D.
    EXPECT_EQ(e.ReorderSpectralRegions({2, 0}), 1);
    EXPECT_EQ(Names(e), (std::vector<std::string>{"C", "A", "B", "D"}));
    e.UpdateNumberOfSpectralRegions();
    EXPECT_EQ(e.GetNumberOfSpectralRegions(), 4);
    // A header without region names still counts one region after the update, not zero.
    CVamasExp empty;
    empty.UpdateNumberOfSpectralRegions();
    EXPECT_EQ(empty.GetNumberOfSpectralRegions(), 1);
}

TEST(VamasExp, CopyAndResetForProfile)
{
    CVamasExp e;
    e.SetExperimentMode(kModeMAP);
    e.SetInstitutionIdentifier("Lab");
    e.AddCommentLine("one");
    e.AddExperimentalVariable("Etch Time", kUnitsSecond);
    for (const char* n : {"A", "B", "C"})
        e.AddSpectralRegion(n);
    e.SetLabelVariableIndex(1);
    e.SetBrowserOrderState(1);
    e.m_matrix_flag = 1;
    CVamasExp copy(e);
    EXPECT_EQ(copy.GetExperimentMode(), kModeMAP);
    EXPECT_EQ(copy.GetNumberOfExperimentalVariables(), 1);
    EXPECT_EQ(copy.GetNumberOfCommentLines(), 1);
    EXPECT_EQ(Names(copy).size(), 3u);
    // The browser order state and the matrix flag were both 1 in the source, but a copy starts
    // with them at 0.
    EXPECT_EQ(copy.GetBrowserOrderState(), 0);
    EXPECT_EQ(copy.GetMatrixFlag(), 0);
    CVamasExp assigned;
    assigned.SetLabelVariableIndex(5);
    assigned = e;
    EXPECT_EQ(assigned.GetLabelVariableIndex(), 5) << "not taken from the source";
    // Self-assignment must not empty the lists before they are copied.
    assigned = assigned;
    EXPECT_EQ(assigned.GetNumberOfCommentLines(), 1);

    // Source and target are the same object here, so the identifiers must outlive the reset. The
    // mode and scan mode change, and the lists are emptied.
    e.ResetForProfile(e);
    EXPECT_EQ(e.GetExperimentMode(), kModeSDPSV);
    EXPECT_EQ(e.GetScanMode(), kScanIrregular);
    EXPECT_TRUE(Names(e).empty());
    std::string text;
    e.GetInstitutionIdentifier(text);
    EXPECT_EQ(text, "Lab");
    EXPECT_EQ(e.GetNumberOfCommentLines(), 0);
    // Both add calls return the new count, so 1 shows that nothing was left over from before the
    // reset.
    EXPECT_EQ(e.AddCommentLine("x"), 1);
    EXPECT_EQ(e.AddExperimentalVariable("y", kUnitsDimensionless), 1);
}

TEST(VamasExp, ExperimentalVariables)
{
    CVamasExp e;
    EXPECT_EQ(e.AddExperimentalVariable("a", kUnitsEV), 1);
    EXPECT_EQ(e.AddExperimentalVariable("b", kUnitsSecond), 2);
    // Setting replaces the whole list, so the two earlier variables give way to one. Indices start
    // at 0, which makes 1 out of range afterwards.
    e.SetExperimentalVariable("only", kUnitsDimensionless);
    EXPECT_EQ(e.GetNumberOfExperimentalVariables(), 1);
    std::string label;
    e_units units;
    EXPECT_TRUE(e.GetExperimentalVariable(0, label, units));
    EXPECT_EQ(label, "only");
    EXPECT_FALSE(e.GetExperimentalVariable(1, label, units));
    e.ClearExperimentalVariables();
    EXPECT_EQ(e.GetNumberOfExperimentalVariables(), 0);
}

}  // namespace
