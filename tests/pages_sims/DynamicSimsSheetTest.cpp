// The dynamic SIMS sheet over a fake window: the cycle table, the
// calibration commands, the calibrated and concentration documents and the
// statistics' comment preview.
#include "../sims/SimsTestProfiles.h"

#include "pages/sims/DSIMSCopyRSFs.h"
#include "pages/sims/DynamicSIMSPrSh.h"
#include "pages/sims/SimsContext.h"
#include "platform/ListCtrl.h"
#include "platform/headless/HeadlessDesktop.h"
#include "sims/DynamicSimsCalibration.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

namespace {

// Plays scripts against the modal sheet. RunSheet queues a script for one tab and then opens the
// sheet, whose commands reach the fake context for the current file and the tile and row blocks.
// New documents land in opened and names, the offered comment in preview, and modifications are
// counted, so results can be checked once the sheet has closed. A test may run the same sheet
// object several times and change the context in between.
class CFakeSimsContext : public ISimsContext {
public:
    CVamasFile* GetCurrentFile() override { return file.get(); }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override
    {
        blocks = tile;
        return true;
    }
    bool GetRowBlocks(int, std::vector<int>& out) override
    {
        out = row;
        return !row.empty();
    }
    std::string GetDocumentTitle() override { return "depth.vms"; }
    bool OpenNewDocument(std::unique_ptr<CVamasFile> made, const std::string& name) override
    {
        opened.push_back(std::move(made));
        names.push_back(name);
        return true;
    }
    void SetModified() override { ++modified; }
    void InvalidateView() override {}
    bool EditComment(std::string& text) override
    {
        preview = text;
        return true;
    }

    std::unique_ptr<CVamasFile> file;
    // Indices into the current file's blocks. The default row needs a file with at least two
    // blocks, and an empty row makes GetRowBlocks return false.
    std::vector<int> tile{0}, row{0, 1};
    std::vector<std::unique_ptr<CVamasFile>> opened;
    std::vector<std::string> names;
    std::string preview;
    int modified = 0;
};

// Runs `script` on the sheet's calibration page.
void RunSheet(CDynamicSIMSPrSh& sheet, qx::CHeadlessDesktop& desktop, int page,
              const std::function<void(qx::CDialogDriver&)>& script)
{
    // Queued before DoModal, which does not return until the sheet closes. The script runs inside
    // that call, so capturing the arguments by reference is sound, and the Cancel at its end is
    // what lets DoModal return.
    desktop.QueueSheet([&](qx::CSheetDriver& s) {
        s.SelectTab(page);
        qx::CDialogDriver d = s.Page();
        script(d);
        s.Cancel();
    });
    sheet.DoModal();
}

}  // namespace

TEST(DynamicSimsSheet, CalibrationPageCommands)
{
    qx::CHeadlessDesktopScope desktop;
    // These settings are shared by the whole process, so they are put back to their defaults
    // before the sheet is made; the depth and rate checks below depend on it.
    SDynamicSimsSettings::Shared() = SDynamicSimsSettings();
    CFakeSimsContext context;
    context.file = sims_test::ProfileFile({sims_test::Uniform({100, 100, 100}, 1.0, 1.0, 2e-7, 0.0),
                                           sims_test::Uniform({10, 20, 30}, 1.0, 3.0, 2e-7, 0.0)});
    CDynamicSIMSPrSh sheet(&context);
    RunSheet(sheet, *desktop, 0, [&](qx::CDialogDriver& d) {
        EXPECT_TRUE(sheet.IsCalibrationPageActive());
        EXPECT_EQ(d.Text(CDynamicSIMSCalibPrPage::kProfileLabel), "P0 [0]");
        EXPECT_EQ(d.List(CDynamicSIMSCalibPrPage::kCycleTable).GetItemCount(), 3);
        EXPECT_EQ(d.Text(CDynamicSIMSCalibPrPage::kDepth), "1.0000e+07") << "1 cm in nm";

        // The crater: 3 cycles of 1 s through 600 nm.
        d.SetText(CDynamicSIMSCalibPrPage::kDepth, "600");
        d.Click(CDynamicSIMSCalibPrPage::kComputeSputterRate);
        // 600 nm is 6e-5 cm; over 3 s that makes 2e-5 cm per second.
        EXPECT_EQ(d.Text(CDynamicSIMSCalibPrPage::kSputterRate), "2.0000e-05");
        // Text that is no number counts as 0, which the command refuses, so the rate from the
        // previous click must survive.
        d.SetText(CDynamicSIMSCalibPrPage::kDepth, "letters");
        d.Click(CDynamicSIMSCalibPrPage::kComputeSputterRate);
        EXPECT_DOUBLE_EQ(SDynamicSimsSettings::Shared().sputter_rate, 600e-7 / 3.0) << "refused: 0 is out of range";
        // Puts a valid depth back for the commands that follow.
        d.SetText(CDynamicSIMSCalibPrPage::kDepth, "600");

        d.Click(CDynamicSIMSCalibPrPage::kCalibrateProfile);
        d.Click(CDynamicSIMSCalibPrPage::kProfileStatistics);
    });
    ASSERT_EQ(context.names.size(), 1u);
    // One document from two commands: the calibration opened it, while the statistics had no
    // marked box and only gave a message.
    EXPECT_EQ(context.names[0], "depth_Calibrated");
    EXPECT_EQ(context.opened[0]->GetNumberOfBlocks(), 2);
    EXPECT_EQ(desktop->Messages().back(), CDepthProfileStatistics::kNoBoxMessage);

    // The statistics of a marked box are offered in the comment editor.
    sheet.m_calibration.SetMarkedBox(0.0, 1.0, 0.0, 0.0);
    RunSheet(sheet, *desktop, 0, [&](qx::CDialogDriver& d) {
        // The calibrated document becomes the current file, and the earlier one is destroyed by
        // the assignment. opened[0] is null from here on, so its block count had to be checked
        // before.
        context.file = std::move(context.opened[0]);
        d.Click(CDynamicSIMSCalibPrPage::kInterfaceStatistics);
    });
    EXPECT_NE(context.preview.find("Interface Areal Density"), std::string::npos) << context.preview;
    // The fake accepts the edited comment, which marks the document as modified. The counter
    // covers both runs, hence at least 1 and not an exact number.
    EXPECT_GE(context.modified, 1);
}

TEST(DynamicSimsSheet, CycleTableRowsAndInversion)
{
    qx::CHeadlessDesktopScope desktop;
    CFakeSimsContext context;
    context.file = sims_test::ProfileFile({sims_test::Uniform({1, 2, 3, 4})});
    // This file has a single block, so the default row of 0 and 1 would name a block that does not
    // exist.
    context.row = {0};
    CDynamicSIMSPrSh sheet(&context);
    RunSheet(sheet, *desktop, 0, [&](qx::CDialogDriver& d) {
        qx::CListCtrl& list = d.List(CDynamicSIMSCalibPrPage::kCycleTable);
        ASSERT_EQ(list.GetItemCount(), 4);
        EXPECT_EQ(list.on_get_text(2, 4), "3");
        EXPECT_EQ(list.on_get_text(1, 0), "P0 [0]");
        list.SetSelected(1, true);
        list.SetSelected(3, true);
        // A click on the column header inverts the selection: of the four rows, 1 and 3 were
        // selected, so 0 and 2 are afterwards.
        list.on_column_click(0);
        EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{0, 2}));
        // The table takes up to 20000 rows. One more empties it instead of cutting it off at the
        // limit, and a permitted count fills it again.
        sheet.m_calibration.Table().SetRowCount(20001);
        EXPECT_EQ(list.GetItemCount(), 0);
        sheet.m_calibration.Table().SetRowCount(20000);
        EXPECT_EQ(list.GetItemCount(), 20000);
    });
}

TEST(DynamicSimsSheet, ConcentrationProfilesFromTheSnmsPage)
{
    qx::CHeadlessDesktopScope desktop;
    CFakeSimsContext context;
    context.file = sims_test::ProfileFile({sims_test::Uniform({100, 100}, 1.0, 2.0), sims_test::Uniform({300, 300})});
    CDynamicSIMSPrSh sheet(&context);
    RunSheet(sheet, *desktop, 1, [&](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CSNMSCalibration::kBlockName), "P0");
        d.Click(CSNMSCalibration::kAtomicPercent);
    });
    ASSERT_EQ(context.names.size(), 1u);
    EXPECT_EQ(context.names[0], "depth_%AtConc.vms");
    int n = 0;
    const double* v = nullptr;
    context.opened[0]->GetBlock(0)->GetOrdinateArray(1, n, v);
    // The first profile's 100 counts weigh double through its factor 2.0: 200 of 200 + 300 is 40
    // percent.
    EXPECT_NEAR(v[0], 40.0, 1e-12);

    // A profile in no browser row has no measurement to be a share of.
    context.row.clear();
    RunSheet(sheet, *desktop, 1, [&](qx::CDialogDriver& d) { d.Click(CSNMSCalibration::kAtomicPercent); });
    // GetRowBlocks returned false for the empty row, so no second document was opened.
    EXPECT_EQ(context.names.size(), 1u);
    context.row = {0, 1};

    RunSheet(sheet, *desktop, 2, [&](qx::CDialogDriver& d) {
        // One source is listed although the file holds two profiles; the fake's tile names block 0
        // alone.
        EXPECT_EQ(d.List(CDSIMSCopyRSFs::kSourceList).GetItemCount(), 1);
        EXPECT_EQ(sheet.m_prepare.SourceText(0, 1), "P0 Unknown");
    });
}
