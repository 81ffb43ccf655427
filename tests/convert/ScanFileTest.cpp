// Beamline scan files: one block per column of every scan.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <filesystem>

namespace {

using convtest::ReadVamas;

// Writes small scan files into a temporary directory, converts them, then reads the result back
// and compares blocks, labels, times and energies with values worked out by hand. GoogleTest
// builds a new fixture for each test, so neither the directory nor the settings object carries
// over. A successful conversion leaves the output's name in the path variable, which is why the
// same variable is written, converted and then read. Refused files are judged by result code,
// error text and the absence of an output file.
class ScanFile : public ::testing::Test {
protected:
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
};

// Scan 7 has three columns and scan 8 two, hence five blocks. Two blanks separate the labels of
// scan 7, which keeps "I0 monitor" whole; scan 8 has single blanks only, so its two columns take
// one word each. Scan 8 has no "#P0" line of its own.
const char* const kTwoScans =
    "#F scans\n"
    "#S 7 escan\n"
    "#D Mon May 01 2023\n"
    "#T 0.5\n"
    "#P0 650 1 2\n"
    "#N 3\n"
    "#L Energy  Counts  I0 monitor\n"
    "100 10 1\n101 20 2\n"
    "102 30 3\n"
    "#C after the data\n"
    "#S 8 escan\n"
    "#N 2\n"
    "#L Binding Energy\n"
    "300 5\n299 6\n298 7\n";

TEST_F(ScanFile, EveryColumnOfEveryScanIsABlock)
{
    std::string path = dir.Write("run.spec", kTwoScans);
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 5);
    const char* species[] = {"Energy", "Counts", "I0 monitor", "Binding", "Energy"};
    for (int b = 0; b < 5; ++b) {
        std::string text;
        file->GetBlock(b)->GetSpeciesLabel(text);
        EXPECT_EQ(text, species[b]) << b;
    }
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(0), x, y);
    EXPECT_EQ(x, (std::vector<double>{100, 101, 102}));
    EXPECT_EQ(y, (std::vector<double>{100, 101, 102}));  // the energies themselves
    convtest::BlockXY(*file->GetBlock(1), x, y);
    EXPECT_EQ(y, (std::vector<double>{10, 20, 30}));
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetSignalCollectionTime(), 0.5);
    // Variable 0 holds the number from "#S 7", not the position of the scan in the file.
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetExperimentalVariableValueAt(0), 7.0);
    std::vector<std::string> comments;
    // The "#C" line stands below the rows of scan 7 but ahead of "#S 8", so it still counts as a
    // comment of scan 7.
    file->GetBlock(2)->GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{"Mon May 01 2023", "after the data"}));
    // Binding energies from high to low: kinetic start hv - first, rising.
    convtest::BlockXY(*file->GetBlock(4), x, y);
    // 650 - 300 = 350, with the 650 carried over from the "#P0" line of scan 7. The counts keep
    // their file order, because falling binding energy is already rising kinetic energy.
    EXPECT_EQ(x, (std::vector<double>{350, 351, 352}));
    EXPECT_EQ(y, (std::vector<double>{5, 6, 7}));
    double energy = 0.0;
    file->GetBlock(4)->GetSourceEnergy(energy);
    EXPECT_DOUBLE_EQ(energy, 650.0);
    EXPECT_EQ(file->GetBlock(4)->GetSampleIdentifier(), "run.spec Dir:" + dir.Path(""));

    // GTEST_SKIP returns from the test body, so this stays last: the checks above run even without
    // the external program.
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv not installed";
    const auto oracle = convtest::ReadWithXyconv(path, "vamas");
    ASSERT_EQ(oracle.size(), 5u);
    EXPECT_EQ(oracle[1].columns.at(1), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(oracle[4].columns.at(0), (std::vector<double>{350, 351, 352}));
}

TEST_F(ScanFile, ScanWithoutDataAndBadFiles)
{
    // Short scans: a section without rows gives three points of 1 marked
    // "No Data Found" (the column's label moved to the transition); a section
    // of one row keeps it. Both step by 1.
    struct Short {
        const char* name;
        const char* content;
        std::vector<double> x, y;
        const char* species;
        const char* transition;
    } short_scans[] = {
        {"no rows", "#S 1\n#N 2\n#L A B\n", {0, 1, 2}, {1, 1, 1}, "No Data Found", "B"},
        {"one row", "#S 1\n#N 2\n#L A B\n5 7\n", {5}, {7}, "B", ""},
    };
    for (const Short& c : short_scans) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("short.spec", c.content);
        CInputFilter filter(settings, ShownReporter());
        ASSERT_EQ(filter.ConvertScanFile(path), CInputFilter::kConverted);
        auto file = ReadVamas(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 2);
        std::vector<double> x, y;
        // Block 0 is column A plotted against itself; block 1 is column B, the one whose label and
        // values the table describes.
        convtest::BlockXY(*file->GetBlock(1), x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // With fewer than two rows there is no difference between energies to take, so the step
        // cannot come from the data.
        EXPECT_EQ(file->GetBlock(1)->GetAbscissaIncrement(), 1.0);
        std::string species, transition;
        file->GetBlock(1)->GetSpeciesLabel(species);
        file->GetBlock(1)->GetTransitionLabel(transition);
        EXPECT_EQ(species, c.species);
        EXPECT_EQ(transition, c.transition);
    }
    // A file refused says why.
    const struct {
        const char* name;
        // In "columns beyond the count" the blank before "#N 3" matters: that line sets the
        // columns of scan 2 but is left out of the total, which counts only lines starting with
        // "#N". The scans then need 2 + 3 columns against a total of 2.
        const char* content;
        // Header values that do not read or do not agree give kBadValue, columns beyond the
        // announced total give kNoVamas, and a file without a scan or with faulty data rows gives
        // kNotConverted.
        int expected;
        const char* why;
    } cases[] = {
        {"more scans than sections", "#S 1\n#N 2\n#L A B\n1 2\n#S 2\n", CInputFilter::kBadValue,
         "line 5: scan 2 (\"#S\") has no \"#L\" line of its own; the file has 1"},
        {"unreadable column count", "#S 1\n#N x\n#L A B\n1 2\n", CInputFilter::kBadValue,
         "line 2: \"#N\" gives no number of columns"},
        {"unreadable scan number", "#S one\n#N 2\n#L A B\n1 2\n", CInputFilter::kBadValue,
         "line 1: \"#S\" gives no scan number"},
        {"unreadable counting time", "#S 1\n#N 2\n#T fast\n#L A B\n1 2\n", CInputFilter::kBadValue,
         "line 3: \"#T\" gives no counting time"},
        {"unreadable energies", "#S 1\n#N 2\n#P0 1 2\n#L A B\n1 2\n", CInputFilter::kBadValue,
         "line 3: \"#P0\" does not give three numbers"},
        {"one column", "#S 1\n#N 1\n#L A\n1\n", CInputFilter::kBadValue,
         "line 3: the scan has 1 columns (\"#N\"), fewer than the 2 it needs"},
        {"too few labels", "#S 1\n#N 3\n#L A B\n1 2 3\n", CInputFilter::kBadValue,
         "line 3: \"#L\" names 2 of the scan's 3 columns (\"#N\")"},
        {"columns beyond the count", "#S 1\n#N 2\n#L A B\n1 2\n#S 2\n #N 3\n#L A B C\n1 2 3\n",
         CInputFilter::kNoVamas,
         "line 7: the scans give more columns than the 2 its \"#N\" lines at the start of a line announce"},
        {"huge column count", "#S 1\n#N 2000000000\n#L A B\n1 2\n", CInputFilter::kBadValue,
         "its \"#N\" lines give 2000000000 columns in all, more than the 100000 blocks a file holds"},
        {"negative column count", "#S 1\n#N -4\n#L A B\n1 2\n", CInputFilter::kBadValue,
         "its \"#N\" lines give -4 columns in all"},
        {"announced columns without a scan", "#S 1\n#N 2\n#L A B\n1 2\n#N 2\n", CInputFilter::kBadValue,
         "its \"#N\" lines announce 4 columns, but its scans hold 2"},
        {"no scan", "#F x\n", CInputFilter::kNotConverted, "it holds no scan with a \"#L\" line"},
        {"a row short of numbers", "#S 1\n#N 2\n#L A B\n1 2\n3\n", CInputFilter::kNotConverted,
         "the file ends inside the data of the scan labelled on line 3, at point 2 of 2"},
        {"a value that does not read", "#S 1\n#N 2\n#L A B\n1 2\n3 x\n", CInputFilter::kNotConverted,
         "line 5: the value of column 2 at point 2 does not read as a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("bad.spec", c.content);
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertScanFile(path), c.expected);
        EXPECT_EQ(filter.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.spec.vms")));
        // Removing a file that is not there is no error; if a case did leave an output, this keeps
        // it from failing the next case too.
        std::filesystem::remove(dir.Path("bad.spec.vms"));
    }
}

}  // namespace
