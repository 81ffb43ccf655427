// Copying blocks: the confirmation dialogs, the list of the selections of
// all open files, copies into a file and into a document without file, and
// appending copies to the same file.
#include "app/QuorXPSApp.h"
#include "browser/BrowserView.h"
#include "browser/dialogs/BrowserOperations.h"
#include "browser/dialogs/CopyAppendDlg.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "browser/BrowserTestFiles.h"
#include "platform/ListCtrl.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
struct BrowserCopyDocument : IBrowserDocument {
    std::unique_ptr<CVamasFile> file;
    std::string title = "Untitled1";
    int changes = 0;
    bool reinitialise = false;
    bool order_changed = false;
    CVamasFile* GetVamasFile() override { return file.get(); }
    void BlocksChanged() override { ++changes; }
    std::string GetDocumentTitle() const override { return title; }
    void SetReinitialiseRowLabels(bool on) override { reinitialise = on; }
    void SetBlockOrderChanged(bool on) override { order_changed = on; }
    bool TakeMainVamasFile(std::unique_ptr<CVamasFile>& taken) override
    {
        file = std::move(taken);
        return true;
    }
};

// A document holding the grid file at `path` with `blocks` selected.
struct Source {
    Source(const std::string& path, const std::vector<int>& blocks, int count = 20)
    {
        document.file = std::make_unique<CVamasFile>();
        browser_test::MakeGridFile(*document.file, count);
        document.file->SetPath(path);
        document.file->BuildSpectralRegionList();
        view.Rebuild();
        view.ClearSelection(true);
        view.SelectBlocks(blocks, false);
    }
    BrowserCopyDocument document;
    CBrowserView view{&document};
};

std::vector<std::string> Column(qx::CDialog& dlg, int column)
{
    std::vector<std::string> texts;
    qx::CListCtrl& list = dlg.List(CCopyVamasBlocksDlg::kListId);
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.on_get_text(row, column));
    return texts;
}
}  // namespace

TEST(CopyConfirmation, ActionCodesNameTheCaptionAndHideTheOptions)
{
    qx::CHeadlessDesktopScope desktop;
    struct Case {
        int code;
        const char* caption;
        const char* first_column;
    };
    for (const Case& c : {Case{14, "Apply Range Calibration to Listed Blocks", "Selected Block Id."},
                          Case{99, "Apply Range Calibration to Listed Blocks", "Selected Block Id."},
                          Case{3, "Copy Region Names to Listed Blocks", "Selected Block Id."},
                          Case{8, "Action Applies to Listed Blocks", "Selected Block Id."},
                          Case{16, "Copy Region Start and End to Listed Blocks", "Selected Block Id."},
                          Case{13, "Copy VAMAS blocks using Expression List", "Status"}}) {
        CCopyVamasBlocksDlg dlg({"f.vms : /d/f.vms"}, {"Selected", "Selected"}, c.code);
        desktop->QueueDialog([&](qx::CDialogDriver& d) {
            EXPECT_EQ(d.Dialog().GetCaption(), c.caption) << c.code;
            EXPECT_FALSE(d.Visible(CCopyVamasBlocksDlg::kProcessedOnlyId));
            EXPECT_FALSE(d.Visible(CCopyVamasBlocksDlg::kIncrementId));
            EXPECT_EQ(d.List(CCopyVamasBlocksDlg::kListId).GetColumn(0).title, c.first_column);
            // File labels shorter than the block labels: column 1 stays blank.
            EXPECT_EQ(Column(d.Dialog(), 1), (std::vector<std::string>{" ", " "}));
            EXPECT_EQ(Column(d.Dialog(), 0), (std::vector<std::string>{"Selected", "Selected"}));
            d.Click(qx::IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    }
    CCopyVamasBlocksDlg long_text({"f"}, {std::string(1024, 'x')}, 2);
    EXPECT_EQ(long_text.CellText(0, 0), " ");
    EXPECT_EQ(long_text.CellText(0, 1), "f");
    EXPECT_EQ(long_text.CellText(5, 0), " ");
}

TEST(CopyConfirmation, PlainFormListsTheSelectionsOfAllFilesAndItsOptions)
{
    qx::CHeadlessDesktopScope desktop;
    {
        // Nothing selected anywhere: an empty list, OK still ends with 1.
        CCopyVamasBlocksDlg empty;
        EXPECT_TRUE(empty.m_block_labels.empty());
        EXPECT_EQ(empty.DoModal(), qx::IDOK);
    }
    Source a("/data/a.vms", {3, 0});
    Source b("", {1});
    b.document.title = "";
    b.document.file->GetBlock(1)->SetBlockIdentifier("");
    Source other_mode("/data/c.vms", {2});
    other_mode.document.file->GetExperiment().SetScanMode(kScanIrregular);
    // A later file of the same scan mode whose blocks cannot be copied is left out.
    Source sem("/data/d.vms", {4});
    sem.document.file->GetExperiment().SetExperimentMode(kModeSEM);

    CCopyVamasBlocksDlg dlg;
    EXPECT_EQ(dlg.m_block_labels, (std::vector<std::string>{"C 1s", "C 1s", "No Name"}));
    EXPECT_EQ(dlg.m_file_labels, (std::vector<std::string>{"a.vms : /data/a.vms", "a.vms : /data/a.vms", "No File"}));
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Copy Selected VAMAS Blocks");
        EXPECT_TRUE(d.Visible(CCopyVamasBlocksDlg::kProcessedOnlyId));
        EXPECT_EQ(d.List(CCopyVamasBlocksDlg::kListId).GetColumn(1).title, "File Name");
        d.Click(CCopyVamasBlocksDlg::kIncrementId);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    EXPECT_TRUE(dlg.m_increment_exp_variable);
    EXPECT_FALSE(dlg.m_processed_only);

    // All files, with a reference block: every scan mode, and the match test.
    std::vector<std::string> names, labels;
    CVamasBlock reference;
    reference.SetSpeciesLabel("C");
    reference.SetTransitionLabel("1s");
    EXPECT_EQ(CBrowserView::ListSelectedBlocks(names, labels, true, &reference), 0);  // O 1s and the others
    EXPECT_EQ(names.size(), 5u);
    other_mode.view.ClearSelection(true);
    b.view.ClearSelection(true);
    sem.view.ClearSelection(true);
    EXPECT_EQ(CBrowserView::ListSelectedBlocks(names, labels, true, &reference), 1);  // blocks 3 and 0: C 1s
}

TEST(CopyBlocks, IntoTheFileAfterItsBlocksWithIncrementedValues)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    Source target("/data/t.vms", {}, 6);
    Source source("/data/s.vms", {4, 1});
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(CCopyVamasBlocksDlg::kIncrementId);
        d.Click(qx::IDOK);
    });
    ASSERT_EQ(target.view.CopyBlocks(false, true), 1);
    const CVamasFile& file = *target.document.file;
    ASSERT_EQ(file.GetNumberOfBlocks(), 8);
    EXPECT_EQ(file.GetBlock(6)->GetBlockIdentifier(), "O 1s");  // block 1 comes first in browser order
    EXPECT_EQ(file.GetBlock(7)->GetBlockIdentifier(), "O 1s");
    EXPECT_EQ(file.GetBlock(6)->GetOriginFileName(), "/data/s.vms");
    EXPECT_EQ(target.document.changes, 1);
    EXPECT_TRUE(target.document.reinitialise && target.document.order_changed);
    // Label values replaced by their ranks: 0, 10 (twice) from the target, then
    // 10 + 1 + 0 and 10 + 1 + 10 for the copies.
    std::vector<double> values;
    for (int i = 0; i < file.GetNumberOfBlocks(); ++i) {
        double v = 0;
        file.GetBlockLabelVariableValue(i, &v);
        values.push_back(v);
    }
    EXPECT_EQ(values, (std::vector<double>{0, 0, 0, 1, 1, 1, 2, 3}));

    // Cancel copies nothing; a mismatched source copies nothing and says so.
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    EXPECT_EQ(target.view.CopyBlocks(false, true), 0);
    source.document.file->GetExperiment().SetScanMode(kScanIrregular);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    EXPECT_EQ(target.view.CopyBlocks(false, true), 0);
    EXPECT_EQ(desktop->Messages().back(), "Copy failed due to mismatch in VAMAS file information");
    EXPECT_EQ(file.GetNumberOfBlocks(), 8);
}

TEST(CopyBlocks, IntoADocumentWithoutFileTakesTheSourcesVariable)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    Source source("/data/s.vms", {0, 3, 2});
    source.document.file->GetExperiment().SetExperimentMode(4);
    BrowserCopyDocument empty;
    CBrowserView view(&empty);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    ASSERT_EQ(view.CopyBlocks(false, true), 1);
    ASSERT_TRUE(empty.file);
    const CVamasFile& file = *empty.file;
    EXPECT_EQ(file.GetNumberOfBlocks(), 3);
    EXPECT_EQ(file.GetFileName(), "Untitled1");
    EXPECT_EQ(app.GetCurrentFilePath(), "Untitled1");
    EXPECT_EQ(file.GetExperiment().GetExperimentMode(), 4);
    std::string label;
    file.GetLabelVariableName(label);
    EXPECT_EQ(label, "Etch Time");
    EXPECT_EQ(file.GetBlock(1)->GetBlockIndex(), 1);

    // A selected source of an experiment mode that is not copied (SEM).
    BrowserCopyDocument sem;
    CBrowserView sem_view(&sem);
    source.document.file->GetExperiment().SetExperimentMode(7);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    EXPECT_EQ(sem_view.CopyBlocks(false, true), 0);
    EXPECT_EQ(desktop->Messages().back(), "Copy failed: Please select regular VAMAS blocks only");
    EXPECT_FALSE(sem.file);
    source.document.file->GetExperiment().SetExperimentMode(4);

    // No selection anywhere: the document keeps having no file.
    BrowserCopyDocument none;
    CBrowserView other(&none);
    source.view.ClearSelection(true);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    EXPECT_EQ(other.CopyBlocks(false, true), 0);
    EXPECT_EQ(desktop->Messages().back(), "Copy failed: Please select regular VAMAS blocks only");
    EXPECT_FALSE(none.file);
}

// The right button's copy into a document without file names the variable
// "Exp Variable" whatever the source's is.
TEST(CopyBlocks, TheRightButtonsCopyNamesItsOwnVariable)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    Source source("/data/s.vms", {0, 3, 2});
    BrowserCopyDocument empty;
    CBrowserView view(&empty);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    ASSERT_EQ(view.AppendSelectedBlocks(), 1);
    ASSERT_TRUE(empty.file);
    EXPECT_EQ(empty.file->GetNumberOfBlocks(), 3);
    std::string label;
    empty.file->GetLabelVariableName(label);
    EXPECT_EQ(label, "Exp Variable");
}

namespace {

// The sequence counter, read through the label it appends.
int BrowserCopySequenceNumber()
{
    CVamasBlock scratch;
    scratch.SetTransitionLabel("");
    scratch.AppendSequenceNumberToTransition();
    std::string label;
    scratch.GetTransitionLabel(label);
    return std::stoi(label);
}

}  // namespace

TEST(CopyBlocks, AppendNumbersFullCopiesAndMarksProcessedOnes)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    Source source("/data/s.vms", {0, 1, 2}, 6);
    const int number = BrowserCopySequenceNumber();
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    ASSERT_EQ(source.view.AppendSelectedBlocks(), 3);
    CVamasFile& file = *source.document.file;
    ASSERT_EQ(file.GetNumberOfBlocks(), 9);
    for (int i = 6; i < 9; ++i) {
        std::string transition;
        file.GetBlock(i)->GetTransitionLabel(transition);
        EXPECT_EQ(transition, "1s" + std::to_string(number)) << i;
    }
    EXPECT_EQ(BrowserCopySequenceNumber(), number + 1);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(CCopyAppendDlg::kProcessedOnlyId);
        d.Click(qx::IDOK);
    });
    source.view.Rebuild();
    source.view.ClearSelection(true);
    source.view.SelectBlocks({0}, false);
    ASSERT_EQ(source.view.AppendSelectedBlocks(), 1);
    EXPECT_EQ(file.GetBlock(9)->GetBlockIdentifier(), "Pr:C 1s");
    EXPECT_EQ(BrowserCopySequenceNumber(), number + 1);
}

TEST(BrowserOperationsDialog, ListsTheSelectionsAndTellsWhetherAllMatchTheSource)
{
    qx::CHeadlessDesktopScope desktop;
    {
        CBrowserOperations none(nullptr);
        EXPECT_TRUE(none.m_block_ids.empty());
        EXPECT_TRUE(none.m_all_match);
    }
    Source a("/data/a.vms", {0, 3});
    Source b("/data/b.vms", {1});
    b.document.file->GetExperiment().SetScanMode(kScanIrregular);  // listed all the same
    a.document.file->GetBlock(3)->SetBlockIdentifier(std::string(1024, 'x'));
    const CVamasBlock& source = *a.document.file->GetBlock(0);
    CBrowserOperations dlg(&source);
    EXPECT_FALSE(dlg.m_all_match);  // O 1s of b.vms
    ASSERT_EQ(dlg.m_block_ids.size(), 3u);
    dlg.m_source_text = "Source: C 1s";
    CBrowserOperations::QuantificationChoice() = 0;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CBrowserOperations::kSourceId), "Source: C 1s");
        EXPECT_EQ(d.Checked(CBrowserOperations::kAutoFitId), 1);
        EXPECT_EQ(d.List(CBrowserOperations::kListId).GetItemCount(), 3);
        d.Click(CBrowserOperations::kFirstQuantId + 1);
        d.Click(CBrowserOperations::kProcessingId);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    EXPECT_TRUE(dlg.m_processing);
    EXPECT_EQ(CBrowserOperations::QuantificationChoice(), 1);
    EXPECT_EQ(dlg.CellText(1, 0), " ");  // 1024 characters
    EXPECT_EQ(dlg.CellText(2, 1), "b.vms : /data/b.vms");
    CBrowserOperations::QuantificationChoice() = 0;

    // Only matching blocks selected: all match.
    b.view.ClearSelection(true);
    a.view.ClearSelection(true);
    a.view.SelectBlocks({0, 3}, false);
    EXPECT_TRUE(CBrowserOperations(&source).m_all_match);
}
