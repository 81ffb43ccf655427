// The file browser dialog: modes set caption and buttons, end codes and the
// chosen files in row order with the numbers of the order of clicks, Browse
// by file type, Select and Apply Template with the subfolder search.
#include "app/QuorXPSApp.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "platform/ListCtrl.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
using Dlg = CFileInfoBrowserDlg;

// Drives the file browser dialog without a screen: each test sets the static mode, queues the
// user's steps as a callback and then calls DoModal, which plays them and returns the end code.
// The mode decides the caption, the visible buttons and the files listed, so it is set before the
// dialog is constructed. Afterwards the results are read from the dialog object, which must
// therefore outlive DoModal. The mode belongs to the class and not to a dialog, so the fixture
// saves and restores it; the files live in a temporary folder.
struct FileBrowserFixture : ::testing::Test {
    FileBrowserFixture()
    {
        app.m_default_directory = dir.Path("data");
        std::filesystem::create_directory(dir.Path("data"));
        // Written out of order to show that the list sorts them; the .spe and .pro files must stay
        // out of the list of .vms files.
        for (const char* name : {"e.vms", "a.vms", "c.vms", "b.vms", "d.vms", "f.spe", "g.pro"})
            dir.Write(std::string("data/") + name, "");
        saved_mode = Dlg::FileBrowserMode();
    }
    // Puts the shared mode back even when a test stops at a failed ASSERT, so the next test does
    // not inherit it.
    ~FileBrowserFixture() override { Dlg::FileBrowserMode() = saved_mode; }
    std::string Data(const std::string& name) const { return dir.Path("data") + "/" + name; }

    qxtest::CTempDir dir;
    CQuorXPSApp app;
    qx::CHeadlessDesktopScope desktop;
    int saved_mode = 0;
};
}  // namespace

TEST_F(FileBrowserFixture, MergeByOrderOfSelectionGivesRowOrderAndClickNumbers)
{
    Dlg::FileBrowserMode() = 10;
    Dlg dlg;
    // Queued before DoModal, which would otherwise have no steps to play.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Merge Files by Order of Selection");
        EXPECT_FALSE(d.Visible(qx::IDOK));
        EXPECT_TRUE(d.Visible(Dlg::kMergeId));
        EXPECT_FALSE(d.Visible(Dlg::kTffPrintId));
        EXPECT_EQ(d.Text(Dlg::kFolderId), d.Dialog().GetDlgItemText(Dlg::kFolderId));
        qx::CListCtrl& list = d.List(Dlg::kListId);
        ASSERT_EQ(list.GetItemCount(), 5);
        EXPECT_EQ(list.on_get_text(0, 0), "a.vms");
        // Row 4 is e.vms and becomes click 1. The next click, on row 1 (b.vms), carries the
        // modifier that keeps row 4 selected and becomes click 2.
        list.ClickRow(4);
        list.ClickRow(1, false, true);
        d.Click(Dlg::kMergeId);
    });
    EXPECT_EQ(dlg.DoModal(), Dlg::kMergeId);
    EXPECT_EQ(dlg.m_column_divisor, 1);
    std::vector<std::string> paths;
    std::vector<int> numbers;
    ASSERT_EQ(dlg.GetSelectedFiles(paths), 2);
    ASSERT_EQ(dlg.GetSelectionNumbers(numbers), 2);
    // Paths come in row order and the numbers run parallel to them: b.vms was clicked second and
    // e.vms first, hence {2, 1}.
    EXPECT_EQ(paths, (std::vector<std::string>{Data("b.vms"), Data("e.vms")}));
    EXPECT_EQ(numbers, (std::vector<int>{2, 1}));
}

TEST_F(FileBrowserFixture, EndCodesOfTheBrowseButtonsAndRememberedChecks)
{
    Dlg::FileBrowserMode() = 1;
    {
        Dlg dlg;
        desktop->QueueDialog([](qx::CDialogDriver& d) {
            EXPECT_EQ(d.Dialog().GetCaption(), "File Comments");
            EXPECT_TRUE(d.Visible(qx::IDOK));
            d.Click(Dlg::kCombineId);
        });
        EXPECT_EQ(dlg.DoModal(), Dlg::kCombineId);
        std::vector<std::string> paths;
        EXPECT_EQ(dlg.GetSelectedFiles(paths), 0);  // nothing selected
        EXPECT_EQ(dlg.m_column_divisor, 4);
    }
    // Each of these buttons ends the dialog with its own id as the result.
    for (const int button : {int{Dlg::kMergeId}, int{Dlg::kAddToActiveId}, int{qx::IDCANCEL}}) {
        Dlg dlg;
        desktop->QueueDialog([button](qx::CDialogDriver& d) { d.Click(button); });
        EXPECT_EQ(dlg.DoModal(), button);
    }
    // "Convert" stores the check boxes, which the next opening starts with.
    Dlg::FileBrowserMode() = 5;
    {
        Dlg dlg;
        EXPECT_FALSE(dlg.m_tff_print);
        EXPECT_TRUE(dlg.m_tff_save_emf);
        // Both boxes are switched away from their starting values before Cancel, so either one
        // being stored would show in the next dialog.
        desktop->QueueDialog([](qx::CDialogDriver& d) {
            d.Click(Dlg::kTffPrintId);
            d.Click(Dlg::kTffSaveEmfId);
            d.Click(qx::IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), qx::IDCANCEL);
    }
    Dlg again;
    EXPECT_FALSE(again.m_tff_print);  // Cancel does not store them
    EXPECT_TRUE(again.m_tff_save_emf);
}

TEST_F(FileBrowserFixture, BrowseByFileTypeListsThatTypeAndMovesTheDefaultFolder)
{
    std::filesystem::create_directory(dir.Path("phi"));
    for (const char* name : {"x.SPE", "y.pro", "z.ang", "w.vms"})
        dir.Write(std::string("phi/") + name, "");
    Dlg::FileBrowserMode() = 1;
    Dlg dlg;
    // Answers the open-file dialog that the Browse button brings up inside the browser dialog.
    desktop->QueueOpenFiles({dir.Path("phi") + "/x.SPE"});
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(Dlg::kBrowseId);
        // x.SPE switches the running dialog from mode 1 to mode 0, which lists .spe, .pro and .ang
        // together and regardless of case; w.vms drops out.
        EXPECT_EQ(d.List(Dlg::kListId).GetItemCount(), 3);
        d.Click(qx::IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(Dlg::FileBrowserMode(), 0);
    EXPECT_EQ(dlg.m_file_names, (std::vector<std::string>{"x.SPE", "y.pro", "z.ang"}));
    EXPECT_EQ(dlg.m_folder_text, dir.Path("phi"));
    // The new default folder stays although the dialog was cancelled: Browse itself moves it.
    EXPECT_EQ(app.m_default_directory, dir.Path("phi"));
    // The extension comes without a dot, and "PXT" shows that its case does not matter.
    for (const auto& [ext, mode] : {std::pair{"vms", 1}, std::pair{"PXT", 3}, std::pair{"txt", 4},
                                    std::pair{"pzr", 2}, std::pair{"ang", 0}, std::pair{"csv", 9}})
        EXPECT_EQ(Dlg::ModeForExtension(ext), mode) << ext;
}

TEST_F(FileBrowserFixture, SelectNeedsOneRowAndPicksModeCodes)
{
    // Modes 5, 6 and 14 list fixed folders below the install directory, so it has to point at the
    // temporary folder before the dialog opens.
    app.SetInstallDirectory(dir.Path(""));
    std::filesystem::create_directory(dir.Path("QuorXPS.CQL"));
    for (const char* name : {"r1.txt", "r2.txt", "r3.txt"})
        dir.Write(std::string("QuorXPS.CQL/") + name, "");
    Dlg::FileBrowserMode() = 6;
    Dlg dlg;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Select the Custom Report Definition File");
        EXPECT_TRUE(d.Visible(Dlg::kSelectId));
        EXPECT_FALSE(d.Visible(Dlg::kMergeId));
        EXPECT_FALSE(d.Visible(qx::IDOK));
        d.Click(Dlg::kSelectId);  // none selected: stays open
        EXPECT_FALSE(d.Ended());
        // Row 1 is r2.txt in the sorted list, which becomes the template file.
        d.List(Dlg::kListId).ClickRow(1);
        d.Click(Dlg::kSelectId);
    });
    EXPECT_EQ(dlg.DoModal(), Dlg::kSelectId);
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"Please select one file as a Template."}));
    const std::string folder = dir.Path("QuorXPS.CQL");
    EXPECT_EQ(dlg.m_template_file, folder + "/r2.txt");
    // Mode 6 returns every listed file.
    EXPECT_EQ(dlg.m_result_paths,
              (std::vector<std::string>{folder + "/r1.txt", folder + "/r2.txt", folder + "/r3.txt"}));

    std::filesystem::create_directory(dir.Path("QuorXPS.TFD"));
    dir.Write("QuorXPS.TFD/page.tff", "");
    Dlg::FileBrowserMode() = 14;
    Dlg tff;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.List(Dlg::kListId).ClickRow(0);
        d.Click(Dlg::kSelectId);
    });
    // In mode 14 the same Select button ends with the code for applying and leaving open, not with
    // kSelectId as in mode 6.
    EXPECT_EQ(tff.DoModal(), Dlg::kApplyLeaveOpenId);
}

TEST_F(FileBrowserFixture, ApplyTemplateFindsTargetsInTheFolderOrItsSubfolders)
{
    app.SetInstallDirectory(dir.Path(""));
    std::filesystem::create_directory(dir.Path("QuorXPS.BAT"));
    dir.Write("QuorXPS.BAT/batch.vms", "");
    for (const char* sub : {"t/run2", "t/run1", "u/deep/inner"})
        std::filesystem::create_directories(dir.Path(sub));
    for (const char* name : {"t/run2/b.txt", "t/run1/a.txt", "t/run1/skip.csv", "u/deep/inner/c.txt", "t/top.csv"})
        dir.Write(name, "");
    Dlg::FileBrowserMode() = 5;

    // Plays one Apply Template pass: a press without a row, then row 0 (batch.vms) and a second
    // press, which asks for the target. The first press must not use up the queued target. The
    // dialog is returned with its code because the callers still read its file list.
    const auto run = [&](const std::string& target, int button, bool print) {
        auto dlg = std::make_unique<Dlg>();
        desktop->QueueOpenFiles({target});
        desktop->QueueDialog([button, print](qx::CDialogDriver& d) {
            EXPECT_TRUE(d.Visible(Dlg::kTffPrintId));
            d.Click(button);  // no row: stays open
            EXPECT_FALSE(d.Ended());
            // The click toggles a remembered box, so just the first run passes `true`; a second
            // click would switch printing off again.
            if (print)
                d.Click(Dlg::kTffPrintId);
            d.List(Dlg::kListId).ClickRow(0);
            d.Click(button);
        });
        const int code = dlg->DoModal();
        return std::pair{code, std::move(dlg)};
    };
    // Nothing of the extension beside the target: the subfolders, one level.
    auto [code, dlg] = run(dir.Path("t") + "/x.txt", Dlg::kApplyLeaveOpenId, true);
    EXPECT_EQ(code, Dlg::kEndApplyLeaveOpenPrint);
    std::vector<std::string> names;
    dlg->GetListedFiles(names);
    EXPECT_EQ(names, (std::vector<std::string>{"run1/a.txt", "run2/b.txt"}));
    EXPECT_EQ(dlg->m_browse_folder, dir.Path("t"));
    EXPECT_EQ(dlg->m_template_file, dir.Path("QuorXPS.BAT") + "/batch.vms");

    // Files beside the target come first; two levels only when one finds nothing.
    auto [code2, dlg2] = run(dir.Path("t") + "/top.csv", Dlg::kApplyCloseId, false);
    EXPECT_EQ(code2, Dlg::kEndApplyClosePrint);  // "TFF Print" stored by the first run
    dlg2->GetListedFiles(names);
    EXPECT_EQ(names, (std::vector<std::string>{"top.csv"}));
    // Neither u nor u/deep holds a .txt, so the search goes down to u/deep/inner. Names are given
    // relative to the target's folder.
    auto [code3, dlg3] = run(dir.Path("u") + "/none.txt", Dlg::kApplyCloseId, false);
    EXPECT_EQ(code3, Dlg::kEndApplyClosePrint);
    dlg3->GetListedFiles(names);
    EXPECT_EQ(names, (std::vector<std::string>{"deep/inner/c.txt"}));

    // The target dialog cancelled: leave-open ends there; close-files goes
    // on with the template and no target.
    Dlg cancelled;
    // Cancels the target dialog which the button opens, not the browser dialog itself.
    desktop->QueueCancel();
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.List(Dlg::kListId).ClickRow(0);
        d.Click(Dlg::kApplyLeaveOpenId);
    });
    EXPECT_EQ(cancelled.DoModal(), Dlg::kEndApplyNoTarget);
    // The template was chosen before the target was asked for, so it is set even though the pass
    // ended early.
    EXPECT_FALSE(cancelled.m_template_file.empty());
    Dlg untargeted;
    desktop->QueueCancel();
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.List(Dlg::kListId).ClickRow(0);
        d.Click(Dlg::kApplyCloseId);
    });
    EXPECT_EQ(untargeted.DoModal(), Dlg::kEndApplyClosePrint);  // "TFF Print" stored by the runs above
    EXPECT_EQ(untargeted.m_template_file, dir.Path("QuorXPS.BAT") + "/batch.vms");
    untargeted.GetListedFiles(names);
    // The vector still held the name from the third run, so GetListedFiles has to clear it when
    // there are no targets.
    EXPECT_TRUE(names.empty());
}

TEST(FileBrowserResults, SortBySelectionNumbersRestoresTheClickOrderStably)
{
    std::vector<std::string> paths{"a", "b", "c", "d"};
    std::vector<int> numbers{3, 1, 3, 2};
    // Sorts both vectors together: b (1) and d (2) come first, then a and c, which share 3 and
    // keep their old order.
    CFileInfoBrowserDlg::SortBySelectionNumbers(paths, numbers);
    EXPECT_EQ(paths, (std::vector<std::string>{"b", "d", "a", "c"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 3}));
    std::vector<int> short_numbers{2};
    CFileInfoBrowserDlg::SortBySelectionNumbers(paths, short_numbers);  // lengths differ: unchanged
    EXPECT_EQ(paths, (std::vector<std::string>{"b", "d", "a", "c"}));
}
