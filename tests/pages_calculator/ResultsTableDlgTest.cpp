// The results table window: its list, the report file and the copy.
#include "pages/calculator/ResultsTableDlg.h"

#include "pages/calculator/PCALoadingsDlg.h"
#include "pages/calculator/PCAResultsDlg.h"
#include "support/PCAResultsFixture.h"

#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "reports/ReportClipBoardSelection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Drives the results table window on a headless desktop and compares exact text in the places its
// table reaches: the list, the report file and the clipboard. The first test fills m_table by
// hand; the others let a PCA dialog fill it from a source callback when it is created. Answers to
// a file or modal dialog are queued before the click that opens it. ReadFile gives an empty string
// both for an empty file and for one that cannot be opened, so existence is checked separately
// where that matters.
std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line ends as they are on disk, so a "\r\n" in the report would not pass
    // for "\n".
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ResultsTableDlg, ListsSavesAndCopiesTheTable)
{
    qx::CHeadlessDesktopScope desktop;
    CResultsTableDlg dialog;
    dialog.m_table.m_titles = {"Row", "Value"};
    dialog.m_table.m_row_labels = {"a", "b"};
    // Values are held by column: the one inner vector is the "Value" column, giving 1.5 to row a
    // and 2.0 to row b. The first title heads the row labels, so two titles go with one value
    // column.
    dialog.m_table.m_values = {{1.5, 2.0}};
    dialog.Fill();
    qx::CListCtrl& list = dialog.List(CResultsTableDlg::kList);
    ASSERT_EQ(list.GetColumnCount(), 2);
    // The list puts a one-based row number before the label, so row index 1 shows "2:b". The
    // report and the copy below carry the bare label.
    EXPECT_EQ(list.GetItemText(1, 0), "2:b");
    EXPECT_EQ(list.GetItemText(0, 1), "1.5");

    const std::string path = (std::filesystem::temp_directory_path() / "quorxps_results_table.txt").string();
    // A file left by an earlier run would make the check that nothing was saved fail.
    std::filesystem::remove(path);
    // Without a current file nothing is asked or saved.
    dialog.UserClick(CResultsTableDlg::kSaveReportFile);
    EXPECT_FALSE(std::filesystem::exists(path));
    dialog.current_file_path = [] { return std::optional<std::string>("/data/run7.vms"); };
    desktop->QueueSaveFile(path);
    dialog.UserClick(CResultsTableDlg::kSaveReportFile);
    // The report writes numbers in exponent form with six decimals, while the list and the copy
    // use the short form: 1.5 is "1.500000e+00" here and "1.5" there.
    EXPECT_EQ(ReadFile(path), "\tRow\tValue\n\ta\t1.500000e+00\n\tb\t2.000000e+00\n");
    std::vector<qx::DesktopCall> asked;
    for (const qx::DesktopCall& call : desktop->Calls())
        if (call.kind == "SaveFile")
            asked.push_back(call);
    // The record spans both save clicks, so a single SaveFile call also proves that the first
    // click opened no file dialog.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Save Report");
    EXPECT_EQ(asked[0].caption, "Text (*.TXT)|*.TXT|All Files (*.*)|*.*||");

    // The copy goes through the clipboard selection dialog.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CReportClipBoardSelection::kText), "\tRow\tValue\r\n\ta\t1.5\r\n\tb\t2\r\n");
        d.Click(CReportClipBoardSelection::kCopyAll);
        d.Click(qx::IDOK);
    });
    dialog.UserClick(CResultsTableDlg::kSaveToClipboard);
    ASSERT_TRUE(desktop->ClipboardText().has_value());
    EXPECT_EQ(*desktop->ClipboardText(), "\tRow\tValue\r\n\ta\t1.5\r\n\tb\t2\r\n");

    // An inconsistent table leaves the saved file as it was; a new file is
    // created empty.
    dialog.m_table.m_titles.push_back("extra");
    // Three titles now stand against one label column and one value column, so the write is
    // refused before the existing text is touched.
    EXPECT_FALSE(dialog.WriteReportFile(path));
    EXPECT_EQ(ReadFile(path), "\tRow\tValue\n\ta\t1.500000e+00\n\tb\t2.000000e+00\n");
    const std::string fresh = path + ".new";
    std::filesystem::remove(fresh);
    EXPECT_FALSE(dialog.WriteReportFile(fresh));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(ReadFile(fresh), "");
    std::filesystem::remove(fresh);
    // A folder that cannot be written: the message, nothing written.
    dialog.m_table.m_titles.pop_back();
    // The extra title is gone and the table is consistent again, so this failure comes from
    // opening the file.
    EXPECT_FALSE(dialog.WriteReportFile("/nonexistent-folder/x.txt"));
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_EQ(desktop->Messages().back(), "Failed to Open File. Data Not Saved.");
    std::filesystem::remove(path);
}

TEST(ResultsTableDlg, LoadingsTableIsTitledAndFilledOnlyWhenComplete)
{
    qx::CHeadlessDesktopScope desktop;
    CPCALoadingsDlg loadings(test::PCAResultsSource());
    ASSERT_TRUE(loadings.Create());
    EXPECT_EQ(loadings.GetCaption(), "PCA Loadings");
    qx::CListCtrl& list = loadings.List(CResultsTableDlg::kList);
    EXPECT_EQ(list.GetColumnCount(), 6);  // "Name" and factors 1 to 5
    EXPECT_EQ(list.GetItemCount(), 5);
    loadings.DestroyWindow();

    // A block that holds no analysis: the list stays empty.
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    // This source reports success and hands over a real block, so the dialog gets past the check
    // for an active block and finds no analysis in it. The file is captured by reference and has
    // to outlive the dialog.
    CPCALoadingsDlg empty([&file](CVamasFile*& f, const CVamasBlock*& block) {
        f = &file;
        block = file.GetBlock(0);
        return true;
    });
    ASSERT_TRUE(empty.Create());
    EXPECT_EQ(empty.List(CResultsTableDlg::kList).GetColumnCount(), 0);
    EXPECT_EQ(empty.List(CResultsTableDlg::kList).GetItemCount(), 0);
    empty.DestroyWindow();
}

TEST(ResultsTableDlg, ResultsTableWithoutAnActiveBlockKeepsItsTitles)
{
    qx::CHeadlessDesktopScope desktop;
    // Returning false means there is no active block; the window is still created.
    CPCAResultsDlg results([](CVamasFile*&, const CVamasBlock*&) { return false; });
    ASSERT_TRUE(results.Create());
    EXPECT_EQ(results.List(CResultsTableDlg::kList).GetColumnCount(), 0);
    const std::string path = (std::filesystem::temp_directory_path() / "quorxps_pca_results_titles.txt").string();
    ASSERT_TRUE(results.WriteReportFile(path));
    // A table with titles and no rows counts as consistent, so the write succeeds with the heading
    // line alone, although the list showed no columns.
    EXPECT_EQ(ReadFile(path), "\tName\tEigenvalue\tRMS\tRE (RSD)\tIE\tIND * 1000\tChi-sq Calc.\tChi-sq Expected\n");
    std::filesystem::remove(path);
    results.DestroyWindow();
}

}  // namespace
