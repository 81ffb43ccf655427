/*
 * Checks how the application fills its element libraries: at start-up from the install folder, by
 * a load or merge of a given file type, through an external converter, and into the companion
 * libraries. It also covers saves with corrected sensitivities and formula masses. Tests write
 * small tables into a temporary folder, call the application, then look at the result (1 or 0),
 * the entries and the modified mark. A load empties the library first while a merge adds to it, so
 * the expected counts depend on the order of calls. The headless desktop collects message boxes,
 * which lets a test require that none appeared.
 */
#include "support/TestPaths.h"
#include "app/QuorXPSApp.h"
#include "elements/ElementTestSupport.h"
#include "platform/DesktopReporter.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using eltest::TempDir;

// Fields are separated by tabs and the third one becomes m_name. The leading 2 is not a count of
// entries: files with a single entry below start with it too.
const char* const kTwoLines = "2\n"
                              "C\t1s\tC 1s\t0\tBE\t284.6\t1.2\tGL(30)\t1\tAl\t\t\n"
                              "O\t1s\tO 1s\t0\tBE\t531\t1.4\tGL(30)\t2.93\tAl\t\t\n";

TEST(ElementLibraries, StartUpLoadsTheThreeInstallLibraries)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    // Uses the library files of the source tree, so this part depends on the data folder being
    // present.
    app.SetInstallDirectory(std::string(QUORXPS_SOURCE_DIR) + "/data");
    app.LoadInstallLibraries();
    EXPECT_GT(app.GetElementLibrary()->m_entries.size(), 1000u);
    EXPECT_FALSE(app.GetCrossSectionLibrary()->m_entries.empty());
    EXPECT_FALSE(app.GetQuantLibrary()->m_entries.empty());
    EXPECT_TRUE(app.GetExactMassLibrary()->m_entries.empty()) << "nothing loads the exact-mass library at start-up";
    EXPECT_FALSE(app.GetElementLibrary()->IsModified());
    EXPECT_TRUE(desktop->Messages().empty());

    // The second folder holds only the main library. Loading again must replace the large one and
    // also empty the two whose files are absent, rather than keep the earlier entries.
    TempDir dir;
    dir.Write("QuorXPS.lib", kTwoLines);
    app.SetInstallDirectory(dir.Root().string());
    app.LoadInstallLibraries();
    EXPECT_EQ(app.GetElementLibrary()->m_entries.size(), 2u);
    EXPECT_TRUE(app.GetCrossSectionLibrary()->m_entries.empty()) << "no _scofield.lib: left empty";
    EXPECT_TRUE(app.GetQuantLibrary()->m_entries.empty());
    EXPECT_TRUE(desktop->Messages().empty()) << "a missing install library is passed over silently";

    // The file changes on disk while the install folder stays set; the reload must replace both
    // old entries with this one.
    dir.Write("QuorXPS.lib", "2\nN\t1s\tN 1s\t0\tBE\t399\t1\tGL(30)\t1.8\tAl\t\t\n");
    EXPECT_TRUE(app.ReloadElementLibrary());
    ASSERT_EQ(app.GetElementLibrary()->m_entries.size(), 1u);
    EXPECT_EQ(app.GetElementLibrary()->m_entries[0].m_name, "N 1s");
}

TEST(ElementLibraries, LoadAndMergeByType)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    TempDir dir;
    const std::string own = dir.Write("own.lib", kTwoLines);
    // One line for each of the two sensitivity sets, Al and Mg; a single load must pick up both,
    // which makes two entries.
    const std::string sets = dir.Write("sets.txt", "1 C 1s E ALSCOF XPS 284.6 0 0 1.0\n"
                                                   "2 N 1s E MGSCOF XPS 400 0 0 1.8\n");
    const std::string jeol = dir.Write("jeol.txt", "$SOURCE 10\n$SPC_KIND int\n\nCKLL 270 274 0.5\n");
    CElementLib& lib = *app.GetElementLibrary();

    EXPECT_EQ(app.LoadElementLibrary(own, CQuorXPSApp::kLibQuorXPS, ShownReporter()), 1);
    EXPECT_EQ(lib.m_entries.size(), 2u);
    EXPECT_FALSE(lib.IsModified()) << "an own library file is not offered for saving";

    EXPECT_EQ(app.LoadElementLibrary(sets, CQuorXPSApp::kLibVGScofield, ShownReporter()), 1);
    EXPECT_EQ(lib.m_entries.size(), 2u) << "both sensitivity sets, after emptying";
    EXPECT_EQ(app.LoadElementLibrary(sets, CQuorXPSApp::kLibVGScofield, ShownReporter()), 1);
    EXPECT_EQ(lib.m_entries.size(), 2u) << "loading twice is loading once";
    EXPECT_TRUE(lib.IsModified());
    EXPECT_EQ(app.MergeElementLibrary(sets, CQuorXPSApp::kLibVGScofield, ShownReporter()), 1);
    EXPECT_EQ(lib.m_entries.size(), 2u) << "sensitivity sets skip lines already present";

    // The table has one data line, so a merge takes the count from 2 to 3.
    EXPECT_EQ(app.MergeElementLibrary(jeol, CQuorXPSApp::kLibJEOLAES, ShownReporter()), 1);
    EXPECT_EQ(lib.m_entries.size(), 3u);

    // Neither 13 nor -1 is a known type. The type is refused before the library is emptied, so
    // even a load keeps the three entries.
    EXPECT_EQ(app.LoadElementLibrary(own, 13, ShownReporter()), 0);
    EXPECT_EQ(app.MergeElementLibrary(own, -1, ShownReporter()), 0);
    EXPECT_EQ(lib.m_entries.size(), 3u) << "an unknown type leaves the library as it was";

    // Cleared by hand, because the earlier sensitivity load had already set the mark and would
    // hide what the merge does.
    lib.m_modified = 0;
    EXPECT_EQ(app.MergeElementLibrary(own, CQuorXPSApp::kLibQuorXPS, ShownReporter()), 1);
    // Own files are merged without a check for duplicates: 3 + 2 = 5, although a C 1s entry was
    // already there.
    EXPECT_EQ(lib.m_entries.size(), 5u);
    EXPECT_TRUE(lib.IsModified()) << "a merge always marks the library changed";

    // With a known type the emptying comes before the file is opened, so a missing file costs the
    // old entries and returns 0.
    EXPECT_EQ(app.LoadElementLibrary(dir.Path("missing.lib"), CQuorXPSApp::kLibQuorXPS, ShownReporter()), 0);
    EXPECT_TRUE(lib.m_entries.empty());
    EXPECT_EQ(app.LoadElementLibrary(dir.Path("missing.txt"), CQuorXPSApp::kLibJEOLXPS, ShownReporter()), 0);
    // The failed loads above are told by their result alone; no message box is shown.
    EXPECT_TRUE(desktop->Messages().empty());
}

TEST(ElementLibraries, JeolXpsNeedsAllThreePasses)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    TempDir dir;
    // The photo peak line carries two sensitivities, 0.296 for Mg and 0.314 for Al, and gives one
    // entry for each. The Auger line adds the third.
    const std::string table = dir.Write("jeol.csv", "Atomic Number,Name,Symbol\n"
                                                    "6, Carbon, C\n"
                                                    "Photo Peak, Region, BE, RSF Mg, RSF Al\n"
                                                    "Photo Peak, 1s, 284.6, 0.296, 0.314\n"
                                                    "Auger Peak, Peak KE\n"
                                                    "Auger Peak, KLL, 263\n");
    EXPECT_EQ(app.LoadElementLibrary(table, CQuorXPSApp::kLibJEOLXPS, ShownReporter()), 1);
    EXPECT_EQ(app.GetElementLibrary()->m_entries.size(), 3u) << "Al, Mg and the Auger line";
    // A file that opens but has no element blocks still counts as a success and leaves the library
    // empty, whereas a missing file of this type returns 0.
    EXPECT_EQ(app.LoadElementLibrary(dir.Write("empty.csv", "no element blocks\n"), CQuorXPSApp::kLibJEOLXPS,
                                     ShownReporter()),
              1);
    EXPECT_TRUE(app.GetElementLibrary()->m_entries.empty());
}

// A converter that records where it was asked to write and writes a small
// own library there (or fails).
std::string g_converted_to;
// Starts at -1, which is no library type, so a converter that was not called cannot pass for one
// that was.
int g_converted_type = -1;
bool g_converter_fails = false;

// Records the call before it decides to fail, and on failure writes nothing, so a caller that
// ignored the 0 would find no file.
int FakeConverter(int type, const std::string& /*path*/, const std::string& output, qx::IReporter& /*reporter*/)
{
    g_converted_to = output;
    g_converted_type = type;
    if (g_converter_fails)
        return 0;
    TempDir::WriteFile(output, kTwoLines);
    return 1;
}

// The current directory and the installed converter belong to the whole process, so SetUp and
// TearDown have to change and restore them around each test.
class VendorLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_converted_to.clear();
        g_converted_type = -1;
        g_converter_fails = false;
        // A stale converted file in the current directory must never be read.
        m_old_directory = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Root());
        // The stale files hold a single X 1s entry, while the converter writes two entries
        // starting with C 1s. The count and the first name therefore show which file was read.
        m_dir.Write("QuorSSI.lib", "2\nX\t1s\tX 1s\t0\tBE\t1\t1\tGL(30)\t1\tAl\t\t\n");
        m_dir.Write("QuorPZR.lib", "2\nX\t1s\tX 1s\t0\tBE\t1\t1\tGL(30)\t1\tAl\t\t\n");
        m_table = m_dir.Write("vendor.txt", "vendor table\n");
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, so the converter cannot leak into a later
        // test.
        CQuorXPSApp::SetLibraryConverter(nullptr);
        // Leaves the temporary folder before m_dir is destroyed with the fixture; some systems
        // refuse to remove a current directory.
        std::filesystem::current_path(m_old_directory);
    }

    // Declared before m_app, so the desktop exists before the application is built and outlives
    // it.
    qx::CHeadlessDesktopScope m_desktop;
    CQuorXPSApp m_app;
    TempDir m_dir;
    std::filesystem::path m_old_directory;
    std::string m_table;
};

TEST_F(VendorLibraryTest, ConvertedInAPrivateFolderThenLoaded)
{
    CElementLib& lib = *m_app.GetElementLibrary();
    // Without a converter the load returns 0, but the library is left empty and not filled from a
    // file that happens to have the right name.
    EXPECT_EQ(m_app.LoadElementLibrary(m_table, CQuorXPSApp::kLibSSIType1, ShownReporter()), 0)
        << "no converter installed";
    EXPECT_TRUE(lib.m_entries.empty()) << "the stale QuorSSI.lib of the current directory is not read";

    CQuorXPSApp::SetLibraryConverter(FakeConverter);
    for (int type : {CQuorXPSApp::kLibSSIType1, CQuorXPSApp::kLibSSIType2, CQuorXPSApp::kLibPZR}) {
        EXPECT_EQ(m_app.LoadElementLibrary(m_table, type, ShownReporter()), 1);
        EXPECT_EQ(g_converted_type, type);
        // An ASSERT, because the next check indexes the first entry.
        ASSERT_EQ(lib.m_entries.size(), 2u);
        EXPECT_EQ(lib.m_entries[0].m_name, "C 1s");
        const std::filesystem::path written(g_converted_to);
        // Both SSI types share one output name; only PZR has its own.
        EXPECT_EQ(written.filename(), type == CQuorXPSApp::kLibPZR ? "QuorPZR.lib" : "QuorSSI.lib");
        EXPECT_NE(written.parent_path(), m_dir.Root()) << "not the current directory";
        // The folder is already gone when the load returns, so the recorded path is good only for
        // looking at its names.
        EXPECT_FALSE(std::filesystem::exists(written.parent_path())) << "the private folder is removed";
        EXPECT_FALSE(lib.IsModified());
    }
    EXPECT_EQ(eltest::ReadFile(m_dir.Path("QuorSSI.lib")).substr(0, 2), "2\n") << "the current directory untouched";

    g_converter_fails = true;
    EXPECT_EQ(m_app.MergeElementLibrary(m_table, CQuorXPSApp::kLibPZR, ShownReporter()), 0)
        << "a failed conversion reads nothing";
    // The two entries come from the last pass of the loop; the failed merge neither adds to them
    // nor removes them.
    EXPECT_EQ(lib.m_entries.size(), 2u);
}

TEST(ElementLibraries, CompanionLibrariesAndCorrectedSaves)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    TempDir dir;
    const std::string own = dir.Write("own.lib", kTwoLines);
    EXPECT_EQ(app.LoadScofieldLibrary(own), 1);
    EXPECT_EQ(app.LoadQuantLibrary(own), 1);
    // Loaded twice on purpose: without emptying there would be 4 entries.
    EXPECT_EQ(app.LoadQuantLibrary(own), 1);
    EXPECT_EQ(app.GetQuantLibrary()->m_entries.size(), 2u) << "emptied before each load";
    EXPECT_EQ(app.LoadScofieldLibrary(dir.Path("none.lib")), 0) << "a file that cannot be opened is no success";
    EXPECT_TRUE(app.GetCrossSectionLibrary()->m_entries.empty());

    // Si 2p with Al at 90 degrees: beta 1.01, factor (1 + beta / 4) / 1.5.
    CElLibEntry si;
    si.m_element = "Si";
    si.m_transition = "2p";
    si.m_name = "Si 2p";
    si.m_energy = 99.3;
    si.m_rsf = 0.5;
    si.m_source = "Al";
    app.GetElementLibrary()->m_entries = {si};
    // Works out as 1.2525 / 1.5 = 0.835.
    const double factor = (1.0 + 1.01 / 4.0) / 1.5;
    const struct {
        int remove;
        double rsf;
    } cases[] = {{0, 0.5 * factor}, {1, 0.5 / factor}};
    // With remove 0 the sensitivity is multiplied, 0.5 * 0.835 = 0.4175; with remove 1 it is
    // divided, 0.5 / 0.835, about 0.5988. The result is read back through a separate library, so
    // the file itself is tested.
    for (const auto& c : cases) {
        const std::string path = dir.Path("corrected.lib");
        EXPECT_EQ(app.SaveCorrectedElementLibrary(path, 90.0, 0, c.remove), 1);
        CElementLib saved;
        ASSERT_EQ(saved.LoadLibrary(path), 1);
        EXPECT_NEAR(saved.m_entries.at(0).m_rsf, c.rsf, 5e-7) << c.remove;
    }
    EXPECT_EQ(app.SaveCorrectedElementLibrary(dir.Path("no/such/folder/x.lib"), 90.0, 0, 0), 0)
        << "a save that fails is reported";
    // The correction goes into the saved file only. If it changed the entries in memory, the
    // second case would start from 0.4175 and repeated saves would add up.
    EXPECT_EQ(app.GetElementLibrary()->m_entries[0].m_rsf, 0.5);
}

TEST(ElementLibraries, FormulaMassesOfTheApplication)
{
    qx::CHeadlessDesktopScope desktop;
    qx::CDesktopReporter shown;
    CQuorXPSApp app;
    // 2 * 12 + 5 * 1.00782 = 29.0391.
    EXPECT_NEAR(app.GetFormulaMass("C * 2 + H * 5", &shown), 2 * 12.0 + 5 * 1.00782, 1e-9);
    // An unclosed bracket gives a mass of 0. Without a reporter the error is silent, which the
    // empty message list confirms before the same formula is tried with one.
    EXPECT_EQ(app.GetFormulaMass("C * (2", nullptr), 0.0);
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_EQ(app.GetFormulaMass("C * (2", &shown), 0.0);
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"Error in Formula : C * (2"}));
}

}  // namespace
