// PHI ASCII region files (".asc", ".phi" for a folder), energy-resolved
// files (".ers") and PHI Quantum folders (".qua").
#include "formats/phi/PHIFile_1.h"
#include "formats/phi/PHIFile_2.h"

#include "convert/ConvertDispatcher.h"
#include "settings/Settings.h"
#include "vamas/ConversionOutputs.h"
#include "platform/headless/HeadlessDesktop.h"
#include "processing/ReadVamasFile.h"
#include "support/TempDir.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// One column of the region table, with its data. The numbers go to fixed rows of the table in
// RegionFile, and counts becomes the region's data array. An empty name is allowed and still takes
// up a line in the list of names.
struct PHIAsciiRegion {
    std::string name;
    double scans, step, start, end, time;
    std::vector<double> counts;
};

// A region file: header, region names, the 14-row table, one ignored array
// per region and the data arrays.
std::string RegionFile(const std::vector<PHIAsciiRegion>& regions, const std::vector<std::string>& header = {"AnalTech = XPS"},
                       const std::string& file_name = "spot1")
{
    const std::size_t n = regions.size();
    std::string text = "FileName = " + file_name + "\nComment = first file\n";
    for (const std::string& line : header)
        text += line + "\n";
    // The number of regions is given twice, in "NoRegions" and in the heading of the names, and
    // again as the width of the table below. The reader rejects a table whose width differs.
    text += "NoRegions = " + std::to_string(n) + "\nRegionName[ " + std::to_string(n) + " ][ 1 ]\n";
    for (const PHIAsciiRegion& r : regions)
        text += r.name + "\n";
    text += "RegionTable[ 14 ][ " + std::to_string(n) + " ]\n";
    // The table is written row by row with one column per region. Rows 6, 7, 9, 10 and 13 carry
    // the region's settings; the others just hold their row number, so a reader that picks the
    // wrong row gets a wrong value.
    for (int row = 1; row <= 14; ++row) {
        for (const PHIAsciiRegion& r : regions) {
            double v = 0;
            switch (row) {
            case 6: v = r.scans; break;
            case 7: v = r.step; break;
            case 9: v = r.start; break;
            case 10: v = r.end; break;
            case 13: v = r.time; break;
            default: v = row;
            }
            // std::to_string writes a double with six decimals, so 0.1 becomes "0.100000". A test
            // below that searches the text for a number relies on this form.
            text += std::to_string(v) + " ";
        }
        text += "\n";
    }
    // These arrays stand before the data arrays, one per region. If the reader did not skip them,
    // their 7 would turn up as a count.
    for (std::size_t i = 0; i < n; ++i)
        text += "Ignored[ 1 ][ 1 ]\n7\n";
    // The heading promises one column, and the word after each number must be passed over: only
    // the first item of the line is the count.
    for (const PHIAsciiRegion& r : regions) {
        text += "Counts[ " + std::to_string(r.counts.size()) + " ][ 1 ]\n";
        for (double c : r.counts)
            text += std::to_string(c) + " extra\n";
    }
    return text;
}

std::vector<std::string> Messages(qx::CHeadlessDesktopScope& desktop)
{
    return desktop->Messages();
}

// Covers which files of a folder are taken and what each region turns into. The name "run.phi"
// only points to the folder; no such file is created here.
TEST(PHIAscii, FolderOfRegionFilesBecomesOneVamasFile)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    // The odd numbers are checked below: 2.9 scans are cut to 2, and a start of 300 eV binding
    // energy becomes 1486.6 - 300 = 1186.6 eV kinetic.
    const PHIAsciiRegion c1s{"C1s", 2.9, 0.1, 300, 280, 0.1, {1, 2, 3}};
    dir.Write("a.asc", RegionFile({c1s}));
    // The capital extension must be accepted too. The second region has no name, no scans and no
    // time, and the file has an empty FileName, so each of these needs a replacement value.
    dir.Write("B.ASC", RegionFile({c1s, PHIAsciiRegion{"", 0, 1, 100, 200, 0, {4}}}, {"AnalTech = AES", "AnalType = SURVEY"}, ""));
    // A name that starts with a dot and a folder that ends in ".asc" both match the extension but
    // must not be listed.
    dir.Write(".h.asc", RegionFile({c1s}));
    fs::create_directory(dir.Path("x.asc"));
    // A listed file that cannot be opened is said and left out.
    fs::create_symlink(dir.Path("gone"), dir.Path("c.asc"));
    std::string path = dir.Path("run.phi");
    CPHIFile_1 reader(ShownReporter());
    ASSERT_EQ(reader.Convert(path, 0), 1);
    // Convert takes its path by reference and, on success, replaces it with the path of the
    // written file.
    EXPECT_EQ(path, dir.Path("run.vms"));
    // The three are a.asc, B.ASC and c.asc. The file that cannot be opened stays in the list,
    // though it adds no block.
    ASSERT_EQ(reader.m_file_names.size(), 3u);
    EXPECT_EQ(reader.m_file_names[1], dir.Path("B.ASC"));
    EXPECT_EQ(Messages(desktop), std::vector<std::string>{"cannot open " + dir.Path("c.asc") + ", which is left out"});
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    ASSERT_EQ(file.GetNumberOfBlocks(), 3);
    const CVamasBlock& first = *file.GetBlock(0);
    EXPECT_NEAR(first.GetAbscissaStart(), 1186.6, 1e-9);
    EXPECT_DOUBLE_EQ(first.GetAbscissaIncrement(), 0.1);
    EXPECT_EQ(first.GetNumberOfScans(), 2);
    EXPECT_DOUBLE_EQ(first.GetSignalCollectionTime(), 0.1);
    EXPECT_EQ(first.GetBlockIdentifier(), "spot1");
    std::string text;
    first.GetAnalysisSourceLabel(text);
    EXPECT_EQ(text, "Al");
    // The experimental variable counts the files from 1, not the regions: this block has 1, and
    // the second region of B.ASC has 2.
    EXPECT_DOUBLE_EQ(first.GetExperimentalVariableValueAt(0), 1.0);
    // a.asc gives block 0 and B.ASC gives blocks 1 and 2, so this is the region without a name.
    const CVamasBlock& survey = *file.GetBlock(2);
    EXPECT_DOUBLE_EQ(survey.GetExperimentalVariableValueAt(0), 2.0);
    // With an empty FileName the full path of the file becomes the block identifier.
    EXPECT_EQ(survey.GetBlockIdentifier(), dir.Path("B.ASC"));
    survey.GetSpeciesLabel(text);
    // The region has no name of its own, so the file's AnalType takes its place as the species
    // label.
    EXPECT_EQ(text, "SURVEY");
    survey.GetAnalysisSourceLabel(text);
    EXPECT_EQ(text, "Electron Gun");
    // Zero scans and zero time are each replaced by 1, which leaves the block with a usable dwell
    // time.
    EXPECT_EQ(survey.GetNumberOfScans(), 1);
    EXPECT_DOUBLE_EQ(survey.GetSignalCollectionTime(), 1.0);
}

// Paths given relative to the working folder are listed, and named in the
// blocks, from the root.
TEST(PHIAscii, RelativePathsAreListedInFull)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const PHIAsciiRegion c1s{"C1s", 1, 0.1, 300, 280, 0.1, {1, 2}};
    dir.Write("a.asc", RegionFile({c1s}, {"AnalTech = XPS"}, ""));
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path(""));
    // The working folder belongs to the whole process, and a failed ASSERT leaves the test at
    // once, so a destructor puts it back. It is declared after dir and therefore runs first,
    // before the temporary folder is removed.
    struct CRestore {
        fs::path where;
        ~CRestore() { fs::current_path(where); }
    } restore{before};
    // The outputs of the first pass end in ".vms", so they do not change the listing of the
    // second.
    for (const char* given : {"run.phi", "a.asc"}) {
        SCOPED_TRACE(given);
        std::string path = given;
        CPHIFile_1 reader(ShownReporter());
        ASSERT_EQ(reader.Convert(path, 0), 1);
        EXPECT_EQ(reader.m_file_names, std::vector<std::string>{fs::path(dir.Path("a.asc")).lexically_normal().string()});
        CVamasFile file;
        ASSERT_TRUE(ReadVamasFile(file, path));
        ASSERT_EQ(file.GetNumberOfBlocks(), 1);
        EXPECT_EQ(file.GetBlock(0)->GetBlockIdentifier(), reader.m_file_names[0]);
    }
    std::string quantum = "./run.qua";
    CPHIFile_2 folder_reader(ShownReporter());
    // The result is not checked: a.asc has the region layout, not the Quantum one, and only the
    // list of names matters here.
    folder_reader.Convert(quantum);
    EXPECT_EQ(folder_reader.m_file_names, std::vector<std::string>{fs::path(dir.Path("a.asc")).lexically_normal().string()});
}

// The anode energy of the header decides source label and energy; without one, the technique or
// the option after the path does.
TEST(PHIAscii, SourceEnergyAndOptions)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const PHIAsciiRegion c1s{"C1s", 1, 0.1, 280, 300, 0.1, {1}};
    struct Case {
        std::vector<std::string> header;
        std::string options;
        const char* label;
        double energy;
    };
    // 1252 still counts as Mg and keeps its own value, while 1300 is taken as synchrotron light.
    // An energy that is not a number gives 0. The option is case-sensitive: "mg" selects 1253.6,
    // but "Mg" has no effect and leaves Al at 1486.6.
    const Case cases[] = {
        {{"AnalTech = XPS", "AnodeE = 1252"}, "", "Mg", 1252},
        {{"AnalTech = XPS", "AnodeE = 1300"}, "", "Sync", 1300},
        {{"AnalTech = XPS", "AnodeE = none"}, "", "Sync", 0},
        {{"AnalTech = ISS"}, "", "Ion Gun", 1486.6},
        {{"AnalTech = XPS"}, " -anode mg", "Mg", 1253.6},
        {{"AnalTech = XPS"}, " -anode Mg", "Al", 1486.6},
    };
    // The folder's name contains "-anode" itself, so a search for the option must not match inside
    // the path.
    fs::create_directory(dir.Path("my-anode-data"));
    for (const Case& c : cases) {
        const std::string input = dir.Write("my-anode-data/r1.asc", RegionFile({c1s}, c.header));
        // Options travel in the same string as the path, so the reader has to split them off
        // before it opens the file.
        std::string path = input + c.options;
        CPHIFile_1 reader(ShownReporter());
        ASSERT_EQ(reader.Convert(path, 0), 1) << c.label;
        // For a single region file ".vms" is added after the old extension, giving r1.asc.vms, and
        // the options do not end up in the name.
        EXPECT_EQ(path, input + ".vms");
        CVamasFile file;
        ASSERT_TRUE(ReadVamasFile(file, path));
        std::string label;
        file.GetBlock(0)->GetAnalysisSourceLabel(label);
        EXPECT_EQ(label, c.label);
        double energy = 0;
        file.GetBlock(0)->GetSourceEnergy(energy);
        EXPECT_DOUBLE_EQ(energy, c.energy);
    }
}

// Outside a conversion the reader shows why it failed, after the file's name.
TEST(PHIAscii, FailureShownWithTheFileNameOutsideAConversion)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::string path = dir.Write("bad.asc", "NoRegions = 1\nRegionTable[ 14 ][ 1 ]\n");
    CPHIFile_1 reader(ShownReporter());
    // On failure the result is 0, the path keeps its input value and no output file is left.
    EXPECT_EQ(reader.Convert(path, 0), 0);
    EXPECT_EQ(path, dir.Path("bad.asc"));
    EXPECT_FALSE(fs::exists(dir.Path("bad.asc.vms")));
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{
                  "bad.asc: line 2: Unknown Region Table: the region names (\"RegionName\") must come before it"});
}

// A region file that only lacks its last line feed converts whole, and the
// person is told that its last value may be cut; a failure names the file
// once, also when its path is given relative to the working folder.
TEST(PHIAscii, LastLineFeedAndRelativePaths)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const PHIAsciiRegion c1s{"C1s", 2.9, 0.1, 300, 280, 0.1, {1, 2, 3}};
    std::string text = RegionFile({c1s});
    // Only the final line feed goes. The last line still reads "3.000000 extra", so the value is
    // complete and must be kept.
    text.pop_back();
    std::string path = dir.Write("a.asc", text);
    CPHIFile_1 reader(ShownReporter());
    ASSERT_EQ(reader.Convert(path, 0), 1);
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    int n = 0;
    const double* v = nullptr;
    ASSERT_TRUE(file.GetBlock(0)->GetOrdinateArray(0, n, v));
    EXPECT_EQ(std::vector<double>(v, v + n), (std::vector<double>{1, 2, 3}));
    // The last line has no line feed of its own, so its number is the count of line feeds plus
    // one.
    EXPECT_EQ(Messages(desktop), std::vector<std::string>{"a.asc: line " +
                                                          std::to_string(std::count(text.begin(), text.end(), '\n') + 1) +
                                                          ", the last, has no line end: the file may be cut inside its "
                                                          "last value"});

    // Without this the warning from the first half would still be listed when the messages are
    // compared below.
    desktop->Clear();
    fs::create_directory(dir.Path("bad"));
    dir.Write("bad/bad.asc", "NoRegions = 1\nRegionTable[ 14 ][ 1 ]\n");
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path("bad"));
    std::string relative = "bad.asc";
    // EXPECT does not leave the test when it fails, so the next line still puts the working folder
    // back.
    EXPECT_EQ(CPHIFile_1(ShownReporter()).Convert(relative, 0), 0);
    fs::current_path(before);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{
                  "bad.asc: line 2: Unknown Region Table: the region names (\"RegionName\") must come before it"});
}

// An energy-resolved file: three photon energies, two regions.
std::string ErsFile(int cycles, int columns)
{
    // Cycles and data columns are separate arguments, so a file can promise more cycles than it
    // has columns. The first column of AnodeEnum holds the photon energies.
    std::string text = "AnalTech = XPS\nAnalType = ERS\nNoCycles = " + std::to_string(cycles) +
                       "\nAnodeEnum[ 3 ][ 2 ]\n100 0\n200 0\n300 0\nNoRegions = 2\nRegionName[ 2 ][ 1 ]\nVB\nC1s\n"
                       "RegionTable[ 14 ][ 2 ]\n";
    // Row 7 is the step, row 9 the start and row 10 the end, as in RegionFile. Region 0 falls from
    // 10 to 5 here, and region 1 rises from 20 to 25.
    for (int row = 1; row <= 14; ++row)
        text += row == 9 ? "10 20\n" : row == 10 ? "5 25\n" : row == 7 ? "0.5 0.5\n" : "1 1\n";
    // These two arrays come before the energy tables. Their number does not follow the regions:
    // the one-region file of the last test has both as well.
    text += "A[ 1 ][ 1 ]\n0\nB[ 1 ][ 1 ]\n0\n";
    // One energy table per region. The first gives region 0 a new start and end; the second is
    // empty, so region 1 has no new values.
    text += "E[ 2 ][ 1 ]\n12\n4\nE[ 0 ][ 1 ]\n";
    // Each value tells where it stands: hundreds for the region, tens for the row and units for
    // the column, so a swapped index shows at once.
    for (int r = 0; r < 2; ++r) {
        text += "Counts[ 2 ][ " + std::to_string(columns) + " ]\n";
        for (int k = 0; k < 2; ++k) {
            for (int j = 0; j < columns; ++j)
                text += std::to_string(100 * r + 10 * k + j) + " ";
            text += "\n";
        }
    }
    return text;
}

TEST(PHIAscii, EnergyResolvedFiles)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::string path = dir.Write("e.ers", ErsFile(3, 3));
    CPHIFile_1 reader(ShownReporter());
    // The second argument is 1 for energy-resolved files and 0 for region files.
    ASSERT_EQ(reader.Convert(path, 1), 1);
    EXPECT_EQ(path, dir.Path("e.vms"));
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    // Two regions of three cycles give six blocks, with the cycles of a region side by side: index
    // = region × 3 + cycle.
    ASSERT_EQ(file.GetNumberOfBlocks(), 6);
    const CVamasBlock& block = *file.GetBlock(4);  // region 1, cycle 1
    double energy = 0;
    block.GetSourceEnergy(energy);
    EXPECT_EQ(energy, 200.0);
    // In these files the experimental variable is the photon energy of the cycle, not a file
    // number.
    EXPECT_EQ(block.GetExperimentalVariableValueAt(0), 200.0);
    std::string label;
    block.GetAnalysisSourceLabel(label);
    EXPECT_EQ(label, "Sync");
    EXPECT_EQ(block.GetBlockIdentifier(), "C1s");
    int n = 0;
    const double* v = nullptr;
    ASSERT_TRUE(block.GetOrdinateArray(0, n, v));
    ASSERT_EQ(n, 2);
    // Region 1, row 1, column 1: 100 + 10 + 1 = 111. The column is the cycle and the rows are the
    // points.
    EXPECT_EQ(v[1], 111.0);
    // Region 0's energy table replaced its start (12) and end (4): a falling range.
    EXPECT_DOUBLE_EQ(file.GetBlock(1)->GetAbscissaStart(), 200.0 - 12.0);

    // Two columns for three cycles: the third block of each region has no
    // values. The VAMAS writer writes no file at all when a block has none,
    // so those two are left out, with a note each, and the four others kept.
    const std::string two_input = dir.Write("two.ers", ErsFile(3, 2));
    path = two_input;
    {
        // While this object exists, notes about blocks left out are collected in it instead of
        // being shown, which is why the desktop is still empty at the end.
        CConversionOutputs conversion(two_input);
        ASSERT_EQ(reader.Convert(path, 1), 1);
        // The numbers are positions from 1 in the full set of six, before anything is left out:
        // the third cycle of each region.
        EXPECT_EQ(conversion.Notes(), (std::vector<std::string>{"two.ers: block 3 (VB, VB) has no values and is left out",
                                                                "two.ers: block 6 (C1s, C1s) has no values and is left out"}));
    }
    CVamasFile two;
    ASSERT_TRUE(ReadVamasFile(two, path));
    // With block 3 gone, the later blocks move up by one, so region 1, cycle 0 is found at index 2
    // instead of 3.
    ASSERT_EQ(two.GetNumberOfBlocks(), 4);
    EXPECT_DOUBLE_EQ(two.GetBlock(2)->GetExperimentalVariableValueAt(0), 100.0);  // region 1, cycle 0
    EXPECT_TRUE(desktop->Messages().empty());
}

// A block is two comment lines, the name, the cycle, start and step, the number of points and one
// value per line. Blocks follow each other directly, so a file is made by joining these strings.
std::string QuantumBlock(const std::string& name, double cycle, double start, double step, const std::vector<double>& counts)
{
    std::string text = "comment one \n comment two\n" + name + "\n" + std::to_string(cycle) + "\n" + std::to_string(start) +
                       " " + std::to_string(step) + "\n" + std::to_string(counts.size()) + "\n";
    for (double c : counts)
        text += std::to_string(c) + "\n";
    // The empty line that ends a block is written only after values. With no points the next block
    // starts right after the count.
    return counts.empty() ? text : text + "\n";
}

TEST(PHIQuantum, FolderOfAsciiFiles)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    // The cycle 2.7 checks two uses of one number: it is cut to 2 in the identifier "C 1s/2", but
    // kept whole as the experimental variable.
    dir.Write("a.asc", QuantumBlock("C 1s", 2.7, 290, -0.1, {1, 2}) + QuantumBlock("O 1s", 1, 535, -0.1, {3}) +
                           QuantumBlock("Empty", 1, 0, 1, {}));
    dir.Write("b.asc", QuantumBlock("N 1s", 1, 400, -0.1, {4}) + QuantumBlock("Auger", 1, 900, 0.5, {5, 6}));
    // A file that cannot be opened adds nothing and counts as read.
    fs::create_symlink(dir.Path("gone"), dir.Path("c.asc"));
    const std::string input = dir.Write("run.qua", "");
    // With a capital letter the option has no effect, so the source energy below stays at 1486.6,
    // but it must still be removed from the path.
    std::string path = input + " -anode Mg";
    CPHIFile_2 reader(ShownReporter());
    {
        CConversionOutputs conversion(input);
        ASSERT_EQ(reader.Convert(path), 1);
        // The block without values is left out: the VAMAS writer writes no file with it.
        EXPECT_EQ(conversion.Notes(),
                  (std::vector<std::string>{"run.qua: cannot open " + dir.Path("c.asc") + ", which is left out",
                                            "run.qua: block 3 (Empty, Empty/1) has no values and is left out"}));
    }
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_EQ(path, dir.Path("run.vms"));
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    // The two readable files hold five blocks, and the one without values is left out. "N 1s"
    // therefore follows "O 1s" at index 2.
    ASSERT_EQ(file.GetNumberOfBlocks(), 4);
    const CVamasBlock& c1s = *file.GetBlock(0);
    EXPECT_EQ(c1s.GetBlockIdentifier(), "C 1s/2");
    EXPECT_DOUBLE_EQ(c1s.GetExperimentalVariableValueAt(0), 2.7);
    EXPECT_EQ(c1s.GetTechnique(), 12);
    EXPECT_EQ(c1s.GetAnalyserMode(), 0);
    // Binding energy becomes kinetic energy, 1486.6 - 290 = 1196.6, and the step changes sign with
    // it, from -0.1 to 0.1.
    EXPECT_NEAR(c1s.GetAbscissaStart(), 1196.6, 1e-9);
    EXPECT_NEAR(c1s.GetAbscissaIncrement(), 0.1, 1e-12);
    double energy = 0;
    c1s.GetSourceEnergy(energy);
    EXPECT_EQ(energy, 1486.6);
    EXPECT_EQ(file.GetBlock(2)->GetBlockIdentifier(), "N 1s/1");
    const CVamasBlock& auger = *file.GetBlock(3);
    EXPECT_EQ(auger.GetTechnique(), 1);
    EXPECT_EQ(auger.GetAnalyserMode(), 1);
    // This block comes back as technique 1, and its start of 900 is kept as given instead of being
    // subtracted from the source energy.
    EXPECT_DOUBLE_EQ(auger.GetAbscissaStart(), 900.0);

    // A folder whose only file cannot be opened fills no block: the conversion fails.
    fs::create_directory(dir.Path("lost"));
    fs::create_symlink(dir.Path("gone"), dir.Path("lost/a.asc"));
    std::string lost = dir.Write("lost/run.qua", "");
    (*desktop).Clear();
    CPHIFile_2 empty(ShownReporter());
    // A file that cannot be opened is no failure by itself, but a folder that gives no block at
    // all is. So two messages appear: first the file left out, then the reason for the failure.
    EXPECT_EQ(empty.Convert(lost), 0);
    EXPECT_EQ(lost, dir.Path("lost/run.qua"));
    EXPECT_FALSE(fs::exists(dir.Path("lost/run.vms")));
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"cannot open " + dir.Path("lost/a.asc") + ", which is left out",
                                                            "run.qua: its files hold no spectrum"}));
}

// A failed conversion names the file and what is wrong where; "Failed to
// write VAMAS file" is kept for a write that fails.
TEST(PHIAscii, FailedConversionsNameTheFileAndWhatIsWrongWhere)
{
    CScopedSettings settings;
    const PHIAsciiRegion c1s{"C1s", 1, 0.1, 280, 300, 0.1, {1, 2}};
    std::string quantum_cut = QuantumBlock("C 1s", 1, 290, -0.1, {1, 2});
    quantum_cut.pop_back();  // ends right after its last value line
    struct Case {
        const char* name;
        std::string file;  // the input, in a folder of its own
        std::string content;
        std::vector<std::pair<std::string, std::string>> others;  // further files of the folder
        std::string reason;
    };
    const Case cases[] = {
        {"not a PHI export", "notes.asc", "some notes\nwritten by hand\n", {},
         "notes.asc: line 3: the file ends without the \"RegionTable\" line that ends its header"},
        {"table before names", "bad.asc", "NoRegions = 1\nRegionTable[ 14 ][ 1 ]\n", {},
         "bad.asc: line 2: Unknown Region Table: the region names (\"RegionName\") must come before it"},
        {"table of another width", "bad.asc", "NoRegions = 4\nRegionName[ 4 ][ 1 ]\na\nb\nc\nd\nRegionTable[ 14 ][ 3 ]\n", {},
         "bad.asc: line 7: Unknown Region Table: the heading \"RegionTable[ 14 ][ 3 ]\" must give [ 14 ][ 4 ] for the 4 "
         "regions of \"NoRegions =\""},
        {"names without a heading", "bad.asc", "NoRegions = 1\nRegionName\n", {},
         "bad.asc: line 2: Error reading Region Table: the \"RegionName\" line has no \"[\""},
        {"empty data array", "bad.asc", RegionFile({PHIAsciiRegion{"C1s", 1, 0.1, 280, 300, 0.1, {}}}), {},
         "bad.asc: line 24: the heading \"Counts[ 0 ][ 1 ]\" gives 0 points; 1 to 299999 are read"},
        {"a letter among the counts", "bad.asc", [&] {
             // The search must run from the end: "2.000000" also stands in row 2 of the table and
             // inside the "12.000000" of row 12. Only its last occurrence is the count.
             std::string t = RegionFile({c1s});
             t.replace(t.rfind("2.000000"), 8, "x");
             return t;
         }(),
         {}, "bad.asc: File : Input format error: line 26: a number is expected, not \"x\""},
        {"a bad file of the folder", "run.phi", "marker", {{"a.asc", RegionFile({c1s})}, {"b.asc", "NoRegions = 1\nRegionName\n"}},
         "run.phi: b.asc, line 2: Error reading Region Table: the \"RegionName\" line has no \"[\""},
        {"no cycles", "zero.ers", ErsFile(0, 3), {},
         "zero.ers: \"NoCycles =\" 0 and \"NoRegions =\" 2 give 0 blocks; 1 to 10000 are read"},
        {"a Quantum file cut after its values", "run.qua", "marker", {{"a.asc", quantum_cut}},
         "run.qua: a.asc, line 8: the file ends after the values of block \"C 1s\", without the line that ends the "
         "block"},
        {"too many Quantum points", "run.qua", "marker", {{"a.asc", "c1\nc2\nname\n1\n290 -0.1\n300001\n"}},
         "run.qua: a.asc, line 6: block \"name\" gives 300001 points; 0 to 300000 are read"},
        {"a Quantum folder of blocks without values", "run.qua", "marker", {{"a.asc", QuantumBlock("Empty", 1, 0, 1, {})}},
         "run.qua: none of its blocks holds values"},
        {"no Quantum file", "run.qua", "marker", {}, "run.qua: its folder holds no PHI ASCII (\".asc\") file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desktop and a new folder for each case keep messages and files of one case out of
        // the checks of the next.
        qx::CHeadlessDesktopScope desktop;
        qxtest::CTempDir dir;
        const std::string input = dir.Write(c.file, c.content);
        for (const auto& [name, content] : c.others)
            dir.Write(name, content);
        std::string path = input;
        CConvertDispatcher dispatcher;
        // Through the dispatcher the reason comes back in the result and no message is shown,
        // unlike a direct call of Convert.
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(path, input);
        EXPECT_TRUE(desktop->Messages().empty());
        // The folder must hold exactly the input and the other files of the case, so neither an
        // output nor a temporary file may remain. This also covers the folder in which a.asc is
        // good and only b.asc fails.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("")), fs::directory_iterator()),
                  static_cast<std::ptrdiff_t>(1 + c.others.size()));
    }
    // An ".asc" path that names no file.
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::string path = dir.Path("none.asc");
    CPHIFile_1 reader(ShownReporter());
    EXPECT_EQ(reader.Convert(path, 0), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"none.asc: it cannot be opened"});
}

}  // namespace

namespace {

// More regions than the 400 blocks of the original data system: none is
// dropped, in region files and in Quantum folders alike.
TEST(PHIAscii, MoreThanFourHundredRegionsAreAllConverted)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::vector<PHIAsciiRegion> regions;
    // Names run from R0 to R400, so checking the last block shows that the order is kept as well
    // as the number.
    for (int r = 0; r < 401; ++r)
        regions.push_back(PHIAsciiRegion{"R" + std::to_string(r), 1, 0.1, 280, 300, 0.1, {1.0 * r, 2}});
    std::string path = dir.Write("many.asc", RegionFile(regions));
    CPHIFile_1 ascii(ShownReporter());
    ASSERT_EQ(ascii.Convert(path, 0), 1);
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    ASSERT_EQ(file.GetNumberOfBlocks(), 401);
    std::string species;
    file.GetBlock(400)->GetSpeciesLabel(species);
    EXPECT_EQ(species, "R400");

    std::string blocks;
    // The loop number is used as the cycle, which puts it into the identifier: the last block must
    // be "C 1s/400".
    for (int b = 0; b < 401; ++b)
        blocks += QuantumBlock("C 1s", b, 290, -0.1, {1.0 * b});
    // A folder of its own is needed, because the Quantum reader takes the ".asc" files beside its
    // input and would otherwise also read many.asc.
    fs::create_directory(dir.Path("q"));
    dir.Write("q/a.asc", blocks);
    path = dir.Write("q/run.qua", "");
    CPHIFile_2 quantum(ShownReporter());
    ASSERT_EQ(quantum.Convert(path), 1);
    CVamasFile q;
    ASSERT_TRUE(ReadVamasFile(q, path));
    ASSERT_EQ(q.GetNumberOfBlocks(), 401);
    EXPECT_EQ(q.GetBlock(400)->GetBlockIdentifier(), "C 1s/400");
    EXPECT_TRUE(desktop->Messages().empty());
}

}  // namespace

namespace {

TEST(PHIAscii, ExperimentCommentLinesNameEveryFile)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const PHIAsciiRegion c1s{"C1s", 1, 0.1, 280, 300, 0.1, {1, 2}};
    dir.Write("a.asc", RegionFile({c1s}));
    std::string second = RegionFile({c1s});
    // Both comments are 20 characters long, and only the text after the equals sign differs, so
    // the two files can be told apart in the output.
    second.replace(second.find("Comment = first file"), 20, "Comment = second one");
    dir.Write("b.asc", second);
    std::string path = dir.Path("run.phi");
    CPHIFile_1 reader(ShownReporter());
    ASSERT_EQ(reader.Convert(path, 0), 1);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Carriage returns are removed so that the searches for whole lines work with either kind of
    // line end.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // In this order, each on its own line of the experiment comment.
    std::size_t at = 0;
    // Each search starts where the previous match left off, which checks the order too. Moving on
    // by one passes only the leading line feed; the closing one is still there to serve as the
    // start of the next line.
    for (const std::string& line : std::vector<std::string>{"FileDesc:first file", "QuorRowLabel:" + dir.Path("a.asc"), "FileDesc:second one",
                                    "QuorRowLabel:" + dir.Path("b.asc"), std::string("EOFH")}) {
        const std::size_t found = text.find("\n" + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + 1;
    }

    // An energy-resolved file has neither row labels nor "EOFH".
    path = dir.Write("e.ers", "Comment = cycles\nAnalTech = XPS\nNoCycles = 1\nAnodeEnum[ 1 ][ 1 ]\n100\nNoRegions = 1\n"
                              "RegionName[ 1 ][ 1 ]\nVB\nRegionTable[ 14 ][ 1 ]\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n"
                              "A[ 0 ][ 1 ]\nB[ 0 ][ 1 ]\nE[ 0 ][ 1 ]\nCounts[ 2 ][ 1 ]\n5\n6\n");
    // The same reader is used again on purpose of the checks below: file labels kept from the
    // first conversion would show up as "QuorRowLabel:" in this output.
    ASSERT_EQ(reader.Convert(path, 1), 1);
    std::ifstream ers(path, std::ios::binary);
    std::string ers_text((std::istreambuf_iterator<char>(ers)), std::istreambuf_iterator<char>());
    ers_text.erase(std::remove(ers_text.begin(), ers_text.end(), '\r'), ers_text.end());
    EXPECT_NE(ers_text.find("\nFileDesc:cycles\n"), std::string::npos);
    EXPECT_EQ(ers_text.find("QuorRowLabel:"), std::string::npos);
    EXPECT_EQ(ers_text.find("\nEOFH\n"), std::string::npos);
}

}  // namespace
