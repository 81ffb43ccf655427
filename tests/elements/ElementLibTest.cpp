/*
 * Checks the library and the sorted index that its searches, field texts, edits and line
 * collections work through. The index holds the entries that fit a source, each with an energy on
 * one common scale, so a position in it is not an entry number. BuildIndex() has to run before
 * those calls, and its result depends on the source name passed in, on the active view or on
 * neither. When neither is there, the library uses its stored scale, on which binding energies are
 * negative.
 */
#include "ElementTestSupport.h"
#include "elements/ElementLib.h"
#include "platform/StringUtil.h"

#include <gtest/gtest.h>

namespace {

using eltest::FakeView;

// The element is the name up to the first blank, "C" for "C 1s"; a name without a blank becomes
// the element as a whole.
CElLibEntry ElementLibLine(const std::string& name, int kind, double energy, const std::string& source,
                 const std::string& transition = "1s")
{
    CElLibEntry entry;
    entry.m_name = name;
    entry.m_element = name.substr(0, name.find(' '));
    entry.m_transition = transition;
    entry.m_kind = kind;
    entry.m_energy = energy;
    entry.m_source = source;
    return entry;
}

// A mix of sources, kinds and transitions, so that each source picks a different subset. Tests
// below address the entries by number, for example 2 for O 1s and 3 for O KLL, so the order must
// stay.
CElementLib SourcesLibrary()
{
    CElementLib lib;
    lib.m_entries = {
        ElementLibLine("C 1s", 0, 284.8, "Al"),
        ElementLibLine("C 1s", 0, 284.8, "Mg"),
        ElementLibLine("O 1s", 0, 531.0, "Al"),
        ElementLibLine("O KLL", 1, 510.0, "Any", "KLL"),
        ElementLibLine("Ag 3d5/2", 0, 368.2, "Ag", "3d5/2"),
        ElementLibLine("Cu LMM", 1, 918.0, "S(5)", "LMM"),
        ElementLibLine("C KVV", 1, 263.0, "gun", "KVV"),
    };
    return lib;
}

// Writes the index in its sorted order as "name@energy", so one comparison checks selection, order
// and scale. %g keeps six significant digits, which hides the rounding error of the subtractions.
std::vector<std::string> IndexedNames(const CElementLib& lib)
{
    std::vector<std::string> names;
    for (const CElIndex& pair : lib.m_index)
        names.push_back(lib.m_entries[pair.m_entry].m_name + "@" + qx::Format("%g", pair.m_energy));
    return names;
}

// A symbol is matched as a whole and without regard to case, and blanks around it are not removed.
// Number 101 answers to both "Mv" and "Md" but is returned as "Mv". Zero means not found.
TEST(ElementLib, SymbolTable)
{
    const struct {
        const char* text;
        int z;
    } cases[] = {{"Fe", 26}, {"FE", 26}, {"fe", 26}, {"H", 1}, {"He", 2}, {"Mv", 101}, {"Md", 101}, {"Lr", 103},
                 {"Xx", 0},  {"D", 0},   {"Fe2", 0}, {"Fe ", 0}, {" Fe", 0}, {"", 0}, {"1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CElementLib::GetAtomicNumber(c.text), c.z) << "'" << c.text << "'";
    EXPECT_EQ(CElementLib::GetElementSymbol(101), "Mv");
    EXPECT_EQ(CElementLib::GetElementSymbol(26), "Fe");
    EXPECT_EQ(CElementLib::GetElementSymbol(0), "Unknown");
    EXPECT_EQ(CElementLib::GetElementSymbol(104), "Unknown");
    std::vector<std::string> symbols;
    CElementLib::GetElementSymbols(symbols);
    ASSERT_EQ(symbols.size(), 103u);
    // Goes from number to symbol and back for the whole table. The list starts with number 1,
    // hence the index z - 1.
    for (int z = 1; z <= 103; ++z)
        EXPECT_EQ(CElementLib::GetAtomicNumber(symbols[z - 1]), z) << symbols[z - 1];
    EXPECT_EQ(CElementLib::GetAverageAtomicMass(" fe "), 55.8458);
    EXPECT_EQ(CElementLib::GetAverageAtomicMass("H"), -1.0);
}

// With no source and no view the index takes the Al entries and those marked "Any". Negating the
// binding energies lets both kinds share one ascending order: -531, -284.8, then the kinetic 510.
TEST(ElementLib, IndexWithoutActiveViewUsesStoredScale)
{
    CElementLib lib = SourcesLibrary();
    EXPECT_TRUE(lib.MatchesIndexSource("anything")) << "a new library matches every source";
    lib.BuildIndex("", nullptr);
    EXPECT_EQ(lib.m_stored_scale, 1);
    EXPECT_EQ(lib.m_index_source, "Al");
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"O 1s@-531", "C 1s@-284.8", "O KLL@510"}));

    std::string text;
    // Position 1 has the index energy -284.8, but the text shows the entry's stored value without
    // the sign.
    EXPECT_TRUE(lib.GetIndexedFieldText(1, kElFieldEnergy, text));
    EXPECT_EQ(text, "284.8") << "stored energies on the stored scale";
    // The index has three entries, so position 3 is one past the end. The call fails and sets the
    // text to a single blank, overwriting what was there.
    EXPECT_FALSE(lib.GetIndexedFieldText(3, kElFieldName, text));
    EXPECT_EQ(text, " ");

    lib.AddEntry("X", "C", 12.0, "SIMS", "", 0.1);
    EXPECT_EQ(lib.m_entries.size(), 7u) << "no new entries on the stored scale";
}

// Naming a source gives the scale its photon energy: with Al, O 1s moves to 1486.6 - 531 = 955.6.
// Kinetic entries keep their energy, so the order differs from that on the stored scale.
TEST(ElementLib, IndexForANamedSourceSortsOnItsScale)
{
    CElementLib lib = SourcesLibrary();
    lib.BuildIndex("Al", nullptr);
    EXPECT_EQ(lib.m_stored_scale, 0);
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"O KLL@510", "O 1s@955.6", "C 1s@1201.8"}));
    EXPECT_TRUE(lib.MatchesIndexSource("Mono(Al)"));
    // Makes the library forget its source, so that a caller who asks whether the index still fits
    // is told to build it again.
    lib.ForceIndexRebuild();
    EXPECT_FALSE(lib.MatchesIndexSource("Mono(Al)"));

    // The source is found inside the label: "Ag" in "Mono(Ag)". The energy is 2984.2 - 368.2 =
    // 2616.
    lib.BuildIndex("Mono(Ag)", nullptr);
    EXPECT_EQ(lib.m_index_source, "Ag");
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"O KLL@510", "Ag 3d5/2@2616"}));

    lib.BuildIndex("Magnesium", nullptr);
    EXPECT_EQ(lib.m_index_source, "Mg");
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"C 1s@-284.8", "O KLL@510"})) << "offset unchanged";

    // The scale's 1000 eV would put C 1s at 715.2. The result of 968.8 is 1253.6 - 284.8, so the
    // energy of the named source goes before that of the scale.
    const CBlockTransform scale = eltest::EnergyScale(1000.0);
    lib.BuildIndex("Mg", &scale);
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"O KLL@510", "C 1s@968.8"}));
    lib.BuildIndex("PHI1253 Mg", &scale);
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"O KLL@510", "C 1s@968.8"}));
    // A name that fits no known source leaves only the entry marked "Any".
    lib.BuildIndex("Unknown", &scale);
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"O KLL@510"}));

    lib.m_entries.push_back(ElementLibLine("N KLL", 1, 380.0, "", "KLL"));
    lib.BuildIndex("Al", nullptr);
    // The three entries found for Al before, plus N KLL counted twice.
    EXPECT_EQ(lib.GetIndexCount(), 5) << "a kinetic line of every source is indexed twice";
}

TEST(ElementLib, IndexFollowsTheActiveBlocksSource)
{
    // Being in scope is enough for the view to take effect: BuildIndex() gets neither a source nor
    // a scale below and still finds the block's data.
    FakeView view;
    view.transform = eltest::EnergyScale(1486.6);
    eltest::MakeAlBlock(view.block);
    CElementLib lib = SourcesLibrary();

    // The first two rows differ only in the technique, which decides whether an electron gun
    // becomes an S(n) source. The number follows from the energy: 5 gives 5, 10000 gives 10 and
    // 3001 gives 3, while 7000 fits none and the label is used as it is. "Mono" names no element,
    // so Al is found from the 1486.6 eV.
    const struct {
        const char* label;
        int technique;
        double energy;
        const char* source;
    } cases[] = {
        {"electron gun", 1, 5.0, "S(5)"},
        {"electron gun", 12, 5.0, "electron gun"},
        {"Auger gun", 0, 10000.0, "S(10)"},
        {"Auger gun", 0, 7000.0, "Auger gun"},
        {"ElectronGunDummy", 1, 3001.0, "S(3)"},
        {"Aluminium Ka", 12, 1486.6, "Al"},
        {"Magnesium", 12, 1253.6, "Mg"},
        {"Mono(Ag)", 12, 2984.2, "Ag"},
        {"Mono", 12, 1486.6, "Al"},
    };
    for (const auto& c : cases) {
        view.block->SetAnalysisSourceLabel(c.label);
        view.block->SetTechnique(c.technique);
        view.block->SetSourceEnergy(c.energy);
        lib.BuildIndex("", nullptr);
        EXPECT_EQ(lib.m_stored_scale, 0);
        EXPECT_EQ(lib.m_index_source, c.source) << c.label;
    }
    // Set again because the loop left the block with its last case. S(5) now picks the Cu LMM
    // entry; with the other technique the source is the label itself, which contains "gun" and so
    // picks C KVV.
    view.block->SetAnalysisSourceLabel("electron gun");
    view.block->SetTechnique(1);
    view.block->SetSourceEnergy(5.0);
    lib.BuildIndex("", nullptr);
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"O KLL@510", "Cu LMM@918"}));
    view.block->SetTechnique(12);
    lib.BuildIndex("", nullptr);
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"C KVV@263", "O KLL@510"}));

    view.block.reset();
    lib.BuildIndex("", nullptr);
    EXPECT_EQ(lib.m_stored_scale, 1) << "a transform without a block";
}

// Five kinetic lines, so the index energies equal the stored ones and position n has the energy 10
// * (n + 1). A value beyond either end gives the end position, an exact one its own position, and
// a value in between one of its two neighbours: 25 gives the lower, 44 the upper.
TEST(ElementLib, FindByEnergyBisects)
{
    CElementLib lib;
    for (double e : {10.0, 20.0, 30.0, 40.0, 50.0})
        lib.m_entries.push_back(ElementLibLine("C 1s", 1, e, "Any"));
    lib.BuildIndex("Al", nullptr);
    const struct {
        double energy;
        int position;
    } cases[] = {{5, 0}, {60, 4}, {10, 0}, {20, 1}, {50, 4}, {25, 1}, {35, 2}, {44, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(lib.FindIndexByEnergy(c.energy), c.position) << c.energy;

    CElementLib one;
    one.m_entries.push_back(ElementLibLine("C 1s", 1, 10.0, "Any"));
    one.BuildIndex("Al", nullptr);
    EXPECT_EQ(one.FindIndexByEnergy(10.0), -1);
}

// The kinetic energies rise in the order of the list, so index positions equal entry numbers here.
// The names are close variants, to show which form wins.
TEST(ElementLib, FindByNameExactThenFuzzy)
{
    CElementLib lib;
    lib.m_entries = {ElementLibLine("Si 2p:oxide", 1, 100.0, "Any"), ElementLibLine("Si 2p1/2", 1, 101.0, "Any"),
                     ElementLibLine("Si 2s", 1, 150.0, "Any"), ElementLibLine("si2s", 1, 151.0, "Any")};
    lib.BuildIndex("Al", nullptr);
    // A start value that no search returns, so an unwritten result would be noticed.
    int position = -2;
    // Case and blanks are ignored, so both "Si 2s" and "si2s" match and the later one wins.
    EXPECT_TRUE(lib.FindIndexByName("SI 2S", position));
    EXPECT_EQ(position, 3) << "the last exact match";
    lib.FindIndexByName("Si 2p", position);
    EXPECT_EQ(position, 0) << "the name before the colon";
    lib.FindIndexByName("Si2p1", position);
    EXPECT_EQ(position, 1) << "Si 2p1/2 without its /2";
    // The fuzzy search also returns the text it matched, without a "/2" at the end or the part
    // after a colon. It accepts the part after the colon as a search text too, so "oxide" finds
    // entry 0.
    EXPECT_EQ(lib.FindIndexByNameFuzzy("si 2p1", position), "Si 2p1");
    EXPECT_EQ(lib.FindIndexByNameFuzzy("oxide", position), "Si 2p");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(lib.FindIndexByNameFuzzy("", position), "Si 2p1") << "a name without colon has an empty tail";
    EXPECT_EQ(position, 1);
    lib.FindIndexByName("Fe 2p", position);
    EXPECT_EQ(position, -1);

    double energy = 0.0;
    EXPECT_TRUE(lib.GetEnergyByName("si 2s", energy));
    // Again the later of the two matching entries, 151 and not 150.
    EXPECT_EQ(energy, 151.0);
    EXPECT_FALSE(lib.GetEnergyByName("Fe 2p", energy));
}

// On the Al scale the index order is Fe LMM at 703, Fe 2p3/2 at 779.9, O 1s at 955.6 and Fe 3p at
// 1433.9. The library itself has Fe 2p3/2 first, so the order of a result shows which of the two
// was walked.
TEST(ElementLib, CollectionsFollowTheIndex)
{
    CElementLib lib;
    lib.m_entries = {ElementLibLine("Fe 2p3/2", 0, 706.7, "Al", "2p3/2"), ElementLibLine("Fe LMM", 1, 703.0, "Any", "LMM"),
                     ElementLibLine("Fe 3p", 0, 52.7, "Al", "3p"), ElementLibLine("O 1s", 0, 531.0, "Al")};
    lib.m_entries[0].m_rsf = 16.4;
    // A width of -1 is the mark that CollectMarkedLines() leaves out; the other collections ignore
    // it and return the entry.
    lib.m_entries[0].m_fwhm = -1.0;
    lib.BuildIndex("Al", nullptr);

    std::vector<std::string> names, transitions;
    std::vector<double> energies, rsfs, fwhms;
    lib.CollectLinesOfElement("FE", names, transitions, energies, rsfs, false);
    EXPECT_EQ(names, (std::vector<std::string>{"Fe LMM", "Fe 2p3/2", "Fe 3p"}));
    EXPECT_EQ(energies, (std::vector<double>{703.0, 1486.6 - 706.7, 1486.6 - 52.7}));
    // With the last argument true the kinetic line Fe LMM is left out.
    lib.CollectLinesOfElement("Fe", names, transitions, energies, rsfs, true);
    EXPECT_EQ(transitions, (std::vector<std::string>{"2p3/2", "3p"}));
    EXPECT_EQ(rsfs, (std::vector<double>{16.4, 1.0}));

    // The elements come in the order they are asked for, and the index order holds only within
    // each: O 1s stands first although it lies above two of the Fe lines.
    lib.CollectElementLines({"o", "Fe"}, names, energies, rsfs);
    EXPECT_EQ(names, (std::vector<std::string>{"O 1s", "Fe LMM", "Fe 2p3/2", "Fe 3p"}));
    lib.CollectLinesWithIntensity({"Fe"}, names, energies, fwhms, rsfs);
    EXPECT_EQ(fwhms, (std::vector<double>{1.0, -1.0, 1.0}));
    // Fe 3p comes before O 1s here, which is the order of the library and not that of the index.
    lib.CollectMarkedLines(energies, fwhms, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Fe LMM", "Fe 3p", "O 1s"})) << "entries with a FWHM above -1";
    EXPECT_EQ(energies, (std::vector<double>{703.0, 52.7, 531.0})) << "stored energies";

    // The value already in the list must be gone afterwards: the call replaces the contents and
    // does not add to them. A blank transition also succeeds, with an empty list.
    std::vector<int> positions{7};
    EXPECT_TRUE(lib.CollectTransitionPositions(" 3P ", positions));
    EXPECT_EQ(positions, (std::vector<int>{1434})) << "index energy 1433.9 to the nearest integer";
    EXPECT_TRUE(lib.CollectTransitionPositions(" ", positions));
    EXPECT_TRUE(positions.empty());
}

// Edits go through index positions, here 0 for O KLL, 1 for O 1s and 2 for C 1s. The test also
// follows the modified flag, which stays 0 through the changes of the misc text and is set by a
// deletion and by a new line shape.
TEST(ElementLib, EditingIndexedEntries)
{
    CElementLib lib = SourcesLibrary();
    lib.BuildIndex("Al", nullptr);
    ASSERT_EQ(lib.m_entries[lib.m_index[1].m_entry].m_name, "O 1s");

    EXPECT_TRUE(lib.SetIndexedMisc(1, "  doublet(1,0.5,1)  "));
    std::string misc;
    lib.GetIndexedMisc(1, misc);
    EXPECT_EQ(misc, "doublet(1,0.5,1)");
    lib.GetIndexedMisc(99, misc);
    EXPECT_EQ(misc, " ");
    EXPECT_FALSE(lib.SetIndexedMisc(-1, "x"));
    // Longer than the text for display may be: this call returns the stored text in full, so it
    // can be edited and stored again.
    const std::string long_misc(120, 'x');
    lib.SetIndexedMisc(2, long_misc);
    lib.GetIndexedMisc(2, misc);
    EXPECT_EQ(misc, long_misc) << "never shortened";

    // Works on the whole library and not on the index, so the Mg entry changes as well. Element
    // and transition are compared without regard to case. The long text stored in entry 0 is
    // replaced because it holds no doublet definition; the second call finds one and changes
    // nothing.
    lib.SetMiscOfDoubletLines("c", "1S", "doublet(2,0.5,1)");
    EXPECT_EQ(lib.m_entries[0].m_misc, "doublet(2,0.5,1)");
    EXPECT_EQ(lib.m_entries[1].m_misc, "doublet(2,0.5,1)");
    lib.SetMiscOfDoubletLines("C", "1s", "doublet(9,9,9)");
    EXPECT_EQ(lib.m_entries[0].m_misc, "doublet(2,0.5,1)") << "a definition already there stays";
    EXPECT_EQ(lib.m_modified, 0);

    // The index has three positions, so 7 is out of range and nothing is removed, although the
    // library has seven entries.
    lib.DeleteIndexedEntry(7);
    EXPECT_EQ(lib.m_entries.size(), 7u);
    EXPECT_EQ(lib.m_modified, 0);
    // Removing entry 2 moves the later entries down by one, so entry numbers kept in the index
    // would point to the wrong lines. The loop below checks that each position again leads to a
    // valid entry.
    lib.DeleteIndexedEntry(1);  // O 1s
    EXPECT_EQ(lib.m_entries.size(), 6u);
    EXPECT_EQ(lib.m_modified, 1);
    for (int i = 0; i < lib.GetIndexCount(); ++i) {
        const int entry = lib.GetEntryIndex(i);
        ASSERT_GE(entry, 0);
        EXPECT_NE(lib.m_entries[entry].m_name, "O 1s");
    }
    // The index was built anew by the deletion. With no view active it is now on the stored scale,
    // no longer on the Al scale chosen at the start.
    EXPECT_EQ(IndexedNames(lib), (std::vector<std::string>{"C 1s@-284.8", "O KLL@510"}));

    lib.m_modified = 0;
    // The text is stored as given, blanks included, in each entry.
    EXPECT_TRUE(lib.SetAllLineShapes(" GL(10) "));
    EXPECT_EQ(lib.m_entries[3].m_line_shape, " GL(10) ");
    EXPECT_EQ(lib.m_modified, 1);
    // This check regards case, unlike the searches by name, so "c 1s" counts as free beside "C
    // 1s".
    EXPECT_FALSE(lib.IsNameUnused("C 1s"));
    EXPECT_TRUE(lib.IsNameUnused("c 1s"));
}

// With a view active, texts and new entries pass through its transform. The index is tied to the
// block when it is built, and the end of the test takes the transform away without building it
// again.
TEST(ElementLib, ActiveTransformGivesFieldTextsAndNewEntries)
{
    FakeView view;
    view.transform = eltest::EnergyScale(1486.6);
    eltest::MakeAlBlock(view.block);
    CElementLib lib = SourcesLibrary();
    lib.BuildIndex("", nullptr);
    ASSERT_EQ(lib.m_stored_scale, 0);
    std::string text;
    lib.GetIndexedFieldText(1, kElFieldEnergy, text);
    EXPECT_EQ(text, "531") << "binding energy shown through the reversed transform";
    // The text is read on the scale it is shown on, so 530 is stored as a binding energy of 530
    // and not as 1486.6 - 530.
    EXPECT_TRUE(lib.SetIndexedFieldText(1, kElFieldEnergy, "530"));
    EXPECT_DOUBLE_EQ(lib.m_entries[2].m_energy, 530.0);

    lib.AddEntry("CH3+", "C", 15.0234, "Ion Gun", "frag", 0.05);
    ASSERT_EQ(lib.m_entries.size(), 8u);
    // A reference into the vector, valid only until the next entry is added or removed.
    const CElLibEntry& added = lib.m_entries.back();
    EXPECT_EQ(added.m_kind, 1);
    EXPECT_EQ(added.m_name, "CH3+");
    EXPECT_EQ(added.m_transition, "");
    EXPECT_EQ(added.m_line_shape, "GL(0)");
    EXPECT_EQ(added.m_rsf, 100.0);
    EXPECT_EQ(added.m_fwhm, 0.05);
    EXPECT_EQ(added.m_source, "Ion Gun");
    // The entry is kept as a kinetic energy, so the 15.0234 given is stored as 1486.6 - 15.0234 =
    // 1471.5766.
    EXPECT_NEAR(added.m_energy, 1486.6 - 15.0234, 1e-9) << "through the transform's mapping";
    EXPECT_EQ(lib.m_modified, 0);

    view.transform.reset();
    // A known text beforehand shows that the call leaves its output alone here, whereas a position
    // out of range sets it to a blank.
    text = "kept";
    lib.GetIndexedFieldText(1, kElFieldName, text);
    EXPECT_EQ(text, "kept") << "tied to a block but no transform: nothing shown";
}

}  // namespace
