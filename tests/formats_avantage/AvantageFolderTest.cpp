// Avantage folders: one folder into one file, merges, one file per
// sub-folder, trees of mixed-case folders, UTF-16 dumps, the dispatcher's
// selectors, and the written files read back by our reader and xyconv.
#include "convert/ConvertDispatcher.h"
#include "formats/avantage/VGAvantage.h"

#include "AvantageFixtures.h"
#include "app/ApplicationShell.h"
#include "app/QuorXPSApp.h"
#include "processing/ReadVamasFile.h"
#include "shell/QuorXPSDoc.h"
#include "convert/ConvertFixtures.h"
#include "formats_standard/BlockValues.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TestPaths.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;
using avtest::DumpText;
using avtest::Section;

// Binary mode keeps line ends and UTF-16 bytes as they are. A file that cannot be opened gives an
// empty string and no error, so a test that must tell a missing file from an empty one checks for
// it separately.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folders on the way and replaces an existing file. The unnamed stream closes at the
// end of its statement, so the bytes are on disk before a reader opens the path.
void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A one-spectrum dump titled `title` whose values start at `v0`.
std::string Spectrum(const std::string& title, double v0, int points = 6)
{
    DumpText dump;
    // Relies on the title being the first of the fixture's default properties.
    dump.properties[0] = "DS_EXT_SUPROPID_TITLE='" + title + "'";
    // The data axis gives the last index and the space axis the number of points, so 6 points are
    // written as 5 here and as 6 below. The two have to agree with the section.
    dump.data_axes = {"0 = 0 , " + std::to_string(points - 1) + ", 1", "1 = 0 , 0, 0"};
    dump.space_axes = {"0 = 280 , 0.5 , " + std::to_string(points) + " , ENERGY"};
    dump.sections = Section("$DATA=*,0", points, v0);
    return dump.Text();
}

// Every file under `root` with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> files;
    // A link that points nowhere is not a regular file, so it is left out of the snapshot instead
    // of being compared later.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[e.path().string()] = Bytes(e.path().string());
    return files;
}

// Opens each VAMAS file as a document and finds it again by its path.
class CDocumentShell : public IApplicationShell {
public:
    CQuorXPSDoc* OpenVamasDocument(const std::string& path) override
    {
        // Noted before the file is read, so a path that fails to open is listed too; "paths" and
        // "docs" grow only on success.
        opened.push_back(path);
        auto file = OpenVamasFile(path, false);
        if (!file)
            return nullptr;
        docs.push_back(std::make_unique<CQuorXPSDoc>());
        // The document takes the raw pointer that the unique_ptr gives up here.
        docs.back()->SetMainVamasFile(file.release());
        paths.push_back(path);
        return docs.back().get();
    }
    CQuorXPSDoc* NewVamasDocument() override { return nullptr; }
    CVamasFile* FindOpenVamasFile(const std::string& path) override
    {
        // Relies on "docs" and "paths" having the same order and length, so anyone who clears one
        // has to clear the other.
        for (std::size_t i = 0; i < docs.size(); ++i)
            if (paths[i] == path)
                return docs[i]->GetVamasFile();
        return nullptr;
    }
    const void* ProgressOwner() override { return nullptr; }
    std::vector<std::string> opened, paths;
    std::vector<std::unique_ptr<CQuorXPSDoc>> docs;
};

// Gives each test its own temporary folder and a headless desktop that collects messages and
// answers questions, so no message or file carries over from one test to the next.
class AvantageFolders : public ::testing::Test {
protected:
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
};

// Naming one dump converts its whole folder. The folder mixes two good dumps with three others,
// and the written file is read back and compared with what went in.
TEST_F(AvantageFolders, OneFolderRoundTrip)
{
    const std::string good = dir.Path("run7/b.avg");
    WriteFile(good, Spectrum("C1s Scan", 100));
    WriteFile(dir.Path("run7/a.avg"), "$FORMAT=4\n$DATAAXES=1\n0 = 0 , 1, 0\n");  // no property sections
    WriteFile(dir.Path("run7/C.AVG"), Spectrum("O1s", 200));
    // This one appears neither among the converted files nor in the message, although its content
    // is a good spectrum.
    WriteFile(dir.Path("run7/summary.vms.avg"), Spectrum("N1s", 300));
    // A link to nothing: the folder listing shows it, but it cannot be opened.
    fs::create_symlink(dir.Path("run7/nowhere"), dir.Path("run7/gone.avg"));
    const auto before = Snapshot(dir.Path("run7"));
    CVGAvantage reader(ShownReporter());
    // A copy, because ConvertFile changes its argument to the path of the file it wrote.
    std::string path = good;
    ASSERT_EQ(reader.ConvertFile(path, 0, "", "", 1), 1);
    EXPECT_EQ(path, dir.Path("run7/b.vms"));
    // One source path for each block, in block order. "C.AVG" comes after "b.avg", which plain
    // byte order would reverse.
    EXPECT_EQ(reader.m_block_files, (std::vector<std::string>{dir.Path("run7/b.avg"), dir.Path("run7/C.AVG")}));
    // The dumps that do not read are said, once the others are written.
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"b.avg: a.avg, line 2: \"$DATAAXES=\" comes before the \"$PROPERTIES=STD\" and "
                                       "\"$PROPERTIES=SUM\" sections; gone.avg cannot be opened: passed over"});
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetBlock(0)->m_species_label, "C 1s");
    EXPECT_EQ(file->GetBlock(1)->m_species_label, "O 1s");
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(1), x, y);
    EXPECT_EQ(y, (std::vector<double>{200, 201, 202, 203, 204, 205}));
    EXPECT_DOUBLE_EQ(x[1], 280.5);
    // A second opinion from another reader, taken when the program is installed; without it the
    // checks above still stand.
    if (convtest::HaveProgram("xyconv")) {
        const auto oracle = convtest::ReadWithXyconv(path, "vamas");
        ASSERT_EQ(oracle.size(), 2u);
        ASSERT_GE(oracle[1].columns.size(), 2u);
        EXPECT_EQ(oracle[1].columns[0], x);
        EXPECT_EQ(oracle[1].columns[1], y);
    }
    // The inputs are untouched; a second conversion refuses to overwrite.
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(Bytes(name), bytes) << name;
    const std::string written = Bytes(dir.Path("run7/b.vms"));
    CVGAvantage again(ShownReporter());
    path = good;
    // The output now exists, so the call returns 0, counts one existing file and leaves its bytes
    // alone.
    EXPECT_EQ(again.ConvertFile(path, 0, "", "", 1), 0);
    EXPECT_EQ(again.m_existing_count, 1);
    EXPECT_EQ(Bytes(dir.Path("run7/b.vms")), written);
}

// The output name is cut at the last ".avg", not at one in a folder's name;
// a folder of 2001 dumps converts the first 2000 the listing gives and says
// the one left out; so does a merge, of its dumps and of its sub-folders.
TEST_F(AvantageFolders, OutputNameAndDumpLimit)
{
    // The folder name also contains ".avg", so cutting at the first match would put the output
    // outside the folder.
    WriteFile(dir.Path("x.avg/run.avg"), Spectrum("C1s", 1));
    std::string path = dir.Path("x.avg/run.avg");
    ASSERT_EQ(CVGAvantage(ShownReporter()).ConvertFile(path, 0, "", "", 1), 1);
    EXPECT_EQ(path, dir.Path("x.avg/run.vms"));

    // Two points keep the thousands of dumps written below small.
    const std::string dump = Spectrum("C1s", 1, 2);
    // One more than the limit of 2000, so exactly one dump is left out.
    for (int i = 0; i < 2001; ++i)
        WriteFile(dir.Path("many/d" + std::to_string(i) + ".avg"), dump);
    CVGAvantage reader(ShownReporter());
    path = dir.Path("many/d0.avg");
    desktop->Clear();
    ASSERT_EQ(reader.ConvertFile(path, 0, "", "", 1), 1);
    // The list of source files stops at the limit as well, in step with the blocks.
    EXPECT_EQ(reader.m_block_files.size(), 2000u);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetNumberOfBlocks(), 2000);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"d0.avg: only the first 2000 of the 2001 .avg files in " +
                                                             dir.Path("many") +
                                                             ", in name order, were converted: a conversion takes "
                                                             "at most 2000, 1 left out"});

    // 1500 + 501 dumps in two sub-folders, then 2001 sub-folders.
    for (int i = 0; i < 2001; ++i)
        WriteFile(dir.Path(std::string(i < 1500 ? "merge/a/d" : "merge/b/d") + std::to_string(i) + ".avg"), dump);
    // The folder with the only dump sorts first, so it lies inside the limit and gives the single
    // block a VAMAS file needs. The other 2000 folders are empty and serve to pass the limit on
    // sub-folders.
    WriteFile(dir.Path("wide/f0000/d.avg"), dump);
    // The numbers are padded to four digits so that name order is also number order.
    for (int i = 1; i < 2001; ++i)
        fs::create_directories(dir.Path("wide/f" + std::string(i < 10 ? "000" : i < 100 ? "00" : i < 1000 ? "0" : "") +
                                        std::to_string(i)));
    // The two limits are separate: the first selector has two sub-folders but 1500 + 501 = 2001
    // dumps, the second has a single dump but 2001 sub-folders.
    const struct {
        const char* selector;
        int blocks;
        std::string note;
    } merges[] = {
        {"merge/x.mvg", 2000,
         "x.mvg: only the first 2000 .avg files of the sub-folders of " + dir.Path("merge") +
             ", in name order, were merged: a merge takes at most 2000, 1 left out"},
        {"wide/x.mvg", 1,
         "x.mvg: only the first 2000 of the 2001 sub-folders of " + dir.Path("wide") +
             ", in name order, were merged: a merge takes at most 2000, 1 left out"},
    };
    for (const auto& m : merges) {
        SCOPED_TRACE(m.selector);
        // The desktop keeps earlier messages, and the check below compares the whole list.
        desktop->Clear();
        path = dir.Path(m.selector);
        ASSERT_EQ(CVGAvantage(ShownReporter()).ConvertFolder(path, 0, 1), 1);
        file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetNumberOfBlocks(), m.blocks);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{m.note});
    }
}

// Covers an empty folder, a folder whose one file is not a dump, and a good dump beside one that
// ends early.
TEST_F(AvantageFolders, EmptyOrUnusableFoldersWriteNothing)
{
    CVGAvantage reader(ShownReporter());
    std::string path = dir.Path("none/x.avg");
    fs::create_directories(dir.Path("none"));
    EXPECT_EQ(reader.ConvertFile(path, 0, "", "", 1), 0);
    WriteFile(dir.Path("bad/x.avg"), "garbage\n");
    path = dir.Path("bad/x.avg");
    EXPECT_EQ(reader.ConvertFile(path, 0, "", "", 1), 0);
    EXPECT_FALSE(fs::exists(dir.Path("bad/x.vms")));

    // A dump that ends long before the sections it declares fails the whole
    // conversion, as reading its next section would, also beside a good one.
    DumpText cut;
    // Declares sections 0 to 999, while the text below holds two of them.
    cut.data_axes = {"0 = 0 , 4, 1", "1 = 0 , 999, 1"};
    cut.space_axes = {"0 = 280 , 0.5 , 5 , ENERGY", "1 = 0 , 1 , 1000 , ETCHTIME"};
    cut.sections = Section("$DATA=*,0", 5, 1) + Section("$DATA=*,1", 5, 1);
    WriteFile(dir.Path("cut/a.avg"), Spectrum("C1s", 1));
    WriteFile(dir.Path("cut/b.avg"), cut.Text());
    path = dir.Path("cut/a.avg");
    // Unlike a file that is not a dump, which is passed over, this one stops its neighbour a.avg
    // from being written as well.
    EXPECT_EQ(CVGAvantage(ShownReporter()).ConvertFile(path, 0, "", "", 1), 0);
    EXPECT_FALSE(fs::exists(dir.Path("cut/a.vms")));
}

// A merge puts the dumps of all sub-folders into one file, and the folder names go into the sample
// identifiers and the experiment comments.
TEST_F(AvantageFolders, MergeOfSubFolders)
{
    WriteFile(dir.Path("set/s1/a.avg"), Spectrum("C1s", 1));
    WriteFile(dir.Path("set/S2/a.avg"), Spectrum("O1s", 2));
    // A sub-folder without dumps adds no block but still counts as an area: the comments expect 3
    // areas and "n/a" as the description of the third.
    fs::create_directories(dir.Path("set/s3"));
    CVGAvantage reader(ShownReporter());
    // No such file exists. The selector names the folder to merge and, with its extension changed,
    // the output.
    std::string path = dir.Path("set/set.mvg");
    ASSERT_EQ(reader.ConvertFolder(path, 0, 1), 1);
    EXPECT_EQ(path, dir.Path("set/set.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetBlock(1)->GetSampleIdentifier(), "S2");
    // The number of the sub-folder, counted from 1: S2 is the second.
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetExperimentalVariableValueAt(0), 2.0);
    std::vector<std::string> lines;
    file->m_experiment.GetCommentLines(lines);
    for (const char* line : {"VG Directory Names in PHI format:", "NoSpatialArea: 3 ", "SpatialAreaDef: 2 S2 1",
                              "SpatialAreaDef: 3 s3 1", "SpatialAreaDesc: 3 n/a "})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;

    // Sub-folders without dumps, or none at all: a VAMAS file holds at least
    // one block, so nothing is written and the user is told why.
    fs::create_directories(dir.Path("hollow/s1"));
    fs::create_directories(dir.Path("bare"));
    // "hollow" has a sub-folder without dumps and "bare" has no sub-folder; both must end in the
    // same message.
    for (const char* name : {"hollow", "bare"}) {
        desktop->Clear();
        path = dir.Path(std::string(name) + "/x.mvg");
        EXPECT_EQ(CVGAvantage(ShownReporter()).ConvertFolder(path, 0, 1), 0) << name;
        EXPECT_FALSE(fs::exists(dir.Path(std::string(name) + "/x.vms"))) << name;
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"No .avg file in the sub-folders of " +
                                                                 dir.Path(name) + ", so no VAMAS file was written"});
    }
}

// A walk writes one file for each folder that holds dumps, next to that folder and under its name,
// with the case of the letters kept.
TEST_F(AvantageFolders, TreeOfMixedCaseFolders)
{
    // lab/Run1 (2 dumps), lab/Run1/SUB (1 dump), lab/run2 (1 dump), lab/Empty.
    WriteFile(dir.Path("lab/Run1/a.avg"), Spectrum("C1s", 1));
    WriteFile(dir.Path("lab/Run1/B.Avg"), Spectrum("O1s", 2));
    WriteFile(dir.Path("lab/Run1/SUB/c.AVG"), Spectrum("N1s", 3));
    WriteFile(dir.Path("lab/run2/d.avg"), Spectrum("Fe2p", 4));
    fs::create_directories(dir.Path("lab/Empty"));
    const auto before = Snapshot(dir.Path("lab"));

    CVGAvantage counting(ShownReporter());
    std::string working;
    // Mode 2 counts without writing: the converting run after it still finds three files to create
    // and none in its way.
    counting.ConvertFolderTree(2, dir.Path("lab"), working, 0, 1);
    EXPECT_EQ(counting.m_created_count, 3);
    EXPECT_EQ(counting.m_existing_count, 0);

    CVGAvantage converting(ShownReporter());
    converting.ConvertFolderTree(0, dir.Path("lab"), working, 0, 1);
    EXPECT_EQ(converting.m_created_count, 3);
    // "lab/Empty" has no entry because a folder without dumps gives no file. SUB gets its own file
    // even though its parent also holds dumps.
    const std::map<std::string, int> expected = {{"lab/Run1.vms", 2}, {"lab/Run1/SUB.vms", 1}, {"lab/run2.vms", 1}};
    for (const auto& [name, blocks] : expected) {
        auto file = convtest::ReadVamas(dir.Path(name));
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->GetNumberOfBlocks(), blocks) << name;
    }
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(Bytes(name), bytes) << name;

    // A second run counts the files as existing and writes nothing new.
    CVGAvantage again(ShownReporter());
    again.ConvertFolderTree(2, dir.Path("lab"), working, 0, 1);
    // In the counting mode this is the number of folders with dumps, whether or not they are
    // converted already, so it stays 3 while the existing count rises to 3.
    EXPECT_EQ(again.m_created_count, 3);
    EXPECT_EQ(again.m_existing_count, 3);
    // The same reader is used for the next run, so its counts are cleared to stand for that run
    // alone.
    again.m_created_count = again.m_existing_count = 0;
    again.ConvertFolderTree(0, dir.Path("lab"), working, 0, 1);
    // In the converting mode the created count covers new files only, so it is 0 when all three
    // exist.
    EXPECT_EQ(again.m_created_count, 0);
    EXPECT_EQ(again.m_existing_count, 3);
}

// A folder of a walk whose dumps fail to convert is said with its reason;
// the other folders are written all the same.
TEST_F(AvantageFolders, FoldersThatFailInAWalkSaySo)
{
    // Declares 1000 data sections and holds one.
    DumpText cut;
    cut.data_axes = {"0 = 0 , 4, 1", "1 = 0 , 999, 1"};
    cut.space_axes = {"0 = 280 , 0.5 , 5 , ENERGY", "1 = 0 , 1 , 1000 , ETCHTIME"};
    cut.sections = Section("$DATA=*,0", 5, 1);
    // The same pair of folders is built at two depths, because the third walk starts one level
    // higher, at "deep", and looks in the sub-folders of its sub-folders.
    for (const char* top : {"w", "deep/w"}) {
        WriteFile(dir.Path(std::string(top) + "/good/a.avg"), Spectrum("C1s", 1));
        WriteFile(dir.Path(std::string(top) + "/cut/a.avg"), Spectrum("C1s", 1));
        WriteFile(dir.Path(std::string(top) + "/cut/b.avg"), cut.Text());
    }
    // Three entry points with different arguments, wrapped so that the same checks run on each.
    const struct {
        const char* what;
        std::function<void(CVGAvantage&)> run;
        const char* top;
    } walks[] = {
        {"tree", [&](CVGAvantage& r) { std::string working; r.ConvertFolderTree(0, dir.Path("w"), working, 0, 1); }, "w"},
        {"one file per sub-folder", [&](CVGAvantage& r) { r.ConvertFolderFiles(dir.Path("w/x.bvg"), 0, 1); }, "w"},
        {"one file per sub-sub-folder",
         [&](CVGAvantage& r) { r.ConvertFolderFilesSummary(dir.Path("deep/x.cvg"), 0, 1); }, "deep/w"},
    };
    for (const auto& w : walks) {
        SCOPED_TRACE(w.what);
        const std::string top = w.top;
        // An earlier walk over the same tree may have written this file. Left in place it would
        // count as existing, and the created count would be 0.
        fs::remove(dir.Path(top + "/good.vms"));
        desktop->Clear();
        CVGAvantage reader(ShownReporter());
        w.run(reader);
        EXPECT_EQ(reader.m_created_count, 1);
        EXPECT_TRUE(fs::exists(dir.Path(top + "/good.vms")));
        EXPECT_FALSE(fs::exists(dir.Path(top + "/cut.vms")));
        EXPECT_EQ(desktop->Messages(),
                  std::vector<std::string>{dir.Path(top + "/cut") +
                                           ": b.avg, line 17: the file ends before the 1000 data sections it "
                                           "declares, so no VAMAS file was written for it"});
    }
}

// A walk takes the first 5000 sub-folders of a folder and says the rest.
TEST_F(AvantageFolders, WalksSaySubFoldersPastTheLimit)
{
    // The first and the last folder in name order hold the only dumps, so what gets written shows
    // which end of the list was cut.
    WriteFile(dir.Path("w/s0000/a.avg"), Spectrum("C1s", 1));
    // With s0000 this makes 5001 folders, one over the limit; the padded numbers make s5000 the
    // last in name order.
    for (int i = 1; i <= 5000; ++i)
        fs::create_directories(dir.Path("w/" + std::string(i < 10 ? "s000" : i < 100 ? "s00" : i < 1000 ? "s0" : "s") +
                                        std::to_string(i)));
    WriteFile(dir.Path("w/s5000/a.avg"), Spectrum("C1s", 1));
    const std::string note = dir.Path("w") + ": only the first 5000 of its 5001 sub-folders, in name order, were "
                                             "taken: a conversion takes at most 5000, 1 left out";
    const struct {
        const char* what;
        std::function<void(CVGAvantage&)> run;
    } walks[] = {
        {"tree", [&](CVGAvantage& r) { std::string working; r.ConvertFolderTree(0, dir.Path("w"), working, 0, 1); }},
        {"one file per sub-folder", [&](CVGAvantage& r) { r.ConvertFolderFiles(dir.Path("w/x.bvg"), 0, 1); }},
    };
    for (const auto& w : walks) {
        SCOPED_TRACE(w.what);
        fs::remove(dir.Path("w/s0000.vms"));
        desktop->Clear();
        CVGAvantage reader(ShownReporter());
        w.run(reader);
        // One file and not two: the dump in s5000 is never reached, which is why the note is
        // needed.
        EXPECT_EQ(reader.m_created_count, 1);
        EXPECT_TRUE(fs::exists(dir.Path("w/s0000.vms")));
        EXPECT_FALSE(fs::exists(dir.Path("w/s5000.vms")));
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{note});
    }
}

TEST_F(AvantageFolders, Utf16DumpsAreRewrittenAsEightBitText)
{
    // The accented letter is one byte above 127, so it shows whether the rewriting keeps the upper
    // half of the 8-bit range.
    const std::string text = Spectrum("C1s caf\xe9", 7);
    std::string utf16 = "\xff\xfe";
    for (char c : text) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    // A folder with dumps is not descended: u/a/b keeps its UTF-16 dump; an
    // 8-bit dump, and one without the mark, are left alone.
    WriteFile(dir.Path("u/a/x.avg"), utf16);
    WriteFile(dir.Path("u/a/b/y.avg"), utf16);
    WriteFile(dir.Path("u/a/z.avg"), text);
    const std::string unmarked = "C\0" "1\0s\0";
    WriteFile(dir.Path("u/a/w.avg"), unmarked);
    CVGAvantage reader(ShownReporter());
    // The result is the number of files rewritten, here x.avg alone.
    EXPECT_EQ(reader.ConvertUtf16Tree(dir.Path("u")), 1);
    EXPECT_EQ(Bytes(dir.Path("u/a/x.avg")), text);
    EXPECT_EQ(Bytes(dir.Path("u/a/b/y.avg")), utf16);
    EXPECT_EQ(Bytes(dir.Path("u/a/z.avg")), text);
    EXPECT_EQ(Bytes(dir.Path("u/a/w.avg")), unmarked);
    if (convtest::HaveProgram("iconv")) {
        std::string oracle;
        // Skips the two bytes of the mark, then lets iconv decode the untouched copy in u/a/b,
        // which began with the same bytes as x.avg.
        ASSERT_TRUE(convtest::RunCommand("tail -c +3 '" + dir.Path("u/a/b/y.avg") + "' | iconv -f UTF-16LE -t LATIN1", oracle));
        EXPECT_EQ(Bytes(dir.Path("u/a/x.avg")), oracle);
    }
    // A file that is just the mark has no text to decode: it is not counted and stays as it is.
    const std::string small = dir.Write("two.avg", "\xff\xfe");
    EXPECT_EQ(reader.ConvertUtf16File(small), 0);
    EXPECT_EQ(Bytes(small), "\xff\xfe");

    // The dumps left in UTF-16 convert all the same.
    std::string working;
    // This walk does go below a folder that holds dumps, so u/a/b is converted here although the
    // UTF-16 pass stopped above it.
    reader.ConvertFolderTree(0, dir.Path("u"), working, 0, 1);
    EXPECT_EQ(reader.m_created_count, 2);
    for (const char* name : {"u/a.vms", "u/a/b.vms"}) {
        auto file = convtest::ReadVamas(dir.Path(name));
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "C1s caf\xe9") << name;
    }
}

// An image dump whose image axis is never declared has no pixels: it is
// passed over, and the conversion says why, whether it fails or writes the
// other dumps.
TEST_F(AvantageFolders, ImageDumpsWithoutAnImageAxisArePassedOverWithTheirReason)
{
    DumpText image;
    image.data_axes = {"0 = 0 , 2, 2", "1 = 0 , 1, 0"};
    // The second axis lacks the "Y", so it is not recognised and the image has a width but no
    // height.
    image.space_axes = {"0 = -64 , 0.5 , 3 , IMAGE X", "1 = 0 , 0.25 , 2 , IMAGE"};  // nothing after the name
    image.sections = Section("$DATA=*,0", 3, 1) + Section("$DATA=*,1", 3, 4);
    WriteFile(dir.Path("img/a.avg"), image.Text());
    CConvertDispatcher dispatcher;
    // The extension selects the image reader; the file itself does not exist, and the folder is
    // what gets converted.
    std::string path = dir.Path("img/x.ith");
    const qx::CFileResult failed = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    // The folder holds no other dump, so passing this one over leaves nothing to write and the
    // call fails with the reason.
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(failed.reason, "x.ith: a.avg: its image Y axis is not declared (no space axis \"IMAGE Y\" or \"23\" "
                             "reads), so its images have no pixels");

    image.space_axes = {"0 = -64 , 0.5 , 3 , IMAGE X", "1 = 0 , 0.25 , 2 , IMAGE Y"};
    WriteFile(dir.Path("img/b.avg"), image.Text());
    // Set again because the dispatcher may change the path it is given.
    path = dir.Path("img/x.ith");
    const qx::CFileResult converted = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(converted.Ok());
    // With a good dump beside it the same fault becomes a warning, with "it was passed over" added
    // to the text.
    EXPECT_EQ(converted.warnings,
              std::vector<std::string>{"x.ith: a.avg: its image Y axis is not declared (no space axis \"IMAGE Y\" or "
                                       "\"23\" reads), so its images have no pixels: it was passed over"});
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    // The one block comes from b.avg, its two rows of three pixels joined into six values.
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(standardtest::Values(*file->GetBlock(0)), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// Takes the selectors through the dispatcher, where the extension decides what happens to the
// folder. The steps depend on one another, since each starts from the files the one before it
// left.
TEST_F(AvantageFolders, DispatcherSelectors)
{
    WriteFile(dir.Path("d/s1/a.avg"), Spectrum("C1s", 1));
    WriteFile(dir.Path("d/S2/b.avg"), Spectrum("O1s", 2));
    CConvertDispatcher dispatcher;

    std::string path = dir.Path("d/s1/a.avg");
    const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_EQ(path, dir.Path("d/s1/a.vms"));
    // Leaves s1 with nothing but its dump before the walks begin.
    fs::remove(path);

    // One file per sub-folder, then the written files are opened.
    path = dir.Path("d/any.bvg");
    desktop->Clear();
    const qx::CFileResult folders = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(folders.Ok()) << folders.reason;
    // A walk can write several files, so there is no single path to hand back and the argument
    // comes back empty.
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(fs::exists(dir.Path("d/s1.vms")));
    EXPECT_TRUE(fs::exists(dir.Path("d/S2.vms")));
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_EQ(desktop->Messages().front(), "Number of VMS files Created = 2\n\nNumber of existing VMS files = 0");

    // The tree: counted, confirmed, converted; answered No, nothing happens.
    fs::remove(dir.Path("d/s1.vms"));
    path = dir.Path("d/x.dvg");
    desktop->Clear();
    // The queued answer serves one question. The second run queues none, and its conversion goes
    // ahead.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    // Answering No is not a failure: the result is still Ok, and the missing s1.vms shows that
    // nothing was done.
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_FALSE(fs::exists(dir.Path("d/s1.vms")));
    path = dir.Path("d/x.dvg");
    desktop->Clear();
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_TRUE(fs::exists(dir.Path("d/s1.vms")));
    const auto messages = desktop->Messages();
    // The question first, then the totals.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Convert 2 directories containing .avg files below the current directory:\n\n" +
                               dir.Path("d") + "\n\nContinue?");
    EXPECT_EQ(messages[1], "Number of VMS files Created = 1\n\nNumber of previously existing VMS files = 1");

    // Opening the converted files asks first, with both counts; the UTF-16
    // pass asks before it rewrites anything. Answered No, each stops there.
    const struct {
        const char* selector;
        std::string question;
    } questions[] = {
        {"d/x.ovg", "Open existing VAMAS files from.avg directories below the current directory:\n\n\"" + dir.Path("d") +
                        "\"\n\nNumber of .avg directories = 2.\n\nNumber of VAMAS files already converted "
                        "corresponding to directories containing .avg files = 2\n\n\n\nContinue?"},
        {"d/x.utf", "Convert.avg UTF-16 files to ANSI ASCII Files in directories below the current directory:\n\n\"" +
                        dir.Path("d") + "\"\n\nContinue?"},
    };
    for (const auto& q : questions) {
        path = dir.Path(q.selector);
        desktop->Clear();
        desktop->QueueAnswer(qx::MsgAnswer::No);
        ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok()) << q.selector;
        // The question is the only message, so no totals and no further step followed the No.
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{q.question}) << q.selector;
    }
}

// A dump whose last line has no line feed converts whole, and the
// conversion says that its last value may be cut; one cut inside its last
// data section converts with that section set to 0 and says so.
TEST_F(AvantageFolders, DumpsCutShortOrUnendedSaySo)
{
    // Two blocks of five values, so that damage to the last section can be told apart from damage
    // to the first.
    DumpText profile;
    profile.data_axes = {"0 = 0 , 4, 1", "1 = 0 , 1, 1"};
    profile.space_axes = {"0 = 280 , 0.5 , 5 , ENERGY", "1 = 0 , 30 , 2 , ETCHTIME"};
    profile.sections = Section("$DATA=*,0", 5, 1.0) + Section("$DATA=*,1", 5, 11.0);
    const std::string whole = profile.Text();
    const std::string spectrum = Spectrum("C1s Scan", 100);
    // Counts the line feeds, which is the number of complete lines in the text.
    const auto lines = [](const std::string& text) { return std::to_string(std::count(text.begin(), text.end(), '\n')); };
    const auto unended = [&](const std::string& text) {
        return "line " + std::to_string(std::stoi(lines(text)) + 1) +
               ", the last, has no line end: the file may be cut inside its last value";
    };
    const std::string cut = whole.substr(0, whole.rfind("LIST@ 1"));
    // The four notes show the difference in outcome: a value cut short cannot be recognised, so it
    // is kept with a warning, while a section that lacks a value is set to 0 as a whole.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::vector<double>> values;
        std::string note;
    } cases[] = {
        {"a spectrum without its last line feed", spectrum.substr(0, spectrum.size() - 1),
         {{100, 101, 102, 103, 104, 105}}, unended(spectrum.substr(0, spectrum.size() - 1))},
        {"a profile without its last line feed", whole.substr(0, whole.size() - 1),
         {{1, 2, 3, 4, 5}, {11, 12, 13, 14, 15}}, unended(whole.substr(0, whole.size() - 1))},
        // "LIST@ 1 = 15.000000" cut to "LIST@ 1 = 1".
        {"a profile cut inside its last value", whole.substr(0, whole.rfind("LIST@ 1") + 11),
         {{1, 2, 3, 4, 5}, {11, 12, 13, 14, 1}}, unended(whole.substr(0, whole.rfind("LIST@ 1") + 11))},
        {"a profile cut inside its last section", cut, {{1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}},
         "line " + lines(cut) + ": the file ends before its data are complete, inside the values of a data section; "
         "the data section of block \"C1s Scan\" (variable 1) holds 4 of its 5 values, so they are all set to 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path("cut/a.avg");
        WriteFile(path, c.text);
        std::string chosen = path;
        CConvertDispatcher dispatcher;
        const qx::CFileResult result = dispatcher.ConvertFile(chosen, 0, 0, ShownReporter());
        // All four cases convert; what is doubtful travels in the warnings, not in the result.
        ASSERT_TRUE(result.Ok()) << result.reason;
        EXPECT_EQ(result.warnings, std::vector<std::string>{"a.avg: " + c.note});
        auto file = convtest::ReadVamas(dir.Path("cut/a.vms"));
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), static_cast<int>(c.values.size()));
        for (std::size_t b = 0; b < c.values.size(); ++b) {
            std::vector<double> x, y;
            convtest::BlockXY(*file->GetBlock(static_cast<int>(b)), x, y);
            EXPECT_EQ(y, c.values[b]) << "block " << b;
        }
        // The next case writes the same output name and would be refused if this file were still
        // there.
        fs::remove(dir.Path("cut/a.vms"));
    }
}

// Two ways of saying why: the first two cases put a message on the desktop, while dumps that fail
// the conversion return the reason in the result and show no message.
TEST_F(AvantageFolders, DispatcherSaysWhyAFolderGivesNoFile)
{
    WriteFile(dir.Path("bad/a.avg"), "garbage\n");
    WriteFile(dir.Path("good/a.avg"), Spectrum("C1s", 1));
    CConvertDispatcher dispatcher;
    std::string path = dir.Path("good/a.avg");
    const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(result.Ok()) << result.reason;
    // Kept to prove at the end that the refused second conversion left the first output alone.
    const std::string written = Bytes(dir.Path("good/a.vms"));
    const struct {
        const char* selector;
        std::string message;
    } cases[] = {
        {"bad/a.avg", "No .avg file in " + dir.Path("bad") + " holds spectra, so no VAMAS file was written"},
        {"good/a.avg", dir.Path("good/a.vms") + " already exists; an existing VAMAS file is not overwritten"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        desktop->Clear();
        path = dir.Path(c.selector);
        EXPECT_FALSE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
    }
    EXPECT_FALSE(fs::exists(dir.Path("bad/a.vms")));
    EXPECT_EQ(Bytes(dir.Path("good/a.vms")), written);

    // A dump that fails the conversion is named with what is wrong where.
    DumpText cut;
    cut.data_axes = {"0 = 0 , 4, 1", "1 = 0 , 999, 1"};
    cut.space_axes = {"0 = 280 , 0.5 , 5 , ENERGY", "1 = 0 , 1 , 1000 , ETCHTIME"};
    cut.sections = Section("$DATA=*,0", 5, 1);
    DumpText unsummed;
    unsummed.summary = false;
    DumpText huge;
    // The data axis still says 1000 while the space axis declares 100001 points, and the block
    // total follows the space axis. The dump also lacks most of its sections, yet the limit on
    // blocks is what gets reported.
    huge.data_axes = cut.data_axes;
    huge.space_axes = {"0 = 280 , 0.5 , 5 , ENERGY", "1 = 0 , 1 , 100001 , ETCHTIME"};
    WriteFile(dir.Path("cut/a.avg"), Spectrum("C1s", 1));
    WriteFile(dir.Path("cut/b.avg"), cut.Text());
    WriteFile(dir.Path("merge/s1/a.avg"), Spectrum("C1s", 1));
    WriteFile(dir.Path("merge/s2/b.avg"), unsummed.Text());
    WriteFile(dir.Path("huge/a.avg"), huge.Text());
    const struct {
        const char* selector;
        std::string reason;
    } failures[] = {
        {"cut/a.avg", "a.avg: b.avg, line 17: the file ends before the 1000 data sections it declares"},
        {"merge/set.mvg", "set.mvg: b.avg, line 11: \"$DATAAXES=\" comes before the \"$PROPERTIES=STD\" and "
                          "\"$PROPERTIES=SUM\" sections"},
        {"huge/a.avg", "a.avg: its dumps give 100001 blocks, more than the 100000 a VAMAS file holds"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.selector);
        desktop->Clear();
        path = dir.Path(c.selector);
        const qx::CFileResult failed = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(failed.Ok());
        EXPECT_EQ(failed.reason, c.reason + ", so no VAMAS file was written");
        // The reason is in the result alone, so it is not told twice.
        EXPECT_TRUE(desktop->Messages().empty());
    }
    // A bare name in the working folder names that folder in words.
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path("bad"));
    desktop->Clear();
    // Without a folder part there is no folder name to print, so the message has to say "the
    // working folder".
    path = "a.avg";
    EXPECT_FALSE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    fs::current_path(before);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"No .avg file in the working folder holds spectra, so no VAMAS file was written"});
}

// Opens VAMAS files that exist already and marks their blocks with the folder they came from, in
// the open documents alone.
TEST_F(AvantageFolders, WrittenFilesAreOpenedAndMarkedWithTheirFolder)
{
    // v/s1/a.vms: block 0 is "C" of "Sample 1", block 1 has "not specified"
    // as its sample; v/s2/b.vms and v/s2/.c.vms are two more files.
    std::unique_ptr<CVamasFile> example =
        OpenVamasFile(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", false);
    ASSERT_TRUE(example);
    ASSERT_GE(example->GetNumberOfBlocks(), 2);
    example->GetBlock(0)->SetSpeciesLabel("C");
    example->GetBlock(0)->SetSampleIdentifier("Sample 1");
    // Odd blanks and capitals on purpose: the text must still count as no sample name and be
    // replaced.
    example->GetBlock(1)->SetSampleIdentifier("  not Specified ");
    fs::create_directories(dir.Path("v/s1"));
    fs::create_directories(dir.Path("v/s2"));
    ASSERT_TRUE(example->Write(dir.Path("v/s1/a.vms")));
    ASSERT_TRUE(example->Write(dir.Path("v/s2/b.vms")));
    // A hidden VAMAS file is opened too.
    ASSERT_TRUE(example->Write(dir.Path("v/s2/.c.vms")));
    // The bytes before any file is opened, compared at the end to show that the marks were not
    // saved.
    const std::string stored = Bytes(dir.Path("v/s1/a.vms"));

    CQuorXPSApp app;
    CDocumentShell shell;
    // The application is given a plain pointer to a local object, and the shell, declared later,
    // is destroyed first. The pointer is therefore cleared at the end of the test.
    app.SetShell(&shell);
    // Flag 0 takes the files in the sub-folders of the selector's folder, flag 1 those in the
    // folder itself. The lists are in sorted order, where ".c.vms" comes before "b.vms".
    const struct {
        const char* selector;
        int flag;
        std::vector<std::string> opened;
    } cases[] = {
        {"v/any.vvg", 0, {dir.Path("v/s1/a.vms"), dir.Path("v/s2/.c.vms"), dir.Path("v/s2/b.vms")}},
        {"v/s1/any.bvg", 1, {dir.Path("v/s1/a.vms")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        // The three lists are cleared together, because the lookup by path relies on "docs" and
        // "paths" matching.
        shell.opened.clear();
        shell.docs.clear();
        shell.paths.clear();
        CVGAvantage reader(ShownReporter());
        ASSERT_EQ(reader.ConvertVamasFolder(dir.Path(c.selector), c.flag), 1);
        std::vector<std::string> opened = shell.opened;
        // Sorted, so the order in which the files are opened does not matter.
        std::sort(opened.begin(), opened.end());
        EXPECT_EQ(opened, c.opened);
        CVamasFile* file = shell.FindOpenVamasFile(dir.Path("v/s1/a.vms"));
        ASSERT_NE(file, nullptr);
        const std::string holder = dir.Path("v/s1");
        CVamasBlock* kept = file->GetBlock(0);
        CVamasBlock* blank = file->GetBlock(1);
        EXPECT_EQ(convtest::Species(*kept), "C");
        EXPECT_EQ(kept->GetSampleIdentifier(), "Sample 1");
        // The blank sample takes the folder's path, while block 0 keeps "Sample 1".
        EXPECT_EQ(blank->GetSampleIdentifier(), holder);
        // Both blocks get the folder as their first comment line, whether or not their sample was
        // replaced.
        for (CVamasBlock* block : {kept, blank}) {
            std::vector<std::string> lines;
            block->GetCommentLines(lines);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), holder);
        }
    }
    // The marks stay in the open documents; nothing is saved.
    EXPECT_EQ(Bytes(dir.Path("v/s1/a.vms")), stored);
    // A folder without sub-folders gives nothing to open.
    fs::create_directories(dir.Path("flat"));
    // The selector's own folder is not searched with flag 0, so a folder without sub-folders
    // returns 0.
    EXPECT_EQ(CVGAvantage(ShownReporter()).ConvertVamasFolder(dir.Path("flat/x.vvg"), 0), 0);
    app.SetShell(nullptr);
}

TEST_F(AvantageFolders, ThermoTableReplacesTheTransmission)
{
    // The table for instrument "Model B" and lens "Standard" at pass energy 50,
    // where the help file's extension is replaced by "THT".
    CQuorXPSApp app;
    // Just the path is used to find the tables beside it; no help file is created.
    app.SetHelpPath(dir.Path("prog/QuorXPS.hlp"));
    std::unique_ptr<CVamasFile> table =
        OpenVamasFile(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", false);
    ASSERT_TRUE(table);
    // The table is kept in the experiment comments of a VAMAS file. Its heading names pass energy
    // 50, the fixture's default, so it applies to the dump converted below.
    for (const char* line : {"TF Coefficients for Pass Energy 50", "4", "2 2 0 1", "1", "0"})
        table->GetExperiment().AddCommentLine(line);
    // A folder, although its name looks like that of a file.
    fs::create_directories(dir.Path("prog/QuorXPS.THT"));

    WriteFile(dir.Path("run/a.avg"), Spectrum("C1s", 1));
    // The first round sets the baseline without a table; the second adds the table and converts
    // the same dump again.
    for (const bool with_table : {false, true}) {
        SCOPED_TRACE(with_table);
        if (with_table) {
            // The name is built from the instrument and the lens mode of the dump, "Model B" and
            // "Standard".
            ASSERT_TRUE(table->Write(dir.Path("prog/QuorXPS.THT/TF_Model B_Standard.vms")));
        }
        // Has no effect in the first round. In the second it clears the earlier output, which
        // would not be overwritten.
        fs::remove(dir.Path("run/a.vms"));
        std::string path = dir.Path("run/a.avg");
        ASSERT_EQ(CVGAvantage(ShownReporter()).ConvertFile(path, 0, "", "", 1), 1);
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        CVamasBlock& block = *file->GetBlock(0);
        ASSERT_EQ(block.GetNumberOfCorrespondingVariables(), 2);
        std::vector<std::string> lines;
        block.GetCommentLines(lines);
        const bool noted = std::find(lines.begin(), lines.end(),
                                     "Thermo Transmission Updated from : QuorXPS.THT/TF_Model B_Standard.vms") !=
                           lines.end();
        // The comment line must appear exactly when the table was there to be used.
        EXPECT_EQ(noted, with_table);
        const std::vector<double> t = standardtest::Values(block, 1);
        // Without the table all values are 1.0; with it at least one must differ. The exact
        // numbers are not checked here.
        EXPECT_EQ(t == std::vector<double>(t.size(), 1.0), !with_table);
    }
}

// Feeds each seed to all five kinds, whatever its real layout. The results are ignored: a seed may
// well be refused, but it must not crash or throw.
TEST_F(AvantageFolders, FuzzSeedsReadWithoutFault)
{
    const fs::path seeds = fs::path(QUORXPS_SOURCE_DIR) / "fuzz" / "seeds" / "Avantage";
    int count = 0;
    fs::create_directories(dir.Path("seed"));
    for (const auto& entry : fs::directory_iterator(seeds)) {
        const std::string bytes = Bytes(entry.path().string());
        for (int kind = 1; kind <= 5; ++kind) {
            CVGAvantage reader(ShownReporter());
            // Written afresh for each kind, so every conversion starts from the same bytes in a
            // folder with a single dump.
            const std::string path = dir.Write("seed/x.avg", bytes);
            std::string target = path;
            reader.ConvertFile(target, 0, "", "", kind);
            // Otherwise a kind that succeeded would make the next ones stop at the existing file
            // before they had converted anything.
            fs::remove(dir.Path("seed/x.vms"));
        }
        ++count;
    }
    // An empty seed folder would pass without testing anything.
    EXPECT_GT(count, 0);
}

}  // namespace
