// Beamline scan files (.bbl, .dbb), region tables (.cea) and keyword files
// (.sfb), on the fixtures of tests/tools/make_scan_fixtures.py and on small
// files built here, read back by our reader and xyconv.
#include "formats/standard/ASCIIColumnsFile.h"

#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using standardtest::Values;

const fs::path kScanFilesFixtures = fs::path(QUORXPS_SOURCE_DIR) / "tests/formats_standard/data/scans";

std::vector<std::string> ScanFilesComments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

double ExpValue(const CVamasBlock& block)
{
    return block.GetExperimentalVariableValueAt(0);
}

class ScanFiles : public ::testing::Test {
protected:
    // The recursive option lets the same call copy a single file or a whole folder such as twin.
    // The returned path lies in the temporary folder, so the .vms written beside it stays out of
    // the fixtures.
    std::string Copy(const std::string& name)
    {
        fs::copy(kScanFilesFixtures / name, dir.Path(name), fs::copy_options::recursive);
        return dir.Path(name);
    }
    // Records a missing file without ending the test, since ASSERT_ macros need a void function.
    // The pointer may be null, so callers have to check it.
    std::unique_ptr<CVamasFile> Read(const std::string& path)
    {
        auto file = convtest::ReadVamas(path);
        EXPECT_NE(file, nullptr) << path;
        return file;
    }
    std::vector<std::string> Messages() { return (*desktop).Messages(); }
    // Lists the .vms files at any depth below the temporary folder, by file name without the
    // folder. Directory iteration has no specified order, so the names are sorted to make the
    // comparison with a fixed list stable.
    std::vector<std::string> VmsFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path("")))
            if (entry.path().extension() == ".vms")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

// ---- .bbl / .dbb ----

TEST_F(ScanFiles, BeamlineScanGivesThreeResampledSignals)
{
    std::string path = Copy("scan01.bbl");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertBbl(path), 1);
    EXPECT_EQ(path, dir.Path("scan01.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    const CVamasExp& header = file->GetExperiment();
    EXPECT_EQ(header.GetScanMode(), kScanRegular);
    EXPECT_EQ(header.GetExperimentMode(), kModeNORM);
    std::string label;
    e_units units{};
    ASSERT_EQ(header.GetNumberOfExperimentalVariables(), 1);
    header.GetExperimentalVariable(0, label, units);
    EXPECT_EQ(label, "Ring Current (mA)");
    EXPECT_EQ(units, kUnitsDimensionless);
    std::vector<std::string> comments;
    header.GetCommentLines(comments);
    // comments[6] is read below, and indexing past the end of a vector is undefined, so a list
    // that is too short ends the test here.
    ASSERT_GE(comments.size(), 7u);
    EXPECT_EQ(comments[0], "Beamline U4 scan");
    EXPECT_EQ(comments[6], std::string(40, '_'));
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    for (int l = 0; l < 3; ++l) {
        const CVamasBlock& block = *file->GetBlock(l);
        // Signals are named after their column in the record, counted from one. The second column
        // holds the energy, so the three signals are Column3 to Column5.
        EXPECT_EQ(convtest::Species(block), qx::Format("Column%d", l + 3));
        EXPECT_EQ(block.GetBlockIdentifier(), "/scan01.bbl");
        EXPECT_EQ(block.GetSampleIdentifier(), "/scan01.bbl");
        EXPECT_EQ(block.GetTechnique(), kTechniqueAESDir);
        EXPECT_EQ(block.GetAbscissaLabel(), "Photon Energy");
        EXPECT_DOUBLE_EQ(ExpValue(block), 200.0);
        double pass = 0.0;
        block.GetAnalyserPassEnergy(pass);
        EXPECT_EQ(pass, 20.0);
        EXPECT_EQ(block.GetAbscissaStart(), 100.0);
        EXPECT_EQ(block.GetAbscissaIncrement(), 0.5);
        // base sets the signals apart: 1000, 2000 and 3000. A regular scan needs one constant
        // step, so the signal is resampled on a grid of 0.5, and a grid point without a record is
        // interpolated linearly: at 101.5 the value is (4 + 9) / 2 = 6.5 above base.
        const double base = 1000.0 * (l + 1);
        // 101.5 lies halfway between the records at 101 and 102.
        EXPECT_EQ(Values(block), (std::vector<double>{base, base + 1, base + 4, base + 6.5, base + 9})) << l;
    }
    // The comparison with a second, independent reader stands last because GTEST_SKIP leaves the
    // test at once: without xyconv the checks through our own reader have already run, and a
    // failure among them still counts.
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv missing";
    const auto oracle = convtest::ReadWithXyconv(path, "vamas");
    ASSERT_EQ(oracle.size(), 3u);
    EXPECT_EQ(oracle[1].columns, (std::vector<std::vector<double>>{{100, 100.5, 101, 101.5, 102},
                                                                    {2000, 2001, 2004, 2006.5, 2009}}));
}

TEST_F(ScanFiles, BeamlineScanFallsBackToItsTxtTwin)
{
    Copy("twin");
    std::string path = dir.Path("twin/scan02.bbl");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertBbl(path), 1);
    EXPECT_EQ(path, dir.Path("twin/scan02.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    EXPECT_EQ(file->GetBlock(0)->GetAbscissaLabel(), "Binding Energy");
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "/scan02.bbl");
}

TEST_F(ScanFiles, BeamlineScanEdges)
{
    const std::string head3 = "t\nx\nRing current (mA): 150\n";
    // A line of underscores closes the header, and the two lines after it are passed over before
    // the records begin. 27 underscores are enough for it to be recognised.
    const std::string bar = std::string(27, '_') + "\nh1\nh2\n";
    // Each record has six numbers: the second is the energy, the third to fifth are the signals.
    // The first signal is therefore 10, 11, 12 at the energies 1, 2, 3.
    const std::string records = "0 1 10 20 30 0\n0 2 11 21 31 0\n0 3 12 22 32 0\n";
    const std::string rising = "its energies (the second number of each record) do not rise from record to record";
    // ring is the value expected in the experimental variable; 1e37 is the number VAMAS uses for a
    // value that is not known. ring and column3 are compared only when result is 1, and why only
    // when it is 0.
    struct Case {
        const char* name;
        std::string text;
        int result;
        double ring;
        std::vector<double> column3;
        std::string why = {};  // of a refusal
    };
    const Case cases[] = {
        {"ring current on line 3 only", head3 + bar + records, 1, 150, {10, 11, 12}},
        {"ring current on line 5 only stays unset", "a\nb\nc\nd\nRing current (mA): 150\n" + bar + records, 1, 1e37,
         {10, 11, 12}},
        {"ring current on line 4 fails", "a\nb\nc\nRing current (mA): 150\n" + bar + records, 0, 0, {},
         "line 4: a ring current stands on a header line other than 3 or 5"},
        {"a ring-current line that does not read is only a comment", "a\nb\nc\n  Ring current (mA): x\n" + bar + records,
         1, 1e37, {10, 11, 12}},
        {"record cut short is dropped", head3 + bar + records + "0 4 13 23\n", 1, 150, {10, 11, 12}},
        {"two records are too few", head3 + bar + "0 1 10 20 30 0\n0 2 11 21 31 0\n", 0, 0, {},
         "it holds fewer than 3 records of six numbers after its header"},
        {"falling abscissa gives no grid", head3 + bar + "0 1 1 1 1 0\n0 3 1 1 1 0\n0 2 1 1 1 0\n", 0, 0, {}, rising},
        {"repeated abscissa gives no grid", head3 + bar + "0 1 1 1 1 0\n0 1 1 1 1 0\n0 2 1 1 1 0\n", 0, 0, {}, rising},
        {"grid beyond a million points", head3 + bar + "0 0 1 1 1 0\n0 1e-6 1 1 1 0\n0 2 1 1 1 0\n", 0, 0, {},
         "its energies from 0 to 2 in steps of 1e-06 give more than 1000000 points"},
        {"no underscore line", head3 + records, 0, 0, {}, "it ends before the line of underscores that closes its header"},
        {"no lines after the underscore line", head3 + std::string(27, '_') + "\nh1\n", 0, 0, {},
         "it ends within the two lines that follow its header"},
        {"text in place of numbers ends the records", head3 + bar + records + "x 9 9 9 9 9\n", 1, 150, {10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*desktop).Clear();
        // The cases share one output name. Without this removal a refused case would find the file
        // of the case before it, and the check that nothing was written would fail.
        fs::remove(dir.Path("e.vms"));
        std::string path = dir.Write("e.bbl", c.text);
        ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertBbl(path), c.result);
        EXPECT_EQ(fs::exists(dir.Path("e.vms")), c.result != 0);
        if (c.result == 0) {
            EXPECT_EQ(path, dir.Path("e.bbl"));
            // Refused: the reason, after the file's name.
            EXPECT_EQ(Messages(), std::vector<std::string>{"e.bbl: " + c.why + ", so no VAMAS file was written"});
            continue;
        }
        EXPECT_TRUE(Messages().empty());
        auto file = Read(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 3);
        EXPECT_DOUBLE_EQ(ExpValue(*file->GetBlock(0)), c.ring);
        EXPECT_EQ(Values(*file->GetBlock(0)), c.column3);
    }
}

TEST_F(ScanFiles, BeamlineScanBeyondItsRecordLimitSaysWhatWasLeftOut)
{
    // 100,001 records: the first 100,000 are converted and the person learns
    // from which line the rest was left out.
    std::string text = "t\nx\nRing current (mA): 150\n" + std::string(27, '_') + "\nh1\nh2\n";
    for (int k = 0; k <= 100000; ++k)
        text += qx::Format("0 %d 1 2 3 0\n", k);
    std::string path = dir.Write("big.bbl", text);
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertBbl(path), 1);
    auto file = Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetBlock(0)->GetPointsPerOrdinate(), 100000);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"big.bbl: only its first 100000 records were converted: the "
                                                    "records from line 100007 on were left out"}));
}

TEST_F(ScanFiles, FolderOfScansGivesOneFileEach)
{
    Copy("dbb");
    // A sub-folder named like a scan is passed on, fails and is not counted;
    // the scans not converted are named with their reasons.
    fs::create_directory(dir.Path("dbb/bb.txt"));
    std::string path = dir.Path("dbb/pick.dbb");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDbb(path), 1);
    // The count and the reasons come as two messages, with the reasons joined by semicolons in
    // one. Scans that fail do not make the whole conversion fail: the result is 1 as long as a
    // file was converted.
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "2 Files converted to .vms files",
                              "pick.dbb: b.txt was not converted: it ends before the line of underscores that closes "
                              "its header; bb.txt cannot be read"}));
    EXPECT_EQ(VmsFiles(), (std::vector<std::string>{"a.vms", "c.vms"}));
    // With several files written, path can name only one of them: the last converted, c.vms.
    EXPECT_EQ(path, dir.Path("dbb/c.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "/c.txt");
}

TEST_F(ScanFiles, FolderWithoutScansConvertsNothing)
{
    fs::create_directories(dir.Path("empty"));
    dir.Write("empty/notes.txt", "no scan here\n");
    // The selected file is not created here. Its folder is what gets searched, and its name serves
    // only to introduce the message.
    std::string path = dir.Path("empty/pick.dbb");
    EXPECT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertDbb(path), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"0 Files converted to .vms files",
                                                    "pick.dbb: notes.txt was not converted: it ends before the line of "
                                                    "underscores that closes its header"}));
    EXPECT_EQ(path, dir.Path("empty/pick.dbb"));
    EXPECT_TRUE(VmsFiles().empty());
}

// ---- .cea ----

// A region table of `n` regions: header rows from `cells` (one row per
// entry, the values of the regions) and data rows as given.
std::string CeaTable(const std::vector<std::vector<std::string>>& rows, const std::string& data)
{
    // The labels stand in the order of the table's rows, so rows[i] gets labels[i]. There are
    // eleven of them, and a caller must not pass more rows than that.
    const char* labels[] = {"Acquisition Name:", "Spectrum Name:", "Region:", "First", "Last", "Step", "Dwell",
                            "Unused", "Points", "Scans", "Excitation"};
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        text += std::string(labels[i]) + "\t";
        for (const std::string& value : rows[i])
            text += "\t" + value + "\t";
        // Each value is written with a tab on either side, so two tabs separate neighbouring
        // regions. Dropping the tab after the last value makes the row end right after it: the
        // third row becomes "Region:", two tabs, XPS, two tabs, AUGER.
        text.pop_back();
        text += "\n";
    }
    return text + data;
}

TEST_F(ScanFiles, RegionTableGivesOneBlockPerRegion)
{
    std::string path = Copy("acq.cea");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertCea(path), 1);
    EXPECT_EQ(path, dir.Path("acq.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    std::string label;
    e_units units{};
    ASSERT_EQ(file->GetExperiment().GetNumberOfExperimentalVariables(), 1);
    file->GetExperiment().GetExperimentalVariable(0, label, units);
    EXPECT_EQ(label, "Data Set");
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    const CVamasBlock& xps = *file->GetBlock(0);
    EXPECT_EQ(xps.GetBlockIdentifier(), "C 1s");
    EXPECT_EQ(convtest::Species(xps), "C 1s");
    EXPECT_EQ(xps.GetSampleIdentifier(), "Survey");
    EXPECT_EQ(xps.GetTechnique(), kTechniqueXPS);
    EXPECT_EQ(xps.GetAnalyserMode(), 0);
    EXPECT_EQ(xps.GetAbscissaLabel(), "Kinetic Energy");
    EXPECT_NEAR(xps.GetAbscissaStart(), 286.6, 1e-9);
    EXPECT_EQ(xps.GetAbscissaIncrement(), 0.5);
    EXPECT_EQ(xps.GetSignalCollectionTime(), 0.05);
    EXPECT_EQ(xps.GetNumberOfScans(), 2);
    EXPECT_EQ(convtest::SourceLabel(xps), "Al");
    // The XPS region comes back with its values in reverse order, so that the stored kinetic
    // energy rises with a positive step. The Auger region below keeps the order 100 to 104 from
    // its start at 50.
    const std::vector<double> reversed = Values(xps);
    ASSERT_EQ(reversed.size(), 3u);
    EXPECT_NEAR(reversed[0], 3.0, 1e-12);
    EXPECT_NEAR(reversed[2], 1.0, 1e-12);
    const CVamasBlock& auger = *file->GetBlock(1);
    // Region 2 and Spectrum 2 are the default names, numbered by the region's place in the table,
    // counted from one.
    EXPECT_EQ(auger.GetBlockIdentifier(), "Region 2");
    EXPECT_EQ(auger.GetSampleIdentifier(), "Spectrum 2");
    EXPECT_EQ(auger.GetTechnique(), kTechniqueAESDir);
    EXPECT_EQ(auger.GetAnalyserMode(), 1);
    EXPECT_EQ(auger.GetAbscissaStart(), 50.0);
    EXPECT_EQ(convtest::SourceLabel(auger), "Mg");
    EXPECT_EQ(Values(auger), (std::vector<double>{100, 101, 102, 103, 104}));
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv missing";
    const auto oracle = convtest::ReadWithXyconv(path, "vamas");
    ASSERT_EQ(oracle.size(), 2u);
    EXPECT_EQ(oracle[1].columns, (std::vector<std::vector<double>>{{50, 52, 54, 56, 58}, {100, 101, 102, 103, 104}}));
}

TEST_F(ScanFiles, RegionTableFallsBackToItsTxtTwin)
{
    Copy("twin");
    std::string path = dir.Path("twin/acq2.cea");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertCea(path), 1);
    EXPECT_EQ(path, dir.Path("twin/acq2.vms"));
}

TEST_F(ScanFiles, RegionTableEdges)
{
    // A valid table of two regions, in the row order of the labels in CeaTable. The cases change
    // one row at a time: index 5 is the step and index 8 the number of points, 3 for the first
    // region and 5 for the second.
    const std::vector<std::vector<std::string>> two = {
        {"A", "B"}, {"s", "t"}, {"XPS", "AUGER"}, {"1", "1"}, {"1200", "1200"}, {"0.5", "1"},
        {"1000", "1000"}, {"0", "0"}, {"3", "5"}, {"1", "1"}, {"1486.6", "1254.7"}};
    // Each region takes two cells of a line, an energy and an intensity. The first region has only
    // three points, so its cells are empty in the last two lines while the second region goes on
    // to 23 and 24.
    const std::string data = "1\t10\t1\t20\n1\t11\t1\t21\n1\t12\t1\t22\n\t\t1\t23\n\t\t1\t24\n";
    // Returns a changed copy, so two stays valid for the other cases. row counts from zero, while
    // the messages count from one: with(8, ...) is reported as row 9.
    auto with = [&](std::size_t row, std::vector<std::string> values) {
        auto rows = two;
        rows[row] = std::move(values);
        return rows;
    };
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<double> second;
        const char* why = "";  // of a failure, after "line N: "
    };
    const Case cases[] = {
        {"AUGER in capitals is an XPS region", CeaTable(two, data), 1, {24, 23, 22, 21, 20}},
        {"points written as 2.0 before the last region fail", CeaTable(with(8, {"3.0", "5"}), data), 0, {},
         "line 9: row 9: the number of points of region 2 is not a whole number"},
        {"points written as 5.0 for the last region read as 5", CeaTable(with(8, {"3", "5.0"}), data), 1,
         {24, 23, 22, 21, 20}},
        {"data ended early", CeaTable(two, data.substr(0, data.size() - 7)), 0, {},
         "line 15: the data end before point 5 of region 2 (an energy and an intensity)"},
        {"last intensity without a line end is read", CeaTable(two, data.substr(0, data.size() - 1)), 1,
         {24, 23, 22, 21, 20}},
        {"points far beyond the file", CeaTable(with(8, {"3", "2000000000"}), data), 0, {},
         "line 12: the regions' 2000000003 points (row 9) are more than the rest of the file holds"},
        {"negative points", CeaTable(with(8, {"3", "-5"}), data), 0, {}, "line 12: row 9: region 2 gives -5 points"},
        {"text in place of a number", CeaTable(with(5, {"0.5", "x"}), data), 0, {},
         "line 6: row 6: the value of region 2 is not a number"},
        {"no row 2", "Acquisition Name:\t\tA\n", 0, {},
         "line 1: the region names of row 1 end without row 2 (\"Spectrum Name:\") after them"},
        {"a cell of 4096 characters", CeaTable(with(0, {std::string(4096, 'a'), "B"}), data), 0, {},
         "line 1: a cell holds more than 4095 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.Path("e.vms"));
        desktop->Clear();
        std::string path = dir.Write("e.cea", c.text);
        ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertCea(path), c.result);
        EXPECT_EQ(fs::exists(dir.Path("e.vms")), c.result != 0);
        if (c.result == 0) {
            EXPECT_EQ(path, dir.Path("e.cea"));
            EXPECT_EQ(Messages(), std::vector<std::string>{"e.cea: " + std::string(c.why) + ", so no VAMAS file was written"});
            continue;
        }
        EXPECT_TRUE(Messages().empty());
        auto file = Read(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 2);
        // The second region is marked AUGER in capitals in every case, so each success expects XPS
        // here, and with it the reversed order 24 to 20 in second.
        EXPECT_EQ(file->GetBlock(1)->GetTechnique(), kTechniqueXPS);
        EXPECT_EQ(convtest::SourceLabel(*file->GetBlock(1)), "Al");
        EXPECT_EQ(Values(*file->GetBlock(1)), c.second);
    }
}

// ---- .sfb ----

TEST_F(ScanFiles, KeywordFileGivesFourBlocksPerDataSet)
{
    std::string path = Copy("scan.sfb");
    ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertSfb(path), 1);
    EXPECT_EQ(path, dir.Path("scan.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    const CVamasExp& header = file->GetExperiment();
    ASSERT_EQ(header.GetNumberOfExperimentalVariables(), 2);
    std::string label;
    e_units units{};
    header.GetExperimentalVariable(0, label, units);
    EXPECT_EQ(label, "Scan");
    header.GetExperimentalVariable(1, label, units);
    EXPECT_EQ(label, "Photon Energy");
    EXPECT_EQ(units, kUnitsEV);
    std::vector<std::string> comments;
    header.GetCommentLines(comments);
    ASSERT_GE(comments.size(), 5u);
    EXPECT_EQ(comments[3], "EPASS=20");
    // Four channels times two data sets. The blocks are ordered by channel first and by data set
    // within it, hence the index c * 2 + d below: channel 3 of set 1 is block 7.
    ASSERT_EQ(file->GetNumberOfBlocks(), 8);
    for (int c = 0; c < 4; ++c)
        for (int d = 0; d < 2; ++d) {
            SCOPED_TRACE(qx::Format("channel %d set %d", c, d));
            const CVamasBlock& block = *file->GetBlock(c * 2 + d);
            EXPECT_EQ(convtest::Species(block), qx::Format("Column%d", c + 1));
            EXPECT_EQ(block.GetBlockIdentifier(), "/scan.sfb");
            EXPECT_EQ(block.GetExperimentalVariableValueAt(0), d);
            EXPECT_EQ(block.GetExperimentalVariableValueAt(1), 1486.7);
            EXPECT_EQ(block.GetTechnique(), kTechniqueXPS);
            EXPECT_EQ(convtest::SourceLabel(block), "Al");
            EXPECT_EQ(block.GetAbscissaLabel(), "Kinetic Energy");
            EXPECT_EQ(block.GetAbscissaStart(), 280.0);
            EXPECT_EQ(block.GetAbscissaIncrement(), 0.5);
            EXPECT_EQ(block.GetSignalCollectionTime(), 0.2);
            EXPECT_EQ(block.GetNumberOfScans(), d == 0 ? 3 : 1);
            double pass = 0.0;
            block.GetAnalyserPassEnergy(pass);
            EXPECT_EQ(pass, 20.0);
            EXPECT_EQ(ScanFilesComments(block), (std::vector<std::string>{"goldfoil", "10:001.1.2020"}));
            // The formula gives each block its own values, so blocks in the wrong order would be
            // noticed. For c = 3 and d = 1 it gives 200 + 30 = 230, the same block that xyconv is
            // asked for at the end.
            const double base = 100.0 * (d + 1) + 10 * c;
            EXPECT_EQ(Values(block), (std::vector<double>{base, base + 1, base + 2}));
        }
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv missing";
    const auto oracle = convtest::ReadWithXyconv(path, "vamas");
    ASSERT_EQ(oracle.size(), 8u);
    EXPECT_EQ(oracle[7].columns, (std::vector<std::vector<double>>{{280, 280.5, 281}, {230, 231, 232}}));
}

TEST_F(ScanFiles, KeywordFileEdges)
{
    // Each row is an energy followed by four channels, so the first channel, compared as column1,
    // reads 1, 5, 9.
    const std::string rows = "280 1 2 3 4\n280.5 5 6 7 8\n281 9 10 11 12\n";
    struct Case {
        const char* name;
        std::string text;
        int result;
        int technique;
        std::string source;
        std::vector<double> column1;
        const char* why = "";  // of a failure
    };
    // 0.9 steps of 0.5 are 0.45, so 299.6, only 0.4 short of 300, ends the set and the fourth row
    // is left out, while 299.5, 0.5 short, does not. N_SCAN counts further sets: 1 means two in
    // total, and the missing marker of the second is an error. A row cut off by the end of the
    // file is dropped, but a text row is refused. When no PE line is read, the block is AES with
    // the source Al; PE=0 gives the electron gun.
    const Case cases[] = {
        {"photon energy 0 is an electron gun", "PE=0\n[DATA]\n" + rows, 1, kTechniqueAESDir, "Electron Gun", {1, 5, 9}},
        {"photon energy 600 is synchrotron light", "PE=600\n[DATA]\n" + rows, 1, kTechniqueXPS, "Sync", {1, 5, 9}},
        {"photon energy 1253.8 is Mg", "PE=1253.8\n[DATA]\n" + rows, 1, kTechniqueXPS, "Mg", {1, 5, 9}},
        {"a PE line with a space before it is not read", " PE=1253.6\n[DATA]\n" + rows, 1, kTechniqueAESDir, "Al",
         {1, 5, 9}},
        {"a row within 0.9 steps of the last energy ends the set",
         "E_STOP=300\nE_STEP=0.5\n[DATA]\n1 1 0 0 0\n2 2 0 0 0\n299.6 3 0 0 0\n4 4 0 0 0\n", 1, kTechniqueAESDir, "Al",
         {1, 2, 3}},
        {"a row 0.5 from the last energy does not",
         "E_STOP=300\nE_STEP=0.5\n[DATA]\n1 1 0 0 0\n2 2 0 0 0\n299.5 3 0 0 0\n4 4 0 0 0\n", 1, kTechniqueAESDir, "Al",
         {1, 2, 3, 4}},
        {"a row cut off by the end of the file is dropped", "[DATA]\n" + rows + "282 1 2", 1, kTechniqueAESDir, "Al",
         {1, 5, 9}},
        {"no [DATA] line", "PE=0\n" + rows, 0, 0, "", {}, "the file ends before its \"[DATA]\" line"},
        {"two rows are too few", "[DATA]\n280 1 2 3 4\n280.5 5 6 7 8\n", 0, 0, "", {}, "data set 1 holds 2 rows, fewer than 3"},
        {"text among the rows", "[DATA]\n" + rows + "x\n", 0, 0, "", {},
         "line 5: a row of data set 1 does not hold five numbers (an energy and four channels)"},
        {"a further data set without its marker", "[DATA_CONFIG]\nN_SCAN=1\nE_STOP=281\nE_STEP=0.5\n[DATA]\n" + rows, 0, 0, "", {},
         "the file ends before the \"[DATA_\" line of data set 2 of 2"},
        {"further data sets far beyond the file", "[DATA_CONFIG]\nN_SCAN=100000000\n[DATA]\n" + rows, 0, 0, "", {},
         "\"N_SCAN=\" after \"[DATA_CONFIG]\" gives 100000000 further data sets, more than the rest of the file holds"},
        {"negative further data sets", "[DATA_CONFIG]\nN_SCAN=-3\n[DATA]\n" + rows, 0, 0, "", {},
         "\"N_SCAN=\" after \"[DATA_CONFIG]\" gives a negative number of further data sets"},
        {"a header line of 4096 characters", std::string(4096, 'x') + "\n[DATA]\n" + rows, 0, 0, "", {},
         "line 1: the line is longer than 4095 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.Path("e.vms"));
        desktop->Clear();
        std::string path = dir.Write("e.sfb", c.text);
        ASSERT_EQ(CASCIIColumnsFile(ShownReporter()).ConvertSfb(path), c.result);
        EXPECT_EQ(fs::exists(dir.Path("e.vms")), c.result != 0);
        if (c.result == 0) {
            EXPECT_EQ(path, dir.Path("e.sfb"));
            EXPECT_EQ(Messages(), std::vector<std::string>{"e.sfb: " + std::string(c.why) + ", so no VAMAS file was written"});
            continue;
        }
        EXPECT_TRUE(Messages().empty());
        auto file = Read(path);
        ASSERT_TRUE(file);
        // Each successful case holds a single data set, which gives one block for each of the four
        // channels. Block 0 is the first channel.
        ASSERT_EQ(file->GetNumberOfBlocks(), 4);
        EXPECT_EQ(file->GetBlock(0)->GetTechnique(), c.technique);
        EXPECT_EQ(convtest::SourceLabel(*file->GetBlock(0)), c.source);
        EXPECT_EQ(Values(*file->GetBlock(0)), c.column1);
    }
}

}  // namespace
