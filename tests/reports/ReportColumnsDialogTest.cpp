/*
 * Drives the dialog that edits the columns of a standard report, by choosing rows and clicking
 * buttons as a user would. A configuration goes in before the dialog is initialised, the edits
 * work on the list's own array of keyword codes, and the result is copied out at the end. The
 * selected row decides where an edit lands and moves with it.
 */
#include "reports/StdReportTABSpacedASCII.h"

#include "quant_report/StandardReportColumns.h"

#include <gtest/gtest.h>

TEST(ReportColumnsDialog, InsertAndDelete)
{
    CStdReportTABSpacedASCII dialog;
    // Each code equals its position, so any shift caused by an insert can be read from the
    // numbers.
    std::vector<int> columns(14);
    for (int i = 0; i < 14; ++i)
        columns[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(dialog.SetConfiguration(columns, 14), 14);
    dialog.InitDialog();
    EXPECT_EQ(dialog.List(CStdReportTABSpacedASCII::kConfigList).GetItemCount(), 14);
    EXPECT_EQ(dialog.List(CStdReportTABSpacedASCII::kKeywordList).GetItemCount(), 58);
    EXPECT_EQ(dialog.GetConfigList().GetSelectedRow(), -1);

    // No keyword chosen: both inserts do nothing.
    dialog.ChooseColumn(2);
    dialog.UserClick(CStdReportTABSpacedASCII::kInsertBefore);
    dialog.UserClick(CStdReportTABSpacedASCII::kInsertAfter);
    EXPECT_EQ(dialog.GetConfigList().Configuration().size(), 14u);

    dialog.ChooseKeyword(AREA);
    EXPECT_EQ(dialog.GetKeywordText(), "AREA");
    EXPECT_EQ(dialog.GetDlgItemText(CStdReportTABSpacedASCII::kKeywordText), "AREA");
    // The new row becomes the selected one. From row 2 the first click fills row 3, the second row
    // 4, and the old column 3 ends up in row 5.
    dialog.UserClick(CStdReportTABSpacedASCII::kInsertAfter);
    dialog.UserClick(CStdReportTABSpacedASCII::kInsertAfter);
    const std::vector<int>& config = dialog.GetConfigList().Configuration();
    ASSERT_EQ(config.size(), 16u);
    EXPECT_EQ(config[3], AREA);
    EXPECT_EQ(config[4], AREA);  // the same keyword may occur twice
    EXPECT_EQ(config[5], 3);
    EXPECT_EQ(dialog.GetConfigList().GetSelectedRow(), 4);
    EXPECT_EQ(dialog.List(CStdReportTABSpacedASCII::kConfigList).GetItemText(4, 0), "AREA");
    dialog.UserClick(CStdReportTABSpacedASCII::kInsertBefore);
    // Inserting before puts the new row at the selected index, so the selection stays at 4 and now
    // marks the new row.
    EXPECT_EQ(dialog.GetConfigList().GetSelectedRow(), 4);
    EXPECT_EQ(dialog.GetConfigList().Configuration().size(), 17u);

    std::vector<int> out = {99};
    int count = -1;
    dialog.GetConfiguration(out, count);
    EXPECT_EQ(count, 17);
    EXPECT_EQ(out, dialog.GetConfigList().Configuration());
}

TEST(ReportColumnsDialog, DeletingTheOnlyRowAndEmptyConfiguration)
{
    CStdReportTABSpacedASCII dialog;
    dialog.SetConfiguration({NAME}, 1);
    dialog.InitDialog();
    dialog.UserClick(CStdReportTABSpacedASCII::kDelete);  // nothing selected
    EXPECT_EQ(dialog.GetConfigList().Configuration().size(), 1u);
    dialog.ChooseColumn(0);
    dialog.UserClick(CStdReportTABSpacedASCII::kDelete);
    EXPECT_TRUE(dialog.GetConfigList().Configuration().empty());
    // The selection rests on 0 even with no rows left, and the insert below still works in the
    // empty list.
    EXPECT_EQ(dialog.GetConfigList().GetSelectedRow(), 0);

    std::vector<int> out = {7, 8};
    int count = -1;
    dialog.GetConfiguration(out, count);
    // The count is the only sign of an empty list, so a caller must look at it before using the
    // array.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(out, (std::vector<int>{7, 8}));  // an empty list leaves the array

    dialog.ChooseKeyword(RSF);
    dialog.UserClick(CStdReportTABSpacedASCII::kInsertBefore);
    EXPECT_EQ(dialog.GetConfigList().Configuration(), (std::vector<int>{RSF}));

    // Deleting the last row moves the selection up.
    CStdReportConfigList list;
    list.Configuration() = {1, 2, 3};
    list.SetSelectedRow(2);
    list.DeleteSelected();
    EXPECT_EQ(list.Configuration(), (std::vector<int>{1, 2}));
    // The row after a deleted one takes its index; only when there is none does the selection step
    // back.
    EXPECT_EQ(list.GetSelectedRow(), 1);
    list.SetSelectedRow(0);
    list.DeleteSelected();
    EXPECT_EQ(list.GetSelectedRow(), 0);
}
