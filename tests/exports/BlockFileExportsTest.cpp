// Per-block exports of the selection: single-block VAMAS files read back by
// our reader and by xyconv, QUASES text files with their binning, and
// MultiPak files, all named from the chosen prefix.
#include "convert/ConvertFixtures.h"
#include "processing/ReadVamasFile.h"
#include "support/TestEnvironment.h"
#include "exports/ExportTestSupport.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include "images/ui/PixelRangeDlg.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "reports/export/BlockFileExports.h"
#include "reports/export/ExportHost.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using exporttest::FakeHost;
using exporttest::ReadAll;

// Reads an example file and selects blocks 0, 3 and 42. No block has the index 42, so each export
// also shows that such an index is passed over without a file or a message.
class BlockFileExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global desktop now points to a member of this fixture. TearDown puts the
        // environment's desktop back before that member is destroyed, so the pointer does not
        // outlive it.
        qx::SetDesktop(&m_desktop);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // blocks being there.
        ASSERT_EQ(ReadVamasFile(m_host.m_file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"), 1);
        m_host.m_selected = {0, 3, 42};
    }
    void TearDown() override { test::RestoreEnvironmentDesktop(); }

    qx::CHeadlessDesktop m_desktop;
    FakeHost m_host;
    qxtest::CTempDir m_dir;
};

TEST_F(BlockFileExports, SingleBlockVamasFilesReadBack)
{
    // The plain form keeps the experiment mode and the experimental variables of the source file.
    // The simple form writes mode NORM and no experimental variables.
    for (int simple : {0, 1}) {
        const std::string prefix = m_dir.Path(simple ? "simple" : "full");
        EXPECT_EQ(CBlockFileExports::ExportIndividualVamasFiles(m_host, prefix, simple), 1);
        for (int index : {0, 3}) {
            // VAMAS file names count from one: block 0 goes to 0001 and block 3 to 0004.
            const std::string path = prefix + (index == 0 ? "0001.vms" : "0004.vms");
            auto copy = convtest::ReadVamas(path);
            ASSERT_TRUE(copy) << path;
            ASSERT_EQ(copy->GetNumberOfBlocks(), 1);
            CVamasBlock& block = *copy->GetBlock(0);
            std::string label;
            e_units units = kUnitsDimensionless;
            block.GetCorrespondingVariable(0, label, units);
            EXPECT_EQ(label, "Processed Counts");
            const CVamasExp& original = m_host.m_file.GetExperiment();
            EXPECT_EQ(copy->GetExperiment().GetExperimentMode(), simple ? kModeNORM : original.GetExperimentMode());
            EXPECT_EQ(copy->GetExperiment().GetNumberOfExperimentalVariables(),
                      simple ? 0 : original.GetNumberOfExperimentalVariables());
            std::vector<double> x, y, x0, y0;
            convtest::BlockXY(block, x, y);
            convtest::BlockXY(*m_host.m_file.GetBlock(index), x0, y0);
            // Exact equality: the numbers must be written with enough digits to give the same
            // values when read back.
            EXPECT_EQ(y, y0);
            // Without xyconv the comparison with our own reader has still been made; only the
            // second opinion is left out.
            if (!convtest::HaveProgram("xyconv"))
                continue;
            const auto oracle = convtest::ReadWithXyconv(path, "vamas");
            ASSERT_EQ(oracle.size(), 1u);
            ASSERT_EQ(oracle[0].columns.size(), 2u);
            ASSERT_EQ(oracle[0].columns[1].size(), y0.size());
            for (std::size_t i = 0; i < y0.size(); ++i) {
                // The tolerance is relative to the value, so a count of 0 has to match exactly.
                // The abscissa below is compared with the one our reader found in the same file.
                EXPECT_NEAR(oracle[0].columns[1][i], y0[i], 1e-9 * std::fabs(y0[i]));
                EXPECT_NEAR(oracle[0].columns[0][i], x[i], 1e-9 * std::fabs(x[i]));
            }
        }
        EXPECT_FALSE(std::filesystem::exists(prefix + "0043.vms"));
    }
    EXPECT_TRUE(m_desktop.Messages().empty());
}

TEST_F(BlockFileExports, QuasesFileLinesAndBins)
{
    CVamasBlock& block = *m_host.m_file.GetBlock(3);
    // The comment lines, the energy scale, the scans and the collection time are replaced by known
    // values, so that the whole text of the shortest file can be stated below.
    block.ClearCommentLines();
    block.AddCommentLine("Sample A");
    block.SetAbscissaStart(284.5);
    block.SetAbscissaIncrement(0.1);
    block.SetNumberOfScans(1);
    block.SetSignalCollectionTime(1.0);
    // The sizes lie on both sides of the limit: 2 and 2000 points are written one by one, while
    // 2001 and 4001 have to be binned.
    for (int points : {2, 2000, 2001, 4001}) {
        block.AllocateOrdinates(points);
        double* y = nullptr;
        int n = 0;
        // Fetched again for each size, because the ordinates have just been allocated anew and an
        // earlier pointer must not be reused.
        block.GetOrdinateArray(0, n, y);
        for (int i = 0; i < n; ++i)
            y[i] = 1000.0 + 50.0 * i;
        const std::string prefix = m_dir.Path("q" + std::to_string(points));
        ASSERT_EQ(CBlockFileExports::WriteQuasesFile(m_host.m_file, prefix, 3, 0), 1);
        const std::string text = ReadAll(prefix + "vb0003_cv0000.txt");
        // Rounds points / 2000 up, so 2001 points give bins of 2 and 4001 give bins of 3.
        const int bin = points <= 2000 ? 1 : (points + 1999) / 2000;
        const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        // Two header lines and one line per full bin. 2001 points give 1000 bins and 4001 give
        // 1333; the one or two values left over are not written.
        EXPECT_EQ(lines, static_cast<std::size_t>(2 + points / bin)) << points;
        if (points == 2) {
            EXPECT_EQ(text, "Sample A\r\n@\r\n2.845000e+02 1.000000e+03\r\n2.846000e+02 1.050000e+03\r\n");
        }
        if (points == 4001) {
            // Bins of 3: the second line is the mean of values 3, 4, 5 at the abscissa of value 3.
            EXPECT_NE(text.find("\r\n2.848000e+02 1.200000e+03\r\n"), std::string::npos);
        }
    }
    // No block with that index: nothing written, no failure; a missing variable fails.
    EXPECT_EQ(CBlockFileExports::WriteQuasesFile(m_host.m_file, m_dir.Path("none"), 42, 0), 1);
    EXPECT_EQ(CBlockFileExports::WriteQuasesFile(m_host.m_file, m_dir.Path("none"), 3, 5), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("nonevb0003_cv0005.txt")));
}

TEST_F(BlockFileExports, QuasesOfTheSelectionAndRanges)
{
    EXPECT_EQ(CBlockFileExports::ExportQuases(m_host, m_dir.Path("x")), 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("xvb0000_cv0000.txt")));
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("xvb0003_cv0000.txt")));
    EXPECT_TRUE(m_desktop.Messages().empty());
    // The first pair of numbers is the range of variables and the second the range of blocks, both
    // given here from high to low. The files for blocks 1 and 2 show that the order within a pair
    // does not matter.
    CBlockFileExports::WriteQuasesRange(m_host.m_file, m_dir.Path("r"), 3, 0, 2, 1);
    for (int b : {1, 2})
        EXPECT_TRUE(std::filesystem::exists(m_dir.Path("rvb000" + std::to_string(b) + "_cv0000.txt")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("rvb0001_cv0003.txt")));
    // A prefix in a folder that does not exist: each file fails, told once.
    EXPECT_EQ(CBlockFileExports::ExportQuases(m_host, m_dir.Path("missing/x")), 1);
    // Two selected blocks failed but there is one message, and the result is still 1. As the list
    // holds nothing else, the range written above, which also asked for variable 3, reported
    // nothing.
    EXPECT_EQ(m_desktop.Messages(), std::vector<std::string>{CBlockFileExports::kSomeFailed});
    // So do the files of a range.
    m_desktop.Clear();
    // Variable 0 of blocks 0 to 3: four files fail and the message again comes once.
    CBlockFileExports::WriteQuasesRange(m_host.m_file, m_dir.Path("missing/r"), 0, 0, 0, 3);
    EXPECT_EQ(m_desktop.Messages(), std::vector<std::string>{CBlockFileExports::kSomeFailed});
}

TEST_F(BlockFileExports, MultiPakFilesNamedFromThePrefix)
{
    // These names count from one, as the VAMAS files do, whereas the QUASES names carry the block
    // index counted from zero.
    EXPECT_EQ(CBlockFileExports::ExportMultiPak(m_host, m_dir.Path("m")), 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("m0001.spe")));
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("m0004.spe")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("m0043.spe")));
}

}  // namespace

namespace {

TEST_F(BlockFileExports, CommandsAskForThePrefix)
{
    // Answers have to be queued before the command runs, as it asks for the file name while it is
    // running. For QUASES the dialog's answer is queued as well.
    m_desktop.QueueSaveFile(m_dir.Path("cmd"));
    CBlockFileExports::SaveIndividualVamasFiles(m_host, 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("cmd0001.vms")));
    // Cancelled: nothing.
    CBlockFileExports::SaveQuasesFiles(m_host);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("cmdvb0000_cv0000.txt")));
    // QUASES asks for the pixel range: first the browser selection...
    m_desktop.QueueSaveFile(m_dir.Path("sel"));
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        // The first use starts with the browser selection ticked and row 2 at 0. The cancelled
        // dialog below leaves the tick in place.
        EXPECT_EQ(d.Checked(CPixelRangeDlg::kUseSelection), 1);
        EXPECT_EQ(d.Text(CPixelRangeDlg::kRow2), "0");
        d.Click(qx::IDOK);
    });
    CBlockFileExports::SaveQuasesFiles(m_host);
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("selvb0003_cv0000.txt")));
    // ...then a range of rows given in either order; the dialog's Cancel writes nothing.
    m_desktop.QueueSaveFile(m_dir.Path("none"));
    m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    CBlockFileExports::SaveQuasesFiles(m_host);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("nonevb0000_cv0000.txt")));
    m_desktop.QueueSaveFile(m_dir.Path("rng"));
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        // The box is still ticked at this point, so one click turns it off and the rows take
        // effect. The rows 2 and 1 lead to the files of blocks 1 and 2.
        d.Click(CPixelRangeDlg::kUseSelection);
        d.SetText(CPixelRangeDlg::kRow1, "2");
        d.SetText(CPixelRangeDlg::kRow2, "1");
        d.Click(qx::IDOK);
    });
    CBlockFileExports::SaveQuasesFiles(m_host);
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("rngvb0001_cv0000.txt")));
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("rngvb0002_cv0000.txt")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("rngvb0003_cv0000.txt")));
    // The next use shows the range as stored, each pair in order.
    m_desktop.QueueSaveFile(m_dir.Path("again"));
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        // The box and the rows are kept from the last OK: 2 and 1 were entered, and they come back
        // as 1 and 2.
        EXPECT_EQ(d.Checked(CPixelRangeDlg::kUseSelection), 0);
        EXPECT_EQ(d.Text(CPixelRangeDlg::kRow1), "1");
        EXPECT_EQ(d.Text(CPixelRangeDlg::kRow2), "2");
        d.Click(qx::IDCANCEL);
    });
    CBlockFileExports::SaveQuasesFiles(m_host);
    // An empty selection writes nothing and says nothing.
    m_host.m_selected.clear();
    m_desktop.QueueSaveFile(m_dir.Path("empty"));
    CBlockFileExports::SaveMultiPakFiles(m_host);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("empty0001.spe")));
    // Covers the whole test: neither the cancelled prompts nor the empty selection raised a
    // message.
    EXPECT_TRUE(m_desktop.Messages().empty());
}

}  // namespace
