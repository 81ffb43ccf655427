// The dynamic SIMS pages' operations on every open file, and the printing
// and pictures of every window, in the running shell on the headless
// desktop: RSF and sputter-rate columns copied to the selections of other
// files, concentration profiles of every file with a selection, selecting
// matching blocks, and one print job and one picture set per window.
#include "../sims/SimsTestProfiles.h"
#include "ShellFixture.h"

#include "shell/SimsLink.h"
#include "commands/CommandIds.h"
#include "settings/QuantSettings.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "browser/dialogs/EditSpeciesTransDlg.h"
#include "pages/sims/DSIMSCopyRSFs.h"
#include "pages/sims/SNMSCalibration.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "platform/headless/DialogDriver.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

namespace {

std::vector<double> Column(CVamasBlock& block, int column)
{
    int count = 0;
    double* values = nullptr;
    block.GetOrdinateArray(column, count, values);
    return values ? std::vector<double>(values, values + count) : std::vector<double>();
}

class SimsAllFiles : public app_sims_test::ShellFixture {
protected:
    // Two profiles, P0 and P1, of `cycles` cycles with RSF `rsf` and sputter rate `rate`.
    std::string WriteProfiles(const std::string& name, int cycles, double rsf, double rate)
    {
        std::vector<double> counts;
        for (int i = 0; i < cycles; ++i)
            counts.push_back(100.0 + i);
        auto file = sims_test::ProfileFile(
            {sims_test::Uniform(counts, 1.0, rsf, rate, 0.0), sims_test::Uniform(counts, 1.0, rsf, rate, 0.0)});
        const std::string path = m_dir.Path(name);
        EXPECT_TRUE(file->Write(path).Ok());
        return path;
    }
};

TEST_F(SimsAllFiles, RsfsToMatchingSelectedBlocksAndSputterRatesToAll)
{
    ASSERT_TRUE(Start({WriteProfiles("a.vms", 3, 3.0, 2e-7), WriteProfiles("b.vms", 5, 1.0, 1e-7)}));
    Browser(0).SelectAll(false);
    Browser(1).SelectAll(true);
    Activate(0);
    CSimsLink link(Main());
    std::vector<int> tile;
    ASSERT_TRUE(link.GetActiveTileBlockIndices(tile));
    ASSERT_EQ(tile, std::vector<int>({0}));
    // The browser row of a block; none past the last.
    std::vector<int> row;
    EXPECT_TRUE(link.GetRowBlocks(0, row));
    EXPECT_NE(std::find(row.begin(), row.end(), 0), row.end());
    EXPECT_FALSE(link.GetRowBlocks(99, row));
    EXPECT_TRUE(row.empty());
    CDSIMSCopyRSFs page(&link);

    // Cancel copies nothing; the list shows both selected blocks of b.
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Copy when Matched SIMS/SNMS RSFs to Listed Blocks");
        EXPECT_EQ(d.List(CCopyVamasBlocksDlg::kListId).GetItemCount(), 2);
        d.Close();
    });
    page.OnCopyToSelection(true);
    CVamasFile& b = *Doc(1)->GetVamasFile();
    EXPECT_EQ(Column(*b.GetBlock(0), 3), std::vector<double>(5, 1.0));

    // OK: only P0 matches the tile's P0; its last RSF fills the longer profile.
    m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    page.OnCopyToSelection(true);
    EXPECT_EQ(Column(*b.GetBlock(0), 3), std::vector<double>(5, 3.0));
    EXPECT_EQ(Column(*b.GetBlock(1), 3), std::vector<double>(5, 1.0));
    EXPECT_TRUE(Doc(1)->IsModified());

    // Sputter rates go to every selected block, matched or not.
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Copy SIMS/SNMS Sputter Rates to Listed Blocks");
        d.Click(qx::IDOK);
    });
    page.OnCopyToSelection(false);
    EXPECT_EQ(Column(*b.GetBlock(0), 5), std::vector<double>(5, 2e-7));
    EXPECT_EQ(Column(*b.GetBlock(1), 5), std::vector<double>(5, 2e-7));

    // The SNMS page copies the RSF column without matching.
    CSNMSCalibration snms(&link);
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Copy SIMS/SNMS RSFs to Listed Blocks");
        d.Click(qx::IDOK);
    });
    snms.OnCopyRsfToSelection();
    EXPECT_EQ(Column(*b.GetBlock(1), 3), std::vector<double>(5, 3.0));
}

TEST_F(SimsAllFiles, QuantifyCommandsOpenTheSheetWideOrNarrow)
{
    ASSERT_TRUE(Start({WriteProfiles("a.vms", 3, 1.0, 1e-7)}));
    ASSERT_EQ(Main().GetQuantificationSheet(), nullptr);
    const struct {
        int command;
        const char* name;
        bool wide;
    } cases[] = {{cmd::kWideQuantify, "wide", true}, {cmd::kNarrowQuantify, "narrow", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Main().OnCmdMsg(c.command));
        EXPECT_NE(Main().GetQuantificationSheet(), nullptr);
        ASSERT_NE(GetQuantSettings(), nullptr);
        EXPECT_EQ(GetQuantSettings()->m_use_quant_windows, c.wide);
    }
}

TEST_F(SimsAllFiles, ConcentrationProfilesOfEveryFileWithASelection)
{
    ASSERT_TRUE(Start({WriteProfiles("a.vms", 3, 1.0, 1e-7), WriteProfiles("b.vms", 4, 1.0, 1e-7)}));
    CSimsLink link(Main());
    CDSIMSCopyRSFs page(&link);
    Browser(0).SelectAll(false);
    Browser(1).SelectAll(false);
    // No selection anywhere: nothing is asked.
    const std::size_t calls = m_desktop.Calls().size();
    page.OnProfilesByFile(false);
    EXPECT_EQ(m_desktop.Calls().size(), calls);
    EXPECT_EQ(DocumentCount(), 2);

    Browser(0).SelectAll(true);
    Browser(1).SelectAll(true);
    // A file is listed by its path: the name, " : " and the path, or the bare
    // path when it has no folder, an empty one included.
    const std::string path_b = Doc(1)->GetVamasFile()->GetFileName();
    Doc(0)->GetVamasFile()->SetPath("");
    m_desktop.QueueDialog([&](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Quantify SNMS Profiles");
        qx::CListCtrl& list = d.List(CCopyVamasBlocksDlg::kListId);
        EXPECT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(qx::Trim(list.GetItemText(0, 1)), "");
        EXPECT_EQ(list.GetItemText(1, 1), "b.vms : " + path_b);
        d.Click(qx::IDOK);
    });
    page.OnProfilesByFile(false);
    ASSERT_EQ(DocumentCount(), 4);
    EXPECT_EQ(Doc(2)->GetTitle(), "a_%AtConc.vms");
    EXPECT_EQ(Doc(3)->GetTitle(), "b_%AtConc.vms");
    CVamasFile& made = *Doc(3)->GetVamasFile();
    ASSERT_EQ(made.GetNumberOfBlocks(), 2);
    // Equal count rates and RSFs: half each at every cycle.
    EXPECT_EQ(Column(*made.GetBlock(0), 1), std::vector<double>(4, 50.0));
}

TEST_F(SimsAllFiles, SelectAndDisplayMatchingBlocksInEveryFile)
{
    ASSERT_TRUE(Start({WriteProfiles("a.vms", 3, 1.0, 1e-7), WriteProfiles("b.vms", 3, 1.0, 1e-7)}));
    Browser(0).SelectAll(false);
    Browser(1).SelectAll(false);
    Browser(0).SelectBlocks({1}, false);
    Activate(0);
    CSimsLink link(Main());
    link.SelectMatchingBlocks(true);
    std::vector<int> selected;
    Browser(1).GetSelectedBlocks(selected, false);
    EXPECT_EQ(selected, std::vector<int>({1}));
}

TEST_F(SimsAllFiles, AddMissingElementAppendsAPlaceholderProfile)
{
    ASSERT_TRUE(Start({WriteProfiles("a.vms", 3, 1.0, 1e-7)}));
    CSimsLink link(Main());
    CSNMSCalibration snms(&link);
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_FALSE(d.Visible(CEditSpeciesTransDlg::kTransitionId));
        d.SetText(CEditSpeciesTransDlg::kSpeciesId, "  Fe");
        d.Click(qx::IDOK);
    });
    snms.OnAddMissingElement();
    CVamasFile& file = *Doc(0)->GetVamasFile();
    ASSERT_EQ(file.GetNumberOfBlocks(), 3);
    CVamasBlock& added = *file.GetBlock(2);
    EXPECT_EQ(added.GetBlockIdentifier(), "Fe");
    EXPECT_EQ(Column(added, 1), std::vector<double>(3, 0.0));
    EXPECT_TRUE(Doc(0)->IsModified());
    // An empty element adds nothing; Cancel adds nothing.
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CEditSpeciesTransDlg::kSpeciesId, "   ");
        d.Click(qx::IDOK);
    });
    snms.OnAddMissingElement();
    m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Close(); });
    snms.OnAddMissingElement();
    EXPECT_EQ(file.GetNumberOfBlocks(), 3);
}

TEST_F(SimsAllFiles, PrintAndPicturesOfEveryWindow)
{
    ASSERT_TRUE(Start({WriteProfiles("a.vms", 3, 1.0, 1e-7), WriteProfiles("b.vms", 3, 1.0, 1e-7)}));
    // A second window on b.
    ASSERT_TRUE(Main().RouteCommand(57648));

    m_desktop.QueueAnswer(qx::MsgAnswer::No);
    ASSERT_TRUE(Main().RouteCommand(32928));
    EXPECT_EQ(m_desktop.Messages().back(), "Print 3 Windows?");
    EXPECT_TRUE(CallsOf("Print").empty());
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    ASSERT_TRUE(Main().RouteCommand(32928));
    const std::vector<qx::DesktopCall> jobs = CallsOf("Print");
    ASSERT_EQ(jobs.size(), 3u);
    for (const qx::DesktopCall& job : jobs)
        EXPECT_EQ(job.b, 1) << "print dialog shown";

    // One picture per page (a tile per profile) beside each window's file;
    // the windows of one file are numbered, the first written the highest.
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    ASSERT_TRUE(Main().RouteCommand(33192));
    EXPECT_EQ(m_desktop.Messages().back(), "Create EMFs for 3 Windows?");
    std::vector<std::string> pictures;
    for (const qx::DesktopCall& call : CallsOf("Picture"))
        pictures.push_back(call.text);
    std::vector<std::string> expected;
    for (const char* name : {"a.vms", "b.vms(002)", "b.vms(001)"})
        for (const char* page : {"_Page001-of-2.svg", "_Page002-of-2.svg"})
            expected.push_back(m_dir.Path(std::string(name) + page));
    EXPECT_EQ(pictures, expected);
    EXPECT_FALSE(m_app.m_emf_all_in_progress);
}

}  // namespace
