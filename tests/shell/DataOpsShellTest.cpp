// The data-operation commands of the processing short-cut bar, run through
// the main frame on the example file on the headless desktop, and the block
// and component labels the annotation sheet asks of the active tile.
#include "app/QuorXPSApp.h"
#include "support/TestEnvironment.h"
#include "fit/Component.h"
#include "shell/AnnotationLink.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "shell/SpectrumPane.h"
#include "platform/DesktopServices.h"
#include "platform/DialogTemplate.h"
#include "platform/headless/DialogDriver.h"
#include "platform/FrameWnd.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasTestSupport.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int kCmdCreateLineShape = 33189;

// The shell is not started in SetUp, because the tests need different numbers of open files. A
// test calls StartOnExample first; Main() is valid only after that has succeeded.
class DataOpsShell : public ::testing::Test {
protected:
    void SetUp() override { qx::SetDesktop(&m_desktop); }
    void TearDown() override
    {
        // The shell is destroyed while its own desktop is still installed, and only then is the
        // environment's desktop put back.
        m_shell.reset();
        test::RestoreEnvironmentDesktop();
    }
    // Starts the shell on `count` copies of the example.
    bool StartOnExample(int count = 1)
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        for (int i = 0; i < count; ++i) {
            // Files are named by letter, so a count of 2 gives a.vms and b.vms; the test of the
            // sums relies on these names for its "a_" and "b_" prefixes. copy_file has no
            // overwrite option here and throws if the file exists, so call this once per test.
            const std::string path = m_dir.Path(std::string(1, static_cast<char>('a' + i)) + ".vms");
            std::filesystem::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", path);
            options.files.push_back(path);
        }
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        return m_shell->InitInstance(options);
    }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }

    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
};

TEST_F(DataOpsShell, CreateLineShapeCopiesTheSelectionAsMarkedBlocks)
{
    ASSERT_TRUE(StartOnExample());
    qx::CFrameWnd* frame = Main().GetActiveFrame();
    ASSERT_TRUE(frame);
    // Pane 0 holds the spectrum view and pane 1 the browser. A cast to the wrong type gives null
    // and stops the test at the next check.
    auto* view = dynamic_cast<CSpectrumPane*>(frame->GetPane(0));
    auto* browser = dynamic_cast<CBrowserPane*>(frame->GetPane(1));
    ASSERT_TRUE(view && browser);
    CVamasFile* file = m_shell->GetVamasDocuments().front()->GetVamasFile();
    ASSERT_TRUE(file);
    // Also the index of the next block to be appended: in a file of 5 blocks, numbered 0 to 4, the
    // new one is block 5.
    const int before = file->GetNumberOfBlocks();

    browser->GridLeftClick(0, 1, {});
    const std::vector<int> one = browser->GetSelectedBlocks();
    ASSERT_EQ(one.size(), 1u);
    CVamasBlock* source = file->GetBlock(one[0]);
    const std::string identifier = source->GetBlockIdentifier();
    // Read before the command runs, since the expected history after the cancelled dialog depends
    // on it.
    const bool has_regions = source->GetNumberOfRegions() > 0;

    // Cancelled: nothing is added; a block with regions keeps its subtraction.
    m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    // The answer has to be queued beforehand, because the dialog runs inside RouteCommand. The
    // result is true even though the dialog is cancelled: it tells that the command was handled,
    // not that a block was added.
    ASSERT_TRUE(Main().RouteCommand(kCmdCreateLineShape));
    EXPECT_EQ(file->GetNumberOfBlocks(), before);
    std::string line;
    // The return value tells whether the entry exists, so a block without regions must have no
    // history here.
    EXPECT_EQ(source->GetHistoryEntry(0, line), has_regions);
    if (has_regions) {
        EXPECT_EQ(line, "BackgroundSubtract");
    }

    m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    ASSERT_TRUE(Main().RouteCommand(kCmdCreateLineShape));
    ASSERT_EQ(file->GetNumberOfBlocks(), before + 1);
    EXPECT_EQ(file->GetBlock(before)->GetBlockIdentifier(), "%&<>" + identifier);
    // The selection moves from the source to the new block, and the single tile shows that block
    // alone.
    EXPECT_EQ(browser->GetSelectedBlocks(), std::vector<int>{before});
    ASSERT_EQ(view->GetTileCount(), 1);
    std::vector<int> blocks;
    view->GetTileBlockIndices(0, blocks);
    EXPECT_EQ(blocks, std::vector<int>{before});
    EXPECT_TRUE(m_shell->GetVamasDocuments().front()->IsModified());
}

TEST_F(DataOpsShell, SumsOfSelectedSampleIdsOpenOneDocumentPerBrowser)
{
    ASSERT_TRUE(StartOnExample(2));
    const std::vector<CQuorXPSDoc*> docs = m_shell->GetVamasDocuments();
    ASSERT_EQ(docs.size(), 2u);
    // Opening selects the first row and shows it one per tile (the second
    // open clears the first browser's selection; the same row is selected
    // there again): every column of that row sums its one selected block.
    auto* second = dynamic_cast<CBrowserPane*>(docs[1]->GetFrames().front()->GetPane(1));
    auto* first = dynamic_cast<CBrowserPane*>(docs[0]->GetFrames().front()->GetPane(1));
    ASSERT_TRUE(first && second);
    const std::vector<int> row = second->GetSelectedBlocks();
    ASSERT_FALSE(row.empty());
    EXPECT_TRUE(first->GetSelectedBlocks().empty());
    // Gives both browsers the same selection, so that each file contributes one document of sums.
    first->SelectOnly(row);
    ASSERT_EQ(first->GetSelectedBlocks(), row);
    ASSERT_TRUE(m_app.SumSampleIdAllFiles(true));
    const std::vector<CQuorXPSDoc*> after = m_shell->GetVamasDocuments();
    // Two files and one document of sums for each make four. The new ones follow in the order of
    // their sources, so after[2] belongs to docs[0] and after[3] to docs[1], which is the d - 2
    // below.
    ASSERT_EQ(after.size(), 4u);
    for (size_t d = 2; d < 4; ++d) {
        const CVamasFile* sums = after[d]->GetVamasFile();
        ASSERT_TRUE(sums);
        EXPECT_EQ(after[d]->GetTitle(), sums->GetFileName());
        EXPECT_EQ(sums->GetFileName().substr(0, 2), d == 2 ? "a_" : "b_");
        // One sum per selected block, as each column of the row holds a single selected spectrum.
        // That is also why the comment says "Sum of 1 spectra".
        ASSERT_EQ(sums->GetNumberOfBlocks(), static_cast<int>(row.size()));
        const CVamasFile* source = docs[d - 2]->GetVamasFile();
        for (int b = 0; b < sums->GetNumberOfBlocks(); ++b) {
            std::vector<std::string> comments;
            sums->GetBlock(b)->GetCommentLines(comments);
            ASSERT_FALSE(comments.empty());
            // rfind with position 0 can match only at the start, so this is a prefix test; what
            // follows "containing" is left open.
            EXPECT_EQ(comments.back().rfind("Sum of 1 spectra in column containing ", 0), 0u) << comments.back();
            EXPECT_EQ(sums->GetBlock(b)->GetBlockIdentifier(),
                      source->GetBlock(row[static_cast<size_t>(b)])->GetBlockIdentifier());
        }
    }
    EXPECT_TRUE(after[2]->IsModified());

    // Without selections nothing is summed.
    m_app.ClearSelectionAllFiles(false);
    // The call still returns true with nothing selected, so only the unchanged number of documents
    // shows that no sum was made.
    ASSERT_TRUE(m_app.SumSampleIdAllFiles(false));
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), 4u);
}

TEST_F(DataOpsShell, AnnotationLabelsOfTheActiveTile)
{
    ASSERT_TRUE(StartOnExample());
    CAnnotationLink link(Main());
    CVamasBlock* block = link.GetActiveBlock();
    ASSERT_TRUE(block);
    const int before = block->GetNumberOfAnnotations();
    qx::LogFont font;
    font.height = 35;
    EXPECT_NE(link.AddBlockLabels(1, font, 1), 0);
    EXPECT_GT(block->GetNumberOfAnnotations(), before);

    // One label per component inside the data, at its peak above the background.
    std::vector<double> x;
    ASSERT_TRUE(block->GetAbscissaValues(x));
    // The midpoint lies inside the data whether the abscissa rises or falls: for 110 down to 95 it
    // is 102.5.
    const double inside = 0.5 * (x.front() + x.back());
    CComponent peak = vamas_test::FitPeak(1000.0, inside, 1.5, 2.0);
    peak.SetName("Peak A");
    // Placed 100 beyond the larger end, so it is out of range for either direction of the axis;
    // with the same numbers, at 210.
    CComponent outside = vamas_test::FitPeak(1000.0, std::max(x.front(), x.back()) + 100.0, 1.5, 2.0);
    block->AppendComponents({peak, outside});
    std::vector<std::string> commands, texts;
    // Two components were appended, but the one outside the data gets no label, so the count is 1
    // and both lists hold one entry.
    EXPECT_EQ(link.CollectComponentLabels(commands, texts), 1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(texts, std::vector<std::string>{"Peak A"});
    // Checks the start of the command only; the position written after it depends on the data.
    EXPECT_EQ(commands[0].rfind("annot text peak Data ", 0), 0u) << commands[0];
}

}  // namespace
