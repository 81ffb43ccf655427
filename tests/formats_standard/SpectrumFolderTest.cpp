// AGT spectrum files (.agt) and STB region files (.stb), every file of the
// selected file's folder, built here from their layouts.
#include "formats/standard/NistSTDFiles.h"

#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using standardtest::Values;

// An AGT file: header lines, "}}", a heading and `n` pairs (counts 10 + k).
std::string Agt(const std::vector<std::string>& header, int n, const std::string& end = "\n")
{
    // With CRLF passed as `end`, each line closes with it, the last pair included, so a test that
    // needs an unfinished last line has to cut the text itself.
    std::string text;
    for (const std::string& line : header)
        text += line + end;
    text += "}}" + end + "Energy Counts" + end;
    for (int k = 0; k < n; ++k)
        text += qx::Format("%d %d", k, 10 + k) + end;
    return text;
}

// An STB file of `regions` regions of `points` rows; value of region r in
// row j = 100 r + j.
std::string Stb(const std::string& kind, const std::string& signal, int regions, int points, int free_length,
                const std::string& free_text = "")
{
    std::vector<std::string> lines = {"Version: 1.0",   "Name: x",      "Technique: " + kind, "Source: Mg Ka",
                                      "Energy: 1253.6", "Signal: " + signal,
                                      qx::Format("Regions: %d", regions), "skip", "Start: 100", "Stop: 200",
                                      "Step: 0.5",       "a",            "b",
                                      qx::Format("Points: %d", points), "Scans: 0", "Dwell: 200", "skip",
                                      qx::Format("Text: %d", free_length), "Note: run A", "1", "2", "3", "4", "5"};
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // The first column counts 100, 101 and so on and belongs to no region. With two regions, row j
    // = 1 reads "101 101 201".
    for (int j = 0; j < points; ++j) {
        text += std::to_string(100 + j);
        for (int r = 1; r <= regions; ++r)
            text += " " + std::to_string(100 * r + j);
        // The last row gets no line end, so free text follows its last number directly and callers
        // start theirs with a line end of their own.
        text += j + 1 < points ? "\n" : "";
    }
    return text + free_text;
}

// If `from` does not occur, the text comes back as it was and nothing reports it, so the search
// text has to match what Stb writes.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    qx::ReplaceAll(text, from, to);
    return text;
}

// GoogleTest builds a new fixture object for each test, so messages and files do not carry over
// between tests. Within one test they do, which is why the table-driven tests clear both before
// each case.
class SpectrumFolders : public ::testing::Test {
protected:
    // A null file is recorded as a failure but still returned, since the ASSERT macros cannot be
    // used in a function that returns a value. Callers therefore assert the pointer before they
    // dereference it.
    std::unique_ptr<CVamasFile> Read(const std::string& path)
    {
        auto file = convtest::ReadVamas(path);
        EXPECT_NE(file, nullptr) << path;
        return file;
    }
    // Creating a folder that already exists is no error, so this may be called again for the same
    // name.
    std::string Folder(const std::string& name)
    {
        fs::create_directories(dir.Path(name));
        return dir.Path(name);
    }
    std::vector<std::string> Messages() { return (*desktop).Messages(); }

    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(SpectrumFolders, AgtFolderGivesOneBlockPerFileInPathOrder)
{
    // The number of points is the energy span over the step, less one: (10 - 0) / 0.5 - 1 = 19,
    // the number of pairs written here. The CRLF line ends must not reach the header values, as
    // the checks on the file name and the comment show.
    dir.Write("b.agt", Agt({"StartEnergy 0", "EndEnergy 10", "StepInterval 0.5", "DwellTime 200", "Resolution 20",
                            "TotalScans 2.9", "Filename: run1.dat", "Comments: gold foil ", "VERSION 3",
                            "SUBVERSION 6", "SUBSUBVERSION 6"},
                           19, "\r\n"));
    // With no step line the step is 1, so (9 - 5) / 1 - 1 = 3 pairs are needed.
    dir.Write("A.agt", Agt({"StartEnergy 5", "EndEnergy 9", "TotalScans 3"}, 3));
    // The extension differs in case from the file on disk, and the options ride on the end of the
    // path. The 500 given here gives way to the DwellTime of 200 in b.agt, which is checked below
    // as 0.2.
    std::string path = dir.Path("b.AGT") + " -dwell 500";
    ASSERT_NE(CNistSTDFiles(ShownReporter()).ConvertAgt(path), 0);
    // The path is both input and output: on success it is replaced by the name of the written
    // file, without the options.
    EXPECT_EQ(path, dir.Path("b.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    const CVamasBlock& a = *file->GetBlock(0);
    // Without a "Filename" line the block is identified by its path in lower case.
    EXPECT_EQ(a.GetBlockIdentifier(), qx::ToLower(dir.Path("A.agt")));
    EXPECT_EQ(a.GetTechnique(), kTechniqueAESDir);
    EXPECT_EQ(convtest::SourceLabel(a), "Electron Gun");
    EXPECT_EQ(a.GetAbscissaStart(), 5.0);
    // No version lines: counts times the scans.
    EXPECT_EQ(Values(a), (std::vector<double>{30, 33, 36}));
    const CVamasBlock& b = *file->GetBlock(1);
    EXPECT_EQ(b.GetBlockIdentifier(), "run1.dat");
    EXPECT_EQ(convtest::Species(b), "run1.dat");
    // 2.9 scans are cut to 2, not rounded to 3.
    EXPECT_EQ(b.GetNumberOfScans(), 2);
    EXPECT_EQ(b.GetSignalCollectionTime(), 0.2);
    double pass = 0.0;
    b.GetAnalyserPassEnergy(pass);
    EXPECT_EQ(pass, 20.0);
    std::vector<std::string> comments;
    b.GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{"gold foil"}));
    // Version 3.6.6: counts as read.
    const std::vector<double> values = Values(b);
    // Counts 10 + k for k from 0 to 18 run from 10 to 28. Had they been multiplied by the 2 scans,
    // they would run from 20 to 56.
    ASSERT_EQ(values.size(), 19u);
    EXPECT_EQ(values.front(), 10.0);
    EXPECT_EQ(values.back(), 28.0);
}

TEST_F(SpectrumFolders, AgtXpsFilesTurnBindingEnergiesIntoKinetic)
{
    Folder("x");
    // The energies fall from 1200 to 1100 in steps of -1, so span and step are both negative and
    // the count stays positive: -100 / -1 - 1 = 99.
    dir.Write("x/s.agt", Agt({"Experiment: XPS", "Source: Mg", "StartEnergy 1200", "EndEnergy 1100",
                              "StepInterval -1", "VERSION 4"},
                             99));
    std::string path = dir.Path("x/s.agt");
    ASSERT_NE(CNistSTDFiles(ShownReporter()).ConvertAgt(path), 0);
    auto file = Read(path);
    ASSERT_TRUE(file);
    const CVamasBlock& block = *file->GetBlock(0);
    EXPECT_EQ(block.GetTechnique(), kTechniqueXPS);
    EXPECT_EQ(convtest::SourceLabel(block), "Mg");
    // The Mg photon energy of 1253.6 eV less the binding energy of 1200 gives 53.6. The
    // subtraction is not exact in binary, hence the tolerance. Turning the scale round also
    // changes the sign of the step, from -1 to 1.
    EXPECT_NEAR(block.GetAbscissaStart(), 53.6, 1e-9);
    EXPECT_EQ(block.GetAbscissaIncrement(), 1.0);
    EXPECT_EQ(block.GetPointsPerOrdinate(), 99);
}

TEST_F(SpectrumFolders, AgtEdges)
{
    // `options` is appended to the path as it stands, so it brings its own leading blank. `result`
    // is compared only as zero or not zero.
    struct Case {
        const char* name;
        std::string text;
        std::string options;
        int result;
        std::string source;  // of a converted file; the reason of a failed one
    };
    // A failure names its fault after the file's name.
    const std::string pairs = " energy and count pairs after its \"}}\" line and the line after it";
    // With start 0 and step 1, an end energy of 4 needs 3 pairs, 10 needs 9 and 5e6 needs 4999999.
    // The last is under the limit of ten million, so it fails on the pairs the file holds instead.
    // The cut at 48 characters keeps 13 + 4 + 15 for the three leading lines, 6 + 6 for two pairs
    // and 4 for "2 12", dropping just the final CRLF.
    const Case cases[] = {
        {"no }} line", "StartEnergy 0\nEndEnergy 4\n", "", 0, "it ends before its \"}}\" line"},
        {"}} with trailing blanks is a header line", "StartEnergy 0\n}}  \n", "", 0, "it ends before its \"}}\" line"},
        {"a count that does not read", Agt({"EndEnergy 4"}, 2) + "3 x\n", "", 0, "it holds fewer than 3" + pairs},
        {"fewer pairs than points", Agt({"EndEnergy 10"}, 3), "", 0, "it holds fewer than 9" + pairs},
        {"points beyond ten million", Agt({"EndEnergy 1e9"}, 1), "", 0,
         "its energies from 0 to 1e+09 in steps of 1 give 1e+09 points, not 0 to 1e+07"},
        {"points far beyond the file", Agt({"EndEnergy 5e6"}, 1), "", 0, "it holds fewer than 4999999" + pairs},
        {"no line after }}", "EndEnergy 4\n}}\n", "", 0, "it holds fewer than 3" + pairs},
        {"a step of zero gives no block", Agt({"StepInterval 0"}, 3), "", 0,
         "no .agt file of its folder holds a spectrum (a step other than 0)"},
        {"a last pair without a line end is read", Agt({"EndEnergy 4"}, 3, "\r\n").substr(0, 48), "", 1,
         "Electron Gun"},
        {"-iss gives Angle", Agt({"EndEnergy 4", "Source: Al"}, 3), " -iss", 1, "Angle"},
        {"a source line is ignored without XPS", Agt({"EndEnergy 4", "Source: Al"}, 3), "", 1, "Electron Gun"},
        {"a comment that names the source is a source line",
         Agt({"Experiment XPS", "EndEnergy 4", "Comments Source Al"}, 3), "", 1, "Al"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*desktop).Clear();
        // The converter takes in every file of the folder, and a VAMAS file left by an earlier
        // case would satisfy the existence check, so each case starts with an empty folder.
        fs::remove_all(dir.Path("e"));
        Folder("e");
        dir.Write("e/e.agt", c.text);
        std::string path = dir.Path("e/e.agt") + c.options;
        EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertAgt(path) != 0, c.result != 0);
        EXPECT_EQ(fs::exists(dir.Path("e/e.vms")), c.result != 0);
        if (c.result == 0) {
            // The whole list is compared, so a second message would fail the case as well as a
            // wrong one.
            EXPECT_EQ(Messages(), std::vector<std::string>{"e.agt: " + c.source + ", so no VAMAS file was written"});
            continue;
        }
        auto file = Read(dir.Path("e/e.vms"));
        ASSERT_TRUE(file);
        EXPECT_EQ(convtest::SourceLabel(*file->GetBlock(0)), c.source);
    }
}

TEST_F(SpectrumFolders, StbFolderGivesOneBlockPerRegion)
{
    // This file is written before a.stb, yet its blocks come second, as the order follows the
    // paths. The text length of 9 takes in the line end and " free A ", and leaves "rest" out.
    dir.Write("b.stb", Stb("AES", "Lockin amplifier", 2, 3, 9, "\n free A \nrest"));
    dir.Write("a.stb", Stb("XPS", "Lockin", 2, 2, 0));
    std::string path = dir.Path("a.stb");
    ASSERT_NE(CNistSTDFiles(ShownReporter()).ConvertStb(path), 0);
    EXPECT_EQ(path, dir.Path("a.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    const char* species[] = {"Region1", "Region2", "Region1", "Region2"};
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(convtest::Species(block), species[b]);
        EXPECT_EQ(block.GetBlockIdentifier(), qx::ToLower(dir.Path(b < 2 ? "a.stb" : "b.stb")));
        EXPECT_EQ(convtest::SourceLabel(block), "mg ka");
        // The file says "Scans: 0", which becomes one scan.
        EXPECT_EQ(block.GetNumberOfScans(), 1);
        EXPECT_EQ(block.GetSignalCollectionTime(), 0.2);
        EXPECT_EQ(block.GetAbscissaStart(), 100.0);
        // Start and step come from the header lines: the first column of the rows rises by 1, not
        // by 0.5. The number of points comes from the "Points" line, not from the stop energy of
        // 200.
        EXPECT_EQ(block.GetAbscissaIncrement(), 0.5);
        // Each file gives two blocks in a row, so b = 3 is region 2 of b.stb and expects 200, 201
        // and 202.
        const int r = b % 2 + 1;
        std::vector<double> expected;
        for (int j = 0; j < (b < 2 ? 2 : 3); ++j)
            expected.push_back(100 * r + j);
        EXPECT_EQ(Values(block), expected);
    }
    // XPS: a lock-in line changes nothing; AES: the derivative and its signal.
    EXPECT_EQ(file->GetBlock(0)->GetTechnique(), kTechniqueXPS);
    EXPECT_EQ(file->GetBlock(2)->GetTechnique(), kTechniqueAESDiff);
    std::string label;
    e_units units{};
    file->GetBlock(2)->GetCorrespondingVariable(0, label, units);
    EXPECT_EQ(label, "Signal");
    EXPECT_EQ(file->GetBlock(2)->GetSignalMode(), 0) << "lock-in: analogue";
    EXPECT_EQ(file->GetBlock(0)->GetSignalMode(), 1);
    std::vector<std::string> comments;
    file->GetBlock(0)->GetCommentLines(comments);
    // A text length of 0 still leaves an empty comment line ahead of the note.
    EXPECT_EQ(comments, (std::vector<std::string>{"", "run A"}));
    file->GetBlock(2)->GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{"free A", "run A"}));
}

TEST_F(SpectrumFolders, StbEdges)
{
    // `files` are written as a.stb, b.stb and so on, and a.stb is the one converted. `comments`
    // holds the expected number of comment lines for each block, so its size is also the expected
    // number of blocks.
    struct Case {
        const char* name;
        std::vector<std::string> files;
        int result;
        std::vector<std::size_t> comments;
        std::string why = {};
    };
    const std::string counts = ", or a count of lines 7, 14 or 18 is out of range";
    // Room is two blocks a file, shared by the folder: three regions overflow the 2 places of one
    // file, while 3 + 1 fill the 4 of two files. The 13 characters cut off by substr are "Version:
    // 1.0" and its line end, so a replacement first line can take their place.
    const Case cases[] = {
        {"three regions in one file have no room", {Stb("XPS", "", 3, 2, 0)}, 0, {},
         "its regions need more blocks than the 2 (two a file) the folder is given"},
        {"three regions and one region fit four places", {Stb("XPS", "", 3, 2, 0), Stb("XPS", "", 1, 2, 0)}, 1,
         {2, 2, 2, 2}},
        {"free text beyond the file: the note only", {Stb("XPS", "", 1, 2, 500, "\nshort")}, 1, {1}},
        {"a text first line fails", {"Version: one\n" + Stb("XPS", "", 1, 2, 0).substr(13)}, 0, {},
         "line 1 holds no number after its colon"},
        {"a value line without a colon fails", {"Version 1.0\n" + Stb("XPS", "", 1, 2, 0).substr(13)}, 0, {},
         "line 1 has no colon before its value"},
        {"a negative text length fails", {Stb("XPS", "", 1, 2, -1)}, 0, {},
         "it holds fewer numbers than 2 rows of 1 regions need" + counts},
        {"no region fails", {Stb("XPS", "", 0, 2, 0)}, 0, {}, "it holds fewer numbers than 2 rows of 0 regions need" + counts},
        {"rows far beyond the file fail", {Replaced(Stb("XPS", "", 1, 2, 0), "Points: 2", "Points: 2000000000")}, 0, {},
         "it holds fewer numbers than 2000000000 rows of 1 regions need" + counts},
        {"what follows the rows is not read as rows", {Stb("XPS", "", 2, 2, 0) + "\n102 1"}, 1, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*desktop).Clear();
        fs::remove_all(dir.Path("e"));
        Folder("e");
        for (std::size_t f = 0; f < c.files.size(); ++f)
            dir.Write("e/" + std::string(1, static_cast<char>('a' + f)) + ".stb", c.files[f]);
        std::string path = dir.Path("e/a.stb");
        EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertStb(path) != 0, c.result != 0);
        EXPECT_EQ(fs::exists(dir.Path("e/a.vms")), c.result != 0);
        if (c.result == 0) {
            EXPECT_EQ(Messages(), std::vector<std::string>{"a.stb: " + c.why + ", so no VAMAS file was written"});
            continue;
        }
        // The conversion succeeded, so `path` now names the VAMAS file.
        auto file = Read(path);
        ASSERT_TRUE(file);
        // This has to stop the test on a mismatch, because the loop below asks for blocks by index
        // up to the expected number.
        ASSERT_EQ(static_cast<std::size_t>(file->GetNumberOfBlocks()), c.comments.size());
        for (std::size_t b = 0; b < c.comments.size(); ++b)
            EXPECT_EQ(static_cast<std::size_t>(file->GetBlock(static_cast<int>(b))->GetNumberOfCommentLines()),
                      c.comments[b]);
    }
}

}  // namespace
