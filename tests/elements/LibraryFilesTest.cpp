/*
 * Checks how element library files are read, written and saved with corrected sensitivities. Most
 * tests write a small file into a temporary folder, load it and compare the entries, the result
 * code and the messages collected by a headless desktop. That desktop is created before the
 * library is given its reporter. A fixture saves two known entries through the correcting saves,
 * loads the result and compares it with factors worked out in the test. The last two tests go one
 * level down and feed raw text straight to the line reader that is used for these files.
 */
#include "ElementTestSupport.h"
#include "elements/ElementLib.h"
#include "elements/LibLineReader.h"
#include "platform/DesktopReporter.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using eltest::FakeView;
using eltest::ReadFile;
using eltest::TempDir;

const char* const kInputError = "File : Input format error";

// Loads with a new library and returns it whatever the result, since a file that breaks off part
// way gives 0 but keeps the entries before the break. Callers that expect this pass 0.
CElementLib Load(const std::string& path, int expected_result = 1)
{
    CElementLib lib;
    lib.SetReporter(qx::DesktopReporter());
    EXPECT_EQ(lib.LoadLibrary(path), expected_result) << path;
    return lib;
}

TEST(LibraryFiles, ReadsTheThreeFormats)
{
    TempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // Format 0 has one value per line and ten lines per entry. The text shows what is tolerated:
    // empty lines before a number, words after it, blanks around or inside the element, transition
    // and source, and quotes around the line shape. "2P 3/2" is stored as "2p3/2" and "A l" as
    // "Al". The second group ends after its energy.
    const std::string format0 = dir.Write("f0.lib",
                                          "\n  0 format zero\n"
                                          " Si \n2P 3/2\nSi 2p3/2\n\n  1.5 rest\nBE\n99.4\n1.2\n\"GL(30)\"\n0.27\n A l \n"
                                          "O\n1s\nO 1s\n0\nKE\n531\n");
    CElementLib lib = Load(format0, 0);
    ASSERT_EQ(lib.m_entries.size(), 1u) << "the broken last group is dropped, complete entries stay";
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{kInputError}));
    const CElLibEntry& si = lib.m_entries[0];
    EXPECT_EQ(si.m_element, "Si");
    EXPECT_EQ(si.m_transition, "2p3/2");
    EXPECT_EQ(si.m_name, "Si 2p3/2");
    EXPECT_EQ(si.m_value, 1.5);
    EXPECT_EQ(si.m_kind, 0);
    EXPECT_EQ(si.m_energy, 99.4);
    EXPECT_EQ(si.m_fwhm, 1.2);
    EXPECT_EQ(si.m_line_shape, "GL(30)");
    EXPECT_EQ(si.m_rsf, 0.27);
    EXPECT_EQ(si.m_source, "Al");
    EXPECT_EQ(si.m_misc, "");
    EXPECT_EQ(lib.m_file_format, 0);

    // Format 1 has one entry per line with ten TAB-separated fields, and an eleventh is ignored.
    // The three middle lines are rejected for a missing field, for a value that is no number and
    // for a kind in lower case. Rejected lines do not make the load fail, so the result is still
    // 1.
    const std::string format1 = dir.Write("f1.lib",
                                          "1\r\n"
                                          "Fe\t2P3/2\tFe 2p\t0\tBE\t706.7\t1.5\t\"LA(1.1,2.4,2)\"\t16.4\t Al \textra\r\n"
                                          "Fe\t2p\tnine fields\t0\tBE\t706.7\t1.5\tGL(30)\t16.4\r\n"
                                          "Fe\t2p\tbad number\tx\tBE\t706.7\t1.5\tGL(30)\t16.4\tAl\r\n"
                                          "Fe\t2p\tno kind\t0\tbe\t706.7\t1.5\tGL(30)\t16.4\tAl\r\n"
                                          "Fe\tLMM\tFe LMM\t0\tKE\t703\t3\tGL(30)\t2\tAny");
    lib = Load(format1);
    ASSERT_EQ(lib.m_entries.size(), 2u) << "rejected lines leave no entry; the last line needs no line end";
    EXPECT_EQ(lib.m_entries[0].m_transition, "2P3/2") << "formats 1 and 2 keep the case";
    EXPECT_EQ(lib.m_entries[0].m_line_shape, "LA(1.1,2.4,2)");
    EXPECT_EQ(lib.m_entries[0].m_source, "Al");
    EXPECT_EQ(lib.m_entries[0].m_misc, "") << "format 1 has no misc";
    EXPECT_EQ(lib.m_entries[1].m_kind, 1);
    EXPECT_EQ(lib.m_entries[1].m_source, "Any");

    // Format 2 adds the misc text as an eleventh field. The second entry has an empty source
    // before its misc text; the line is kept, but that text is not.
    const std::string format2 = dir.Write("f2.lib",
                                          "2 comment\n"
                                          "A header line without a TAB is skipped\n"
                                          "Si\t2p\tSi 2p\t0\tBE\t99.3\t1\tGL(30)\t0.82\tAl\t doublet(0.6,0.5,1)\t\n"
                                          "Si\t2p\tSi 2p\t0\tBE\t99.3\t1\tGL(30)\t0.82\t\tlost misc\n");
    lib = Load(format2);
    ASSERT_EQ(lib.m_entries.size(), 2u);
    EXPECT_EQ(lib.m_entries[0].m_misc, "doublet(0.6,0.5,1)");
    EXPECT_EQ(lib.m_entries[1].m_misc, "") << "an empty source loses the misc text";
    // This is the message from the format 0 file. The lines rejected in the other two formats
    // added none.
    EXPECT_EQ(desktop->Messages().size(), 1u);
}

TEST(LibraryFiles, FailuresOfTheLoader)
{
    TempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CElementLib lib;
    lib.SetReporter(qx::DesktopReporter());
    EXPECT_EQ(lib.LoadLibrary(""), 0);
    EXPECT_EQ(lib.LoadLibrary(dir.Path("missing.lib")), 0) << "a file that cannot be opened is a failure";
    EXPECT_TRUE(desktop->Messages().empty()) << "quietly: start-up loads optional files";

    // A format number that can be read but is not supported fails without a message, unlike a
    // first line that holds no number at all.
    EXPECT_EQ(lib.LoadLibrary(dir.Write("three.lib", "3\nSi\t2p\tSi 2p\t0\tBE\t99\t1\tGL\t1\tAl\t\n")), 0);
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_TRUE(lib.m_entries.empty());

    // Each text fails with the same message: a byte order mark before the format number, no text
    // at all, no number in the first line, a line of 1024 characters where 1023 are allowed, and
    // an empty line that opens a group which is never finished.
    const struct {
        const char* name;
        std::string text;
    } broken[] = {
        {"bom.lib", "\xEF\xBB\xBF" "2\n"},
        {"empty.lib", ""},
        {"words.lib", "format two\n"},
        {"long.lib", "2\n" + std::string(1024, 'x') + "\n"},
        {"trailing.lib", "0\nC\n1s\nC 1s\n0\nBE\n284.8\n1\nGL(30)\n1\nAl\n\n"},
    };
    for (const auto& file : broken) {
        // Messages are cleared and a new library is used for each file, so neither messages nor
        // entries of an earlier case can be counted here.
        desktop->Clear();
        CElementLib one;
        one.SetReporter(qx::DesktopReporter());
        EXPECT_EQ(one.LoadLibrary(dir.Write(file.name, file.text)), 0) << file.name;
        EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{kInputError})) << file.name;
        if (std::string(file.name) == "trailing.lib") {
            EXPECT_EQ(one.m_entries.size(), 1u) << "entries before the error stay";
        }
    }

    desktop->Clear();
    CElementLib skipped;
    skipped.SetReporter(qx::DesktopReporter());
    // The first group is given up at "XX", its fifth line, and the next line "O" is taken as the
    // start of a new group. Had all ten lines been skipped, the oxygen entry would be lost too.
    EXPECT_EQ(skipped.LoadLibrary(dir.Write("kind.lib", "0\nC\n1s\nC 1s\n0\nXX\n"
                                                        "O\n1s\nO 1s\n0\nBE\n531\n1\nGL(30)\n2.9\nAl\n")),
              1);
    ASSERT_EQ(skipped.m_entries.size(), 1u) << "a group without BE or KE is skipped after its fifth line";
    EXPECT_EQ(skipped.m_entries[0].m_name, "O 1s");
}

TEST(LibraryFiles, WrittenLibraryReadsBackEqual)
{
    TempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CElementLib lib;
    lib.SetReporter(qx::DesktopReporter());
    CElLibEntry a;
    a.m_element = "Au";
    a.m_transition = "4f7/2";
    a.m_name = "Au 4f7/2:metal";
    // Has more digits than the file keeps, as has the energy of the second entry. The exact
    // energy, width and sensitivity of this entry come back unchanged.
    a.m_value = 123.456789;
    a.m_energy = 84.0;
    a.m_fwhm = 0.95;
    a.m_line_shape = "LA(1.2,2.5,3)";
    a.m_rsf = 9.58;
    a.m_source = "Al";
    a.m_misc = "doublet(3.7,0.786,1) note";
    CElLibEntry b = a;
    b.m_kind = 1;
    b.m_transition = "MNN";
    b.m_energy = 2015.1234567;
    b.m_rsf = 0.0;
    b.m_misc = "";
    lib.m_entries = {a, b};
    // Set by hand, as the entries were assigned directly; a successful save has to clear it.
    lib.m_modified = 1;

    const std::string path = dir.Path("out.lib");
    ASSERT_EQ(lib.SaveLibrary(path), 1);
    EXPECT_EQ(lib.m_modified, 0);
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.substr(0, 3), "2\r\n");
    // Numbers are written with six decimals and an exponent, so 123.456789 becomes 1.234568e+02.
    // Each of the eleven fields is followed by a TAB, the last one too.
    EXPECT_NE(text.find("Au\t4f7/2\tAu 4f7/2:metal\t1.234568e+02\tBE\t8.400000e+01\t9.500000e-01\tLA(1.2,2.5,3)\t"
                        "9.580000e+00\tAl\tdoublet(3.7,0.786,1) note\t\r\n"),
              std::string::npos)
        << text;

    CElementLib back = Load(path);
    ASSERT_EQ(back.m_entries.size(), 2u);
    b.m_energy = 2015.123;  // seven significant digits
    // The library holds copies of these entries, so rounding them here changes only what is
    // expected: 123.456789 is read back as 123.4568.
    a.m_value = b.m_value = 123.4568;
    EXPECT_EQ(back.m_entries[0], a);
    EXPECT_EQ(back.m_entries[1], b);

    // A second save replaces the file and leaves no temporary file behind.
    lib.m_entries.pop_back();
    ASSERT_EQ(lib.SaveLibrary(path), 1);
    EXPECT_EQ(Load(path).m_entries.size(), 1u);
    // Counts the directory entries up to the default-constructed end iterator. The saved library
    // must be the only one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1);
    EXPECT_TRUE(desktop->Messages().empty());
}

TEST(LibraryFiles, FailedSaveKeepsTheModifiedFlagAndTheTarget)
{
    TempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CElementLib lib;
    lib.SetReporter(qx::DesktopReporter());
    lib.m_entries.emplace_back();
    lib.m_modified = 1;
    // This save fails because the folder is missing. The one below has a valid folder but a target
    // that cannot be replaced. Both give the same message and leave the modified flag set, so the
    // changes still count as unsaved.
    EXPECT_EQ(lib.SaveLibrary(dir.Path("no/such/folder/x.lib")), 0);
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"Failed to Open File. Data Not Saved."}));
    EXPECT_EQ(lib.m_modified, 1);

    desktop->Clear();
    std::filesystem::create_directory(dir.Path("target.lib"));
    EXPECT_EQ(lib.SaveLibrary(dir.Path("target.lib")), 0) << "a folder cannot be replaced by the file";
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"Failed to Open File. Data Not Saved."}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("target.lib")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1) << "no temporary file left";
    EXPECT_EQ(lib.m_modified, 1);
}

// Two entries with the same sensitivity of 0.5: a binding-energy line for Al and a kinetic-energy
// line for any source. The pair shows which corrections depend on the source and how the line
// energy is taken for each kind.
class CorrectedSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CElLibEntry c1s;
        c1s.m_element = "Si";
        c1s.m_transition = "2p3/2";
        c1s.m_name = "Si 2p3/2";
        c1s.m_energy = 99.3;
        c1s.m_rsf = 0.5;
        c1s.m_source = "Al";
        CElLibEntry kll = c1s;
        kll.m_kind = 1;
        kll.m_transition = "KLL";
        kll.m_energy = 1616.0;
        kll.m_source = "Any";
        m_lib.m_entries = {c1s, kll};
    }
    // Saves with the correction applied or removed, loads the file again and returns the
    // sensitivities found in it. The results have therefore been through the text form with its
    // seven significant digits, which is why callers compare with a tolerance unless the value is
    // exact in that form.
    std::vector<double> SavedRsfs(int removing, double angle, int mode)
    {
        const std::string path = m_dir.Path("corrected.lib");
        const int result = removing ? m_lib.SaveRemovingAngularCorrection(path, angle, mode)
                                    : m_lib.SaveWithAngularCorrection(path, angle, mode);
        EXPECT_EQ(result, 1);
        std::vector<double> rsfs;
        for (const CElLibEntry& entry : Load(path).m_entries)
            rsfs.push_back(entry.m_rsf);
        return rsfs;
    }

    CScopedSettings m_settings;
    qx::CHeadlessDesktopScope m_desktop;
    TempDir m_dir;
    CElementLib m_lib;
};

TEST_F(CorrectedSaveTest, AngularFactorWithoutActiveBlock)
{
    EXPECT_EQ(SavedRsfs(0, 0.0, 3), (std::vector<double>{0.5, 0.5})) << "angle 0 and no block: as stored";
    const double beta = 1.01;  // Si 2p with Al
    // At 90 degrees the angular term is 1 + beta / 4 = 1.2525, and divided by 1.5 this gives
    // 0.835. The stored 0.5 is thus saved as 0.4175, and removing the correction gives 0.5 /
    // 0.835, about 0.5988.
    const double factor = (1.0 + beta / 4.0) / 1.5;
    const std::vector<double> with = SavedRsfs(0, 90.0, 3);
    EXPECT_NEAR(with[0], 0.5 * factor, 5e-7);
    EXPECT_EQ(with[1], 0.5) << "no beta for a source-less line";
    const std::vector<double> removed = SavedRsfs(1, 90.0, -3);
    EXPECT_NEAR(removed[0], 0.5 / factor, 5e-7);

    // Turned on so that a save which switches the settings for its own calculation has something
    // to put back. The other flag has to be off again after both kinds of save.
    m_settings.m_rsf_source_angle_54_44 = true;
    SavedRsfs(0, 90.0, 0);
    EXPECT_TRUE(m_settings.m_rsf_source_angle_54_44) << "settings restored after the save";
    EXPECT_FALSE(m_settings.m_correct_angular_distribution);
    SavedRsfs(1, 90.0, 0);
    EXPECT_TRUE(m_settings.m_rsf_source_angle_54_44);
    EXPECT_FALSE(m_settings.m_correct_angular_distribution);
}

TEST_F(CorrectedSaveTest, TransmissionAndEscapeDepthAgainstTheActiveBlock)
{
    FakeView view;
    CVamasBlock& block = eltest::MakeAlBlock(view.block);
    block.SetMfpExponent(0.7, 1);
    // With line energy and reference energy equal, each ratio of the two is 1, so the stored value
    // comes back whatever the exponent is.
    m_lib.m_entries[0].m_energy = 284.0;  // the reference line itself: every term cancels
    EXPECT_NEAR(SavedRsfs(0, 0.0, 1)[0], 0.5, 5e-7);
    EXPECT_NEAR(SavedRsfs(0, 0.0, 3)[0], 0.5, 5e-7);

    // A transmission variable T(E) = 1 + E / 1000 on a kinetic-energy scale.
    block.SetNumberOfCorrespondingVariables(2);
    // The ordinates are set up for both variables before the array of variable 1 is fetched.
    // Eleven points in steps of 200 cover 0 to 2000 eV, which includes both line energies used
    // below. Point i lies at E = 200 i, so 1 + 0.2 i equals 1 + E / 1000; at i = 5 that is 2 at
    // 1000 eV. As T is linear, linear interpolation between points gives it exactly.
    block.InitialiseOrdinates(11);
    block.SetAbscissaStart(0.0);
    block.SetAbscissaIncrement(200.0);
    int count = 0;
    double* t = nullptr;
    block.GetOrdinateArray(1, count, t);
    for (int i = 0; i < count; ++i)
        t[i] = 1.0 + 0.2 * i;
    block.SetTransmissionIndex(1);
    m_lib.m_entries[0].m_energy = 99.3;
    // Binding energies are turned into kinetic ones with the Al photon energy: 1387.3 eV for the
    // line and 1202.6 eV for the reference.
    const double e_line = 1486.6 - 99.3;
    const double e_ref = 1486.6 - 284.0;
    auto depth = [](double e) { return 0.65 + 0.007 * std::pow(e, 0.93); };
    auto transmission = [](double e) { return 1.0 + e / 1000.0; };
    // Uses the exponent 0.7 set on the block above. The energy ratio is about 1.154, which gives a
    // factor of about 0.905.
    const double power = std::pow(e_line, -0.7) / std::pow(e_ref, -0.7);

    // The kinetic line: E_line = 1616 eV against E_ref = 1 eV.
    const double ke = 1616.0;
    // Mode 1 combines the power law with the transmission, mode 2 uses the escape depth alone,
    // mode 3 combines depth and transmission, and mode 4 is the power law alone. Mode -3 goes
    // through the removing save and expects the inverse of mode 3.
    const struct {
        int mode;
        double factor;
        double kinetic_factor;
    } cases[] = {
        {1, power * transmission(e_line) / transmission(e_ref),
         std::pow(ke, -0.7) * transmission(ke) / transmission(1.0)},
        {2, depth(e_line) / depth(e_ref), depth(ke) / depth(1.0)},
        {3, depth(e_line) * transmission(e_line) / (depth(e_ref) * transmission(e_ref)),
         depth(ke) * transmission(ke) / (depth(1.0) * transmission(1.0))},
        {4, power, std::pow(ke, -0.7)},
        {-3, depth(e_ref) * transmission(e_ref) / (depth(e_line) * transmission(e_line)),
         depth(1.0) * transmission(1.0) / (depth(ke) * transmission(ke))},
    };
    for (const auto& c : cases) {
        const std::vector<double> rsfs = SavedRsfs(c.mode < 0, 0.0, c.mode);
        // Compared as a ratio, because the factors differ widely in size: mode 4 gives about
        // 0.0057 for the kinetic line, where a fixed tolerance would be far looser in relative
        // terms. Seven significant digits allow a relative rounding error of up to 5e-7.
        EXPECT_NEAR(rsfs[0] / (0.5 * c.factor), 1.0, 2e-6) << c.mode;
        EXPECT_NEAR(rsfs[1] / (0.5 * c.kinetic_factor), 1.0, 2e-6) << "kinetic line, mode " << c.mode;
    }
    EXPECT_EQ(m_lib.m_entries[0].m_rsf, 0.5) << "the stored RSF never changes";
}

}  // namespace

// The count of the lines left, which sizes the entry array once, is taken
// from the read position and leaves it there.
TEST(LibraryFiles, TheLinesLeftAreCountedFromTheReadPosition)
{
    // A line end closes a line and does not open another, so "a" and "a\n" both count as one,
    // while three bare line ends are three empty lines. The second text is null where no second
    // line is read.
    const struct {
        const char* text;
        std::size_t before, after_one;
        const char* second;  // the second line, read after both counts
    } cases[] = {
        {"", 0, 0, nullptr},          {"a", 1, 0, nullptr},        {"a\n", 1, 0, nullptr},
        {"a\nb", 2, 1, "b"},           {"a\r\nb\r\n", 2, 1, "b"}, {"\n\n\n", 3, 2, ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        CLibLineReader reader;
        ASSERT_TRUE(reader.Open(dir.Write("lines.lib", c.text)));
        EXPECT_EQ(reader.CountRemainingLines(), c.before) << c.text;
        std::string line;
        // Only the empty file has nothing to read, so ReadLine returns false just there.
        EXPECT_EQ(reader.ReadLine(line), c.before > 0) << c.text;
        EXPECT_EQ(reader.CountRemainingLines(), c.after_one) << c.text;
        if (c.second != nullptr) {
            // Reading on after two counts shows that counting did not move the position: for
            // "a\nb" the counts are 2 and 1, and the next line is still "b".
            ASSERT_TRUE(reader.ReadLine(line)) << c.text;
            EXPECT_EQ(line, c.second) << c.text;
        }
    }
}

// Lines end at LF or CR LF, hold at most 1023 characters (a NUL among them
// too) and the last one may lack its end; a longer line stops the read.
TEST(LibraryFiles, TheLineReaderTakesLinesUpToTheirLimit)
{
    const std::string limit(1023, 'x');
    // The NUL case gives its length explicitly, as the string would otherwise end at the NUL. A CR
    // at the very end of the file counts as a line end. The limit applies to the text without its
    // line end, so 1023 characters and CR LF pass. A CR followed by another character is no line
    // end and makes the last line too long.
    const struct {
        std::string text;
        std::vector<std::string> lines;
        bool too_long;
    } cases[] = {
        {"a\nb\r\n\r\n\nlast", {"a", "b", "", "", "last"}, false},
        {limit + "\n" + limit + "\r\n" + limit, {limit, limit, limit}, false},
        {std::string("n\0l\n", 4), {std::string("n\0l", 3)}, false},
        {"\r", {""}, false},
        {"ok\n" + limit + "y\n", {"ok"}, true},
        {"ok\n" + limit + "yy\r\n", {"ok"}, true},
        {limit + "\rz\n", {}, true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        CLibLineReader reader;
        ASSERT_TRUE(reader.Open(dir.Write("lines.lib", c.text)));
        std::vector<std::string> lines;
        std::string line;
        bool too_long = false;
        try {
            // Ends in one of two ways: false at the end of the file, or an exception for a line
            // that is too long. Lines read before the exception stay in the list, so "ok" is still
            // expected there.
            while (reader.ReadLine(line))
                lines.push_back(line);
            EXPECT_TRUE(reader.AtEnd());
        } catch (const CLibInputError&) {
            too_long = true;
        }
        EXPECT_EQ(lines, c.lines) << c.text.substr(0, 20);
        EXPECT_EQ(too_long, c.too_long) << c.text.substr(0, 20);
    }
}
