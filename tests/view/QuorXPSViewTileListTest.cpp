// The command table's update rules and the tile list editing commands:
// adding, splitting, inserting, adjusting and deleting tiles.
#include "ViewTestSupport.h"
#include "commands/CommandIds.h"

#include "platform/headless/HeadlessDesktop.h"
#include "view/SplitTileDlg.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using view_test::HostedView;

// Runs tile commands on a view hosted headless over synthetic blocks, then reads the tile list and
// the command states back. A tile whose m_parent_tile_index is -1 is a page tile; another value is
// the list index of the tile it is inset in, so adding or deleting has to keep these indices
// right. Answers to message boxes, file prompts and dialogs are queued before the command, because
// it uses them up before it returns. YAxisCycleStep and SplitTileCount are static members that
// outlive a view, so tests relying on them set them first.
struct UpdateState {
    bool decided;
    bool enabled;
};

// Returns both results because the enabled flag says something about the view only if the view
// decided the command; otherwise it is just what the CCmdUI held.
UpdateState Update(CQuorXPSView& view, int id)
{
    qx::CCmdUI ui(id);
    const bool decided = view.OnUpdateCmdUI(ui);
    return {decided, ui.IsEnabled()};
}

// Keeps list order, so one vector comparison checks the position of page tiles and insets together
// with the parent of each.
std::vector<int> Parents(const CQuorXPSView& view)
{
    std::vector<int> parents;
    for (const CTileDisplay& t : view.m_tiles)
        parents.push_back(t.m_parent_tile_index);
    return parents;
}

TEST(QuorXPSViewCommandTable, UpdateRulesFollowTheActiveTileAndTheDocument)
{
    // Two selected blocks give two tiles with tile 0 active, so the edits to m_tiles[0] below
    // change what the update rules look at.
    HostedView h(3, {0, 1});
    using namespace cmd;
    for (int id : {kSaveSeparate, kTimeToMassSelection, kSaveTabAscii, kDeleteBlocks}) {
        const UpdateState s = Update(h.view, id);
        EXPECT_TRUE(s.decided && !s.enabled) << id << " is greyed while the view is active";
        EXPECT_FALSE(h.view.OnCmdMsg(id)) << id << " is left to the browser";
    }
    for (int id : {kPrint, kPrintPreview, kSavePicture, kCopyBitmap, kAddTile, kDeleteTile})
        EXPECT_TRUE(Update(h.view, id).enabled) << id;
    EXPECT_FALSE(Update(h.view, kCycleFile).enabled) << "a document with one file";
    EXPECT_TRUE(Update(h.view, kDisplaySwitch).enabled);

    // Insert Tile needs a pending zoom box on the active tile or on an active inset's parent.
    EXPECT_FALSE(Update(h.view, kInsertTile).enabled);
    h.view.m_tiles[0].m_zoomed = 1;
    EXPECT_TRUE(Update(h.view, kInsertTile).enabled);
    h.view.m_tiles[0].m_zoomed = 0;
    // Tile 0 is a page tile and its box has just been withdrawn, so there is neither an inset to
    // move nor a place to move it to.
    EXPECT_FALSE(Update(h.view, kAdjustTile).enabled);

    // Without an active tile: the tile commands grey, Insert stays enabled doing nothing.
    h.view.m_active_tile = -1;
    EXPECT_FALSE(Update(h.view, kAddTile).enabled);
    EXPECT_FALSE(Update(h.view, kDeleteTile).enabled);
    EXPECT_TRUE(Update(h.view, kInsertTile).enabled);
    EXPECT_TRUE(Update(h.view, kDisplaySwitch).enabled);
    // The command still counts as handled; the unchanged count of 2 is what shows that nothing was
    // inserted.
    EXPECT_TRUE(h.view.OnCmdMsg(kInsertTile));
    EXPECT_EQ(h.view.GetTileCount(), 2);

    EXPECT_EQ(qx::CommandPrompt(kCopyPageOfTiles), "Copy Page of Tiles to Clipboard");
    EXPECT_EQ(qx::CommandTip(kDeleteTile), "Delete Tile");
}

TEST(QuorXPSViewTileList, AddTileGoesBeforeTheInsetsAndRenumbersTheirParents)
{
    HostedView h(4, {0, 1, 2, 3});
    h.view.m_tiles[2].m_parent_tile_index = 0;
    h.view.m_tiles[3].m_parent_tile_index = 1;
    h.view.RelayoutTiles();
    h.view.SetActiveTile(1, 0, 0);
    h.view.m_tiles[0].m_image_cached = 1;
    h.view.AddTile();
    // The parents were {-1, -1, 0, 1}. The copy goes in at index 2, after the last page tile,
    // which moves the insets to 3 and 4. Their parents sit at 0 and 1, in front of the new tile,
    // so those values must stay as they are.
    EXPECT_EQ(Parents(h.view), (std::vector<int>{-1, -1, -1, 0, 1}));
    EXPECT_EQ(h.view.m_tiles[0].m_image_cached, 0) << "every tile draws its image anew";
    std::vector<int> blocks;
    h.view.GetTileBlockIndices(2, blocks);
    EXPECT_EQ(blocks, std::vector<int>{1}) << "a copy of the active tile";
    EXPECT_EQ(h.view.m_active_tile, 1);

    // A copy of an inset is a page tile.
    h.view.SetActiveTile(4, 0, 0);
    // Tile 4 is the inset of tile 1. Its copy takes parent -1 and goes in at index 3, after the
    // three page tiles, not next to its source.
    h.view.AddTile();
    EXPECT_EQ(Parents(h.view), (std::vector<int>{-1, -1, -1, -1, 0, 1}));
}

TEST(QuorXPSViewTileList, DeleteRefusesParentsAndTheLastTileAndActivatesThePreviousTile)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(4, {0, 1, 2, 3});
    h.view.m_tiles[3].m_parent_tile_index = 0;
    h.view.RelayoutTiles();

    h.view.SetActiveTile(0, 0, 0);
    EXPECT_FALSE(h.view.DeleteActiveTile(true));
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"Cannot Delete a Tile with an Inset Tile.\nPlease Delete Inset Tile First."});
    EXPECT_EQ(h.view.GetTileCount(), 4);

    // One answer serves two calls: the first deletion uses up the No, and the second goes through
    // on the reply the desktop gives when nothing is queued.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    h.view.SetActiveTile(2, 0, 0);
    EXPECT_FALSE(h.view.DeleteActiveTile(true)) << "No keeps the page tile";
    EXPECT_TRUE(h.view.DeleteActiveTile(true));
    EXPECT_EQ(desktop->Messages().back(), "Remove Tile?");
    // Page tile 2 is gone and the inset has moved from index 3 to 2. Its parent, tile 0, lies
    // before the gap, so the value 0 still holds; the active tile becomes 2 - 1 = 1.
    EXPECT_EQ(Parents(h.view), (std::vector<int>{-1, -1, 0}));
    EXPECT_EQ(h.view.m_active_tile, 1);

    // An inset goes without a question; then its parent, tile 0, can go.
    const std::size_t asked = desktop->Messages().size();
    // Index 2 is now the inset, since the page tile that stood there was deleted above.
    h.view.SetActiveTile(2, 0, 0);
    EXPECT_TRUE(h.view.OnCmdMsg(cmd::kDeleteTile));
    EXPECT_EQ(desktop->Messages().size(), asked);
    h.view.SetActiveTile(0, 0, 0);
    EXPECT_TRUE(h.view.DeleteActiveTile(true));
    EXPECT_EQ(h.view.GetTileCount(), 1);
    // Tile 0 has no previous tile, so the active index stays at 0 instead of falling to -1, which
    // would mean no active tile.
    EXPECT_EQ(h.view.m_active_tile, 0);
    EXPECT_FALSE(h.view.DeleteActiveTile(false)) << "the last tile stays";
}

TEST(QuorXPSViewTileList, SplitMakesOverlappingPartsEndingAtTheTileLimits)
{
    HostedView h(1, {0});
    const CTileDisplay& tile = h.view.m_tiles[0];
    // The limits are copied before the split because growing the tile list can invalidate the
    // reference `tile`.
    const double x1 = tile.m_min_abscissa, x2 = tile.m_max_abscissa;
    ASSERT_LT(x1, x2);
    ASSERT_TRUE(h.view.SplitActiveTile(4));
    ASSERT_EQ(h.view.GetTileCount(), 5);
    const double w = (x2 - x1) / 4;
    // Each part is a quarter of the range, widened by a tenth of its width at both ends but cut
    // off at the tile's own limits. For a range of 0 to 4, w is 1 and the parts are 0 to 1.1, 0.9
    // to 2.1, 1.9 to 3.1 and 2.9 to 4, so neighbours share 0.2.
    const double expected[4][2] = {{x1, x1 + 1.1 * w}, {x1 + 0.9 * w, x1 + 2.1 * w}, {x1 + 1.9 * w, x1 + 3.1 * w},
                                   {x1 + 2.9 * w, x2}};
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(h.view.m_tiles[j + 1].m_min_abscissa, expected[j][0], 1e-6 * (x2 - x1)) << j;
        EXPECT_NEAR(h.view.m_tiles[j + 1].m_max_abscissa, expected[j][1], 1e-6 * (x2 - x1)) << j;
    }
    EXPECT_EQ(h.view.m_tiles[0].m_min_abscissa, x1) << "the split tile stays as it was";
    EXPECT_EQ(h.view.m_active_tile, 0);
    EXPECT_FALSE(h.view.SplitActiveTile(0));
}

TEST(QuorXPSViewTileList, InsertTileMakesAnInsetOfTheBoxAndAdjustMovesIt)
{
    HostedView h(2, {0});
    CBlockTransform t;
    ASSERT_TRUE(h.view.GetActiveTileTransform(t));
    // Box the middle half of the data area's width and its upper half.
    const int left = t.GetClientX1(), right = t.GetClientX2();
    const int top = t.GetClientY1(), bottom = t.GetClientY2();
    // With a data area from 100 to 500 the box runs from 200 to 400, which is 0.25 to 0.75 of the
    // width. Integer division can shift an edge by a fraction of a pixel, hence the tolerance of
    // 0.01 below.
    const qx::CRect box(left + (right - left) / 4, top, left + 3 * (right - left) / 4, top + (bottom - top) / 2);
    CTileDisplay& tile = h.view.m_tiles[0];
    tile.SetZoomBox(box, qx::CPoint(box.left, box.top), qx::CPoint(box.right, box.bottom));
    // The box counts as pending only through this flag; the insertion clears it again.
    tile.m_zoomed = 1;
    EXPECT_TRUE(h.view.OnCmdMsg(cmd::kInsertTile));
    ASSERT_EQ(h.view.GetTileCount(), 2);
    const CTileDisplay& inset = h.view.m_tiles[1];
    EXPECT_EQ(inset.m_parent_tile_index, 0);
    EXPECT_EQ(h.view.m_active_tile, 1);
    EXPECT_NEAR(inset.m_parent_x1, 0.25, 0.01);
    EXPECT_NEAR(inset.m_parent_x2, 0.75, 0.01);
    EXPECT_EQ(h.view.m_tiles[0].m_zoomed, 0) << "the box is used up";
    // The new inset is active now, so the answer depends on its parent, tile 0, whose box has just
    // been used.
    EXPECT_FALSE(h.view.CanInsertTile());

    // Adjust: a new box on the parent moves the inset there.
    const qx::CRect box2(left, top, left + (right - left) / 2, top + (bottom - top) / 2);
    h.view.m_tiles[0].SetZoomBox(box2, qx::CPoint(box2.left, box2.top), qx::CPoint(box2.right, box2.bottom));
    h.view.m_tiles[0].m_zoomed = 1;
    EXPECT_TRUE(h.view.CanInsertTile()) << "a sibling inset may be inserted too";
    // The inset is still the active tile, but the box is read from its parent. The box covers the
    // left half of the data area, so the inset's fractions go from 0.25 and 0.75 to 0 and 0.5.
    h.view.AdjustInsetTile();
    EXPECT_NEAR(h.view.m_tiles[1].m_parent_x1, 0.0, 0.01);
    EXPECT_NEAR(h.view.m_tiles[1].m_parent_x2, 0.5, 0.01);
    EXPECT_EQ(h.view.m_tiles[0].m_zoomed, 0);
}

TEST(QuorXPSViewDisplaySettings, YAxisCycleAndCopyingTheActiveTilesDisplay)
{
    HostedView h(3, {0, 1, 2});
    // The step is shared by all views, so a value left by an earlier run would start the cycle
    // somewhere else.
    CQuorXPSView::YAxisCycleStep = 0;
    CTileDisplay& tile = h.view.m_tiles[0];
    ASSERT_EQ(tile.m_label_y_axis, 1);
    struct Seen {
        int y_label, comments;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 4; ++i) {
        h.view.OnCmdMsg(cmd::kToggleYAxis);
        seen.push_back({h.view.m_tiles[0].m_label_y_axis, h.view.m_tiles[0].m_draw_block_comments});
        EXPECT_EQ(h.view.m_tiles[2].m_label_y_axis, seen.back().y_label) << "copied to every tile";
    }
    // From a labelled axis the four presses hide the label, show it again, turn the block comments
    // on and turn them off. The step is then back at 0, ready for the next round.
    EXPECT_EQ(seen[0].y_label, 0);
    EXPECT_EQ(seen[1].y_label, 1);
    EXPECT_EQ(seen[2].comments, 1);
    EXPECT_EQ(seen[3].comments, 0);
    EXPECT_EQ(CQuorXPSView::YAxisCycleStep, 0);

    // Copy to all: settings and, between page tiles, the ordinate range.
    h.view.m_tiles[0].m_line_width = 5;
    h.view.OnCmdMsg(cmd::kApplyDisplayToAll);
    EXPECT_EQ(h.view.m_tiles[1].m_line_width, 5);
    EXPECT_EQ(h.view.m_tiles[2].m_max_ordinate, h.view.m_tiles[0].m_max_ordinate);
    EXPECT_EQ(h.view.m_tiles[1].GetBlockIndices(), std::vector<int>{1}) << "blocks stay";
}

// Stands in for a browser that can export: it records the path and the block list and reports
// success without writing a file.
class CExportingBrowser : public view_test::CTestBrowser {
public:
    bool ExportDisplayedTilesTab(const std::string& path, bool binary16, const std::vector<int>& blocks) override
    {
        exported_path = path;
        exported = blocks;
        return true;
    }
    std::string exported_path;
    std::vector<int> exported;
};

TEST(QuorXPSViewCommandTable, SaveAsciiFromTilesWritesEveryShownBlockOnce)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(4, {2, 0, 2});
    CExportingBrowser browser;
    h.view.SetSelectionSource(&browser);
    h.view.SetTileBlockIndices(1, {0, 3});
    desktop->QueueSaveFile("/tmp/tiles.csv");
    h.view.OnCmdMsg(cmd::kSaveAsciiFromTiles);
    EXPECT_EQ(browser.exported_path, "/tmp/tiles.csv");
    // The tiles show {2}, {0, 3} and {2}. Blocks are gathered in tile order and kept at their
    // first appearance, so the second 2 is dropped and the list is not sorted.
    EXPECT_EQ(browser.exported, (std::vector<int>{2, 0, 3}));
    EXPECT_TRUE(desktop->Messages().empty()) << "no 16-bit question for a regular scan";
}

}  // namespace

TEST(QuorXPSViewTileList, TheSplitCommandAsksForTheNumberOfNewTiles)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(1, {0});
    // The dialog offers this static count as its starting text, so it is fixed here for the "10"
    // expected below.
    CQuorXPSView::SplitTileCount = 10;

    // A count outside 1..100 is refused and the dialog stays; Cancel then does nothing.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CSplitTileDlg::kCountId), "10");
        d.SetText(CSplitTileDlg::kCountId, "101");
        d.Click(qx::IDOK);
        EXPECT_FALSE(d.Ended());
        d.Click(qx::IDCANCEL);
    });
    ASSERT_TRUE(h.view.OnCmdMsg(cmd::kSplitTile));
    EXPECT_EQ(h.view.GetTileCount(), 1);
    // The refused 101 must not be remembered either; only a count accepted with OK replaces the
    // stored one.
    EXPECT_EQ(CQuorXPSView::SplitTileCount, 10);

    // OK with 3: three new tiles, and 3 is offered next time.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CSplitTileDlg::kCountId, "3");
        d.Click(qx::IDOK);
    });
    ASSERT_TRUE(h.view.OnCmdMsg(cmd::kSplitTile));
    // The split tile stays beside its parts, so 1 + 3 = 4.
    EXPECT_EQ(h.view.GetTileCount(), 4);
    EXPECT_EQ(CQuorXPSView::SplitTileCount, 3);
    // Puts the shared count back so that later tests do not start from 3.
    CQuorXPSView::SplitTileCount = 10;
}
