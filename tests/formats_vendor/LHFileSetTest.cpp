// LH file sets: description files or ".txt" members, blank-line blocks,
// options after the set's name, and members kept inside the set's folder.
#include "formats/vendor/LHFileSet.h"

#include "platform/headless/HeadlessDesktop.h"
#include "processing/ReadVamasFile.h"
#include "support/TempDir.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Copies ordinate list 0 out of the block, so that a test can compare it with an expected vector
// in one line. A block without that list gives an empty vector, and the comparison fails instead
// of following a null pointer.
std::vector<double> LHFileSetValues(const CVamasBlock& block)
{
    int count = 0;
    const double* values = nullptr;
    if (block.GetOrdinateArray(0, count, values) == 0)
        return {};
    return {values, values + count};
}

// A file that does not read fails the test here without ending it, and the caller still gets the
// object; callers that go on to GetBlock therefore assert the block count first. Hold the returned
// pointer for as long as a reference to one of its blocks is in use.
std::unique_ptr<CVamasFile> LHFileSetReadBack(const std::string& path)
{
    auto file = std::make_unique<CVamasFile>();
    EXPECT_NE(ReadVamasFile(*file, path), 0) << path;
    return file;
}

// Three blocks; the first two lines have equal energies and are dropped.
const char* const kThreeRuns = "0 5\n0 6\n100 1\n100.5 2\n101 3\n\n200 4\n201 5\n100.5, 2000\n\n300 7\n302 8\n";

TEST(LHFileSet, DescriptionFilesListTheMembers)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // Three kinds of line: a title, which comes back as the block's comment; a member with its
    // region tag, which gives species and transition; and a line without "=" or colon, which adds
    // no member.
    dir.Write("a.dat", "Title :Survey\nc1s.txt = Region tag : C 1s\nbad line Region tag no colon\n");
    dir.Write("b.dat", "o1s.txt = Region tag : O 1s\n");
    dir.Write("c1s.txt", kThreeRuns);
    dir.Write("o1s.txt", "10 1\n11 2\n12 3\n");
    dir.Write("unlisted.txt", "1 1\n2 2\n");
    // The options travel in the same string as the path. A dwell of 100 is read back as a
    // collection time of 0.1, and -cps multiplies the values by dwell time and sweeps, 0.1 x 5 =
    // 0.5: the 1, 2, 3 of the first run become 0.5, 1.0, 1.5.
    std::string path = dir.Path("set.lhx") + " -dwell 100 -sweeps 5 -cps -anode Mg -energy KE";
    CLHFileSet set(ShownReporter());
    // Convert changes its argument: on success the options are gone and the extension is ".vms",
    // so the same variable then names the file to read back.
    ASSERT_EQ(set.Convert(path), 1);
    EXPECT_EQ(path, dir.Path("set.vms"));
    const auto file = LHFileSetReadBack(path);
    // Three blank-line blocks of c1s.txt and one of o1s.txt. With description files present,
    // unlisted.txt adds none. The first variable numbers the member, not the block, so the three
    // runs share 0.
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    const double data_set[] = {0, 0, 0, 1};
    const char* species[] = {"C", "C", "C", "O"};
    for (int b = 0; b < 4; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), data_set[b]);
        EXPECT_EQ(block.m_species_label, species[b]);
        EXPECT_EQ(block.m_transition_label, "1s");
        EXPECT_EQ(block.m_analysis_source_label, "Mg");
        EXPECT_DOUBLE_EQ(block.m_source_energy, 1253.6);
        EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.1);
        EXPECT_EQ(block.GetNumberOfScans(), 5);
        EXPECT_EQ(block.GetAbscissaLabel(), "Kinetic Energy");
    }
    std::vector<std::string> comments;
    file->GetBlock(0)->GetCommentLines(comments);
    EXPECT_EQ(comments, std::vector<std::string>{"Survey"});
    EXPECT_EQ(LHFileSetValues(*file->GetBlock(0)), (std::vector<double>{0.5, 1.0, 1.5}));  // x 0.5 for -cps
    EXPECT_DOUBLE_EQ(file->GetBlock(0)->GetAbscissaStart(), 100.0);
    EXPECT_DOUBLE_EQ(file->GetBlock(0)->GetAbscissaIncrement(), 0.5);
    EXPECT_EQ(LHFileSetValues(*file->GetBlock(1)), (std::vector<double>{2.0, 2.5, 1000.0}));  // comma pair
    EXPECT_DOUBLE_EQ(file->GetBlock(2)->GetAbscissaIncrement(), 2.0);
}

TEST(LHFileSet, TextMembersWithoutDescriptionAndOptions)
{
    qxtest::CTempDir dir;
    dir.Write("C 1s.txt", "1 10\n2 20\n");
    dir.Write("O 1s.txt", "5 1\n6 2\n7 3\n");
    struct Case {
        std::string options;
        const char* source;
        const char* abscissa;
        double time;
        int scans;
    };
    // The values are told apart by case: "mg" and "be" in small letters give the same Al and
    // Binding Energy as no options at all. A dwell or sweep count of 0 likewise gives the 1.0 and
    // 1 of a set without options.
    const Case cases[] = {
        {"", "Al", "Binding Energy", 1.0, 1},
        {" -anode mg -energy be", "Al", "Binding Energy", 1.0, 1},
        {" -anode MG -energy KE -dwell 0 -sweeps 0", "Mg", "Kinetic Energy", 1.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // The three cases share the folder, so the later ones find the set.vms of the case before
        // and have to replace it. The extension in capitals is accepted too.
        std::string path = dir.Path("set.LHX") + c.options;
        CLHFileSet set(ShownReporter());
        ASSERT_EQ(set.Convert(path), 1);
        EXPECT_EQ(path, dir.Path("set.vms"));
        const auto file = LHFileSetReadBack(path);
        ASSERT_EQ(file->GetNumberOfBlocks(), 2);
        const CVamasBlock& block = *file->GetBlock(0);
        // Without a description the labels come from the file name in small letters, split at the
        // space: "C 1s.txt" gives species "c" and transition "1s.txt", extension included.
        EXPECT_EQ(block.m_block_identifier, "c 1s.txt");
        EXPECT_EQ(block.m_species_label, "c");
        EXPECT_EQ(block.m_transition_label, "1s.txt");
        EXPECT_EQ(block.m_analysis_source_label, c.source);
        EXPECT_EQ(block.GetAbscissaLabel(), c.abscissa);
        EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), c.time);
        EXPECT_EQ(block.GetNumberOfScans(), c.scans);
        // A binding-energy block is stored from its highest kinetic energy on.
        const bool kinetic = std::string(c.abscissa) == "Kinetic Energy";
        // The member holds 5 1, 6 2, 7 3. In kinetic energy the values stay 1, 2, 3; in binding
        // energy the point at 7 comes first and they read 3, 2, 1.
        EXPECT_EQ(LHFileSetValues(*file->GetBlock(1)), kinetic ? (std::vector<double>{1, 2, 3}) : (std::vector<double>{3, 2, 1}));
    }
}

// More than 400 blocks: every block of every member is kept (the
// 400-block table of old dropped the rest of a file without a word).
TEST(LHFileSet, MoreThanFourHundredBlocks)
{
    // 401 two-point blocks whose first value is their own index, so block 400 must read back as
    // 400, 1. The block of the second member then lands at 401.
    std::string many;
    for (int b = 0; b < 401; ++b)
        many += "1 " + std::to_string(b) + "\n2 1\n\n";
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    dir.Write("a.txt", many);
    dir.Write("b.txt", "1 1\n2 2\n");
    std::string path = dir.Path("set.lhx") + " -energy KE";
    CLHFileSet set(ShownReporter());
    ASSERT_EQ(set.Convert(path), 1);
    EXPECT_TRUE(desktop->Messages().empty());
    const auto file = LHFileSetReadBack(path);
    ASSERT_EQ(file->GetNumberOfBlocks(), 402);
    EXPECT_EQ(LHFileSetValues(*file->GetBlock(400)), (std::vector<double>{400, 1}));
    EXPECT_EQ(LHFileSetValues(*file->GetBlock(401)), (std::vector<double>{1, 2}));
}

// A member named by its absolute path inside the set's folder is read.
TEST(LHFileSet, AbsoluteMemberInsideTheFolder)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    fs::create_directory(dir.Path("sub"));
    dir.Write("sub/o1s.txt", "10 1\n11 2\n");
    // Both lines name the same file, the second by a detour through ".." that stays inside the
    // folder. The tags O and N tell the two blocks apart, and their equal values show that both
    // paths led to one file.
    dir.Write("d.dat", dir.Path("sub/o1s.txt") + " = Region tag : O 1s\n" + dir.Path("sub/../sub/o1s.txt") +
                           " = Region tag : N 1s\n");
    std::string path = dir.Path("set.lhx");
    CLHFileSet set(ShownReporter());
    ASSERT_EQ(set.Convert(path), 1);
    EXPECT_TRUE(desktop->Messages().empty());
    const auto file = LHFileSetReadBack(path);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetBlock(0)->m_species_label, "O");
    EXPECT_EQ(file->GetBlock(1)->m_species_label, "N");
    EXPECT_EQ(LHFileSetValues(*file->GetBlock(1)), LHFileSetValues(*file->GetBlock(0)));
}

// What a written set lacks is told with it: a listed member that does not
// open, a line too long that ends a member, a spectrum of more values than
// a block keeps.
TEST(LHFileSet, MembersReadShortAreTold)
{
    // Two points and then kMaxValues more: the spectrum passes the limit by two, and its last line
    // is number kMaxValues + 2, the line that the message gives.
    std::string many = "1 1\n2 2\n";
    for (int i = 0; i < CLHFileSet::kMaxValues; ++i)
        many += "3 3\n";
    const struct {
        const char* what;
        std::string member;
        int blocks;
        std::string note;
    } cases[] = {
        {"a member that does not open", "", 1, "set.lhx: absent.txt: it cannot be opened: the set is converted without it"},
        {"a line too long", "1 1\n2 2\n3 " + std::string(2048, '3') + "\n4 4\n\n5 5\n6 6\n", 2,
         "set.lhx: m.txt: line 3 is longer than 2047 characters: the rest of the file is not converted"},
        {"more values than a block keeps", many, 2,
         "set.lhx: m.txt: the spectrum that ends at line " + std::to_string(CLHFileSet::kMaxValues + 2) +
             " holds more than " + std::to_string(CLHFileSet::kMaxValues) + " values: those after them were not converted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        dir.Write("good.txt", "10 1\n11 2\n");
        const bool absent = c.member.empty();
        if (!absent)
            dir.Write("m.txt", c.member);
        // good.txt is listed after the faulty member, so its block shows that the conversion went
        // on. The second block in the other two cases holds what was read before the stop: 1 1 and
        // 2 2 for the long line, while 5 5 and 6 6 are left out.
        dir.Write("d.dat", std::string(absent ? "absent.txt" : "m.txt") + " = Region tag : C 1s\ngood.txt = Region tag : O 1s\n");
        std::string path = dir.Path("set.lhx");
        ASSERT_EQ(CLHFileSet(ShownReporter()).Convert(path), 1);
        EXPECT_EQ(LHFileSetReadBack(path)->GetNumberOfBlocks(), c.blocks);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.note});
    }
}

// Bad sets fail with a message that names the set and what was wrong, and
// write nothing.
TEST(LHFileSet, BadSetsFail)
{
    struct Case {
        const char* what;
        const char* description;  // null: no description file
        const char* member;
        const char* message;
    };
    const Case cases[] = {
        {"absolute member", "/etc/hostname = Region tag : C 1s\n", nullptr,
         "run.lhx: a description file names \"/etc/hostname\", which lies outside the set's folder"},
        {"member above the folder", "../m.txt = Region tag : C 1s\n", nullptr,
         "run.lhx: a description file names \"../m.txt\", which lies outside the set's folder"},
        {"member climbing through a folder", "sub/../../m.txt = Region tag : C 1s\n", nullptr,
         "run.lhx: a description file names \"sub/../../m.txt\", which lies outside the set's folder"},
        {"data line in neither form", "m.txt = Region tag : C 1s\n", "1 1\n2 2\nx y\n",
         "run.lhx: m.txt: line 3: a data line holds neither two numbers nor two numbers separated by a comma"},
        {"no member opens", "absent.txt = Region tag : C 1s\n", nullptr,
         "run.lhx: no member file of the set opens and holds a spectrum"},
        {"no members", nullptr, nullptr, "run.lhx: its folder holds no description (\".dat\") or data (\".txt\") file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::CTempDir root;
        fs::create_directory(root.Path("set"));
        // A readable m.txt stands beside the set's folder, so "../m.txt" would open if it were
        // tried; the refusal has to come from where the path leads. No "sub" folder exists, yet
        // "sub/../../m.txt" is refused for the same reason and not as a file that does not open.
        root.Write("m.txt", "1 1\n2 2\n");
        const std::string folder = root.Path("set");
        if (c.description != nullptr)
            std::ofstream(folder + "/d.dat") << c.description;
        if (c.member != nullptr)
            std::ofstream(folder + "/m.txt") << c.member;
        qx::CHeadlessDesktopScope desktop;
        std::string path = folder + "/run.lhx";
        CLHFileSet set(ShownReporter());
        EXPECT_EQ(set.Convert(path), 0);
        // On failure the path keeps its input name, so a caller cannot take it for a written file.
        EXPECT_EQ(path, folder + "/run.lhx");
        EXPECT_FALSE(fs::exists(folder + "/run.vms"));
        EXPECT_EQ((*desktop).Messages(), std::vector<std::string>{c.message});
    }
    std::string bare = "run.lhx";
    CLHFileSet set(ShownReporter());
    EXPECT_EQ(set.Convert(bare), 0);  // no folder
}

}  // namespace
