// SSI line tables of types 1 and 2 written as own library files and read
// back by the element library, directly and through the application's
// library loading.
#include "formats/vendor/SSIFiles.h"

#include "VendorFixtures.h"
#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

// One expected library entry. The energy stands on the scale that `kind` names, and `name` needs a
// blank, because ExpectLibrary splits it there.
struct Entry {
    const char* name;
    const char* kind;  // "BE" or "KE"
    double energy;
    const char* shape;
    double rsf;
    const char* source;
};

// The file is compared as text first and then through CElementLib, so a layout slip and a reading
// slip show up separately. A failed ASSERT leaves only this function; the calling loop goes on
// with its next case.
void ExpectLibrary(const std::string& path, const std::vector<Entry>& expected)
{
    const std::string text = labtest::Bytes(path);
    std::string want = "0\n";
    for (const auto& e : expected) {
        const std::string name = e.name;
        const std::size_t blank = name.find(' ');
        // "C 1s" gives the lines "C", "1s", "C 1s" and "1" before its kind. %g keeps six
        // significant digits and drops trailing zeros, so 263.0 is expected as "263".
        want += name.substr(0, blank) + "\n" + name.substr(blank + 1) + "\n" + name + "\n1\n" + e.kind + "\n" +
                qx::Format("%g\n1\n%s\n%g\n%s\n", e.energy, e.shape, e.rsf, e.source);
    }
    EXPECT_EQ(text, want);
    CElementLib lib;
    ASSERT_EQ(lib.LoadLibrary(path), 1);
    // The loop below indexes both lists together, so a count mismatch has to stop here.
    ASSERT_EQ(lib.m_entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CElLibEntry& entry = lib.m_entries[i];
        EXPECT_EQ(entry.GetName(), expected[i].name) << i;
        EXPECT_DOUBLE_EQ(entry.GetEnergy(), expected[i].energy) << i;
        EXPECT_DOUBLE_EQ(entry.GetRsf(), expected[i].rsf) << i;
        EXPECT_EQ(entry.GetSource(), expected[i].source) << i;
        EXPECT_EQ(entry.GetLineShape(), expected[i].shape) << i;
    }
}

TEST(SSILibrary, TablesOfBothTypes)
{
    // In the type 1 table a row marked 1 gives two BE entries, one for Mg and one for Al. A row
    // marked 2 gives a single KE entry for any source: 1486.6 - 1223.6 = 263. In type 2 the Auger
    // name makes that choice, and a count of 0 is passed over for the next counting line. The
    // short table announces five rows but holds one, and converts with that one.
    const struct {
        const char* name;
        int mode;
        std::string table;
        std::vector<Entry> entries;
    } cases[] = {
        {"type1", 0, "SSI table\n\n\nline_count= 2\nsym trans\nC 1s  1 284.6 0.296\nC a   2 1223.6 0.1\n",
         {{"C 1s", "BE", 284.6, "GL(30)", 0.296, "Mg"},
          {"C 1s", "BE", 284.6, "GL(30)", 0.296, "Al"},
          {"C a", "KE", 263.0, "GL(30)", 0.1, "Any"}}},
        {"type2", 1, "header\n0 line_count\n2 line_count\n1 1234.567 1.5 0 0 Cu Auger\n2 932.7 25 0 0 Cu 2p3\n",
         {{"Cu Auger", "KE", 252.033, "GL(15)", 1.5, "Any"},
          {"Cu 2p3", "BE", 932.7, "GL(15)", 25, "Mg"},
          {"Cu 2p3", "BE", 932.7, "GL(15)", 25, "Al"}}},
        // No counting line: the first table line's index is the count.
        {"type2 uncounted", 1, "1 402.0 1.8 0 0 N auger\n2 531 0.66 0 0 O 1s\n",
         {{"O 1s", "BE", 531, "GL(15)", 0.66, "Mg"}, {"O 1s", "BE", 531, "GL(15)", 0.66, "Al"}}},
        {"type1 short table", 0, "a\nb\nc\nline_count= 5\ne\nC 1s  1 284.6 0.296\n",
         {{"C 1s", "BE", 284.6, "GL(30)", 0.296, "Mg"}, {"C 1s", "BE", 284.6, "GL(30)", 0.296, "Al"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        const std::string table = dir.Write("table.txt", c.table);
        ASSERT_EQ(CSSIFiles(ShownReporter()).ExportLibrary(c.mode, table, dir.Path("QuorSSI.lib")), 1);
        // This holds for the short table too: fewer rows than announced are accepted without a
        // message.
        EXPECT_TRUE(desktop->Messages().empty());
        // "Cu Auger" KE: 1486.6 - 1234.567 written with six digits.
        ExpectLibrary(dir.Path("QuorSSI.lib"), c.entries);
    }
}

TEST(SSILibrary, BadTablesWriteNothing)
{
    // In the "bad line" case the first row reads well and the second does not, so it shows that
    // rows already read do not reach the library either.
    const struct {
        const char* name;
        int mode;
        std::string table;
    } cases[] = {
        {"count above 10000", 0, "a\nb\nc\nline_count= 10001\ne\n"},
        {"no count line", 0, "a\nb\nc\ncount 2\ne\n"},
        {"bad line", 0, "a\nb\nc\nline_count= 2\ne\nC 1s  1 284.6 0.296\nC 2p  x\n"},
        {"ends early", 0, "a\nb\n"},
        {"type2 bad line", 1, "2 line_count\n1 2 3 4 5 C\n"},
        {"type2 no count", 1, "x\n0 line_count\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        const std::string table = dir.Write("table.txt", c.table);
        // The output path already holds a library, so a conversion that opened it before the table
        // was fully read would be noticed.
        const std::string old = dir.Write("QuorSSI.lib", "0\n");
        EXPECT_EQ(CSSIFiles(ShownReporter()).ExportLibrary(c.mode, table, old), 0);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Failed to load file:\n\n" + table});
        EXPECT_EQ(labtest::Bytes(old), "0\n");  // the old file stays as it was
    }
    qx::CHeadlessDesktopScope desktop;
    // Mode 2 is neither table type: it returns 1 although neither path exists. With mode 0 a
    // missing table returns 0.
    EXPECT_EQ(CSSIFiles(ShownReporter()).ExportLibrary(2, "/nonexistent", "/nonexistent.lib"), 1);
    EXPECT_EQ(CSSIFiles(ShownReporter()).ExportLibrary(0, "/nonexistent/table.txt", "/tmp/x.lib"), 0);
    // A library that cannot be written is no table that failed to load.
    qxtest::CTempDir dir;
    const std::string table = dir.Write("table.txt", "a\nb\nc\nline_count= 1\ne\nC 1s  1 284.6 0.296\n");
    // A directory under the output name makes the write fail whatever the user's permissions are.
    std::filesystem::create_directory(dir.Path("taken.lib"));
    // The missing table above left its own message, which would break the exact comparison below.
    desktop->Clear();
    EXPECT_EQ(CSSIFiles(ShownReporter()).ExportLibrary(0, table, dir.Path("taken.lib")), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Failed to write library file"});
}

// The application converts the table into a private folder and loads it.
TEST(SSILibrary, ApplicationLoadsConvertedTables)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    const std::string table = dir.Write("t1.txt", "a\nb\nc\nline_count= 1\ne\nO 1s  1 531 0.66\n");
    ASSERT_EQ(app.LoadElementLibrary(table, CQuorXPSApp::kLibSSIType1, ShownReporter()), 1);
    // One BE row becomes two entries, Mg at index 0 and Al at index 1.
    ASSERT_EQ(app.GetElementLibrary()->m_entries.size(), 2u);
    EXPECT_EQ(app.GetElementLibrary()->m_entries[1].GetSource(), "Al");
    EXPECT_EQ(
        app.LoadElementLibrary(dir.Write("t2.txt", "1 line_count\nbad\n"), CQuorXPSApp::kLibSSIType2, ShownReporter()),
        0);
}

}  // namespace
