// The grid of the block browser as a model: stored and virtual rows, cell
// selection, in-place editing, sort arrows.
#include "platform/GridCtrl.h"

#include <gtest/gtest.h>

namespace {

// Columns come first, then the row count, then the texts, since a cell must exist before it can
// hold one. Only column 0 is filled, so the other cells read as empty, and only column 1 can be
// edited.
qx::CGridCtrl MakeGrid()
{
    qx::CGridCtrl grid;
    grid.InsertColumn({"Block", 120, false, false});
    grid.InsertColumn({"Comment", 200, true, false});
    grid.InsertColumn({"Area", 80, false, true});
    grid.SetRowCount(4);
    for (int r = 0; r < 4; ++r)
        grid.SetItemText(r, 0, "C 1s/" + std::to_string(r + 1));
    return grid;
}

TEST(GridCtrl, StoredAndVirtualRows)
{
    qx::CGridCtrl grid = MakeGrid();
    EXPECT_EQ(grid.GetItemText(2, 0), "C 1s/3");
    EXPECT_EQ(grid.GetItemText(2, 1), "");
    EXPECT_EQ(grid.GetItemText(9, 0), "") << "outside the grid";
    // Shrinking the grid puts row 2 outside it, so the text "C 1s/3" read above is now empty.
    grid.SetRowCount(2);
    EXPECT_EQ(grid.GetItemText(2, 0), "");
    int asked = 0;
    // Once set, the callback supplies the texts in place of the stored ones. The counter would
    // show a SetRowCount that walks through the rows.
    grid.cell_text = [&](int row, int col) {
        ++asked;
        return std::to_string(row) + ":" + std::to_string(col);
    };
    grid.SetRowCount(5'000'000);
    EXPECT_EQ(asked, 0) << "virtual rows are asked for when shown";
    EXPECT_EQ(grid.GetItemText(4'999'999, 2), "4999999:2");
}

TEST(GridCtrl, SelectionOfCellRangesAndFocus)
{
    qx::CGridCtrl grid = MakeGrid();
    int changes = 0;
    grid.on_selection_changed = [&] { ++changes; };
    // A range is row, column, row, column. The corners may come in any order and are stored top
    // left first, so {3, 2, 1, 0} becomes {1, 0, 3, 2}.
    grid.UserSetSelection({{3, 2, 1, 0}});  // dragged up and left
    EXPECT_EQ(grid.GetSelection(), (std::vector<qx::CellRange>{{1, 0, 3, 2}}));
    EXPECT_EQ(grid.GetFocusRow(), 1);
    grid.UserSetSelection({{3, 2, 1, 0}, {0, 1, 0, 1}});
    EXPECT_EQ(grid.GetSelection(), (std::vector<qx::CellRange>{{1, 0, 3, 2}, {0, 1, 0, 1}}));
    // One notification per call, not per range: two calls with three ranges between them give 2.
    EXPECT_EQ(changes, 2);
    // Row 7 and column 9 are cut to the last row, 3, and the last column, 2.
    grid.UserSetSelection({{2, 0, 7, 9}});
    EXPECT_EQ(grid.GetSelection(), (std::vector<qx::CellRange>{{2, 0, 3, 2}})) << "clipped to the grid";
    // Losing a row also trims the selection already made: its bottom goes from 3 to 2.
    grid.SetRowCount(3);
    EXPECT_EQ(grid.GetSelection(), (std::vector<qx::CellRange>{{2, 0, 2, 2}}));
}

TEST(GridCtrl, InPlaceEditingAndSortArrows)
{
    qx::CGridCtrl grid = MakeGrid();
    EXPECT_FALSE(grid.UserBeginEdit(0, 0)) << "column not editable";
    ASSERT_TRUE(grid.UserBeginEdit(1, 1));
    EXPECT_TRUE(grid.UserEndEdit("etched 30 s", true));
    EXPECT_EQ(grid.GetItemText(1, 1), "etched 30 s");
    ASSERT_TRUE(grid.UserBeginEdit(1, 1));
    EXPECT_FALSE(grid.UserEndEdit("lost", false)) << "Escape";
    EXPECT_EQ(grid.GetItemText(1, 1), "etched 30 s");
    // The handler's return value decides whether the text is stored. A refusal still closes the
    // editor, as IsEditing shows below.
    grid.on_end_edit = [](int, int, const std::string& text) { return !text.empty(); };
    ASSERT_TRUE(grid.UserBeginEdit(2, 1));
    EXPECT_FALSE(grid.UserEndEdit("", true)) << "refused by the handler";
    EXPECT_FALSE(grid.IsEditing());

    std::vector<std::pair<int, qx::SortOrder>> sorts;
    grid.on_sort = [&](int col, qx::SortOrder order) { sorts.emplace_back(col, order); };
    // A repeated click on a column turns ascending into descending; a click on another column
    // starts again at ascending.
    grid.UserClickHeader(2);
    grid.UserClickHeader(2);
    grid.UserClickHeader(0);
    EXPECT_EQ(sorts, (std::vector<std::pair<int, qx::SortOrder>>{
                         {2, qx::SortOrder::Ascending}, {2, qx::SortOrder::Descending}, {0, qx::SortOrder::Ascending}}));
    EXPECT_EQ(grid.GetSortColumn(), 0);
}

}  // namespace

namespace {

TEST(GridCtrl, SelfSortOrdersStoredRowsByNumberThenText)
{
    qx::CGridCtrl grid;
    grid.InsertColumn({"Name"});
    grid.InsertColumn({"Value"});
    // Compared as texts, "10" would come before "9.5", and "-1e3" counts as a number only if its
    // exponent is read. The letters in column 0 name the rows, so names() shows the new order at a
    // glance.
    const char* rows[][2] = {{"a", "10"}, {"b", "x"}, {"c", "9.5"}, {"d", "-1e3"}, {"e", "10"}, {"f", "abc"}};
    grid.SetRowCount(6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 2; ++c)
            grid.SetItemText(r, c, rows[r][c]);
    const auto names = [&] {
        std::string s;
        for (int r = 0; r < grid.GetRowCount(); ++r)
            s += grid.GetItemText(r, 0);
        return s;
    };
    grid.SelectRange({0, 0, 1, 1});
    grid.SelectRange({2, 0, 2, 0}, true);  // the focus on "c"
    std::vector<std::pair<int, qx::SortOrder>> sorted;
    grid.on_sort = [&](int col, qx::SortOrder order) { sorted.emplace_back(col, order); };

    // This click moves no row but still sets the column and order and calls on_sort. That is why
    // the next click is descending and three calls are counted at the end.
    grid.UserClickHeader(1);
    EXPECT_EQ(names(), "abcdef") << "self-sorting is off by default";
    grid.SetSelfSort(true);
    grid.UserClickHeader(1);  // the second click on the column: descending
    EXPECT_EQ(names(), "bfaecd") << "texts, then numbers, each reversed; equal values keep their order";
    // The two tens make this more than the last order turned round: reversing "bfaecd" would put e
    // before a.
    grid.UserClickHeader(1);
    EXPECT_EQ(names(), "dcaefb") << "numbers by value, then texts; a before e (both 10)";
    EXPECT_EQ(grid.GetItemText(0, 1), "-1e3");
    EXPECT_EQ(grid.GetItemText(grid.GetFocusRow(), 0), "c") << "the focus follows its row";
    // The ranges are dropped by the sort, whereas the focus moves along with its row.
    EXPECT_TRUE(grid.GetSelection().empty());
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted.back(), std::make_pair(1, qx::SortOrder::Ascending));

    // Virtual rows are the owner's to sort; a cell being edited blocks it.
    grid.cell_text = [](int row, int) { return std::to_string(9 - row); };
    // With the callback set, row 0 still reads 9 - 0 = "9". The stored rows stay put as well, or
    // the last check would find them sorted by name.
    grid.UserClickHeader(0);
    EXPECT_EQ(grid.GetItemText(0, 0), "9");
    grid.cell_text = nullptr;
    grid.InsertColumn({"Edit", 80, true});
    ASSERT_TRUE(grid.UserBeginEdit(0, 2));
    // A sort by name would give "fedcba"; with the editor open on row 0 the order must not change
    // under it.
    grid.SortRows(0, qx::SortOrder::Descending);
    EXPECT_EQ(names(), "dcaefb");
}

}  // namespace
