// The browsers of several open documents in the running shell: a rebuild
// clears the selection of every browser except for a file the command
// server opens, and activating a browser brings the open sheets to its file.
#include "app/QuorXPSApp.h"
#include "app_sims/ShellFixture.h"
#include "shell/BrowserPane.h"
#include "shell/CommandServerLink.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "pages/quant/QuantifyDlg.h"
#include "platform/FrameWnd.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "platform/headless/RecordingDrawContext.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"
#include "commands/CommandIds.h"
#include "browser/dialogs/EditBlockCommentDlg.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class BrowserFrames : public app_sims_test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (const char* name : {"a.vms", "b.vms", "c.vms", "e.vms"})
            std::filesystem::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", m_dir.Path(name));
    }
    qx::CFrameWnd* Frame(int i) { return Doc(i)->GetFrames().front(); }
    std::vector<int> Selected(int i)
    {
        std::vector<int> blocks;
        Browser(i).GetSelectedBlocks(blocks, false);
        return blocks;
    }
};

TEST_F(BrowserFrames, OpeningAFileClearsTheOtherSelectionsExceptForTheCommandServer)
{
    ASSERT_TRUE(Start({m_dir.Path("a.vms")}));
    Browser(0).ClearSelection(true);
    Browser(0).SelectBlocks({2}, false);
    ASSERT_NE(m_app.OpenVamasDocument(m_dir.Path("b.vms")), nullptr);
    ASSERT_EQ(m_shell->GetVamasDocuments().size(), 2u);
    EXPECT_TRUE(Selected(0).empty()) << "a new document clears the others";
    EXPECT_FALSE(Selected(1).empty()) << "and starts with its first row";

    Browser(1).ClearSelection(true);
    Browser(1).SelectBlocks({1}, false);
    CCommandServerLink server(Main());
    ASSERT_TRUE(server.OpenVamasDocument(m_dir.Path("c.vms")));
    ASSERT_EQ(m_shell->GetVamasDocuments().size(), 3u);
    EXPECT_EQ(Selected(1), std::vector<int>{1}) << "a server open leaves the user's selection";
    EXPECT_TRUE(Selected(2).empty()) << "and selects nothing in its own file";
    // Its spectrum view still shows the first row.
    auto* view = dynamic_cast<CQuorXPSView*>(Frame(2)->GetPane(0));
    ASSERT_NE(view, nullptr);
    std::vector<int> shown;
    ASSERT_TRUE(view->GetActiveTileBlockIndices(shown));
    EXPECT_FALSE(shown.empty());

    // With the server's open over, a file the user opens clears the others again.
    ASSERT_NE(m_app.OpenVamasDocument(m_dir.Path("e.vms")), nullptr);
    EXPECT_TRUE(Selected(1).empty()) << "the user's open after a server open";
}

TEST_F(BrowserFrames, ActivatingABrowserBringsTheQuantificationSheetToItsFile)
{
    ASSERT_TRUE(Start({m_dir.Path("a.vms"), m_dir.Path("b.vms")}));
    // The first block of b loses its regions.
    CVamasBlock* b0 = Doc(1)->GetVamasFile()->GetBlock(0);
    const int regions = Doc(0)->GetVamasFile()->GetBlock(0)->GetNumberOfRegions();
    ASSERT_GT(regions, 0);
    while (b0->GetNumberOfRegions() > 0)
        b0->RemoveRegion(0);
    Frame(1)->Activate();
    Frame(1)->SetActiveView(Frame(1)->GetPane(0));
    ASSERT_TRUE(Main().RouteCommand(32779));
    CQuantifyDlg* sheet = Main().GetQuantificationSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->SetActivePage(&sheet->GetRegionsPage()));
    const int columns_b = sheet->GetRegionsPage().GetRegionsList().GetColumnCount();

    Frame(0)->Activate();
    Frame(0)->SetActiveView(Frame(0)->GetPane(1));
    const int columns_a = sheet->GetRegionsPage().GetRegionsList().GetColumnCount();
    EXPECT_NE(columns_a, columns_b) << "the regions list follows the browser now in front";
}

// The spectrum view beside the browser answers the browser's selection
// commands: moving up with Ctrl keeps the tile (and its zoom), moving up
// without it lays a new one out; a comment search shows one tile
// per browser row of its matches.
TEST_F(BrowserFrames, MovesAndCommentSearchesReachTheSpectrumView)
{
    // A depth profile: each species has a column of blocks over the etch times.
    std::filesystem::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiOx-depth-profile.vms", m_dir.Path("d.vms"));
    ASSERT_TRUE(Start({m_dir.Path("d.vms")}));
    auto* view = dynamic_cast<CQuorXPSView*>(Frame(0)->GetPane(0));
    ASSERT_NE(view, nullptr);
    CBrowserView& browser = Browser(0);
    // A block with another above it in its column.
    int lower = -1;
    std::vector<int> column;
    for (int b = 0; b < Doc(0)->GetVamasFile()->GetNumberOfBlocks() && lower < 0; ++b)
        if (browser.GetColumnBlocks(b, column) >= 0 && column.size() > 1 && column[1] == b)
            lower = b;
    ASSERT_GE(lower, 0);
    const int upper = column[0];

    // The tile of the lower block zoomed into part of its range, then one
    // move up: the range that the move leaves in the tile.
    const auto range_after = [&](int command) {
        view->DisplayBlocksOnePerTile({lower});
        CTileDisplay* tile = view->GetActiveTile();
        EXPECT_NE(tile, nullptr);
        if (tile == nullptr)
            return std::pair{0.0, 0.0};
        double low = 0.0, high = 0.0;
        tile->GetAbscissaRange(low, high);
        qx::CRecordingDrawContext dc;
        tile->SetAbscissaRange(Doc(0)->GetVamasFile(), &dc, low + 0.25 * (high - low), low + 0.5 * (high - low));
        FocusSpectrumView();
        EXPECT_TRUE(Main().RouteCommand(command));
        std::vector<int> shown;
        EXPECT_TRUE(view->GetActiveTileBlockIndices(shown));
        EXPECT_EQ(shown, std::vector<int>{upper});
        EXPECT_EQ(view->GetTileCount(), 1);
        double after_low = 0.0, after_high = 0.0;
        if (view->GetActiveTile() != nullptr)
            view->GetActiveTile()->GetAbscissaRange(after_low, after_high);
        return std::pair{(after_low - low) / (high - low), (after_high - low) / (high - low)};
    };
    const auto kept = range_after(cmd::kMoveUpAdding);
    EXPECT_NEAR(kept.first, 0.25, 1e-9) << "Ctrl+Up keeps the tile and its zoom";
    EXPECT_NEAR(kept.second, 0.5, 1e-9);
    const auto laid_out = range_after(cmd::kMoveUp);
    EXPECT_GT(laid_out.second - laid_out.first, 0.5) << "Up lays a new tile out over the whole block";

    // Two matches in two rows of one column, shown overlaid before the
    // search: afterwards two tiles, one per row.
    CVamasFile* file = Doc(0)->GetVamasFile();
    file->GetBlock(upper)->AddCommentLine("needle one");
    file->GetBlock(lower)->AddCommentLine("a second needle");
    view->DisplayBlocksInActiveTile({upper, lower});
    ASSERT_EQ(view->GetTileCount(), 1);
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CEditBlockCommentDlg::kTextId, "needle");
        d.Click(qx::IDOK);
    });
    Frame(0)->SetActiveView(Frame(0)->GetPane(1));
    ASSERT_TRUE(Main().RouteCommand(cmd::kFindComment));
    std::vector<std::vector<int>> tiles;
    ASSERT_TRUE(view->GetTilesBlockIndices(tiles));
    EXPECT_EQ(tiles, (std::vector<std::vector<int>>{{upper}, {lower}}));
}

}  // namespace
