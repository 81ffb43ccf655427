// Velk SPC text spectra: every ".spc" of the folder becomes one block.
#include "formats/sims/VelkFile.h"

#include "convert/ConvertDispatcher.h"
#include "convert/ConvertFixtures.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <filesystem>

namespace {

// Builds the text of one Velk spectrum, which the tests write into temporary folders and convert.
// Naming one file of a folder converts the ".spc" files beside it into a single VAMAS file, in
// name order, one block for each. The tests follow that from the choice of files through the
// fields of the blocks to the cases that convert nothing, stop at a limit or pass a file over. On
// success the caller's path becomes the output's, and on failure it stays as it was.
std::string VelkText(const std::string& line2, double first, double last, double energy, int points,
                     bool final_line_end = true)
{
    std::string t = "Mode FAT\n" + line2 + "\n  second comment  \n" + qx::Format("%g\n%g\n%g\n", first, last, energy) +
                    "0\n20\n third \n5\n100\nx\nx\nx\n extra one \n\n\n\nextra two\n" + std::to_string(points) + "\n";
    // The x values run evenly from first to last and the counts are 10, 20, 30 and so on. A single
    // point divides by 1 instead of 0. The last row gets its line end only from final_line_end, so
    // a file can stop right after its last number.
    for (int p = 0; p < points; ++p)
        t += qx::Format("%g %d", first + (last - first) * p / (points > 1 ? points - 1 : 1), 10 * (p + 1)) + (p + 1 < points ? "\n" : "");
    return final_line_end ? t + "\n" : t;
}

TEST(VelkFile, TheFolderBecomesOneFileOfSortedBlocks)
{
    CScopedSettings settings;
    qxtest::CTempDir dir;
    std::filesystem::create_directories(dir.Path("x.spc"));
    const std::string folder = dir.Path("x.spc") + "/";
    dir.Write("x.spc/a.spc", VelkText("[C 1s] region // Sample 4", 1200, 200, 1486.6, 3));
    dir.Write("x.spc/b.SPC", VelkText("// Sample 9", 100, 110, 1489, 2, false));
    dir.Write("x.spc/Run.SPC", VelkText("plain", 100, 110, 1488.5, 2));
    // Hidden files, folders and other extensions must be left out before they are read: a listed
    // file that is not Velk text would make the whole conversion fail, as the end of this test
    // shows.
    dir.Write("x.spc/.hidden.spc", "not velk");
    std::filesystem::create_directories(dir.Path("x.spc/sub.spc"));
    dir.Write("x.spc/notes.txt", "not velk");
    std::string path = folder + "Run.SPC";
    ASSERT_EQ(CVelkFile(ShownReporter()).Convert(path), 1);
    EXPECT_EQ(path, folder + "Run.vms");
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    // The order ignores case: a.spc, b.SPC, Run.SPC. By plain character codes the capital R would
    // come first.
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    CVamasBlock& a = *file->GetBlock(0);
    EXPECT_EQ(a.GetBlockIdentifier(), qx::ToLower(folder + "a.spc"));
    EXPECT_EQ(convtest::Species(a), "C 1s");
    EXPECT_EQ(convtest::SourceLabel(a), "Al");
    EXPECT_EQ(a.GetTechnique(), kTechniqueXPS);
    EXPECT_EQ(a.GetAnalyserMode(), 0);
    EXPECT_DOUBLE_EQ(a.GetSignalCollectionTime(), 0.1);
    std::vector<std::string> comments;
    a.GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{" region", "second comment", "third", "extra one", "extra two"}));
    std::vector<double> x, y;
    convtest::BlockXY(a, x, y);
    // The axis is source energy minus the file's energy: 1486.6 - 1200 = 286.6. The file's points
    // at 1200, 700 and 200 give the step of 500.
    EXPECT_NEAR(x[0], 286.6, 1e-9);
    EXPECT_NEAR(x[1] - x[0], 500, 1e-9);
    EXPECT_EQ(y, (std::vector<double>{10, 20, 30}));
    CVamasBlock& b = *file->GetBlock(1);
    // Without a name in square brackets the species is made from the first and last energies. An
    // energy of 1489 no longer counts as Al and makes the block an Auger one, while the 1488.5 of
    // Run.SPC still does.
    EXPECT_EQ(convtest::Species(b), "100,110");
    EXPECT_EQ(convtest::SourceLabel(b), "Unknown");
    EXPECT_EQ(b.GetTechnique(), kTechniqueAESDir);
    b.GetCommentLines(comments);
    EXPECT_EQ(comments.front(), "// Sample 9");
    EXPECT_EQ(convtest::SourceLabel(*file->GetBlock(2)), "Al");
    // This cross-check runs only where the external program is installed.
    if (convtest::HaveProgram("xyconv")) {
        const auto oracle = convtest::ReadWithXyconv(path, "vamas");
        ASSERT_EQ(oracle.size(), 3u);
        EXPECT_EQ(oracle[0].columns.at(1), (std::vector<double>{10, 20, 30}));
    }

    // One file that is not Velk text converts nothing; the dispatcher then
    // passes the file on to the other SPC readers.
    std::filesystem::remove(path);
    const std::string five = VelkText("x", 1, 2, 3, 5);
    // The first text declares a single point. The second declares five but holds four: the six
    // characters cut off are the line end of row four and the row "2 50" with its own.
    for (const std::string& bad : {VelkText("x", 1, 2, 3, 1), five.substr(0, five.size() - 6)}) {
        dir.Write("x.spc/c.spc", bad);
        std::string again = folder + "Run.SPC";
        EXPECT_EQ(CVelkFile(ShownReporter()).Convert(again), 0);
        EXPECT_EQ(again, folder + "Run.SPC");
        EXPECT_FALSE(std::filesystem::exists(folder + "Run.vms"));
    }
    std::string bare = "run.spc";
    EXPECT_EQ(CVelkFile(ShownReporter()).Convert(bare), 0);
}

// At most 400 files are converted: the first in sorted order, and the
// conversion says so.
TEST(VelkFile, FourHundredFilesAtMost)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const std::string spectrum = VelkText("s", 100, 110, 1486.6, 2);
    // This writes 401 files, f000 to f400. The zero padding makes name order equal to number
    // order, so f400 is the one left out and block 399 is f399.
    for (int i = 0; i <= 400; ++i)
        dir.Write(qx::Format("f%03d.spc", i), spectrum);
    std::string path = dir.Path("f000.spc");
    CConvertDispatcher dispatcher;
    const qx::CFileResult converted = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(converted.Ok());
    EXPECT_EQ(path, dir.Path("f000.vms"));
    EXPECT_EQ(converted.warnings,
              std::vector<std::string>{"f000.spc: only the first 400 of the 401 \".spc\" files listed in its folder, in "
                                       "name order, were converted: a file holds at most 400"});
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 400);
    EXPECT_EQ(file->GetBlock(399)->GetBlockIdentifier(), qx::ToLower(dir.Path("f399.spc")));
}

// A file of the folder that cannot be read is passed over, and the
// conversion says which.
TEST(VelkFile, UnreadableFilesArePassedOverAndSaid)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    dir.Write("a.spc", VelkText("s", 100, 110, 1486.6, 2));
    // A link to a missing target is listed in the folder but cannot be opened. Unlike a readable
    // file with the wrong content, it costs only its own block and a warning.
    std::filesystem::create_symlink(dir.Path("gone"), dir.Path("b.spc"));
    std::string path = dir.Path("a.spc");
    CConvertDispatcher dispatcher;
    const qx::CFileResult converted = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(converted.Ok());
    EXPECT_EQ(path, dir.Path("a.vms"));
    EXPECT_EQ(converted.warnings, std::vector<std::string>{"a.spc: b.spc cannot be read and was passed over"});
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), qx::ToLower(dir.Path("a.spc")));
}

}  // namespace
