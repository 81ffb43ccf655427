// The layout commands and the saved tile lists: one tile per block, overlays,
// rows and columns, ordering by energy, the last-used and user slots, block
// shifting, tile labels and the page format of the scrolled list.
#include "ViewTestSupport.h"
#include "commands/CommandIds.h"

#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using view_test::HostedView;

std::vector<std::vector<int>> TileBlocks(const CQuorXPSView& view)
{
    std::vector<std::vector<int>> blocks;
    for (const CTileDisplay& t : view.m_tiles)
        blocks.push_back(t.GetBlockIndices());
    return blocks;
}

void Label(CVamasFile& file, int block, const std::string& species, const std::string& transition = "")
{
    file.GetBlock(block)->SetSpeciesLabel(species);
    file.GetBlock(block)->SetTransitionLabel(transition);
}

TEST(QuorXPSViewLayout, OnePerTileFillsPagesAndInsertKeepsAPageOfTheSameSize)
{
    HostedView h(6, {0, 1, 2, 3, 4});
    h.view.m_page_format = CTileFormat(4);
    ASSERT_EQ(h.view.m_page_format.GetTileCount(), 4);
    h.browser.in_selection_order = {4, 3, 2, 1, 0};
    h.view.OnCmdMsg(cmd::kDisplayOnePerTile);
    ASSERT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{4}, {3}, {2}, {1}, {0}})) << "in selection order";
    EXPECT_EQ(h.view.m_page_count, 2);
    qx::CRect first = h.view.m_tiles[0].m_tile_rect, fifth = h.view.m_tiles[4].m_tile_rect;
    EXPECT_EQ(first.left, fifth.left);
    EXPECT_LT(fifth.top, first.top) << "the fifth tile opens page 2";

    // Insert one per tile onto as many tiles: ranges and looks stay, blocks change.
    h.browser.in_selection_order = {5, 4, 3, 2, 1};
    h.view.m_tiles[0].m_line_width = 7;
    double lo = 0, hi = 0;
    h.view.m_tiles[0].GetAbscissaRange(lo, hi);
    h.view.OnCmdMsg(cmd::kInsertOnePerTile);
    EXPECT_EQ(h.view.m_tiles[0].GetBlockIndices(), std::vector<int>{5});
    EXPECT_EQ(h.view.m_tiles[0].m_line_width, 7);
    double lo2 = 0, hi2 = 0;
    h.view.m_tiles[0].GetAbscissaRange(lo2, hi2);
    EXPECT_EQ(lo, lo2);
    EXPECT_EQ(hi, hi2);
    // A different count rebuilds fresh tiles.
    h.browser.in_selection_order = {0, 1};
    h.view.OnCmdMsg(cmd::kInsertOnePerTile);
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{0}, {1}}));
    EXPECT_EQ(h.view.m_page_count, 1);
}

TEST(QuorXPSViewLayout, OverlaysRowsColumnsAndAddedRows)
{
    HostedView h(6, {0});
    h.browser.in_selection_order = {2, 1};
    h.view.OnCmdMsg(cmd::kDisplayManyPerTile);
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{2, 1}}));

    h.browser.by_column = {0, 3, -1, 2, 5, -1};
    h.view.OnCmdMsg(cmd::kOverlayByColumn);
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{0, 3}, {2, 5}}));

    h.browser.by_row = {0, 1, -1, 4, -1, 5, -1};
    h.view.OnCmdMsg(cmd::kTileByRow);
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{0, 1}, {4}, {5}}));
    EXPECT_EQ(h.view.m_active_tile, 0);

    // Added rows follow the page tiles already there, insets kept.
    h.view.m_page_format = CTileFormat(4);
    h.view.m_tiles.push_back(h.view.m_tiles[0]);
    h.view.m_tiles.back().m_parent_tile_index = 0;
    h.view.RelayoutTiles();
    h.browser.by_row = {2, -1, 3, -1};
    h.view.OnCmdMsg(cmd::kAddTilesByRow);
    ASSERT_EQ(h.view.GetTileCount(), 6);
    EXPECT_EQ(h.view.m_tiles[3].m_parent_tile_index, 0);
    EXPECT_EQ(h.view.m_tiles[4].GetBlockIndices(), std::vector<int>{2});
    EXPECT_EQ(h.view.m_tiles[5].GetBlockIndices(), std::vector<int>{3});
    EXPECT_EQ(h.view.m_page_count, 2);

    // An empty selection changes no tiles.
    h.browser.by_row = {};
    h.browser.selected = {};
    h.view.OnCmdMsg(cmd::kTileByRow);
    EXPECT_EQ(h.view.GetTileCount(), 6);
}

TEST(QuorXPSViewLayout, OrderByEnergyWithinEachRow)
{
    HostedView h(7, {0});
    CVamasFile& file = *h.document.file;
    Label(file, 0, "Valence Band");
    Label(file, 1, "KE = 1200");
    Label(file, 2, "be=", "284.6");  // species and transition make the label; source 1486.6 gives 1202
    Label(file, 3, "Survey");
    Label(file, 4, "Other");
    Label(file, 5, "ke=5");
    Label(file, 6, "vb");
    h.browser.by_row = {0, 1, 2, 3, 4, -1, 6, 5, -1};
    std::vector<int> ordered;
    h.view.OrderBlocksByEnergy(ordered);
    EXPECT_EQ(ordered, (std::vector<int>{3, 4, 1, 2, 0, 5, 6})) << "equal values keep browser order; rows stay";
    EXPECT_DOUBLE_EQ(CQuorXPSView::EnergySortValue(*file.GetBlock(2)), 1486.6 - 284.6);
    Label(file, 4, "KE=1300 eV");  // the number that starts the text, as "%lg" reads it
    EXPECT_DOUBLE_EQ(CQuorXPSView::EnergySortValue(*file.GetBlock(4)), 1300.0);
    Label(file, 4, "Other");

    h.view.OnCmdMsg(cmd::kOrderByEnergy);
    EXPECT_EQ(h.view.GetTileCount(), 7);
    EXPECT_EQ(h.view.m_tiles[0].GetBlockIndices(), std::vector<int>{3});

    // A block the file does not hold ends the ordering after the rows done.
    h.browser.by_row = {1, 0, -1, 9, -1, 2, -1};
    h.view.OrderBlocksByEnergy(ordered);
    EXPECT_EQ(ordered, (std::vector<int>{1, 0}));
}

TEST(QuorXPSViewSavedTiles, LastUsedUserSlotAndBlockShift)
{
    HostedView h(12, {3, 7});
    using namespace cmd;
    auto enabled = [&](int id) {
        qx::CCmdUI ui(id);
        h.view.OnUpdateCmdUI(ui);
        return ui.IsEnabled();
    };
    // The initial layout saved an empty list: nothing to restore yet.
    EXPECT_FALSE(enabled(kRestoreLastUsed));
    EXPECT_FALSE(enabled(kRestoreTileFormat));
    EXPECT_FALSE(enabled(kDisplayUsingTff));

    h.browser.in_selection_order = {0};
    h.view.OnCmdMsg(kDisplayOnePerTile);
    EXPECT_TRUE(enabled(kRestoreLastUsed));
    h.view.OnCmdMsg(kRestoreLastUsed);
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{3}, {7}}));

    // User slot, then restored shifted to block 10: 3,4 and 7,8 become 10,11 twice.
    h.view.SetTileBlockIndices(0, {3, 4});
    h.view.SetTileBlockIndices(1, {7, 8});
    CQuorXPSView::ClipboardImageWidth = 600;
    h.view.OnCmdMsg(kSaveTileFormat);
    CQuorXPSView::ClipboardImageWidth = 576;
    EXPECT_TRUE(enabled(kRestoreTileFormat));
    EXPECT_TRUE(h.view.HasSavedTileList(0));
    EXPECT_FALSE(h.view.HasSavedTileList(6));
    h.view.RestoreTileList(0, 10);
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{10, 11}, {10, 11}}));
    h.view.RestoreTileList(0, 11);
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{11, 12}, {11, 12}})) << "past the end: no block drawn";
    EXPECT_FALSE(h.host.Paint().empty());
    h.view.OnCmdMsg(kRestoreTileFormat);
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{3, 4}, {7, 8}}));
    EXPECT_EQ(CQuorXPSView::ClipboardImageWidth, 600) << "the user slot brings its picture size";
    CQuorXPSView::ClipboardImageWidth = 576;

    // The user slot applied to a new selection: one copy of its first tile per block.
    EXPECT_TRUE(h.view.ApplySavedFormatToSelection(1, {5, 6, 9}));
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{5}, {6}, {9}}));
    EXPECT_FALSE(h.view.ApplySavedFormatToSelection(0, {5}));
}

TEST(QuorXPSViewSavedTiles, TileLabelsPickTheBlocksOfANewSelection)
{
    HostedView h(6, {0, 4});
    CVamasFile& file = *h.document.file;
    const char* labels[] = {"C 1s", "O 1s", "C 1s", "O 1s", "N 1s", ""};
    for (int i = 0; i < 6; ++i)
        Label(file, i, labels[i]);
    h.view.m_tiles.push_back(h.view.m_tiles[1]);
    h.view.SetTileBlockIndices(0, {0, 1});  // C 1s and O 1s
    h.view.SetTileBlockIndices(1, {4});     // N 1s
    h.view.SetTileBlockIndices(2, {5});     // no label
    h.view.m_tiles[2].m_describe_lines = {"stale"};
    h.view.DisplaySelectionByTileLabels({2});
    EXPECT_EQ(TileBlocks(h.view), (std::vector<std::vector<int>>{{2}, {4}, {5}})) << "no N 1s in the list: kept";
    EXPECT_NE(h.view.m_tiles[2].m_describe_lines, std::vector<std::string>{"stale"})
        << "a tile that showed blocks is rebuilt even without a label";
}

TEST(QuorXPSViewSavedTiles, FormatStepsWrapAndAShortPageLendsNoFormat)
{
    HostedView h(6, {0, 1, 2, 3, 4, 5});
    h.view.m_format_index = 0;
    h.view.StepTileFormatIndex(false);
    EXPECT_EQ(h.view.m_format_index, 19);
    h.view.StepTileFormatIndex(true);
    EXPECT_EQ(h.view.m_format_index, 0);

    h.view.m_page_format = CTileFormat(4);
    h.view.UpdatePageCountForTiles();
    std::vector<int> first, last;
    h.view.GetPageTileRanges(first, last);
    EXPECT_EQ(first, (std::vector<int>{0, 4}));
    EXPECT_EQ(last, (std::vector<int>{3, 5}));
    h.view.m_tiles[0].m_line_width = 9;
    h.view.SetActiveTile(5, 0, 0);
    h.view.ApplyPageFormatToScrolledList();
    EXPECT_NE(h.view.m_tiles[4].m_line_width, 9) << "the second page holds 2 tiles, not 4";
    h.view.SetActiveTile(0, 0, 0);
    h.view.ApplyPageFormatToScrolledList();
    EXPECT_EQ(h.view.m_tiles[4].m_line_width, 9) << "tile 4 takes the look of tile 0";
    EXPECT_NE(h.view.m_tiles[5].m_line_width, 9);

    // The page format sheet's choice: the pages count the page tiles only.
    h.view.m_tiles[5].m_parent_tile_index = 0;  // five page tiles and an inset
    h.view.m_formats[3] = CTileFormat(5);
    h.view.UseTileFormat(3);
    EXPECT_EQ(h.view.m_format_index, 3);
    EXPECT_EQ(h.view.m_page_format.GetTileCount(), 5);
    EXPECT_EQ(h.view.m_page_count, 1);
}

// A document with a main and a second file; the browser selects as told.
class CLayoutTwoFileDocument : public view_test::CTestDocument {
public:
    CLayoutTwoFileDocument() : CTestDocument(6), second(tile_test::MakeXpsFile(2)) {}
    CVamasFile* GetVamasFile() override { return index == 0 ? file.get() : second.get(); }
    bool HasSecondVamasFile() const override { return true; }
    int GetFileIndex() const override { return index; }
    void CycleFileIndex() override { index = 1 - index; }
    void UpdateAllViews() override { ++updates; }
    std::unique_ptr<CVamasFile> second;
    int index = 0;
    int updates = 0;
};

class CSelectingBrowser : public view_test::CTestBrowser {
public:
    void SelectOnly(const std::vector<int>& blocks) override { selected = blocks; }
};

// A view on a two-file document whose main-file blocks are labelled by an
// etch time of 10 s per block, with a browser whose selection it reads.
struct CHostedTwoFileView {
    CLayoutTwoFileDocument document;
    CSelectingBrowser browser;
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};

    CHostedTwoFileView()
    {
        view.SetViewDocument(&document);
        view.SetSelectionSource(&browser);
        view.AttachHost(&host);
        CVamasFile& main = *document.file;
        main.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
        for (int i = 0; i < main.GetNumberOfBlocks(); ++i)
            main.GetBlock(i)->SetExperimentalVariableValue(10.0 * i);
    }
    ~CHostedTwoFileView() { view.AttachHost(nullptr); }
};

TEST(QuorXPSViewLayout, CyclingTheFileCarriesTheLabelRangeBack)
{
    CHostedTwoFileView hosted;
    CLayoutTwoFileDocument& document = hosted.document;
    CSelectingBrowser& browser = hosted.browser;
    CQuorXPSView& view = hosted.view;
    CVamasFile& main = *document.file;
    double value = 0.0;
    ASSERT_TRUE(main.GetBlockLabelVariableValue(3, &value));
    ASSERT_EQ(value, 30.0);
    browser.selected = {1, 3};
    view.OnInitialUpdate();

    qx::CCmdUI ui(cmd::kCycleFile);
    view.OnUpdateCmdUI(ui);
    EXPECT_TRUE(ui.IsEnabled()) << "a second file to cycle to";

    view.OnCmdMsg(cmd::kCycleFile);
    EXPECT_EQ(document.index, 1);
    EXPECT_EQ(view.m_marker_x1, 10.0);
    EXPECT_EQ(view.m_marker_x2, 30.0);
    // Back on the main file: the blocks with label values 10 to 30, one per tile.
    view.SetActiveTile(0, 0, 0);
    view.OnCmdMsg(cmd::kCycleFile);
    EXPECT_EQ(document.index, 0);
    EXPECT_EQ(browser.selected, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(view.GetTileCount(), 3);
}

// Back from the second file: one marker bounds the label range from above;
// regions of the second file's active block select in place of the range.
TEST(QuorXPSViewLayout, CyclingBackSelectsByOneMarkerOrByTheSecondFilesRegions)
{
    struct Case {
        const char* what;
        std::vector<int> selected;           // in the main file before cycling
        std::vector<double> region;          // start, end on the second file's active block
        std::vector<int> expected;           // selected back on the main file
        int tiles;                           // tiles then shown; -1: those of the second file stay
    };
    const Case cases[] = {
        {"one selected block: every value up to its own", {3}, {}, {0, 1, 2, 3}, 4},
        {"the regions, not the range", {1, 3}, {35.0, 55.0}, {4, 5}, 1},
        {"regions over no value select nothing", {1, 3}, {100.0, 200.0}, {1, 3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHostedTwoFileView hosted;
        CLayoutTwoFileDocument& document = hosted.document;
        CSelectingBrowser& browser = hosted.browser;
        CQuorXPSView& view = hosted.view;
        browser.selected = c.selected;
        view.OnInitialUpdate();
        EXPECT_FALSE(view.SelectBlocksByRegionsOfSecondFile()) << "not on the main file";
        EXPECT_EQ(document.index, 0);

        view.OnCmdMsg(cmd::kCycleFile);
        ASSERT_EQ(document.index, 1);
        view.SetActiveTile(0, 0, 0);
        if (!c.region.empty()) {
            CVamasBlock* block = nullptr;
            ASSERT_TRUE(view.GetActiveBlock(block) && block);
            CQuantRegion region;
            region.SetParameter(CQuantRegion::PARAM_START, c.region[0]);
            region.SetParameter(CQuantRegion::PARAM_END, c.region[1]);
            block->AddRegion(region);
        }
        const int tiles = view.GetTileCount();
        const int updates = document.updates;
        view.OnCmdMsg(cmd::kCycleFile);
        EXPECT_EQ(document.index, 0);
        EXPECT_GT(document.updates, updates) << "the views show the main file again";
        EXPECT_EQ(browser.selected, c.expected);
        EXPECT_EQ(view.GetTileCount(), c.tiles < 0 ? tiles : c.tiles);
    }
}

}  // namespace
