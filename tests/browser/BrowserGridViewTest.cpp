// The browser in its grid view: columns and virtual rows from the file,
// clicks through the grid's row handler, and the command map with its
// update handlers.
#include "app/QuorXPSApp.h"
#include "browser/BrowserGridView.h"
#include "browser/BrowserSpectrumView.h"
#include "platform/GridRowHandler.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include "BrowserTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using browser_test::FileDocument;

void BrowserGridViewMakeGridFile(CVamasFile& file) { browser_test::MakeGridFile(file, 18); }

class BrowserGridViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrowserGridViewMakeGridFile(file);
        document.file = &file;
        view.OnUpdate(nullptr, 0);
    }
    qx::CCmdUI Update(int id)
    {
        qx::CCmdUI ui(id);
        view.OnUpdateCmdUI(ui);
        return ui;
    }
    CQuorXPSApp app;
    CVamasFile file;
    FileDocument document;
    CBrowserGridView view{&document};
};

}  // namespace

TEST_F(BrowserGridViewTest, GridShowsRowsColumnsAndTakesClicks)
{
    qx::CGridCtrl& grid = view.GetGridCtrl();
    ASSERT_EQ(grid.GetColumnCount(), 4);
    EXPECT_EQ(grid.GetColumn(0).title, "Etch Time");
    EXPECT_EQ(grid.GetColumn(0).width, 100);
    EXPECT_EQ(grid.GetColumn(2).title, "O 1s");
    EXPECT_EQ(grid.GetColumn(2).width, 64);
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetItemText(2, 0), "20");
    EXPECT_EQ(grid.GetItemText(2, 3), "N 1s");
    EXPECT_EQ(qx::GetGridRowHandler(grid), &view);

    // Clicks come through the row handler; header clicks through the grid.
    qx::Modifiers ctrl;
    ctrl.ctrl = true;
    view.GridLeftClick(4, 2, {});
    view.GridLeftClick(1, 3, ctrl);
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{13, 5}));
    grid.UserClickHeader(1);
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{0, 3, 6, 9, 12, 15}));

    // A file with no blocks leaves only the label column.
    file.SetNumberOfBlocks(0);
    view.OnUpdate(nullptr, 0);
    EXPECT_EQ(grid.GetColumnCount(), 1);
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_TRUE(view.GetSelectedBlocks().empty());
}

TEST_F(BrowserGridViewTest, UnsetLabelValuesShareARowUnderTheirValue)
{
    // 1e37 marks an unset value: it is written like any other value, and
    // the blocks that all lack a value fill one row, as blocks with one
    // value do.
    for (int i = 3; i < 6; ++i)
        file.GetBlock(i)->SetExperimentalVariableValue(CVamasBlock::kUnset);
    for (const int places : {-1, 2}) {
        app.SetExpVarDecimalPlaces(places);
        view.OnUpdate(nullptr, 0);
        qx::CGridCtrl& grid = view.GetGridCtrl();
        ASSERT_EQ(grid.GetRowCount(), 6) << places;
        EXPECT_EQ(grid.GetItemText(1, 0), places < 0 ? "1e+37" : qx::Format("%.2lf", CVamasBlock::kUnset)) << places;
        EXPECT_EQ(grid.GetItemText(1, 2), "O 1s");
        EXPECT_NE(grid.GetItemText(2, 0), "");
    }
}

TEST_F(BrowserGridViewTest, DisplaySwitchesKeepTheSelectionInRowOrder)
{
    qx::Modifiers ctrl;
    ctrl.ctrl = true;
    view.GridLeftClick(4, 2, {});
    view.GridLeftClick(1, 3, ctrl);
    ASSERT_EQ(view.GetSelectedBlocks(), (std::vector<int>{13, 5}));

    EXPECT_EQ(Update(32948).GetCheck(), 0);
    EXPECT_TRUE(view.OnCmdMsg(32948));
    EXPECT_EQ(Update(32948).GetCheck(), 1);
    EXPECT_EQ(view.GetGridCtrl().GetItemText(1, 3), "vb5: N 1s");
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{5, 13}));

    // Reverse column order, and back with a second use.
    view.OnCmdMsg(32977);
    EXPECT_EQ(Update(32977).GetCheck(), 1);
    EXPECT_EQ(view.GetGridCtrl().GetColumn(1).title, "N 1s");
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{5, 13}));
    view.OnCmdMsg(32977);
    EXPECT_EQ(Update(32977).GetCheck(), 0);
    EXPECT_EQ(view.GetGridCtrl().GetColumn(1).title, "C 1s");

    // Headers clicked N then O become the first columns.
    view.GetGridCtrl().UserClickHeader(3);
    view.GetBrowser().KeyDown(17);
    view.GetGridCtrl().UserClickHeader(2);
    view.GetBrowser().KeyUp(17);
    view.OnCmdMsg(32999);
    EXPECT_EQ(view.GetGridCtrl().GetColumn(1).title, "N 1s");
    EXPECT_EQ(view.GetGridCtrl().GetColumn(2).title, "O 1s");
    EXPECT_EQ(file.GetExperiment().GetBrowserOrderState(), 1);
    EXPECT_TRUE(view.GetBrowser().GetHeaderClicks().empty());
    // Without header clicks only the order state goes back to 0.
    view.OnCmdMsg(32999);
    EXPECT_EQ(file.GetExperiment().GetBrowserOrderState(), 0);

    // Row-label edit mode: the file's, and the mode files made later start in.
    view.OnCmdMsg(32866);
    EXPECT_EQ(file.GetRowLabelMode(), 1);
    EXPECT_EQ(view.GetGridCtrl().GetColumn(0).title, "Sample Identifier");
    EXPECT_EQ(CVamasFile().GetRowLabelMode(), 1);
    view.OnCmdMsg(32866);
    EXPECT_EQ(CVamasFile().GetRowLabelMode(), 0);
}

TEST_F(BrowserGridViewTest, UpdateHandlersEnableWhatWorks)
{
    for (int id : {32948, 32969, 32977, 32929, 32930, 32866, 32910, 32909, 32820, 32832, 32917})
        EXPECT_TRUE(Update(id).IsEnabled()) << id;
    for (int id : {32829, 32830, 32907, 32811, 32950, 32900})
        EXPECT_FALSE(Update(id).IsEnabled()) << id;
    document.file = nullptr;
    EXPECT_FALSE(Update(32866).IsEnabled());
    EXPECT_TRUE(Update(32948).IsEnabled());
}

TEST_F(BrowserGridViewTest, SelectionCommandsByPropertyAndMatch)
{
    file.GetBlock(7)->InsertHistoryEntry(0, "smoothed");
    file.GetBlock(10)->InsertHistoryEntry(0, "smoothed");
    view.OnCmdMsg(33094);
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{7, 10}));
    // Nothing with regions: the selection is cleared and nothing selected.
    view.OnCmdMsg(32980);
    EXPECT_TRUE(view.GetSelectedBlocks().empty());

    // Matching species in every browser.
    CVamasFile other_file;
    BrowserGridViewMakeGridFile(other_file);
    FileDocument other_document;
    other_document.file = &other_file;
    CBrowserGridView other(&other_document);
    other.OnUpdate(nullptr, 0);
    other.GetBrowser().ClearSelection(true);
    view.GridLeftClick(2, 2, {});
    view.OnCmdMsg(32930);
    EXPECT_EQ(view.GetSelectedBlocks().size(), 6u);
    EXPECT_EQ(other.GetSelectedBlocks(), (std::vector<int>{1, 4, 7, 10, 13, 16}));
    // Each species in turn, in the order of the browser: O 1s before C 1s
    // here, so the O 1s blocks were picked first.
    other.GetBrowser().ClearSelection(true);
    view.GridLeftClick(0, 2, {});
    view.GridLeftClick(1, 1, {.ctrl = true});
    view.OnCmdMsg(32930);
    std::vector<int> picked;
    other.GetBrowser().GetSelectedBlocks(picked, true);
    EXPECT_EQ(picked, (std::vector<int>{1, 4, 7, 10, 13, 16, 0, 3, 6, 9, 12, 15}));
    view.OnCmdMsg(32929);
    EXPECT_EQ(other.GetSelectedBlocks().size(), 18u);
}

namespace {
// The spectrum view beside the browser: its active tile and what it was asked to show.
struct FakeSpectrumView : IBrowserSpectrumView {
    std::vector<int> active;
    std::vector<int> shown;
    bool overlaid = false;
    bool replaced = false;
    std::vector<int> saved_slots;
    void SaveTileList(int slot) override { saved_slots.push_back(slot); }
    void RestoreTileList(int) override {}
    void DisplayOnePerTile(const std::vector<int>& blocks, bool replace) override
    {
        shown = blocks;
        overlaid = false;
        replaced = replace;
    }
    void DisplayManyPerTile(const std::vector<int>& blocks, bool replace) override
    {
        shown = blocks;
        overlaid = true;
        replaced = replace;
    }
    void DisplayTilesByRow(const std::vector<int>& blocks) override
    {
        shown = blocks;
        by_row = true;
    }
    bool by_row = false;
    void RefreshAllTiles() override {}
    std::vector<int> GetActiveTileBlocks() override { return active; }
};
}  // namespace

// A rebuild shows the first row one block per tile, a row per tile when the
// document shows its second file.
TEST_F(BrowserGridViewTest, ARebuildShowsTheSecondFileARowPerTile)
{
    struct SecondFileDocument : FileDocument {
        int GetFileIndex() const override { return index; }
        int index = 0;
    };
    SecondFileDocument second;
    second.file = &file;
    CBrowserGridView browser(&second);
    FakeSpectrumView spectrum;
    browser.SetSpectrumView(&spectrum);
    browser.OnUpdate(nullptr, 0);
    EXPECT_EQ(spectrum.shown, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(spectrum.by_row);
    second.index = 1;
    browser.OnUpdate(nullptr, 0);
    EXPECT_TRUE(spectrum.by_row);
}

TEST_F(BrowserGridViewTest, StepsAndMovesFollowTheActiveTile)
{
    FakeSpectrumView spectrum;
    view.SetSpectrumView(&spectrum);

    // Select up from block 4 (O 1s, row 1): block 1 joins the selection of row 0.
    view.GetBrowser().ClearSelection(true);
    spectrum.active = {4};
    view.OnCmdMsg(32849);
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{1}));
    EXPECT_EQ(spectrum.shown, (std::vector<int>{1}));
    EXPECT_EQ(view.GetBrowser().GetRowEntry(0)->m_cells[1].m_mark, 1);
    // Twice onto the same neighbour toggles it off again.
    view.OnCmdMsg(32849);
    EXPECT_TRUE(view.GetSelectedBlocks().empty());
    // At the top of a column nothing happens at all.
    spectrum.shown.clear();
    spectrum.active = {1};
    view.OnCmdMsg(32849);
    EXPECT_TRUE(spectrum.shown.empty());

    // Moves: every block of the tile one place, staying at the edges.
    spectrum.active = {0, 17};
    view.OnCmdMsg(32846);  // down, replacing
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{3, 17}));
    EXPECT_EQ(spectrum.shown, (std::vector<int>{3, 17}));
    EXPECT_TRUE(spectrum.overlaid);
    EXPECT_TRUE(spectrum.replaced);
    spectrum.active = {3};
    view.OnCmdMsg(32967);  // up, keeping the tiles
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{0}));
    EXPECT_FALSE(spectrum.overlaid);
    EXPECT_FALSE(spectrum.replaced);
    spectrum.active = {5};
    view.OnCmdMsg(32844);  // right at the right edge stays
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{5}));
    view.OnCmdMsg(32843);
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{4}));

    // Without the O 1s block of row 1, moving left from its N 1s skips the
    // empty cell and up from row 2's O 1s skips row 1.
    file.GetBlock(4)->SetSpeciesLabel("Si");
    view.OnUpdate(nullptr, 0);
    spectrum.active = {5};
    view.OnCmdMsg(32843);
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{3}));
    spectrum.active = {7};
    view.OnCmdMsg(32845);
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{1}));

    // Display switches keep the spectrum view's tiles in slot 2.
    view.OnCmdMsg(32948);
    EXPECT_EQ(spectrum.saved_slots, (std::vector<int>{2}));

    // A rebuild shows the first row, one block per tile.
    view.OnUpdate(nullptr, 0);
    EXPECT_EQ(spectrum.shown, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(spectrum.by_row);
    view.SetSpectrumView(nullptr);
}

// A rebuild selects the first row and clears what other browsers had
// selected; the rebuild of a file opened for the command server shows its
// first row but leaves every selection, its own included, empty or as it was.
TEST_F(BrowserGridViewTest, RebuildsClearOtherBrowsersExceptForTheCommandServer)
{
    struct Shown : IBrowserSpectrumView {
        std::vector<int> shown;
        void SaveTileList(int) override {}
        void RestoreTileList(int) override {}
        void DisplayOnePerTile(const std::vector<int>& blocks, bool) override { shown = blocks; }
        void DisplayTilesByRow(const std::vector<int>&) override {}
        void DisplayManyPerTile(const std::vector<int>&, bool) override {}
        void RefreshAllTiles() override {}
        std::vector<int> GetActiveTileBlocks() override { return {}; }
    } spectrum;
    CVamasFile other_file;
    BrowserGridViewMakeGridFile(other_file);
    FileDocument other_document;
    other_document.file = &other_file;
    CBrowserGridView other(&other_document);
    other.SetSpectrumView(&spectrum);

    other.OnUpdate(nullptr, 0);
    other.GetBrowser().OnColumnClick(1);
    ASSERT_EQ(other.GetBrowser().GetHeaderClickCount(), 1);
    view.GetBrowser().SelectBlocks({0, 1, 2, 7}, false);
    app.m_server_opening_file = true;
    other.OnUpdate(nullptr, 0);
    app.m_server_opening_file = false;
    EXPECT_EQ(spectrum.shown, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(other.GetSelectedBlocks().empty());
    // Its header clicks are kept.
    EXPECT_EQ(other.GetBrowser().GetHeaderClickCount(), 1);
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{0, 1, 2, 7}));

    other.OnUpdate(nullptr, 0);
    EXPECT_EQ(other.GetSelectedBlocks(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(view.GetSelectedBlocks().empty());
}

// More than 150 distinct representatives are refused and change nothing;
// 150 are matched in every file.
TEST(BrowserMatchingAllFiles, AtMostOneHundredAndFiftyRepresentatives)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    for (const int species : {150, 151}) {
        CVamasFile file;
        file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
        file.SetNumberOfBlocks(species + 1);
        for (int i = 0; i <= species; ++i) {
            CVamasBlock& b = *file.GetBlock(i);
            b.SetNumberOfCorrespondingVariables(1);
            b.InitialiseOrdinates(3);
            // The last block repeats the first species in a second row.
            b.SetSpeciesLabel("E" + std::to_string(i % species));
            b.SetTransitionLabel("1s");
            b.SetExperimentalVariableValue(i < species ? 0.0 : 1.0);
        }
        FileDocument document;
        document.file = &file;
        CBrowserGridView view(&document);
        view.OnUpdate(nullptr, 0);
        ASSERT_EQ(view.GetSelectedBlocks().size(), static_cast<size_t>(species)) << "row 0 starts selected";
        const size_t messages = desktop->Messages().size();
        view.OnCmdMsg(32930);
        if (species > 150) {
            ASSERT_EQ(desktop->Messages().size(), messages + 1);
            EXPECT_EQ(desktop->Messages().back(), "Too many selected blocks!");
            EXPECT_EQ(view.GetSelectedBlocks().size(), static_cast<size_t>(species));
        } else {
            EXPECT_EQ(desktop->Messages().size(), messages);
            EXPECT_EQ(view.GetSelectedBlocks().size(), static_cast<size_t>(species + 1));
        }
    }
}

// The spectrum view marks the blocks its active tile shows at every press:
// the browser answers whether any cell looks different, and only then is it
// drawn again.
TEST_F(BrowserGridViewTest, MarkingTellsWhetherACellChanged)
{
    const qx::COLORREF red = qx::RGB(255, 0, 0), blue = qx::RGB(0, 0, 255);
    EXPECT_TRUE(view.MarkDisplayedBlocks({13}, {red}, false, true)) << "a first mark";
    EXPECT_FALSE(view.MarkDisplayedBlocks({13}, {red}, false, true)) << "the same mark again";
    EXPECT_TRUE(view.MarkDisplayedBlocks({13}, {blue}, false, true)) << "its colour";
    EXPECT_TRUE(view.MarkDisplayedBlocks({5, 13}, {red, blue}, false, true)) << "another block";
    const auto selected = [this](int block) {
        const std::vector<int> blocks = view.GetSelectedBlocks();
        return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
    };
    ASSERT_FALSE(selected(5) || selected(13));
    EXPECT_TRUE(view.MarkDisplayedBlocks({5, 13}, {red, blue}, true, false)) << "the marked cells selected";
    EXPECT_TRUE(selected(5) && selected(13));
    EXPECT_FALSE(view.MarkDisplayedBlocks({5, 13}, {red, blue}, false, false));
    EXPECT_TRUE(view.MarkDisplayedBlocks({5, 13}, {red, blue}, true, true)) << "deselected";
    EXPECT_FALSE(selected(5) || selected(13));
    EXPECT_TRUE(view.MarkDisplayedBlocks({}, {}, false, true)) << "the marks cleared";
    EXPECT_FALSE(view.MarkDisplayedBlocks({}, {}, false, true));
}
