// The main frame's commands on the active spectrum view, whichever pane is
// active, the status-bar toggle, pasting with no document window and from
// the browser pane, and tile-format files of the defaults folder.
#include "app/QuorXPSApp.h"
#include "support/TestEnvironment.h"
#include "commands/CommandIds.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "platform/CommandTarget.h"
#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class MainFrameViewCommands : public ::testing::Test {
protected:
    void SetUp() override { qx::SetDesktop(&m_desktop); }
    void TearDown() override
    {
        m_shell.reset();
        test::RestoreEnvironmentDesktop();
    }
    // The shell on a copy of the example, with this test's folder as the settings root.
    void Start()
    {
        m_example = m_dir.Path("SiO2-on-Si.vms");
        std::filesystem::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", m_example);
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = {m_example};
        options.data_directory = m_dir.Path("");
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        ASSERT_TRUE(m_shell->InitInstance(options));
        m_desktop.Clear();
    }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }
    void ActivatePane(int pane) { Main().GetActiveFrame()->SetActiveView(Main().GetActiveFrame()->GetPane(pane)); }
    CQuorXPSView& View() { return *dynamic_cast<CQuorXPSView*>(Main().GetActiveSpectrumView()); }
    CBrowserPane& Browser() { return *dynamic_cast<CBrowserPane*>(Main().GetActiveBrowserView()); }
    std::vector<CQuorXPSDoc*> Documents()
    {
        std::vector<CQuorXPSDoc*> docs;
        for (qx::CDocument* doc : Main().GetDocuments())
            if (auto* vamas = dynamic_cast<CQuorXPSDoc*>(doc))
                docs.push_back(vamas);
        return docs;
    }

    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
    std::string m_example;
};

TEST_F(MainFrameViewCommands, StatusBarTogglesAndTheFileDialogsOpenFromEitherPane)
{
    Start();
    EXPECT_EQ(Main().UpdateCommand(cmd::kStatusBar).GetCheck(), 1);
    ASSERT_TRUE(Main().UpdateCommand(cmd::kStatusBar).IsEnabled());
    Main().RouteCommand(cmd::kStatusBar);
    EXPECT_FALSE(Main().IsStatusBarVisible());
    EXPECT_EQ(Main().UpdateCommand(cmd::kStatusBar).GetCheck(), 0);
    Main().RouteCommand(cmd::kStatusBar);
    EXPECT_TRUE(Main().IsStatusBarVisible());

    for (int pane : {0, 1}) {
        ActivatePane(pane);
        for (const auto& [command, caption] : {std::pair{32913, "VAMAS File Comments"},
                                               std::pair{32994, "VAMAS File Comments"},
                                               std::pair{32959, "VAMAS File Instrument"}}) {
            std::string shown;
            m_desktop.QueueDialog([&shown](qx::CDialogDriver& d) {
                shown = d.Dialog().GetCaption();
                d.Click(qx::IDCANCEL);
            });
            ASSERT_TRUE(Main().UpdateCommand(command).IsEnabled());
            Main().RouteCommand(command);
            EXPECT_EQ(shown, caption) << command << " from pane " << pane;
        }
    }
}

TEST_F(MainFrameViewCommands, PasteOpensANewDocumentWithNoWindowAndFromTheBrowserPane)
{
    Start();
    std::ifstream in(m_example, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int blocks = Documents().front()->GetVamasFile()->GetNumberOfBlocks();
    ASSERT_TRUE(m_desktop.SetClipboardText("\r\n  " + text));

    // From the browser pane: saved where the user says, then opened.
    ActivatePane(1);
    ASSERT_TRUE(Main().UpdateCommand(57637).IsEnabled());
    m_desktop.QueueSaveFile(m_dir.Path("pasted.vms"));
    Main().RouteCommand(57637);
    ASSERT_EQ(Documents().size(), 2u);
    EXPECT_EQ(Documents().back()->GetPathName(), m_dir.Path("pasted.vms"));
    EXPECT_EQ(Documents().back()->GetVamasFile()->GetNumberOfBlocks(), blocks);

    // With no document window: a new empty document first, then the scratch file.
    while (!Main().GetFrames().empty())
        Main().DestroyFrame(Main().GetFrames().front());
    ASSERT_TRUE(Main().UpdateCommand(32882).IsEnabled());
    Main().RouteCommand(32882);
    ASSERT_EQ(Documents().size(), 2u);
    EXPECT_EQ(Documents().front()->GetVamasFile(), nullptr);
    EXPECT_EQ(Documents().back()->GetPathName(), m_app.GetTempFilePath());
    EXPECT_EQ(Documents().back()->GetVamasFile()->GetNumberOfBlocks(), blocks);
}

// Ctrl pressed while the spectrum pane has the keyboard reaches the browser
// beside it, so the TFF option buttons save instead of load.
TEST_F(MainFrameViewCommands, KeysReachTheBrowserBesideTheActiveSpectrumView)
{
    Start();
    ActivatePane(0);
    qx::Modifiers ctrl;
    ctrl.ctrl = true;
    EXPECT_FALSE(Main().PreTranslateKey(17, ctrl, true));  // the key goes on to its window
    EXPECT_TRUE(Browser().Browser().IsControlKeyDown());
    EXPECT_FALSE(Main().PreTranslateKey(17, {}, false));
    EXPECT_FALSE(Browser().Browser().IsControlKeyDown());
    Main().PreTranslateKey(17, ctrl, true);
    Main().PreTranslateKey(65, ctrl, true);  // another key: the state follows the last key down
    EXPECT_FALSE(Browser().Browser().IsControlKeyDown());

    Main().PreTranslateKey(17, ctrl, true);
    m_desktop.QueueAnswer(qx::MsgAnswer::No);
    Main().RouteCommand(33020);
    EXPECT_EQ(m_desktop.Messages().back(), "Update Default TFF Option 2?");
}

// PageDown pages the slides; past the last one (or with none) the active
// tile leaves the slide show for 2D and its look becomes the default.
// PageUp on the first slide stays there.
// The frame's reload and close commands show their prompts in the status bar.
TEST_F(MainFrameViewCommands, ReloadAndCloseCommandsHaveTheirPrompts)
{
    Start();
    const struct {
        int id;
        const char* prompt;
        const char* tip;
    } cases[] = {
        {32986, "Reload Default Settings from QuorXPS.DEF Dir", "Reload Default Settings"},
        {32987, "Reload Display Settings from QuorXPS.DEF/Reload Default Display Settings", ""},
        {32991, "Reload Alternative Display Defaults", "Reload Alt Display"},
        {32995, "Reload Display Settings/Reload Default Display Settings", ""},
        {33000, "Close All Files NO SAVE", "Close All Files NO SAVE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qx::CommandPrompt(c.id), c.prompt) << c.id;
        EXPECT_EQ(qx::CommandTip(c.id), c.tip) << c.id;
    }
}

TEST_F(MainFrameViewCommands, PagingPastTheLastSlideEndsTheSlideShow)
{
    Start();
    const CTileDisplay saved_default = CQuorXPSView::DefaultTileDisplay;
    m_app.m_slide_show_files = {m_dir.Path("a.bmp"), m_dir.Path("b.bmp")};
    m_app.m_slide_show_index = 0;
    CTileDisplay* tile = View().GetActiveTile();
    ASSERT_TRUE(tile);
    tile->m_tile_geometry = 5;
    tile->m_line_width = 7;

    Main().RouteCommand(32988);  // PageDown
    EXPECT_EQ(m_app.m_slide_show_index, 1);
    EXPECT_EQ(tile->m_tile_geometry, 5);
    Main().RouteCommand(32988);  // past the last
    EXPECT_EQ(m_app.m_slide_show_index, 1);
    EXPECT_EQ(tile->m_tile_geometry, 0);
    EXPECT_EQ(CQuorXPSView::DefaultTileDisplay.m_line_width, 7);

    tile->m_tile_geometry = 4;
    Main().RouteCommand(32989);  // PageUp
    Main().RouteCommand(32989);
    EXPECT_EQ(m_app.m_slide_show_index, 0);
    EXPECT_EQ(tile->m_tile_geometry, 4);

    m_app.m_slide_show_files.clear();  // no slides: PageDown ends it at once
    Main().RouteCommand(32988);
    EXPECT_EQ(tile->m_tile_geometry, 0);
    CQuorXPSView::DefaultTileDisplay = saved_default;
}

TEST_F(MainFrameViewCommands, TileFormatFilesOfTheDefaultsFolder)
{
    Start();
    std::filesystem::create_directory(m_dir.Path("QuorXPS.TFD"));
    ActivatePane(1);
    Main().RouteCommand(32929);  // Select All Blocks
    Main().RouteCommand(32774);  // Display one per tile
    const int tiles = View().GetTileCount();
    ASSERT_GT(tiles, 1);

    // TFF Option 2 with Ctrl held in the browser asks and saves the page.
    const int width = View().m_tiles[0].m_line_width;
    for (CTileDisplay& tile : View().m_tiles)
        tile.m_line_width = width + 3;
    Browser().Browser().KeyDown(17);
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    Main().RouteCommand(33020);
    EXPECT_EQ(m_desktop.Messages().back(), "Update Default TFF Option 2?");
    EXPECT_FALSE(Browser().Browser().IsControlKeyDown());
    ASSERT_TRUE(std::filesystem::exists(m_dir.Path("QuorXPS.TFD/Option2.tff")));

    // Load TFF from Defaults lays the blocks over the page tiles of the file chosen.
    const auto one_tile = [this] {
        Browser().Browser().ClearSelection(false);
        Browser().Browser().SelectBlocks({0}, false);
        Main().RouteCommand(32774);
    };
    one_tile();
    ASSERT_EQ(View().GetTileCount(), 1);
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Select TFF File from QuorXPS.TFD");
        d.List(CFileInfoBrowserDlg::kListId).ClickRow(0);
        d.Click(CFileInfoBrowserDlg::kSelectId);
    });
    Main().RouteCommand(32970);
    EXPECT_EQ(View().GetTileCount(), tiles);

    // Without Ctrl the option's looks come back and the selection is shown one per tile.
    one_tile();
    View().m_tiles[0].m_line_width = width;
    CQuorXPSView::SetDefaultTileDisplay(View().m_tiles[0], true);
    Main().RouteCommand(32929);
    Main().RouteCommand(33020);
    ASSERT_EQ(View().GetTileCount(), tiles);
    for (const CTileDisplay& tile : View().m_tiles)
        EXPECT_EQ(tile.m_line_width, width + 3);
    // A missing option file falls back to the spectrum look.
    Main().RouteCommand(33019);
    EXPECT_TRUE(View().HasSavedTileList(CQuorXPSView::kLastUsedSlot));
}

}  // namespace
