/*
 * Exercises the model of a list control without a window: hits, rectangles, paging and scrolling
 * are worked out from the client size, row height, header height and column widths set as plain
 * numbers. MakeTable builds a shared table, adding columns before rows and setting the geometry
 * that hit tests and paging depend on. Clicks then change the selection and reach the owner
 * through callbacks, while a selection made by code stays silent. The last test measures texts in
 * a recording draw context to fit the columns.
 */
#include "platform/ListCtrl.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using qx::CPoint;
using qx::CRect;
using qx::CSize;

// Three columns of 50, 100 and 60 pixels, rows of 20 under a 24-pixel header,
// a client area of 150 x 124: five rows per page.
void MakeTable(qx::CListCtrl& list, int rows)
{
    list.InsertColumn(0, "Name", qx::ListAlign::Left, 50);
    list.InsertColumn(1, "Position", qx::ListAlign::Centre, 100);
    list.InsertColumn(2, "Area", qx::ListAlign::Right, 60);
    list.SetViewGeometry(CSize(150, 124), 20, 24);
    for (int i = 0; i < rows; ++i) {
        const int row = list.InsertItem(i, "row" + std::to_string(i));
        // Column 1 stays empty. The tens in column 2 tell its cells apart when columns are
        // deleted.
        list.SetItemText(row, 2, std::to_string(i * 10));
    }
}

TEST(ListCtrl, HitTestsAndItemRectanglesFollowScrolling)
{
    qx::CListCtrl list;
    MakeTable(list, 12);
    EXPECT_EQ(list.GetCountPerPage(), 5);
    struct Case {
        CPoint point;
        int row;
        int column;
        bool header;
    };
    // Columns start at x = 0, 50 and 150. A row is (y - 24) / 20, so y = 30 is row 0 and y = 123
    // is row 4. Below the client area the row is lost but the column still counts; left of it
    // there is neither.
    const Case cases[] = {
        {{10, 30}, 0, 0, false},  {{60, 30}, 0, 1, false}, {{149, 123}, 4, 1, false},
        {{10, 5}, -1, 0, true},   {{10, 200}, -1, 0, false}, {{-1, 30}, -1, -1, false},
    };
    for (const Case& c : cases) {
        const qx::ListHit hit = list.HitTest(c.point);
        EXPECT_EQ(hit.row, c.row) << c.point.x << "," << c.point.y;
        EXPECT_EQ(hit.column, c.column) << c.point.x << "," << c.point.y;
        EXPECT_EQ(hit.on_header, c.header) << c.point.x << "," << c.point.y;
    }
    // Row 9 becomes the last of five visible rows, which puts row 9 - 5 + 1 = 5 at the top.
    list.EnsureVisible(9);
    EXPECT_EQ(list.GetTopIndex(), 5);
    EXPECT_EQ(list.HitTest(CPoint(10, 30)).row, 5);
    list.SetScrollX(1000);
    EXPECT_EQ(list.GetScrollX(), 60) << "210 wide in 150";
    // Scrolled by 60, x = 10 in the client is x = 70 in the table, inside column 1.
    EXPECT_EQ(list.HitTest(CPoint(10, 30)).column, 1);
    // Column 2 starts at 150, less the 60 scrolled, so at 90. Row 5 is the top row and sits right
    // under the header.
    EXPECT_EQ(list.GetSubItemRect(5, 2), CRect(90, 24, 150, 44));
    // Twelve rows less a page of five leave 7 as the last top row.
    list.SetTopIndex(100);
    EXPECT_EQ(list.GetTopIndex(), 7) << "the last page stays full";
}

TEST(ListCtrl, SelectionByClicksWithShiftAndCtrl)
{
    qx::CListCtrl list;
    MakeTable(list, 8);
    int notified = 0;
    list.on_selection_changed = [&] { ++notified; };
    // The plain click also sets the row from which the Shift click below extends the range.
    list.ClickRow(2);
    list.ClickRow(5, true, false);   // Shift: range 2..5
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2, 3, 4, 5}));
    list.ClickRow(3, false, true);   // Ctrl: toggle 3 off
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2, 4, 5}));
    list.ClickRow(7);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{7}));
    EXPECT_EQ(list.GetFocusedRow(), 7);
    EXPECT_EQ(notified, 4);
    list.SetSelected(1, true);  // by code: no notification
    EXPECT_EQ(notified, 4);
    // Without an argument the search starts at the first row; with one it starts after that row,
    // so passing each result back in walks the selection.
    EXPECT_EQ(list.GetNextSelected(), 1);
    EXPECT_EQ(list.GetNextSelected(1), 7);

    qx::CListCtrl single;
    single.single_select = true;
    MakeTable(single, 4);
    single.ClickRow(1);
    // With single_select on, Ctrl does not add to the selection: row 3 replaces row 1.
    single.ClickRow(3, false, true);
    EXPECT_EQ(single.GetSelectedRows(), std::vector<int>{3});
}

TEST(ListCtrl, MouseEventsCarryTheHitAndRightClickSelectsAnUnselectedRow)
{
    qx::CListCtrl list;
    MakeTable(list, 6);
    std::vector<qx::ListMouseEvent> events;
    list.on_mouse = [&](const qx::ListMouseEvent& e) { events.push_back(e); };
    int clicked_column = -1;
    list.on_column_click = [&](int c) { clicked_column = c; };
    // Gives the right click a selection to replace. ClickRow raises no mouse event, so the single
    // event counted below comes from Click.
    list.ClickRow(0);
    list.Click(CPoint(70, 50), qx::ListMouse::RightDown);  // row 1, column 1
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].hit.row, 1);
    EXPECT_EQ(events[0].hit.column, 1);
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{1});
    list.Click(CPoint(160, 10), qx::ListMouse::LeftUp);  // header, column 2 (x beyond client is still a column)
    list.Click(CPoint(120, 10), qx::ListMouse::LeftUp);
    EXPECT_EQ(clicked_column, 1);
}

TEST(ListCtrl, VirtualRowsTakeTheirTextsFromTheCallback)
{
    qx::CListCtrl list;
    list.virtual_rows = true;
    list.InsertColumn(0, "Processing Command", qx::ListAlign::Left, 300);
    list.on_get_text = [](int row, int column) { return "step " + std::to_string(row) + ":" + std::to_string(column); };
    // Virtual rows cannot be inserted one by one: the call returns -1, and SetItemCount alone sets
    // their number.
    EXPECT_EQ(list.InsertItem(0, "ignored"), -1);
    list.SetItemCount(20001);
    EXPECT_EQ(list.GetItemCount(), 20001);
    EXPECT_EQ(list.GetItemText(20000, 0), "step 20000:0");
    // The callback would make a text for any row, so the empty result shows that the range is
    // checked before it is called.
    EXPECT_EQ(list.GetItemText(20001, 0), "");
    list.ClickRow(3);
    list.ClickRow(6, true, false);
    EXPECT_EQ(list.GetSelectedRows().size(), 4u);
    // Rows 3 to 6 were selected; with two rows left none of them exists, so none may stay
    // selected.
    list.SetItemCount(2);
    EXPECT_TRUE(list.GetSelectedRows().empty());
}

TEST(ListCtrl, ColumnsResizeThroughTheOwnerAndKeepTheirTexts)
{
    qx::CListCtrl list;
    MakeTable(list, 3);
    std::pair<int, int> resized{-1, -1};
    list.on_column_resized = [&](int c, int w) { resized = {c, w}; };
    // A negative width is cut to 0 before the owner hears of it. The starting pair of -1 would
    // show that the callback was not called.
    list.ResizeColumn(1, -5);
    EXPECT_EQ(resized, (std::pair<int, int>{1, 0}));

    // Deleting column 0 moves "Area" from index 2 to 1, where row 1 holds 1 * 10.
    list.DeleteColumn(0);
    EXPECT_EQ(list.GetItemText(1, 1), "10") << "texts move with their columns";
}

}  // namespace

#include "platform/headless/RecordingDrawContext.h"

namespace {

// Columns as wide as their titles and widest texts (in the measuring
// context), the client width left over to the last column, which keeps its
// content's width when the window narrows.
TEST(ListCtrl, ColumnsFitTheirContentAndTheLastTakesTheRest)
{
    qx::CListCtrl list;
    MakeTable(list, 3);
    list.SetItemText(1, 1, "1216.6000");
    list.SetItemText(2, 2, "12345678901234567890");
    list.SetViewGeometry(CSize(1920, 600), 20, 24);
    qx::CRecordingDrawContext dc;
    // The expected widths are multiples of one character's width, which relies on this context
    // measuring every character alike.
    const int w = dc.GetTextExtent("x").cx;
    // The 16 is added to titles and the 14 to cell texts, and the wider sum wins: column 0 takes
    // 4w + 16 over 4w + 14.
    list.FitColumnsToContent(dc, 16, 14);
    EXPECT_EQ(list.GetColumnWidth(0), 4 * w + 16) << "the title \"Name\" with its margin against \"row2\"";
    EXPECT_EQ(list.GetColumnWidth(1), 9 * w + 14) << "the value is wider than \"Position\"";
    EXPECT_EQ(list.GetColumnWidth(2), 1920 - list.GetColumnWidth(0) - list.GetColumnWidth(1)) << "the rest";
    EXPECT_EQ(list.GetTotalWidth(), 1920);

    list.SetViewGeometry(CSize(2400, 600), 20, 24);
    list.StretchLastColumn();
    EXPECT_EQ(list.GetTotalWidth(), 2400);
    list.SetViewGeometry(CSize(100, 600), 20, 24);
    list.StretchLastColumn();
    EXPECT_EQ(list.GetColumnWidth(2), 20 * w + 14) << "never narrower than its content";

    // Scrolled to the far right, a refit to narrower texts keeps the view on the columns.
    list.SetScrollX(100000);
    // The view has to be at its far right before the refit, or the later check on the scroll
    // position would prove nothing.
    ASSERT_EQ(list.GetScrollX(), list.GetTotalWidth() - 100);
    list.SetItemText(2, 2, "1");
    list.FitColumnsToContent(dc, 16, 14);
    // The old total was (4w + 16) + (9w + 14) + (20w + 14) = 33w + 44; the shorter text in column
    // 2 must bring it below that.
    EXPECT_LT(list.GetTotalWidth(), 33 * w + 44);
    EXPECT_EQ(list.GetScrollX(), std::max(0, list.GetTotalWidth() - 100)) << "no blank band past the last column";

    // Only the rows asked for are measured.
    list.SetItemText(2, 1, std::string(40, 'y'));
    // The final 2 limits measuring to rows 0 and 1. The 40 letters in row 2 are passed over, and
    // the nine characters in row 1 still set the width.
    list.FitColumnsToContent(dc, 16, 14, 2);
    EXPECT_EQ(list.GetColumnWidth(1), 9 * w + 14);
}

}  // namespace
