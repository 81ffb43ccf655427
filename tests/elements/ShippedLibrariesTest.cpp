/*
 * Loads the element libraries from the data folder of the source tree and checks what they
 * contain. Each test loads a library; those that look up lines then build its index for one X-ray
 * source, and the lookups by element or by name come after that. The main library is checked for
 * coverage, order and reference sensitivities, then serves as the reference for the smaller one.
 * The last test runs the script that generates the data, where its Python modules are installed.
 */
#include "support/TestPaths.h"
#include "ElementTestSupport.h"
#include "elements/ElementLib.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace {

using eltest::TempDir;

std::string DataPath(const std::string& name)
{
    return std::string(QUORXPS_SOURCE_DIR) + "/data/" + name;
}

// The headless desktop exists only during the load, so the messages checked here belong to this
// file alone.
CElementLib LoadShipped(const std::string& name)
{
    qx::CHeadlessDesktopScope desktop;
    CElementLib lib;
    EXPECT_EQ(lib.LoadLibrary(DataPath(name)), 1) << name;
    EXPECT_EQ(lib.m_file_format, 2);
    EXPECT_TRUE(desktop->Messages().empty()) << name;
    return lib;
}

TEST(ShippedLibraries, MainLibraryHasLinesOfEveryElementForBothSources)
{
    CElementLib lib = LoadShipped("QuorXPS.lib");
    EXPECT_GT(lib.m_entries.size(), 1000u);
    for (const char* source : {"Al", "Mg"}) {
        lib.BuildIndex(source, nullptr);
        // Compares neighbours, so equal energies are allowed but a falling one is not.
        for (int i = 1; i < lib.GetIndexCount(); ++i)
            ASSERT_LE(lib.m_index[i - 1].m_energy, lib.m_index[i].m_energy);
        for (int z = 3; z <= 98; ++z) {
            std::vector<std::string> names, transitions;
            std::vector<double> energies, rsfs;
            lib.CollectLinesOfElement(CElementLib::GetElementSymbol(z), names, transitions, energies, rsfs, true);
            EXPECT_FALSE(names.empty()) << z << " " << source;
        }
        int position = -1;
        lib.FindIndexByName("C 1s", position);
        ASSERT_GE(position, 0);
        // FindIndexByName gives a position in the index, not in the entry list. GetEntryIndex
        // turns it into the entry number, and the two must not be mixed up.
        const CElLibEntry& c1s = lib.m_entries[lib.GetEntryIndex(position)];
        EXPECT_EQ(c1s.m_rsf, 1.0) << "sensitivities relative to C 1s";
        EXPECT_EQ(c1s.m_source, source);
        // The index holds kinetic energies: the photon energy, 1486.6 for Al or 1253.6 for Mg,
        // less the binding energy of the entry.
        EXPECT_NEAR(lib.m_index[position].m_energy, (source[0] == 'A' ? 1486.6 : 1253.6) - c1s.m_energy, 1e-9);
        lib.FindIndexByName("O 1s", position);
        // Scofield's O 1s: 2.93 (Al) and 2.85 (Mg) times C 1s.
        EXPECT_NEAR(lib.m_entries[lib.GetEntryIndex(position)].m_rsf, source[0] == 'A' ? 2.93 : 2.85, 0.01);
    }
}

TEST(ShippedLibraries, SavedMainLibraryReadsBackEqual)
{
    qx::CHeadlessDesktopScope desktop;
    TempDir dir;
    CElementLib lib = LoadShipped("QuorXPS.lib");
    ASSERT_EQ(lib.SaveLibrary(dir.Path("copy.lib")), 1);
    CElementLib copy;
    ASSERT_EQ(copy.LoadLibrary(dir.Path("copy.lib")), 1);
    // Full equality holds only while the numbers in the library fit into the digits that a save
    // writes.
    EXPECT_EQ(copy.m_entries, lib.m_entries);
}

TEST(ShippedLibraries, QuantLibraryHasOneLinePerElementAndSource)
{
    CElementLib quant = LoadShipped("QuorXPS_quant.lib");
    CElementLib main = LoadShipped("QuorXPS.lib");
    for (const char* source : {"Al", "Mg"}) {
        // Both indexes are built for the same source, so a name taken from one is looked for among
        // the lines of that source in the other.
        quant.BuildIndex(source, nullptr);
        main.BuildIndex(source, nullptr);
        for (int z = 3; z <= 98; ++z) {
            const std::string symbol = CElementLib::GetElementSymbol(z);
            std::vector<std::string> names, transitions;
            std::vector<double> energies, rsfs;
            quant.CollectLinesOfElement(symbol, names, transitions, energies, rsfs, false);
            // Fatal, because the first name is used below and an empty list has none.
            ASSERT_EQ(names.size(), 1u) << symbol << " " << source;
            int position = -1;
            main.FindIndexByName(names[0], position);
            EXPECT_GE(position, 0) << names[0] << " is a line of the main library";
        }
    }
}

TEST(ShippedLibraries, CrossSectionsPerSubshell)
{
    CElementLib lib = LoadShipped("QuorXPS_scofield.lib");
    lib.BuildIndex("Al", nullptr);
    std::vector<std::string> names, transitions;
    std::vector<double> energies, rsfs;
    lib.CollectLinesOfElement("Au", names, transitions, energies, rsfs, false);
    std::map<std::string, double> rsf;
    for (std::size_t i = 0; i < transitions.size(); ++i)
        rsf[transitions[i]] = rsfs[i];
    // Checked before the division, since the map's operator[] would insert a missing transition
    // with 0.
    ASSERT_TRUE(rsf.count("4f7/2") && rsf.count("4f5/2"));
    // The two levels hold 6 and 8 electrons, and 6 / 8 = 0.75.
    EXPECT_NEAR(rsf["4f5/2"] / rsf["4f7/2"], 0.75, 0.05) << "close to the statistical ratio";
    int shell = 0, two_j = 0;
    char letter = 0;
    // Three conversions succeed: 4, the letter f and 7. The scan stops before the slash.
    EXPECT_EQ(qx::Scan("4f7/2", "%d %c %d", &shell, &letter, &two_j), 3);
}

TEST(ShippedLibraries, GeneratorReproducesTheCommittedFiles)
{
    // The shell returns 0 only if both modules can be imported; otherwise the test is skipped and
    // not failed.
    if (std::system("/usr/bin/python3 -c 'import xraylib, periodictable' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-xraylib or python3-periodictable is not installed";
    const std::string command = "/usr/bin/python3 " + std::string(QUORXPS_SOURCE_DIR) + "/data/make_element_data.py --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
