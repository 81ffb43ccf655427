// The browser grid built from a file, the selection changes and the
// selection queries: a grid, a sequence of clicks, the blocks in order.
#include "browser/BrowserCalcResolver.h"
#include "browser/BrowserView.h"
#include "calculator/ops/CalcFileSource.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include "BrowserTestFiles.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using browser_test::FileDocument;

// Checks how CBrowserView arranges a file's blocks into rows and columns and how its selection,
// marks and queries follow from that layout. The view reaches the file through the document, so
// SetUp fills the file, hands it to the document and then rebuilds; a test that changes label
// values has to rebuild again before it queries. Queries write block numbers into the caller's
// vector, where -1 stands for an empty cell or closes a group.
class BrowserGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Twenty blocks give six full rows (0 to 17) and a seventh with 18 and 19; `true` adds the
        // row number to the identifiers, so cell texts such as "C 1s/0" tell the rows apart.
        browser_test::MakeGridFile(file, 20, true);
        document.file = &file;
        view.Rebuild();
    }
    // Declared first, so the settings scope opens before the file and the view exist and closes
    // after both are gone.
    CScopedSettings settings;
    CVamasFile file;
    FileDocument document;
    // Constructed while document.file is still null, so it has no blocks to show until SetUp
    // rebuilds. Declared after the document it points to, it is also destroyed before it.
    CBrowserView view{&document};
};

}  // namespace

TEST_F(BrowserGrid, BuildsRowsByLabelValueAndColumnsByRegion)
{
    // Twenty is the number of blocks, not of rows; the seven rows in use are counted separately.
    EXPECT_EQ(view.GetRowArraySize(), 20);
    EXPECT_EQ(view.GetNumberOfRows(), 7);
    std::vector<int> blocks;
    // The result is the one-based row number: block 4 lies in row 4 / 3 = 1 and gives 2. An
    // unknown block gives 0 and an emptied list.
    EXPECT_EQ(view.GetRowBlocks(4, blocks), 2);
    EXPECT_EQ(blocks, (std::vector<int>{3, 4, 5}));
    // The last row has an empty middle cell.
    EXPECT_EQ(view.GetRowBlocks(19, blocks), 7);
    EXPECT_EQ(blocks, (std::vector<int>{18, -1, 19}));
    EXPECT_EQ(view.GetColumnBlocks(19, blocks), 1);
    EXPECT_EQ(blocks, (std::vector<int>{2, 5, 8, 11, 14, 17, 19}));
    EXPECT_EQ(view.GetRowBlocks(99, blocks), 0);
    EXPECT_TRUE(blocks.empty());

    // The rebuild selects the first row and marks its first cell.
    EXPECT_EQ(view.GetSelectedBlocks(blocks, false), 3);
    EXPECT_EQ(blocks, (std::vector<int>{0, 1, 2}));
    const CBrowserItem* first = view.GetRowEntry(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_cells[0].m_mark, 1);
    EXPECT_EQ(first->m_cells[0].m_mark_colour, qx::RGB(255, 0, 0));
    EXPECT_EQ(first->m_cells[0].m_text, "C 1s/0");
    EXPECT_EQ(first->m_cells[0].m_row_label, "0");
}

TEST_F(BrowserGrid, DuplicateKeyAndRegionGoToASecondRow)
{
    // Block 3 now has the key of block 0, whose C 1s cell is taken, so it opens a row of its own.
    // Blocks 4 and 5 keep 10 s and form the next row with an empty C 1s cell.
    file.GetBlock(3)->SetExperimentalVariableValue(0.0);  // a second C 1s at 0 s
    view.Rebuild();
    std::vector<int> blocks;
    EXPECT_EQ(view.GetRowBlocks(3, blocks), 2);
    EXPECT_EQ(blocks, (std::vector<int>{3, -1, -1}));
    EXPECT_EQ(view.GetRowEntry(3)->m_cells[0].m_row_label, "0");
    EXPECT_EQ(view.GetRowBlocks(4, blocks), 3);
    EXPECT_EQ(blocks, (std::vector<int>{-1, 4, 5}));
}

// 600 label values in C 1s, then the same values again in O 1s: each O 1s
// block joins the row its value made 600 blocks earlier. A rebuild of a
// changed file reuses the old rows without leaving stale cells behind.
TEST(BrowserBuild, KeysSeenLongBeforeFindTheirRowAndRebuildsStartClean)
{
    CScopedSettings settings;
    CVamasFile file;
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(1200);
    for (int i = 0; i < 1200; ++i) {
        CVamasBlock& b = *file.GetBlock(i);
        b.SetSpeciesLabel(i < 600 ? "C" : "O");
        b.SetTransitionLabel("1s");
        b.SetBlockIdentifier(i < 600 ? "C 1s" : "O 1s");
        // Blocks 500 and 1100 both get the value 500 and so share row number 501.
        b.SetExperimentalVariableValue(i % 600);
    }
    FileDocument document;
    document.file = &file;
    CBrowserView view(&document);
    view.Rebuild();
    EXPECT_EQ(view.GetNumberOfRows(), 600);
    std::vector<int> blocks;
    EXPECT_EQ(view.GetRowBlocks(1100, blocks), 501);
    EXPECT_EQ(blocks, (std::vector<int>{500, 1100}));

    // Every O 1s value now differs: 1200 rows, the O 1s rows with an empty C cell.
    for (int i = 600; i < 1200; ++i)
        file.GetBlock(i)->SetExperimentalVariableValue(i);
    // Block 1100 now has the value 1100, which no C 1s block has, and moves from row number 501 to
    // 1101. The O 1s cell it leaves beside block 500 must end up with neither block nor text.
    view.Rebuild();
    EXPECT_EQ(view.GetNumberOfRows(), 1200);
    EXPECT_EQ(view.GetRowBlocks(1100, blocks), 1101);
    EXPECT_EQ(blocks, (std::vector<int>{-1, 1100}));
    EXPECT_EQ(view.GetRowBlocks(500, blocks), 501);
    EXPECT_EQ(blocks, (std::vector<int>{500, -1}));
    EXPECT_EQ(view.GetRowEntry(500)->m_cells[1].m_text, "");
    // The rebuild selects the first row, where block 0 is the one filled cell, so the count is 1
    // and not 2.
    EXPECT_EQ(view.GetSelectedBlocks(blocks, false), 1);
}

TEST_F(BrowserGrid, ClickSequencesGiveBlocksInGridAndSelectionOrder)
{
    using Step = std::function<void(CBrowserView&)>;
    // With `true` a block that is already selected gets deselected; with `false`, as in `pick`, it
    // stays selected and moves to the end of the selection order. The inner lambda copies b
    // because the step runs after this call has returned.
    auto click = [](int b) { return Step([b](CBrowserView& v) { v.SelectBlocks({b}, true); }); };
    auto pick = [](int b) { return Step([b](CBrowserView& v) { v.SelectBlocks({b}, false); }); };
    // Zero-based and inclusive: rows a to r2 and columns c to d, with the corners in either order.
    auto range = [](int a, int r2, int c, int d) {
        return Step([=](CBrowserView& v) { v.SelectRange(a, r2, c, d); });
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> grid_order;
        std::vector<int> selection_order;
    };
    // In the inverting case, rows 2 to 5 by columns 0 and 1 cover 6, 7, 9, 10, 12, 13, 15 and 16;
    // the click had selected 10, so it drops out and the other seven remain. A range that reaches
    // row 7 changes nothing, not even in its valid rows, since the last row is 6.
    const std::vector<Case> cases = {
        {"three clicks in one row", {click(8), click(6), click(7)}, {6, 7, 8}, {8, 6, 7}},
        {"a second click deselects", {click(8), click(6), click(8)}, {6}, {6}},
        {"reselecting moves to the end", {click(3), click(9), pick(3)}, {3, 9}, {9, 3}},
        {"clicks across rows", {click(14), click(1), click(19)}, {1, 14, 19}, {14, 1, 19}},
        {"range inverts the middle rows", {click(10), range(2, 5, 0, 1)}, {6, 7, 9, 12, 13, 15, 16}, {6, 7, 9, 12, 13, 15, 16}},
        {"range with reversed corners", {range(6, 5, 2, 0)}, {15, 16, 17, 18, 19}, {15, 16, 17, 18, 19}},
        {"range outside the rows does nothing", {click(4), range(0, 7, 0, 2)}, {4}, {4}},
        {"empty cells are never selected", {click(1), range(6, 6, 1, 1)}, {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one view, and the rebuild in SetUp has already selected row 0.
        view.ClearSelection(true);
        for (const Step& step : c.steps)
            step(view);
        std::vector<int> blocks;
        EXPECT_EQ(view.GetSelectedBlocks(blocks, false), static_cast<int>(c.grid_order.size()));
        EXPECT_EQ(blocks, c.grid_order);
        view.GetSelectedBlocks(blocks, true);
        EXPECT_EQ(blocks, c.selection_order);
    }
}

TEST_F(BrowserGrid, NothingSelectedLeavesTheCallersListAlone)
{
    view.ClearSelection(true);
    // The two values show that a query without a result keeps the old contents, so a caller must
    // go by the returned count and not by the vector's size.
    std::vector<int> blocks = {42, 43};
    EXPECT_EQ(view.GetSelectedBlocks(blocks, true), 0);
    EXPECT_EQ(blocks, (std::vector<int>{42, 43}));
    for (const auto& row : view.GetRows()) {
        if (!row)
            continue;
        for (const auto& cell : row->m_cells)
            EXPECT_EQ(cell.m_row_highlight, 0);
    }
}

TEST_F(BrowserGrid, QueriesByRowAndByColumn)
{
    view.ClearSelection(true);
    view.SelectBlocks({7, 0, 2, 8, 19}, false);
    std::vector<int> blocks;
    // Here -1 closes each group: 0 and 2 from row 0, 7 and 8 from row 2, 19 from row 6. Rows
    // without a selected block add no group.
    EXPECT_EQ(view.GetSelectedBlocksByRow(blocks), 0);
    EXPECT_EQ(blocks, (std::vector<int>{0, 2, -1, 7, 8, -1, 19, -1}));
    EXPECT_EQ(view.GetSelectedBlocksByColumn(blocks), 3);
    EXPECT_EQ(blocks, (std::vector<int>{0, -1, 7, -1, 2, 8, 19, -1}));
    // Block 6 is not selected itself; it just names its row, and the result 3 is that row's
    // one-based number.
    EXPECT_EQ(view.GetSelectedBlocksInRow(6, blocks), 3);
    EXPECT_EQ(blocks, (std::vector<int>{7, 8}));
    EXPECT_EQ(view.GetSelectedBlocksInColumn(5, blocks), 1);
    EXPECT_EQ(blocks, (std::vector<int>{2, 8, 19}));
    // This query takes the zero-based row number, returns a count and leaves out the empty cell,
    // unlike GetRowBlocks(19) with its {18, -1, 19}.
    EXPECT_EQ(view.GetRowNumberBlocks(6, blocks), 2);
    EXPECT_EQ(blocks, (std::vector<int>{18, 19}));

    // Selecting one cell highlights its whole row, empty cells included.
    const CBrowserItem* last = view.GetRowEntry(18);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_cells[1].m_row_highlight, 1);
    EXPECT_EQ(last->m_cells[1].m_column, -1);
}

TEST_F(BrowserGrid, ColumnTogglesMatchesAndMarks)
{
    std::vector<int> blocks;
    view.ClearSelection(true);
    // On an empty selection, mode 2 takes column 1 in rows 0, 2 and 4. Mode 1 then leaves rows 1,
    // 3 and 5 selected instead; the empty cell of row 6 appears in neither result.
    view.ToggleColumnCells(1, 2);
    view.GetSelectedBlocks(blocks, false);
    EXPECT_EQ(blocks, (std::vector<int>{1, 7, 13}));
    view.ToggleColumnCells(1, 1);
    view.GetSelectedBlocks(blocks, false);
    EXPECT_EQ(blocks, (std::vector<int>{4, 10, 16}));
    view.ToggleColumnCells(1, 0);
    EXPECT_EQ(view.GetSelectedBlocks(blocks, false), 3);

    view.SelectAll(false);
    // Three blocks against two colours leave nothing selected, while the next call, with two of
    // each, selects both its blocks.
    EXPECT_EQ(view.MarkBlocksWithColours({9, 2, 4}, {qx::RGB(1, 2, 3), qx::RGB(4, 5, 6)}, true, false), 2);
    EXPECT_EQ(view.GetSelectedBlocks(blocks, false), 0);
    view.MarkBlocksWithColours({9, 2}, {qx::RGB(1, 2, 3), qx::RGB(4, 5, 6)}, true, false);
    // Colours go by position in the list, so block 2 gets the second one. The mark numbers do not
    // follow the list: block 2 has 1 and block 9 has 2.
    EXPECT_EQ(view.GetRowEntry(0)->m_cells[2].m_mark, 1);
    EXPECT_EQ(view.GetRowEntry(0)->m_cells[2].m_mark_colour, qx::RGB(4, 5, 6));
    EXPECT_EQ(view.GetRowEntry(9)->m_cells[0].m_mark, 2);
    EXPECT_EQ(view.GetRowEntry(9)->m_cells[0].m_mark_colour, qx::RGB(1, 2, 3));
    EXPECT_EQ(view.GetRowEntry(0)->m_cells[0].m_mark, 0);
    EXPECT_EQ(view.GetSelectedBlocks(blocks, false), 2);
}

TEST_F(BrowserGrid, MatchingSelectsOrDeselectsTheMatchingCellsOnly)
{
    // The grid is not rebuilt after these edits, so matching has to see the identifiers as they
    // are now. Block 10 tests leading spaces, which are skipped, and block 3 a "%" that is not at
    // the start and must not match.
    file.GetBlock(4)->SetBlockIdentifier("%O 1s");
    file.GetBlock(10)->SetBlockIdentifier("  &O 1s");
    file.GetBlock(3)->SetBlockIdentifier("C 1s %");
    std::vector<int> blocks;
    view.ClearSelection(true);
    // Mode 0: the species and transition of the reference (block 1, O 1s).
    EXPECT_EQ(view.SelectMatchingBlocks(true, file.GetBlock(1), 0), view.GetRowArraySize());
    view.GetSelectedBlocks(blocks, false);
    EXPECT_EQ(blocks, (std::vector<int>{1, 4, 7, 10, 13, 16}));
    // Mode 3: each cell's own identifier begins with "%" or "&".
    view.SelectMatchingBlocks(false, file.GetBlock(0), 3);
    view.GetSelectedBlocks(blocks, false);
    EXPECT_EQ(blocks, (std::vector<int>{1, 7, 13, 16}));
    view.ClearSelection(true);
    view.SelectMatchingBlocks(true, file.GetBlock(0), 3);
    view.GetSelectedBlocks(blocks, false);
    EXPECT_EQ(blocks, (std::vector<int>{4, 10}));
}

TEST(BrowserCells, SelectionNumberWrapsAndOptionsFollowTheRules)
{
    // Selecting on to the last number, then once more, wraps to 1.
    CBrowserColumn a, b;
    a.Select();
    ASSERT_GE(a.m_selection, 1);
    // The count is shared between cells and may have been advanced by earlier tests, so the loop
    // starts from the number just received instead of assuming 1.
    for (int n = a.m_selection; n < 100000000; ++n)
        a.Select();
    b.Select();
    EXPECT_EQ(a.m_selection, 100000000);
    EXPECT_EQ(b.m_selection, 1);

    CBrowserView view;
    view.SetColumnOrder(4);
    EXPECT_EQ(view.GetColumnOrder(), 4);
    // Order 4 and the sample display exclude each other: switching the display on puts the order
    // back to 1, and choosing order 4 below leaves the three display options off. Order 3 survives
    // the same toggle.
    view.ToggleShowSampleId();
    EXPECT_TRUE(view.GetShowSampleId());
    EXPECT_EQ(view.GetColumnOrder(), 1);
    view.SetColumnOrder(3);
    view.ToggleShowSampleId();
    EXPECT_EQ(view.GetColumnOrder(), 3);
    // Choosing the order already in force returns to order 1.
    view.SetColumnOrder(3);
    EXPECT_EQ(view.GetColumnOrder(), 1);
    view.ToggleShowBlockOrder();
    view.ToggleShowExpVariable();
    view.SetColumnOrder(4);
    EXPECT_FALSE(view.GetShowBlockOrder());
    EXPECT_FALSE(view.GetShowExpVariable());
    EXPECT_FALSE(view.GetShowSampleId());
}

TEST_F(BrowserGrid, CalculatorNamesBlocksOfTheActiveBrowsersFile)
{
    CBrowserCalcResolver& resolver = CBrowserCalcResolver::Instance();
    // Created before a view is active, yet usable later: the source looks up the active view at
    // BeginLookup, not at construction.
    CCalcFileSource source = CCalcFileSource::ActiveBrowser();
    resolver.SetActiveView(nullptr);
    EXPECT_FALSE(source.BeginLookup());

    resolver.SetActiveView(&view);
    ASSERT_TRUE(source.BeginLookup());
    EXPECT_TRUE(source.HasBlock(19));
    EXPECT_FALSE(source.HasBlock(20));

    // An override file takes the place of the browser's, but only while a
    // browser file exists.
    CVamasFile other;
    other.SetNumberOfBlocks(25);
    CCalcFileSource with_override = CCalcFileSource::ActiveBrowser(&other);
    ASSERT_TRUE(with_override.BeginLookup());
    EXPECT_TRUE(with_override.HasBlock(24));
    document.file = nullptr;
    EXPECT_FALSE(with_override.BeginLookup());
    EXPECT_FALSE(source.BeginLookup());
    // Restored so that the lookup through `closing` can succeed, and so that the last failure
    // comes from the missing view and not from a missing file.
    document.file = &file;

    {
        // The resolver outlives this view, so destroying the view has to clear the active pointer.
        // It becomes null and does not fall back to the fixture's view.
        CBrowserView closing(&document);
        resolver.SetActiveView(&closing);
        EXPECT_TRUE(source.BeginLookup());
    }
    EXPECT_EQ(resolver.GetActiveView(), nullptr);
    EXPECT_FALSE(source.BeginLookup());
}

TEST_F(BrowserGrid, EmptyFileOrNoFileGivesAnEmptyConsistentGrid)
{
    file.SetNumberOfBlocks(0);
    view.Rebuild();
    // Starting with an entry makes the final check count: the list can end up empty only if a
    // query clears it.
    std::vector<int> blocks = {5};
    EXPECT_EQ(view.GetRowArraySize(), 0);
    EXPECT_EQ(view.GetSelectedBlocks(blocks, false), 0);
    EXPECT_EQ(view.SelectRange(0, 0, 0, 0), 0);
    EXPECT_EQ(view.GetSelectedBlocksByColumn(blocks), 0);
    EXPECT_TRUE(blocks.empty());

    document.file = nullptr;
    view.Rebuild();
    EXPECT_EQ(view.GetRowArraySize(), 0);
}
