// The application object's operations on all open files, answered by the
// shell's documents and browser panes on the headless desktop: documents in
// opening order, every window of a document, and the main frame's commands.
#include "app/QuorXPSApp.h"
#include "support/TestEnvironment.h"
#include "browser/BrowserView.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "shell/SpectrumPane.h"
#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Starts a real shell on a headless desktop for each test, with its files and profile in a
// temporary directory. A test calls Start first, because Main and the document list need m_shell.
class AllFilesShell : public ::testing::Test {
protected:
    void SetUp() override { qx::SetDesktop(&m_desktop); }
    void TearDown() override
    {
        // The shell goes first, while m_desktop is still the installed desktop its windows were
        // created on.
        m_shell.reset();
        test::RestoreEnvironmentDesktop();
    }
    bool Start(std::vector<std::string> files)
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = std::move(files);
        // Keeps the settings inside the test's own directory, so runs do not share a profile.
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        return m_shell->InitInstance(options);
    }
    // Gives the test its own copy to open. copy_file throws when the target exists, so each name
    // can be used once per test.
    std::string CopyExample(const std::string& name)
    {
        const std::string path = m_dir.Path(name);
        std::filesystem::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", path);
        return path;
    }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }
    // Pane 1 of a document frame is the browser and pane 0 the spectrum view. The result is null
    // if the pane has another type, so callers check it.
    static CBrowserPane* Browser(qx::CFrameWnd* frame) { return dynamic_cast<CBrowserPane*>(frame->GetPane(1)); }

    // Members are destroyed in reverse order, so the desktop and the application object outlive
    // the shell that uses them.
    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
};

TEST_F(AllFilesShell, SelectionsOfEveryWindowInOpeningOrder)
{
    ASSERT_TRUE(Start({CopyExample("a.vms"), CopyExample("b.vms")}));
    const std::vector<CQuorXPSDoc*> docs = m_shell->GetVamasDocuments();
    ASSERT_EQ(docs.size(), 2u);
    // A second window on the second (active) document.
    ASSERT_TRUE(Main().RouteCommand(57648));
    ASSERT_EQ(docs[1]->GetFrames().size(), 2u);

    // Starts from no selection in any window, so that the click below is the only one the searches
    // can find.
    EXPECT_EQ(m_app.ClearSelectionAllFiles(false), 1);
    EXPECT_EQ(m_app.CountSelectedBlocks(), 0);
    EXPECT_EQ(m_app.FindFileWithSelection(), nullptr);

    // A selection in the second document only, in its newer window.
    qx::CFrameWnd* newer = docs[1]->GetFrames().back();
    CBrowserPane* pane = Browser(newer);
    ASSERT_TRUE(pane);
    pane->GridLeftClick(0, 1, {});
    ASSERT_EQ(pane->GetSelectedBlocks().size(), 1u);
    // The index follows the opening order, so 1 is b.vms, even though the selection sits in its
    // second window.
    EXPECT_EQ(m_app.FindDocumentWithSelection(), 1);
    EXPECT_EQ(m_app.FindFileWithSelection(), docs[1]->GetVamasFile());
    EXPECT_EQ(m_app.FindFirstSelectedBlock(), docs[1]->GetVamasFile()->GetBlock(pane->GetSelectedBlocks()[0]));

    // Selecting every block: both documents, and the first one is found first.
    const int blocks = docs[0]->GetVamasFile()->GetNumberOfBlocks();
    EXPECT_EQ(m_app.SelectBlocksAllFiles(nullptr, 1, 0), 1);
    // The count goes by window, not by document: one window on a.vms and two on b.vms, both copies
    // of the same example. With 5 blocks per file it would be 15.
    EXPECT_EQ(m_app.CountSelectedBlocks(), 3 * blocks);
    EXPECT_EQ(m_app.FindDocumentWithSelection(), 0);
    auto* spectrum = dynamic_cast<CSpectrumPane*>(docs[0]->GetFrames().front()->GetPane(0));
    ASSERT_TRUE(spectrum);
    EXPECT_EQ(spectrum->GetTileCount(), blocks);

    CVamasFile target;
    target.GetExperiment().SetExperimentMode(8);
    // Takes the scan mode from the first document, so that the whole selection counts as
    // compatible with the target.
    target.GetExperiment().SetScanMode(docs[0]->GetVamasFile()->GetExperiment().GetScanMode());
    EXPECT_EQ(CQuorXPSApp::CountCompatibleSelectedBlocks(CBrowserView::SelectedBlocksAllFiles(), &target), 3 * blocks);

    // Ctrl pressed over a spectrum view reaches the browser of every window.
    spectrum->OnKeyDown(qx::VK_CONTROL, {});
    // The key went to a spectrum pane of the first document, yet the second document's newer
    // browser sees it as well.
    EXPECT_TRUE(pane->Browser().IsControlKeyDown());
    EXPECT_TRUE(Browser(docs[0]->GetFrames().front())->Browser().IsControlKeyDown());
    spectrum->OnKeyUp(qx::VK_CONTROL, {});
    EXPECT_FALSE(pane->Browser().IsControlKeyDown());
}

TEST_F(AllFilesShell, MainFrameCommandsOnAllFiles)
{
    ASSERT_TRUE(Start({CopyExample("a.vms")}));
    CQuorXPSDoc* doc = m_shell->GetVamasDocuments().front();
    CVamasFile* file = doc->GetVamasFile();
    // Guarantees at least one variable, because the check below takes the index modulo their
    // number.
    file->GetExperiment().AddExperimentalVariable("Angle", kUnitsDimensionless);
    const int variables = file->GetExperiment().GetNumberOfExperimentalVariables();
    ASSERT_GE(variables, 1);
    const int before = file->GetExperiment().GetLabelVariableIndex();
    EXPECT_TRUE(Main().UpdateCommand(32973).IsEnabled());
    ASSERT_TRUE(Main().RouteCommand(32973));
    // The label variable moves on by one and wraps round: with two variables, index 1 goes back to
    // 0.
    EXPECT_EQ(file->GetExperiment().GetLabelVariableIndex(), (before + 1) % variables);

    // Reloading the display defaults asks first; No leaves the tiles alone.
    for (const int id : {32986, 32987, 32991})
        EXPECT_TRUE(Main().UpdateCommand(id).IsEnabled()) << id;
    auto* spectrum = dynamic_cast<CSpectrumPane*>(doc->GetFrames().front()->GetPane(0));
    ASSERT_TRUE(spectrum);
    CBrowserPane* browser = Browser(doc->GetFrames().front());
    ASSERT_TRUE(browser);
    const int tiles = spectrum->GetTileCount();
    // With a single tile at the start, the change to one tile further down would prove nothing.
    ASSERT_GT(tiles, 1);
    // One block selected (a click selects, it does not display).
    browser->Browser().SelectAll(false);
    browser->GridLeftClick(0, 1, {});
    ASSERT_EQ(browser->GetSelectedBlocks().size(), 1u);
    const size_t asked = m_desktop.Messages().size();
    // The answer has to be queued before the command, which asks its question while it runs. Each
    // run of the command needs an answer of its own.
    m_desktop.QueueAnswer(qx::MsgAnswer::No);
    ASSERT_TRUE(Main().RouteCommand(32987));
    ASSERT_EQ(m_desktop.Messages().size(), asked + 1);
    EXPECT_EQ(m_desktop.Messages().back(), "Apply default display settings to ALL OPEN FILES?");
    EXPECT_EQ(spectrum->GetTileCount(), tiles);
    // Yes shows the selected blocks one per tile: the one block, then all.
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    ASSERT_TRUE(Main().RouteCommand(32987));
    EXPECT_EQ(spectrum->GetTileCount(), 1);
    browser->Browser().SelectAll(true);
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    ASSERT_TRUE(Main().RouteCommand(32987));
    EXPECT_EQ(spectrum->GetTileCount(), file->GetNumberOfBlocks());
}

TEST_F(AllFilesShell, BrowserOperationsPropagateToTheSelectionOfEveryOpenFile)
{
    ASSERT_TRUE(Start({CopyExample("a.vms"), CopyExample("b.vms")}));
    const std::vector<CQuorXPSDoc*> docs = m_shell->GetVamasDocuments();
    ASSERT_EQ(docs.size(), 2u);
    auto* spectrum = dynamic_cast<CSpectrumPane*>(docs[0]->GetFrames().front()->GetPane(0));
    ASSERT_TRUE(spectrum);
    CVamasBlock* source = nullptr;
    // The block comes back through the reference argument, so both the result and the pointer are
    // checked before use.
    ASSERT_TRUE(spectrum->GetActiveBlock(source) && source);
    CQuantRegion region;
    region.SetName("Propagated");
    source->AddRegion(region);
    // Counted after the addition, so it includes the new region, which the checks below expect at
    // index regions - 1.
    const int regions = source->GetNumberOfRegions();
    // Propagation works on the selection, so this has to come before PropagateToSelection.
    m_app.SelectBlocksAllFiles(nullptr, 0, 0);
    // Cleared so that the modified flag at the end can only come from the steps that follow.
    docs[1]->SetModifiedFlag(false);

    // Stands in for the user's choice of what to propagate; returning true accepts it.
    CQuorXPSView::ChoosePropagation = [](CQuorXPSView::PropagationChoice& c) {
        c.options = {0, 1, 0, 0, 0, 0, 0, 0};  // regions only
        c.report_mode = 0;
        return true;
    };
    // The queue belongs to this test's desktop, so answers that are not used up do not reach
    // another test.
    for (int i = 0; i < 4; ++i)
        m_desktop.QueueAnswer(qx::MsgAnswer::Yes);  // blocks of other elements
    spectrum->PropagateToSelection();
    // The hook is static and would otherwise stay in force for later tests.
    CQuorXPSView::ChoosePropagation = nullptr;

    CVamasFile* other = docs[1]->GetVamasFile();
    for (int b = 0; b < other->GetNumberOfBlocks(); ++b) {
        // Stops the test on a mismatch, because the next line reads the region at regions - 1.
        ASSERT_EQ(other->GetBlock(b)->GetNumberOfRegions(), regions) << b;
        EXPECT_EQ(other->GetBlock(b)->GetRegion(regions - 1)->GetName(), "Propagated");
    }
    EXPECT_TRUE(docs[1]->IsModified());
}

}  // namespace
