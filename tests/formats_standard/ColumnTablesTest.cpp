// Text tables: SIMS depth-profile tables (.dt), beamline column tables
// (.arx, .tbl), dynamic SIMS exports (.dit) and table folders (.ndp), on the fixtures of tests/tools/make_table_fixtures.py and
// on small tables built here, read back by our reader and xyconv.
#include "formats/standard/ASCIIColumnsFile.h"

#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "convert/ConvertDispatcher.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using standardtest::Values;

// The converters write their output beside the input, so tests take copies of these files through
// Copy() and leave the source tree unchanged.
const fs::path kColumnTablesFixtures = fs::path(QUORXPS_SOURCE_DIR) / "tests/formats_standard/data/tables";

// Returns the source label and hands the source energy back through `energy`. Callers that expect
// 0 set the variable to 1.0 first, so that a getter that leaves it untouched fails the check.
std::string ColumnTablesSource(const CVamasBlock& block, double& energy)
{
    std::string text;
    block.GetAnalysisSourceLabel(text);
    block.GetSourceEnergy(energy);
    return text;
}

// The values as written: our reader turns an ascending binding-energy scale
// into a descending one.
std::vector<double> Written(const CVamasBlock& block)
{
    std::vector<double> values = Values(block);
    // Both conditions are needed: a kinetic or index scale is kept in file order, and a binding
    // scale that already ascends is not turned round. With a start of 281.0, a step of -0.25 and
    // five points, the values come back for 281.0 down to 280.0, and the reversal puts the one for
    // 280.0 first again.
    if (block.GetAbscissaLabel() == "Binding Energy" && block.GetAbscissaIncrement() < 0)
        std::reverse(values.begin(), values.end());
    return values;
}

std::vector<std::string> ColumnTablesComments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

// Each test gets a new temporary folder and a new headless desktop, so files and messages do not
// pass from one test to the next. Within one test both accumulate, which is why the loops below
// clear messages or delete outputs between cases.
class ColumnTables : public ::testing::Test {
protected:
    // Copies fixture `name` (a file or a folder) into the temporary folder.
    std::string Copy(const std::string& name)
    {
        // The recursive option lets the same call take a single file or a whole table folder. No
        // overwrite option is given, so copying the same file twice in one test throws.
        fs::copy(kColumnTablesFixtures / name, dir.Path(name), fs::copy_options::recursive);
        return dir.Path(name);
    }
    // The fatal ASSERT macros cannot be used in a function that returns a value, so a failed read
    // is recorded here and a null pointer still goes back. Callers must assert on the result
    // before they use it.
    std::unique_ptr<CVamasFile> Read(const std::string& path)
    {
        auto file = convtest::ReadVamas(path);
        EXPECT_NE(file, nullptr) << path;
        return file;
    }
    // Returns what has been reported since the desktop was made or last cleared, oldest first. A
    // test that compares the whole list must therefore start from an empty one, while back() gives
    // the latest message.
    std::vector<std::string> Messages() { return (*desktop).Messages(); }

    // Members are built in this order and destroyed in reverse, so the temporary folder goes first
    // and the settings scope ends last.
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(ColumnTables, DepthProfileTableGivesOneProfilePerMassChannel)
{
    std::string path = Copy("run7.dt");
    // The converter takes the path by reference: on success it returns 1 and replaces the path
    // with that of the file it wrote, which is the one read back below.
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDt(path), 1);
    EXPECT_EQ(path, dir.Path("run7.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetExperiment().GetExperimentMode(), kModeSDPSV);
    EXPECT_EQ(file->GetExperiment().GetScanMode(), kScanIrregular);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    for (int i = 0; i < 3; ++i) {
        const CVamasBlock& block = *file->GetBlock(i);
        // Channels are numbered from 1 in the names, while blocks are indexed from 0.
        const std::string mass = "Mass " + std::to_string(i + 1);
        EXPECT_EQ(block.GetBlockIdentifier(), "run7:" + mass);
        EXPECT_EQ(convtest::Species(block), mass);
        EXPECT_EQ(block.GetTechnique(), kTechniqueSIMS);
        double energy = 1.0;
        EXPECT_EQ(ColumnTablesSource(block, energy), "Ion Gun");
        EXPECT_EQ(energy, 0.0);
        std::string label;
        e_units units{};
        block.GetCorrespondingVariable(0, label, units);
        EXPECT_EQ(label, "Etch Time");
        EXPECT_EQ(units, kUnitsSecond);
        block.GetCorrespondingVariable(1, label, units);
        EXPECT_EQ(label, "Counts");
        std::vector<double> times, counts;
        for (int j = 0; j < 6; ++j) {
            // The fixture follows a formula so that a swapped channel or row shows up: the second
            // channel (i = 1) must hold 200 to 205 at times 0 to 2.5. Halves are exact in binary,
            // so plain equality is enough.
            times.push_back(0.5 * j);
            counts.push_back(100 * (i + 1) + j);
        }
        EXPECT_EQ(Values(block, 0), times) << mass;
        EXPECT_EQ(Values(block, 1), counts) << mass;
    }
    // A second, independent reader checks the file, so an error shared by our writer and our
    // reader does not cancel out.
    const auto python = convtest::ReadWithPython(path);
    ASSERT_EQ(python.size(), 3u);
    // The size is asserted before back() is used; the counts are expected in the last column.
    ASSERT_GE(python[2].columns.size(), 3u);
    EXPECT_EQ(python[2].columns.back(), (std::vector<double>{300, 301, 302, 303, 304, 305}));
}

TEST_F(ColumnTables, DepthProfileTableEdges)
{
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<std::vector<double>> counts;  // per channel
        // Left empty when the loop should not compare the message; the refused `wide` case does
        // this and is checked after the loop.
        std::string why = {};                     // of a refusal
    };
    // Builds one etch time and 999 counts on the first line, then a second table line and 40,000
    // empty ones. That makes 40,002 lines, and 999 x 40,002 = 39,961,998 values is above the limit
    // of 33,554,432, although the file itself is small.
    std::string wide = "0";
    for (int i = 0; i < 999; ++i)
        wide += " 1";
    wide += "\n0 1\n" + std::string(40000, '\n');
    // Blank lines before the first table line are skipped, but a blank line between rows counts as
    // a row of zeros. In the first case the first channel reads 1, 3, 0, 5, and the second has 0
    // in row two because "1 3" stops after one count. In "1 x 4" the x ends the line, so the 4 is
    // not moved into the first channel.
    const Case cases[] = {
        {"short and blank lines", "0 1 2\n1 3\n\n2 5 6\n", 1, {{1, 3, 0, 5}, {2, 0, 0, 6}}},
        {"a last line without a line end is read", "0 1 2\n1 3\n\n2 5 6", 1, {{1, 3, 0, 5}, {2, 0, 0, 6}}},
        {"two lines, the last without a line end", "0 1 2\n1 3 4", 1, {{1, 3}, {2, 4}}},
        {"tabs separate nothing", "0\t1\t2\n1\t3\t4\n", 0, {},
         "its first table line holds no count after the etch time (fields are separated by blanks)"},
        {"one table line", "\n0 1 2\n", 0, {}, "no second table line beginning with a number follows its first"},
        {"second line not a number", "0 1 2\nx 3 4\n5 6 7\n", 0, {},
         "no second table line beginning with a number follows its first"},
        {"no line at all", "", 0, {}, "it holds no table line"},
        {"empty lines only", "\n\n", 0, {}, "it holds no table line"},
        {"a bad field ends the line", "0 1 2\n1 x 4\n", 1, {{1, 0}, {2, 0}}},
        {"more columns than values", wide, 0, {}},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("t.dt", c.text);
        // A refusal must leave the caller's path as it was, so the original is kept for
        // comparison.
        const std::string before = path;
        EXPECT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDt(path), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(path, before) << c.name;
            EXPECT_FALSE(fs::exists(dir.Path("t.vms"))) << c.name;
            if (!c.why.empty()) {
                // Messages are not cleared between cases, so only the last one belongs to this
                // case. The emptiness check must come first, because back() on an empty vector is
                // undefined.
                ASSERT_FALSE(Messages().empty()) << c.name;
                EXPECT_EQ(Messages().back(), "t.dt: " + c.why + ", so no VAMAS file was written") << c.name;
            }
            continue;
        }
        auto file = Read(path);
        ASSERT_TRUE(file) << c.name;
        ASSERT_EQ(file->GetNumberOfBlocks(), static_cast<int>(c.counts.size())) << c.name;
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(Values(*file->GetBlock(static_cast<int>(i)), 1), c.counts[i]) << c.name << " channel " << i;
        // Every case writes the same t.dt and so the same output name. Without this removal, a
        // later refusal would find the output of an earlier success and fail its check that no
        // file exists.
        fs::remove(path);
    }
    // The values bound fails with its reason, not an allocation.
    const std::vector<std::string> messages = Messages();
    // The whole list is searched, not just its end, so this check does not depend on where the
    // `wide` case stands in the table.
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "t.dt: its 999 mass channels of 40002 lines hold more than 33554432 values, so no VAMAS file "
                        "was written"),
              messages.end());
}

TEST_F(ColumnTables, DepthProfileLinesCutAtTextAreTold)
{
    // A count that is text ends its line: the counts after it are written as
    // 0, and the person learns which lines lost values.
    std::string path = dir.Write("t.dt", "0 1 2 3\n1 4 x 6\n2 7 8 9\nend of data\n");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDt(path), 1);
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    EXPECT_EQ(Values(*file->GetBlock(0), 1), (std::vector<double>{1, 4, 7, 0}));
    EXPECT_EQ(Values(*file->GetBlock(1), 1), (std::vector<double>{2, 0, 8, 0}));
    EXPECT_EQ(Values(*file->GetBlock(2), 1), (std::vector<double>{3, 0, 9, 0}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"t.dt: line 2 (and 1 more line): a value is text, not a number, "
                                                    "so it and the values after it on that line were not read and "
                                                    "are 0"}));
    // Short lines and blank lines lose nothing: nothing is said.
    (*desktop).Clear();
    // A new file name keeps this second conversion apart from the first. Here "1 3" is only short,
    // and the last line is blank.
    path = dir.Write("u.dt", "0 1 2\n1 3\n\n");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDt(path), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ColumnTables, DepthProfileOutputCutsBeforeTheLastExtension)
{
    // The folder name itself contains ".dt", so cutting the path at the first match would give
    // "run.vms" outside the folder. The upper-case .DT of the file shows that the extension is
    // accepted in either case.
    fs::create_directories(dir.Path("run.dt2"));
    std::string path = dir.Write("run.dt2/a.DT", "0 1\n1 2\n");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDt(path), 1);
    EXPECT_EQ(path, dir.Path("run.dt2/a.vms"));
}

TEST_F(ColumnTables, ArxFolderGivesOneBlockPerColumnWithItsHeader)
{
    const std::string folder = Copy("arx");
    // The path serves to name the folder whose .txt tables are read and the output file; other
    // tests below pass an .arx name that was never created.
    std::string path = folder + "/beam.arx";
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertArx(path), 1);
    EXPECT_EQ(path, folder + "/beam.vms");
    auto file = Read(path);
    ASSERT_TRUE(file);
    std::string label;
    e_units units{};
    ASSERT_TRUE(file->GetExperiment().GetExperimentalVariable(0, label, units));
    EXPECT_EQ(label, "Angle");
    EXPECT_EQ(units, kUnitsDegree);
    ASSERT_EQ(file->GetNumberOfBlocks(), 6);
    const std::vector<std::string> comments = {"Lens Mode Wide", "RegNo  12", "RegName   C 1s", "TIMESTAMP: 10:00",
                                               "Operator me"};
    // Read once before the loop, since one call returns all blocks of the file.
    const auto xyconv = convtest::ReadWithXyconv(path, "vamas");
    for (int b = 0; b < 6; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        // Blocks run through the columns of the first table and then those of the second. Block 4
        // is therefore table 1, column 1, with variable value 50 and expected values 2010 to 2014.
        const int f = b / 3, k = b % 3;
        // The header of the first file carries over to the second.
        EXPECT_EQ(block.GetBlockIdentifier(), "12") << b;
        EXPECT_EQ(convtest::Species(block), "12") << b;
        EXPECT_EQ(block.GetSampleIdentifier(), "C 1s") << b;
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), 10.0 * (b + 1)) << b;
        // Both start at values the block must not return, so the checks below fail if a getter
        // does not set its argument.
        double energy = 1.0, pass = 0.0;
        EXPECT_EQ(ColumnTablesSource(block, energy), "Sync") << b;
        EXPECT_EQ(energy, 0.0) << b;
        block.GetAnalyserPassEnergy(pass);
        EXPECT_EQ(pass, 20.0) << b;
        EXPECT_EQ(block.GetNumberOfScans(), 3) << b;
        EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.2) << b;
        EXPECT_EQ(block.GetAbscissaLabel(), "Binding Energy");
        // The scale is turned to start at its highest binding energy: five points in steps of
        // -0.25 run from 281.0 down to 280.0.
        EXPECT_EQ(block.GetAbscissaStart(), 281.0) << b;
        EXPECT_EQ(block.GetAbscissaIncrement(), -0.25) << b;
        // Region number, region name, pass energy and scan count carry over to the second table's
        // blocks, but the comment lines stay with the table that holds them.
        EXPECT_EQ(ColumnTablesComments(block), f == 0 ? comments : std::vector<std::string>{}) << b;
        std::vector<double> expected;
        for (int j = 0; j < 5; ++j)
            expected.push_back(1000 * (f + 1) + 10 * k + j);
        EXPECT_EQ(Written(block), expected) << b;
        // The size is checked before indexing. On a mismatch the loop reports it once and stops,
        // instead of repeating the same failure for each block.
        if (xyconv.size() == 6) {
            ASSERT_EQ(xyconv[static_cast<std::size_t>(b)].columns.size(), 2u);
            EXPECT_EQ(xyconv[static_cast<std::size_t>(b)].columns[1], expected) << b;
            // xyconv keeps the order of the file, so its values match `expected` without
            // Written(), and the highest energy, 281.0, is its last point rather than its first.
            EXPECT_DOUBLE_EQ(xyconv[static_cast<std::size_t>(b)].columns[0][4], 281.0) << b;
        } else {
            ADD_FAILURE() << "xyconv read " << xyconv.size() << " blocks";
            break;
        }
    }
}

TEST_F(ColumnTables, ArxOptionsChooseSourceScaleAndVariable)
{
    struct Case {
        // Appended to the file name, with a leading blank, in the one string the converter
        // receives; it must strip them again to form the output name.
        std::string options;
        std::string table;
        std::string variable;
        std::vector<double> values;  // experimental-variable values
        std::string source;
        std::vector<double> energies;
        // These two defaults are what a table without options gives, so a case names them only
        // when its options change them.
        std::string abscissa = "Binding Energy";
        double dwell = 1.0;
    };
    // The first row holds one variable value per column and has no energy of its own, so it is one
    // field shorter than the data rows. Tables for -xy leave this row out.
    const std::string angles = "2.5\t3.0\n1\t5\t6\n2\t7\t8\n";
    // Several cases fix which option wins: -xy overrides -nixsw, and -depth overrides -xy, so the
    // variable row is still read there. With -nixsw the variable values also give the source
    // energy, 2.5 becoming 2500. The anode name is matched by case, so "Mg" leaves Al in place
    // while "MG" works, yet "ke" is accepted in lower case. A dwell of 250 becomes 0.25, and a
    // dwell of 0 leaves the default of 1.
    const Case cases[] = {
        {"", angles, "Angle", {2.5, 3.0}, "Al", {1486.6, 1486.6}},
        {" -nixsw", angles, "NIXSW Photon Scan", {2.5, 3.0}, "Sync", {2500, 3000}},
        {" -xy", "1\t5\t6\n2\t7\t8\n", "Column Index", {0, 1}, "Al", {1486.6, 1486.6}},
        {" -xy -nixsw", "1\t5\t6\n2\t7\t8\n", "Column Index", {0, 1}, "Al", {1486.6, 1486.6}},
        {" -depth -xy", angles, "Depth", {2.5, 3.0}, "Al", {1486.6, 1486.6}},
        {" -anode MG -energy ke", angles, "Angle", {2.5, 3.0}, "Mg", {1253.6, 1253.6}, "Kinetic Energy"},
        {" -anode Mg -dwell 0", angles, "Angle", {2.5, 3.0}, "Al", {1486.6, 1486.6}},
        {" -dwell 250 -sweeps 4", angles, "Angle", {2.5, 3.0}, "Al", {1486.6, 1486.6}, "Binding Energy", 0.25},
    };
    for (const Case& c : cases) {
        const std::string sub = dir.Path("o");
        // The folder is emptied for each case, so an x.vms left from the case before cannot stand
        // in for a missing output.
        fs::remove_all(sub);
        fs::create_directories(sub);
        dir.Write("o/t.txt", c.table);
        // No x.arx exists on disk here; the conversion works from the folder and the name alone.
        std::string path = sub + "/x.arx" + c.options;
        ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertArx(path), 1) << c.options;
        EXPECT_EQ(path, sub + "/x.vms") << c.options;
        auto file = Read(path);
        ASSERT_TRUE(file) << c.options;
        std::string label;
        e_units units{};
        file->GetExperiment().GetExperimentalVariable(0, label, units);
        EXPECT_EQ(label, c.variable) << c.options;
        ASSERT_EQ(file->GetNumberOfBlocks(), 2) << c.options;
        for (int k = 0; k < 2; ++k) {
            const CVamasBlock& block = *file->GetBlock(k);
            double energy = 0.0;
            EXPECT_EQ(block.GetExperimentalVariableValueAt(0), c.values[static_cast<std::size_t>(k)]) << c.options;
            EXPECT_EQ(ColumnTablesSource(block, energy), c.source) << c.options;
            EXPECT_DOUBLE_EQ(energy, c.energies[static_cast<std::size_t>(k)]) << c.options;
            EXPECT_EQ(block.GetAbscissaLabel(), c.abscissa) << c.options;
            EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), c.dwell) << c.options;
            // Without a region number in a header, blocks are named by column, counted from 1
            // within the table.
            EXPECT_EQ(block.GetBlockIdentifier(), "Region " + std::to_string(k + 1)) << c.options;
            // The species falls back to the table's path in lower case without its extension. The
            // temporary folder may contain capitals, so the expected text is lowered in the same
            // way.
            EXPECT_EQ(convtest::Species(block), qx::ToLower(sub) + "/t") << c.options;
            double pass = 0.0;
            block.GetAnalyserPassEnergy(pass);
            // These tables have no pass energy line. The value then depends on the source: 1e37
            // for the synchrotron case and 0 for the anode cases.
            EXPECT_EQ(pass, c.source == "Sync" ? 1e37 : 0.0) << c.options;
        }
        // The comparison is with the literal option string, so editing that case in the table
        // above means editing it here too.
        EXPECT_EQ(file->GetBlock(0)->GetNumberOfScans(), c.options == " -dwell 250 -sweeps 4" ? 4 : 1) << c.options;
        // Written() works for all cases: it turns the binding-energy blocks round and leaves the
        // kinetic-energy one alone.
        EXPECT_EQ(Written(*file->GetBlock(1)), (std::vector<double>{6, 8})) << c.options;
    }
}

TEST_F(ColumnTables, TableFailuresWriteNothing)
{
    struct Case {
        const char* name;
        // Pairs of file name and content. The contents "@link", "@folder" and "@fifo" are not
        // written but tell the loop to create a dangling link, a folder or a pipe under that name.
        std::vector<std::pair<std::string, std::string>> files;
        bool tbl;
        const char* message;  // nullptr: none
    };
    // The reason names the table and its fault, never a failed write.
    const Case cases[] = {
        {"a .txt that is no table", {{"a.txt", "1\t2\n3\t4\n5\t6\n"}, {"b.txt", "words only\n"}}, false,
         "x.arx: b.txt, it holds no value column, so no VAMAS file was written"},
        {"one data row", {{"a.txt", "10\t20\n1\t2\t3\n"}}, false,
         "x.arx: a.txt, it holds fewer than two data rows, so no VAMAS file was written"},
        {"variable row only", {{"a.txt", "10\t20\n"}}, false,
         "x.arx: a.txt, it holds fewer than two data rows, so no VAMAS file was written"},
        {"empty file", {{"a.txt", ""}}, false, "x.arx: a.txt, it holds no value column, so no VAMAS file was written"},
        {"no .txt file at all", {}, false, "x.arx: its folder holds no .txt table, so no VAMAS file was written"},
        {".tbl with one value column", {{"a.txt", "0\t1\n0\t2\n"}}, true,
         "x.tbl: a.txt, it holds fewer than two value columns, so no VAMAS file was written"},
        {"header without data", {{"a.txt", "Lines\t3\nNo Scans\t2\n"}}, false,
         "x.arx: a.txt, it holds no value column, so no VAMAS file was written"},
        {"a table that cannot be read", {{"a.txt", "1\t2\n3\t4\n5\t6\n"}, {"b.txt", "@link"}}, false,
         "x.arx: b.txt, it cannot be opened or read, so no VAMAS file was written"},
        // Sub-folders are listed with the tables; reading one fails the conversion.
        {"a sub-folder named like a table", {{"a.txt", "1\t2\n3\t4\n5\t6\n"}, {"B.TXT", "@folder"}}, false,
         "x.arx: B.TXT, it is a folder, not a file, so no VAMAS file was written"},
        // A pipe is refused, not waited on.
        {"a pipe named like a table", {{"a.txt", "0\t1\t2\n0\t2\t3\n"}, {"b.txt", "@fifo"}}, true,
         "x.tbl: b.txt, it cannot be opened or read, so no VAMAS file was written"},
    };
    for (const Case& c : cases) {
        const std::string sub = dir.Path("f");
        // Removing the folder also removes the links, sub-folders and pipes of the case before,
        // which would otherwise be listed as tables of this one.
        fs::remove_all(sub);
        fs::create_directories(sub);
        // The link points to a file that is never created, so opening it fails whatever rights the
        // test runs with. Opening a pipe for reading normally waits for a writer, and none comes,
        // so a converter that did so would hang the test. In these special cases a good a.txt
        // comes first, which shows that one bad table fails the whole folder.
        for (const auto& [name, text] : c.files) {
            if (text == "@link")
                fs::create_symlink(sub + "/gone", sub + "/" + name);
            else if (text == "@folder")
                fs::create_directory(sub + "/" + name);
            else if (text == "@fifo")
                ASSERT_EQ(mkfifo((sub + "/" + name).c_str(), 0600), 0);
            else
                dir.Write("f/" + name, text);
        }
        std::string path = sub + (c.tbl ? "/x.tbl" : "/x.arx");
        const std::string before = path;
        (*desktop).Clear();
        CASCIIColumnsFile reader(ShownReporter());
        EXPECT_EQ(c.tbl ? reader.ConvertTbl(path) : reader.ConvertArx(path), 0) << c.name;
        EXPECT_EQ(path, before) << c.name;
        // This also covers tables converted before the faulty one: none of their blocks may be
        // left in a partial file.
        EXPECT_FALSE(fs::exists(sub + "/x.vms")) << c.name;
        if (c.message) {
            // The full list is compared, so a second message, such as one about a failed write,
            // would fail the case too. This relies on the clearing before the conversion.
            EXPECT_EQ(Messages(), (std::vector<std::string>{c.message})) << c.name;
        }
    }
    // No folder in the string: nothing to scan, no message.
    (*desktop).Clear();
    // Without a slash the path names no folder. The result is still 0, but unlike the failures
    // above it is silent.
    std::string bare = "x.arx";
    EXPECT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertArx(bare), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ColumnTables, ArxKeywordsAndRowsAtTheEdges)
{
    // The folder carries the same extension as the file, in another case, so the output name is
    // right only if the path is cut at its last extension.
    fs::create_directories(dir.Path("beam.arx"));
    dir.Write("beam.arx/a.txt",
              "\n\nLines\t9\nNo Scans 7\nFrames Per Step\t5\nPass Energy\tPE 30\nDATA:\n1\t2\n5\t1\t2\n6\t3\n\n");
    std::string path = dir.Path("beam.arx/run.ARX");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertArx(path), 1);
    EXPECT_EQ(path, dir.Path("beam.arx/run.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    const CVamasBlock& second = *file->GetBlock(1);
    // "No Scans" with a blank is not read; a short row and a blank row leave zeros.
    EXPECT_EQ(second.GetNumberOfScans(), 1);
    // The table gives 5 for "Frames Per Step", and the collection time becomes a fifth, 0.2,
    // instead of the default 1.
    EXPECT_DOUBLE_EQ(second.GetSignalCollectionTime(), 0.2);
    double pass = 0.0;
    second.GetAnalyserPassEnergy(pass);
    EXPECT_EQ(pass, 30.0);
    EXPECT_EQ(Written(*file->GetBlock(0)), (std::vector<double>{1, 3, 0}));
    EXPECT_EQ(Written(second), (std::vector<double>{2, 0, 0}));
}

TEST_F(ColumnTables, ArxRowsCutAtTextAreToldPerTable)
{
    // A value that is text ends its row: the columns after it keep 0 and
    // the person learns which table and line lost values.
    fs::create_directories(dir.Path("c"));
    dir.Write("c/a.txt", "10\t20\t30\n1\t1\t2\t3\n2\t4\tn/a\t6\n3\t7\t8\t9\n");
    dir.Write("c/b.txt", "10\t20\t30\n1\t1\t2\t3\n2\t4\t5\n");
    std::string path = dir.Path("c/x.arx");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertArx(path), 1);
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 6);
    EXPECT_EQ(Written(*file->GetBlock(0)), (std::vector<double>{1, 4, 7}));
    EXPECT_EQ(Written(*file->GetBlock(1)), (std::vector<double>{2, 0, 8}));
    EXPECT_EQ(Written(*file->GetBlock(2)), (std::vector<double>{3, 0, 9}));
    // b.txt's short row loses nothing the file holds: nothing said of it.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"x.arx: a.txt, line 3: a value is text, not a number, so it and "
                                                    "the values after it on that line were not read and are 0"}));
}

TEST_F(ColumnTables, TblFolderGivesOneBlockPerRow)
{
    const std::string folder = Copy("tbl");
    // "-energy KE" is in upper case here and in lower case in the .arx test; both select the
    // kinetic scale.
    std::string path = folder + "/rows.tbl -energy KE";
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertTbl(path), 1);
    EXPECT_EQ(path, folder + "/rows.vms");
    auto file = Read(path);
    ASSERT_TRUE(file);
    std::string label;
    e_units units{};
    file->GetExperiment().GetExperimentalVariable(0, label, units);
    EXPECT_EQ(label, "Time");
    EXPECT_EQ(units, kUnitsDimensionless);
    ASSERT_EQ(file->GetNumberOfBlocks(), 8);
    const auto xyconv = convtest::ReadWithXyconv(path, "vamas");
    ASSERT_EQ(xyconv.size(), 8u);
    for (int b = 0; b < 8; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        // Each table has four rows, and each row becomes a block. Block 6 is row 2 of the second
        // table and must hold 2020 to 2024.
        const int f = b / 4, j = b % 4;
        EXPECT_EQ(block.GetBlockIdentifier(), "Row " + std::to_string(j + 1));
        EXPECT_EQ(convtest::Species(block), qx::ToLower(folder) + (f == 0 ? "/a" : "/b"));
        // The experimental variable is the row's index and starts again at 0 with each table,
        // while the row number in the identifier starts at 1.
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), j);
        EXPECT_EQ(block.GetAbscissaLabel(), "Kinetic Energy");
        // The scale is just the position in the row, 0 to 4, whatever label the energy option
        // gives it. As it is a kinetic scale, Values() returns file order and no reversal is
        // needed.
        EXPECT_EQ(block.GetAbscissaStart(), 0.0);
        EXPECT_EQ(block.GetAbscissaIncrement(), 1.0);
        std::vector<double> expected;
        for (int i = 0; i < 5; ++i)
            expected.push_back(1000 * (f + 1) + 10 * j + i);
        EXPECT_EQ(Values(block), expected) << b;
        EXPECT_EQ(xyconv[static_cast<std::size_t>(b)].columns[1], expected) << b;
        EXPECT_EQ(xyconv[static_cast<std::size_t>(b)].columns[0], (std::vector<double>{0, 1, 2, 3, 4})) << b;
    }
}

TEST_F(ColumnTables, TblFieldsThatAreNoNumberGiveZero)
{
    fs::create_directories(dir.Path("t"));
    // Unlike in the .arx and .dt readers, text here does not end the row: x becomes 0 and the 5
    // after it keeps its place. The missing third value is 0 as well. The first field of each row
    // is not part of the spectrum.
    dir.Write("t/a.txt", "0\t1\t2\t3\n0\tx\t5\n");
    std::string path = dir.Path("t/a.tbl");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertTbl(path), 1);
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(Values(*file->GetBlock(0)), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(*file->GetBlock(1)), (std::vector<double>{0, 5, 0}));
}

TEST_F(ColumnTables, DitExportGivesPlotsAndProfileFiles)
{
    std::string path = Copy("run1.DIT");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDit(path), 1);
    // One export yields two files, but only the profile file's path comes back through the
    // argument; the plots file has to be found by its name.
    EXPECT_EQ(path, dir.Path("run1_dsims.vms"));
    auto plots = Read(dir.Path("run1_plots.vms"));
    auto profiles = Read(path);
    ASSERT_TRUE(plots && profiles);
    EXPECT_EQ(plots->GetExperiment().GetScanMode(), kScanIrregular);
    EXPECT_EQ(profiles->GetExperiment().GetExperimentMode(), kModeSDPSV);
    ASSERT_EQ(plots->GetNumberOfBlocks(), 3);
    ASSERT_EQ(profiles->GetNumberOfBlocks(), 3);
    const char* names[] = {"Total", "Si", "O"};
    // The total signal has no mass of its own and is given mass 0.
    const char* masses[] = {"Mass 0", "Mass 28", "Mass 16"};
    const double base[] = {1000, 200, 300};
    for (int i = 0; i < 3; ++i) {
        const CVamasBlock& plot = *plots->GetBlock(i);
        EXPECT_EQ(plot.GetBlockIdentifier(), names[i]);
        EXPECT_EQ(plot.GetSampleIdentifier(), masses[i]);
        ASSERT_EQ(plot.GetNumberOfCorrespondingVariables(), 4);
        std::vector<double> time, signal, depth, point, cycles, ones, zeros;
        for (int j = 0; j < 5; ++j) {
            time.push_back(2.5 * j);
            signal.push_back(base[i] + j);
            // Dividing by 10.0 gives the double nearest to the decimal, as reading the text does.
            // Multiplying 0.1 by 3 would give 0.30000000000000004 and fail the exact comparison.
            depth.push_back(j / 10.0);
            point.push_back(j);
            ones.push_back(1);
            zeros.push_back(0);
        }
        std::string label;
        e_units units{};
        const char* labels[] = {"Sputter Time", names[i], "Depth", "Data Point"};
        for (int v = 0; v < 4; ++v) {
            plot.GetCorrespondingVariable(v, label, units);
            EXPECT_EQ(label, labels[v]) << i << " " << v;
        }
        EXPECT_EQ(Values(plot, 0), time);
        EXPECT_EQ(Values(plot, 1), signal);
        EXPECT_EQ(Values(plot, 2), depth);
        EXPECT_EQ(Values(plot, 3), point);

        const CVamasBlock& profile = *profiles->GetBlock(i);
        EXPECT_EQ(profile.GetBlockIdentifier(), names[i]);
        EXPECT_EQ(convtest::Species(profile), names[i]);
        EXPECT_EQ(profile.GetActiveVariableIndex(), 1);
        // Asserted before the loop below, which indexes all nine variables.
        ASSERT_EQ(profile.GetNumberOfCorrespondingVariables(), 9);
        // The order is fixed by position: data point, signal, then time at places 2, 4 and 8, with
        // ones at 3 and 5 and zeros at 6 and 7. The signal at place 1 is the one the active
        // variable index points to.
        const std::vector<double> expected[9] = {point, signal, time, ones, time, ones, zeros, zeros, time};
        for (int v = 0; v < 9; ++v)
            EXPECT_EQ(Values(profile, v), expected[v]) << names[i] << " variable " << v;
    }
    const auto python = convtest::ReadWithPython(dir.Path("run1_plots.vms"));
    ASSERT_EQ(python.size(), 3u);
    EXPECT_EQ(python[1].columns.back(), (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST_F(ColumnTables, DitEdges)
{
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<std::string> samples;      // per species
        std::vector<std::vector<double>> signals;  // per species
        std::string why = {};                       // of a refusal
    };
    const std::string head = "Si\tO\n28\t16\nSputter Time\tSi\tO\n";
    const std::string long_line = "a line of it holds 4,096 characters or more";
    // The long rows are built to exact lengths, not counting the line end: "0\t1\t2" is 5
    // characters, so 4,090 blanks make 4,095 and pass, and 4,091 make 4,096 and fail. Two tabs in
    // a row count as one separator, so "0\t1\t\t2" still gives 2 to the second species. A "total"
    // among the species needs no entry in the masses line, which is why three species with two
    // masses convert.
    const Case cases[] = {
        {"plain", head + "0\t1\t2\n1\t3\t4\n", 1, {"Mass 28", "Mass 16"}, {{1, 3}, {2, 4}}},
        {"empty field between tabs", head + "0\t1\t\t2\n1\t3\t4\n", 1, {"Mass 28", "Mass 16"}, {{1, 3}, {2, 4}}},
        {"short row", head + "0\t1\n1\t3\t4\n", 1, {"Mass 28", "Mass 16"}, {{1, 3}, {0, 4}}},
        // A line of 4,096 characters or more fails the file; one less converts.
        {"a row of 4,095 characters", head + "0\t1\t2" + std::string(4090, ' ') + "\n1\t3\t4\n2\t5\t6\n", 1,
         {"Mass 28", "Mass 16"}, {{1, 3, 5}, {2, 4, 6}}},
        {"a row of 4,096 characters", head + "0\t1\t2" + std::string(4091, ' ') + "\n1\t3\t4\n2\t5\t6\n", 0, {}, {}, long_line},
        {"a last row of 5,000 characters", head + "0\t1\t2\n1\t3\t4\n2\t5\t6" + std::string(4995, ' ') + "\n", 0, {}, {}, long_line},
        {"a heading line of 5,000 characters", "Si\tO" + std::string(4996, ' ') + "\n28\t16\nSputter Time\tSi\tO\n0\t1\t2\n1\t3\t4\n",
         0, {}, {}, long_line},
        {"total column last", "Si\tO\ttotal\n28\t16\nSputter Time\tSi\tO\tT\n0\t1\t2\t3\n1\t4\t5\t6\n", 1,
         {"Mass 28", "Mass 16", "Mass 0"}, {{1, 4}, {2, 5}, {3, 6}}},
        {"one data row", head + "0\t1\t2\n", 0, {}, {}, "it holds fewer than two data rows"},
        {"masses separated by blanks", "Si\tO\n28 16\nSputter Time\tSi\tO\n0\t1\t2\n1\t3\t4\n", 0, {}, {},
         "its masses line does not hold one mass for each species it names"},
        {"no abscissa heading", "Si\tO\n28\t16\nTime\tSi\tO\n0\t1\t2\n1\t3\t4\n", 0, {}, {},
         "its headings line names no data point, sputter time or depth column"},
        {"first row no number", head + "x\t1\t2\n1\t3\t4\n", 0, {}, {},
         "its first data row does not begin with a number"},
        {"too few headings", "Si\tO\n28\t16\nSputter Time\tSi\n0\t1\t2\n1\t3\t4\n", 0, {}, {},
         "its headings line does not hold one heading for each species it names"},
        {"empty", "", 0, {}, {}, "it names no species"},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("e.dit", c.text);
        const std::string before = path;
        EXPECT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDit(path), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(path, before) << c.name;
            // Neither of the two outputs may exist: a refusal must not leave one file without the
            // other.
            EXPECT_FALSE(fs::exists(dir.Path("e_plots.vms")) || fs::exists(dir.Path("e_dsims.vms"))) << c.name;
            ASSERT_FALSE(Messages().empty()) << c.name;
            EXPECT_EQ(Messages().back(), "e.dit: " + c.why + ", so no VAMAS file was written") << c.name;
            continue;
        }
        auto plots = Read(dir.Path("e_plots.vms"));
        ASSERT_TRUE(plots) << c.name;
        ASSERT_EQ(plots->GetNumberOfBlocks(), static_cast<int>(c.samples.size())) << c.name;
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            EXPECT_EQ(plots->GetBlock(static_cast<int>(i))->GetSampleIdentifier(), c.samples[i]) << c.name;
            EXPECT_EQ(Values(*plots->GetBlock(static_cast<int>(i)), 1), c.signals[i]) << c.name;
        }
        // All cases share the name e.dit, so both outputs are deleted before a later refusal
        // checks that they are absent.
        fs::remove(dir.Path("e_plots.vms"));
        fs::remove(dir.Path("e_dsims.vms"));
    }
}

TEST_F(ColumnTables, DitRowsCutAtTextAreTold)
{
    // Text where a value stands ends the row: the species after it keep 0
    // for that cycle, and the person learns the first such line.
    std::string path = dir.Write("c.dit", "Si\tO\n28\t16\nSputter Time\tSi\tO\n0\t1\t2\n1\tsat\t4\n2\t5\t6\n");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDit(path), 1);
    auto plots = Read(dir.Path("c_plots.vms"));
    ASSERT_TRUE(plots);
    ASSERT_EQ(plots->GetNumberOfBlocks(), 2);
    EXPECT_EQ(Values(*plots->GetBlock(0), 1), (std::vector<double>{1, 0, 5}));
    EXPECT_EQ(Values(*plots->GetBlock(1), 1), (std::vector<double>{2, 0, 6}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"c.dit: line 5: a value is text, not a number, so it and the "
                                                    "values after it on that line were not read and are 0"}));
}

TEST_F(ColumnTables, DitOutputsAreNamedFromTheLastExtension)
{
    fs::create_directories(dir.Path("x.dit.old"));
    // The folder name contains ".dit", so both output names depend on cutting at the last
    // extension. The table also shows that a depth column is accepted as the abscissa and that a
    // single species is enough.
    std::string path = dir.Write("x.dit.old/run1.dit", "Si\n28\nDepth\tSi\n0\t1\n1\t2\n");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDit(path), 1);
    EXPECT_EQ(path, dir.Path("x.dit.old/run1_dsims.vms"));
    EXPECT_TRUE(fs::exists(dir.Path("x.dit.old/run1_plots.vms")));
}

TEST_F(ColumnTables, NdpFolderGivesOneProfilePerSpeciesOfEachTable)
{
    fs::create_directories(dir.Path("depth"));
    // The first three lines are free text that becomes the block comments, and the first one also
    // gives the sample identifier. The identifier is trimmed and keeps its tab, while in the
    // comments a tab becomes three blanks.
    const std::string head = "  Sample\t7  \nsecond\tline\nthird\n";
    dir.Write("depth/a.txt", head + "Si\t  \tO\nheadings\n0\t1\t2\t3\n5\t\t4\t5\n10\t7\t8\n\n");
    dir.Write("depth/b.txt", head + "Si\tO\tC\nh\n1\t1\t2\t3\n2\t4\t5\t6\n");
    std::string path = dir.Path("depth/run.NDP");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertNdp(path), 1);
    EXPECT_EQ(path, dir.Path("depth/run.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetExperiment().GetExperimentMode(), kModeSDPSV);
    ASSERT_EQ(file->GetNumberOfBlocks(), 6);
    struct Expected {
        const char* name;
        // Index of the table the block came from, which is its experimental variable: 0 for a.txt
        // and 1 for b.txt.
        double table;
        std::vector<double> counts, etch;
    };
    const Expected expected[] = {
        {"Si", 0, {1, 4, 7}, {0, 5, 10}},
        // A blank name is named by its place; a short row leaves counts 0 and etch time j.
        {"Species 2", 0, {2, 5, 8}, {0, 5, 10}},
        {"O", 0, {3, 0, 0}, {0, 1, 2}},
        {"Si", 1, {1, 4}, {1, 2}},
        {"O", 1, {2, 5}, {1, 2}},
        {"C", 1, {3, 6}, {1, 2}},
    };
    for (int b = 0; b < 6; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        const Expected& e = expected[b];
        EXPECT_EQ(block.GetBlockIdentifier(), e.name);
        EXPECT_EQ(block.GetSampleIdentifier(), "Sample\t7");
        EXPECT_EQ(ColumnTablesComments(block), (std::vector<std::string>{"Sample   7", "second   line", "third"}));
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), e.table);
        ASSERT_EQ(block.GetNumberOfCorrespondingVariables(), 9);
        EXPECT_EQ(Values(block, 1), e.counts) << b;
        EXPECT_EQ(Values(block, 2), e.etch) << b;
        // The fifth variable is 1 throughout here, whereas the .dit profiles hold the time in that
        // place.
        EXPECT_EQ(Values(block, 4), std::vector<double>(e.counts.size(), 1.0)) << b;
    }
}

TEST_F(ColumnTables, NdpFailuresWriteNothing)
{
    // Five header lines and no data; the species are on the fourth, so a case must append at least
    // two rows to be accepted.
    const std::string head = "s\nc2\nc3\nSi\tO\nh\n";
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"one data row", head + "0\t1\t2\n", "x.ndp: a.txt, it holds fewer than two data rows, so no VAMAS file was written"},
        {"four header lines", "s\nc2\nc3\nSi\tO\n",
         "x.ndp: a.txt, it holds fewer than two data rows, so no VAMAS file was written"},
        {"no species", "s\nc2\nc3\n\t\nh\n0\t1\n1\t2\n",
         "x.ndp: a.txt, it names no species on its fourth line, so no VAMAS file was written"},
        {"no tables", "", "x.ndp: its folder holds no .txt table, so no VAMAS file was written"},
        {"a sub-folder named like a table", "@folder",
         "x.ndp: a.txt, it is a folder, not a file, so no VAMAS file was written"},
    };
    for (const auto& [name, text, why] : cases) {
        fs::remove_all(dir.Path("n"));
        fs::create_directories(dir.Path("n"));
        // b.txt is a good table, which shows that one unreadable entry fails the folder even when
        // another table would convert.
        if (text == "@folder") {
            fs::create_directory(dir.Path("n/a.txt"));
            dir.Write("n/b.txt", head + "0\t1\t2\n1\t2\t3\n");
        } else if (!text.empty()) {
            dir.Write("n/a.txt", text);
        }
        (*desktop).Clear();
        std::string path = dir.Path("n/x.ndp");
        EXPECT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertNdp(path), 0) << name;
        EXPECT_EQ(path, dir.Path("n/x.ndp")) << name;
        EXPECT_FALSE(fs::exists(dir.Path("n/x.vms"))) << name;
        EXPECT_EQ(Messages(), (std::vector<std::string>{why})) << name;
    }
}

TEST_F(ColumnTables, NdpRowsCutAtTextAreToldPerTable)
{
    // Text where a count stands ends the row, and a row without an etch time
    // stores nothing: the person learns which table and lines lost values.
    fs::create_directories(dir.Path("n"));
    const std::string head = "sample\nsecond\nthird\nSi\tO\nheadings\n";
    dir.Write("n/a.txt", head + "0\t1\t2\n1\t-\t4\n2\t5\t6\n");
    dir.Write("n/b.txt", head + "0\t1\t2\n1\t3\n#\t5\t6\n");
    std::string path = dir.Path("n/x.ndp");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertNdp(path), 1);
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    EXPECT_EQ(Values(*file->GetBlock(0), 1), (std::vector<double>{1, 0, 5}));
    EXPECT_EQ(Values(*file->GetBlock(1), 1), (std::vector<double>{2, 0, 6}));
    // The two zeros have different causes: "1\t3" has no second count, and "#" stands where the
    // etch time should be, so that row's 5 and 6 are dropped. Only the second is a loss and is
    // reported.
    EXPECT_EQ(Values(*file->GetBlock(3), 1), (std::vector<double>{2, 0, 0}));
    // b.txt's short row 1 loses nothing the file holds; its row 2 has no etch time.
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "x.ndp: a.txt, line 7: a value is text, not a number, so it and the values after it on "
                              "that line were not read and are 0",
                              "x.ndp: b.txt, line 8: a value is text, not a number, so it and the values after it on "
                              "that line were not read and are 0"}));
}

TEST(ColumnTableLines, DelimiterProbeAndFields)
{
    // A line feed found near the start decides for '\n', which also covers "\r\n"; otherwise the
    // answer is '\r'. The limit is inclusive: with 100, a line feed after 100 characters is still
    // seen, and one after 101 is not.
    EXPECT_EQ(CASCIIColumnsFile::ProbeDelimiter("a\r\nb\r\n", 100), '\n');
    EXPECT_EQ(CASCIIColumnsFile::ProbeDelimiter("a\nb\n", 100), '\n');
    EXPECT_EQ(CASCIIColumnsFile::ProbeDelimiter("a\rb\r", 100), '\r');
    EXPECT_EQ(CASCIIColumnsFile::ProbeDelimiter(std::string(101, 'a') + "\n", 100), '\r');
    EXPECT_EQ(CASCIIColumnsFile::ProbeDelimiter(std::string(100, 'a') + "\n", 100), '\n');

    // "3x" reads as 3 (the field's leading number); "x" ends the line.
    CASCIIColumnsFile::CFields tabs("1\t 2\t3x\tx\t5", '\t');
    // The fields 1, 2 and 3x count, and the x stops the scan, so the 5 behind it is not reached.
    EXPECT_EQ(tabs.Count(10), 3);
    // With a blank as separator a tab does not split, so "2\t3" is one field and reads as 2. The
    // blank at the end adds no further value.
    CASCIIColumnsFile::CFields blanks("1 2\t3 4 ", ' ');
    double v = 0.0;
    std::vector<double> read;
    while (blanks.Take(v))
        read.push_back(v);
    EXPECT_EQ(read, (std::vector<double>{1, 2, 4}));
}

TEST(ColumnTableDispatch, TheDispatcherRunsTheTableConverters)
{
    CConvertDispatcher dispatcher;
    // The converters are looked up by these names as text, so the compiler does not notice when a
    // method is renamed; this list has to be changed by hand.
    for (const char* reader : {"CASCIIColumnsFile::ConvertDt", "CASCIIColumnsFile::ConvertArx",
                               "CASCIIColumnsFile::ConvertTbl", "CASCIIColumnsFile::ConvertDit",
                               "CASCIIColumnsFile::ConvertNdp"})
        EXPECT_TRUE(convtest::BuiltReader(reader)) << reader;
}

}  // namespace
