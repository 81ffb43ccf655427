// The worker launchers: propagation from the active block to the browser's
// selection (the dialog's choice, its questions, Stop midway with no thread
// left) and Paste and Fit's preconditions.
#include "ViewTestSupport.h"
#include "../browser/BrowserTestFiles.h"
#include "browser/BrowserView.h"
#include "app/QuorXPSApp.h"
#include "../pages_quant/QuantPagesTestSupport.h"
#include "commands/CommandIds.h"

#include "platform/WorkerThread.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "browser/dialogs/BrowserOperations.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/PropagateStopDlg.h"
#include "view/ViewSheets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using view_test::HostedView;

// Only the two limits are set; everything else keeps what a new CQuantRegion holds. The tests
// count regions and do not read their results, so limits are enough.
void AddRegion(CVamasBlock& block, double start, double end)
{
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
    block.AddRegion(region);
}

// Thirty blocks with block 0 in the single tile as the source and blocks 1 to 29 as the targets.
// Block 0 alone gets a region, so a region found on a later block must have come from propagation.
struct PropagationFixture {
    PropagationFixture() : h(30, {0})
    {
        CVamasFile& file = *h.document.file;
        for (int i = 0; i < file.GetNumberOfBlocks(); ++i) {
            // The same labels everywhere keep the question about differing transitions from coming
            // up; a test that wants it relabels a block.
            file.GetBlock(i)->SetSpeciesLabel("C");
            file.GetBlock(i)->SetTransitionLabel("1s");
        }
        AddRegion(*file.GetBlock(0), 1050.0, 1100.0);
        h.browser.selected.clear();
        // Starts at 1 because block 0 is the source.
        for (int i = 1; i < file.GetNumberOfBlocks(); ++i)
            h.browser.selected.push_back(i);
        // The hook stands in for the dialog. It is static and captures this, so it must not
        // outlive the fixture. The incoming choice is copied before it is overwritten, which lets
        // a test check what the view offered.
        CQuorXPSView::ChoosePropagation = [this](CQuorXPSView::PropagationChoice& c) {
            shown = c;
            c.options = {0, 1, 0, 0, 0, 0, 0, 0};  // regions only
            c.report_mode = 0;
            return accept;
        };
    }
    // Both members are static and would carry over into the next test: the hook with a dangling
    // this, the report mode with the last value chosen.
    ~PropagationFixture()
    {
        CQuorXPSView::ChoosePropagation = nullptr;
        CQuorXPSView::PropagationReportMode = 0;
    }
    // Counts blocks that hold a region, not the regions themselves, and leaves out block 0, which
    // has its own from the start. A complete run therefore gives 29, and a run that did nothing
    // gives 0.
    int WithRegions() const
    {
        int n = 0;
        for (int i = 1; i < h.document.file->GetNumberOfBlocks(); ++i)
            n += h.document.file->GetBlock(i)->GetNumberOfRegions() > 0 ? 1 : 0;
        return n;
    }
    // Declared before the view so that the desktop is there when the view is built and is
    // destroyed after it.
    qx::CHeadlessDesktopScope desktop;
    HostedView h;
    // The choice as the view passed it in, before the hook changed it.
    CQuorXPSView::PropagationChoice shown;
    // What the hook returns; false acts as Cancel.
    bool accept = true;
};

TEST(QuorXPSViewLauncher, PropagationCopiesTheRegionsToEverySelectedBlock)
{
    PropagationFixture f;
    f.h.document.file->GetBlock(0)->SetBlockIdentifier("");
    f.h.view.OnCmdMsg(cmd::kPropagateToSelection);
    EXPECT_EQ(f.shown.source_text, "Source: No Name");
    EXPECT_EQ(f.WithRegions(), 29);
    EXPECT_EQ(f.h.view.m_propagate_options[1], 1) << "the choice is kept";
    // The command returns only when the worker has finished, so the results can be read without
    // waiting.
    EXPECT_FALSE(qx::IsWorkerBusy());
    EXPECT_TRUE(f.h.view.HasSavedTileList(CQuorXPSView::kLastUsedSlot));
}

// With no block selected in any open document nothing runs, but the sheets
// still show the present state.
TEST(QuorXPSViewLauncher, PropagationWithoutASelectionStillRefreshesTheSheets)
{
    struct CountingSheets : view_test::CTestSheets {
        int updates = 0;
        void UpdateSheets() override { ++updates; }
    } sheets;
    PropagationFixture f;
    // Attached after the fixture has set up its view, so the count covers the propagation call
    // alone.
    f.h.view.SetViewSheets(&sheets);
    CQuorXPSApp app;
    // The fixture's browser still lists blocks 1 to 29; it is the empty list given here that makes
    // the launcher return 0.
    quant_pages_test::CFakeSelection nothing_selected(app, *f.h.document.file, {});
    EXPECT_EQ(f.h.view.StartPropagationThread(f.h.document.file->GetBlock(0)), 0);
    EXPECT_EQ(sheets.updates, 1);
    EXPECT_EQ(f.WithRegions(), 0);
    f.h.view.SetViewSheets(nullptr);
}

TEST(QuorXPSViewLauncher, TheReportChoiceFollowsThePropagationWithTheConcentrationReport)
{
    // Choice 1 regions, 2 components, 3 both (kind 0); 0 none.
    const std::vector<std::pair<int, std::vector<int>>> cases = {{0, {}}, {1, {1}}, {2, {2}}, {3, {0}}};
    for (const auto& [choice, kinds] : cases) {
        PropagationFixture f;
        view_test::CTestSheets sheets;
        f.h.view.SetViewSheets(&sheets);
        // The init-capture is needed because a structured binding cannot be captured by its plain
        // name in C++17. This hook replaces the fixture's, whose destructor still clears it.
        CQuorXPSView::ChoosePropagation = [choice = choice](CQuorXPSView::PropagationChoice& c) {
            c.options = {0, 0, 0, 0, 0, 0, 0, 1};  // no content option: no question
            c.report_mode = choice;
            return true;
        };
        f.h.view.PropagateToSelection();
        // Choice 3 gives one report of kind 0, not one of kind 1 followed by one of kind 2.
        EXPECT_EQ(sheets.report_kinds, kinds) << choice;
        EXPECT_EQ(sheets.shown_reports.size(), kinds.size()) << choice;
        // The sheets are declared after the fixture and so are destroyed first; without this the
        // view would be left with a dangling pointer.
        f.h.view.SetViewSheets(nullptr);
    }

    // Propagate and Match reports once after all its runs; no text, nothing shown.
    PropagationFixture f;
    view_test::CTestSheets sheets;
    sheets.report.clear();
    f.h.view.SetViewSheets(&sheets);
    CQuorXPSView::ChoosePropagation = [](CQuorXPSView::PropagationChoice& c) {
        c.options = {0, 0, 0, 0, 0, 0, 1, 1};
        c.report_mode = 2;
        return true;
    };
    f.h.view.PropagateAndMatch();
    // One entry although the command makes several runs. The report is still requested when its
    // text is blank; only showing it is left out.
    EXPECT_EQ(sheets.report_kinds, std::vector<int>{2});
    EXPECT_TRUE(sheets.shown_reports.empty());
    f.h.view.SetViewSheets(nullptr);
}

TEST(QuorXPSViewLauncher, StopMidwayKeepsTheBlocksDoneAndLeavesNoThread)
{
    PropagationFixture f;
    // Queued before the launch because PropagateToSelection does not return until the stop dialog
    // has closed. The driver acts while the worker is running.
    f.desktop->QueueDialog([&](qx::CDialogDriver& d) {
        EXPECT_TRUE(f.h.view.IsWorkerRunning());
        d.Click(CPropagateStopDlg::kStopNowId);
        // The click only asks for the stop; messages must be pumped until the worker has ended and
        // the dialog closes.
        EXPECT_TRUE(d.PumpUntilEnded());
    });
    f.h.view.PropagateToSelection();
    EXPECT_FALSE(qx::IsWorkerBusy());
    EXPECT_FALSE(f.h.view.IsWorkerRunning());
    const int done = f.WithRegions();
    // How many blocks are done depends on when the worker notices the stop, so only the bounds are
    // checked.
    EXPECT_GE(done, 1);
    EXPECT_LT(done, 29) << "stopped before the end";
    // The blocks done are the first ones of the selection, each complete.
    for (int i = 1; i <= done; ++i)
        EXPECT_EQ(f.h.document.file->GetBlock(i)->GetNumberOfRegions(), 1) << i;
}

TEST(QuorXPSViewLauncher, QuestionsAndCancelStopThePropagation)
{
    PropagationFixture f;
    f.accept = false;
    f.h.view.PropagateToSelection();
    EXPECT_EQ(f.WithRegions(), 0) << "Cancel";

    // Another transition among the selection, match off: the question; No stops.
    f.accept = true;
    // Block 5 is now C 2p against the source's C 1s, which is enough to clear all_match for the
    // whole selection.
    f.h.document.file->GetBlock(5)->SetTransitionLabel("2p");
    f.desktop->QueueAnswer(qx::MsgAnswer::No);
    f.h.view.PropagateToSelection();
    EXPECT_FALSE(f.shown.all_match);
    ASSERT_EQ(f.desktop->Messages().size(), 1u);
    // rfind with position 0 matches only at the start of the text, so this is a prefix test.
    EXPECT_EQ(f.desktop->Messages()[0].rfind("You are about to propagate regions/components to spectra", 0), 0u);
    EXPECT_EQ(f.WithRegions(), 0);

    // A report with content options asks first.
    CQuorXPSView::ChoosePropagation = [](CQuorXPSView::PropagationChoice& c) {
        c.options = {0, 1, 0, 0, 0, 0, 1, 0};
        c.report_mode = 1;
        return true;
    };
    f.desktop->QueueAnswer(qx::MsgAnswer::No);
    f.h.view.PropagateToSelection();
    // Block 5 is still labelled 2p, yet the last message is the report warning, and No to it ends
    // the run.
    EXPECT_EQ(f.desktop->Messages().back(), "Warning: Propagate options are active.\n\nContinue?");
    EXPECT_EQ(f.WithRegions(), 0);
}

// With the browsers of open files the dialog lists all their selections, and
// a block of another transition among them asks before regions are copied.
TEST(QuorXPSViewLauncher, TheDialogListsTheSelectionOfEveryOpenFile)
{
    PropagationFixture f;
    CVamasFile other_file;
    browser_test::MakeGridFile(other_file, 6);
    browser_test::FileDocument other_document;
    other_document.file = &other_file;
    CBrowserView other(&other_document);
    other.Rebuild();  // its first row selected: C 1s, O 1s, N 1s
    // Replaces the fixture's hook with the real dialog, which the queued driver then operates.
    CQuorXPSView::ChoosePropagation = CQuorXPSView::RunBrowserOperations;
    f.desktop->QueueDialog([](qx::CDialogDriver& d) {
        // Three entries, not 29: the list comes from the open browser view and not from the
        // fixture's browser.
        EXPECT_EQ(d.List(CBrowserOperations::kListId).GetItemCount(), 3);
        d.Click(CBrowserOperations::kRegionsId);
        d.Click(qx::IDOK);
    });
    // O 1s and N 1s differ from the C 1s source, so copying regions raises the question.
    f.desktop->QueueAnswer(qx::MsgAnswer::No);
    f.h.view.PropagateToSelection();
    ASSERT_EQ(f.desktop->Messages().size(), 1u);
    EXPECT_EQ(f.desktop->Messages()[0].rfind("You are about to propagate regions/components to spectra", 0), 0u);
    EXPECT_EQ(f.WithRegions(), 0);
}

TEST(QuorXPSViewLauncher, PasteAndFitNeedsRegionsInEveryTileAndEqualBlockCounts)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(3, {0, 1, 2});
    EXPECT_EQ(h.view.StartPasteAndFitThread(1), 0);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"Please ensure regions are defined for ALL VAMAS blocks in Tile List."});
    for (int i = 0; i < 3; ++i)
        AddRegion(*h.document.file->GetBlock(i), 1050.0, 1100.0);
    desktop->QueueAnswer(qx::MsgAnswer::No);
    EXPECT_EQ(h.view.StartPasteAndFitThread(1), 0);
    EXPECT_EQ(desktop->Messages().back(), "You are about to Paste and Fit 3 tiles.\nContinue with the Fit?");
    // The queued No was used up by the call before; with nothing queued the question counts as
    // answered Yes.
    EXPECT_EQ(h.view.StartPasteAndFitThread(1), 3) << "Yes runs over every tile";
    EXPECT_FALSE(qx::IsWorkerBusy());

    // Unequal block counts: nothing, silently.
    desktop->Clear();
    // Tile 1 now holds two blocks while tiles 0 and 2 hold one each.
    h.view.SetTileBlockIndices(1, {1, 2});
    EXPECT_EQ(h.view.StartPasteAndFitThread(1), 0);
    EXPECT_TRUE(desktop->Messages().empty());
}

// The tile led by the reference block is skipped without moving the bar.
TEST(QuorXPSViewLauncher, PasteAndFitSkipsTheReferenceTileWithoutAProgressStep)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(3, {0, 1, 2});
    for (int i = 0; i < 3; ++i)
        AddRegion(*h.document.file->GetBlock(i), 1050.0, 1100.0);
    ASSERT_EQ(h.view.GetTileCount(), 3);
    // The bar shows the number of the tile last worked on, not how many were fitted. With tile 2
    // as reference it goes to 1, then 2, and stays there; with tile 0 it starts at 2 and ends at
    // 3. The return value is 3 both times, so it includes the skipped tile.
    for (const auto& [active, bar] : std::vector<std::pair<int, int>>{{2, 2}, {0, 3}}) {
        h.view.SetActiveTile(active, 0, 0);  // its block is the reference
        desktop->QueueAnswer(qx::MsgAnswer::Yes);
        // Stays at -1 if the stop dialog never opens, which fails the check below.
        int position = -1;
        desktop->QueueDialog([&](qx::CDialogDriver& d) {
            EXPECT_TRUE(d.PumpUntilEnded());
            position = h.view.GetStopDialog()->GetPos(CPropagateStopDlg::kProgressId);
        });
        EXPECT_EQ(h.view.StartPasteAndFitThread(1), 3) << "reference tile " << active;
        EXPECT_EQ(position, bar) << "reference tile " << active;
    }
}

TEST(QuorXPSViewLauncher, CtrlGFitsTheActiveBlockAfterTheConstraintQuestion)
{
    CScopedSettings settings;  // the line shapes
    qx::CHeadlessDesktopScope desktop;
    HostedView h(1, {0});
    CVamasBlock& block = *h.document.file->GetBlock(0);
    const CTileDisplay& tile = h.view.m_tiles[0];
    // Positions are taken as fractions of the displayed range, so the region and the peak lie
    // inside the data whatever its energies are.
    const double x0 = tile.m_min_abscissa, w = tile.m_max_abscissa - tile.m_min_abscissa;
    h.view.OnCmdMsg(cmd::kFitActiveBlock);
    EXPECT_TRUE(desktop->Messages().empty()) << "no components: nothing";

    block.AddRegion(vamas_test::FitRegion(0, x0 + 0.1 * w, x0 + 0.9 * w));
    // Half the range to either side lets the peak move from x0 to x0 + w, while the region covers
    // only x0 + 0.1 w to x0 + 0.9 w. That raises the constraint question.
    block.m_components.push_back(vamas_test::FitPeak(100.0, x0 + 0.5 * w, 2.0, 0.5 * w));  // limits past the region
    CalculateBackground(block);
    // Unlike the propagation questions, No does not end the command here: the block is still
    // fitted.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    h.view.OnCmdMsg(cmd::kFitActiveBlock);
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0].rfind("At least one Component is NOT constrained", 0), 0u);
    EXPECT_TRUE(h.document.modified);
    EXPECT_NE(block.m_components[0].GetArea(), 100.0) << "fitted";
}

}  // namespace

TEST(QuorXPSViewLauncher, TheBrowserOperationsDialogChoosesWhatIsPropagated)
{
    PropagationFixture f;
    CQuorXPSView::ChoosePropagation = CQuorXPSView::RunBrowserOperations;
    // Only the last slot is set, and the dialog must show it as Auto Fit ticked. Clicking Regions
    // adds slot 1 and leaves the last slot alone, which gives the array expected below.
    f.h.view.m_propagate_options = {0, 0, 0, 0, 0, 0, 0, 1};
    f.desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CBrowserOperations::kSourceId), "Source: Block 0");
        EXPECT_EQ(d.List(CBrowserOperations::kListId).GetItemCount(), 29);
        EXPECT_EQ(d.Checked(CBrowserOperations::kAutoFitId), 1) << "Auto Fit Comps";
        d.Click(CBrowserOperations::kRegionsId);  // Regions
        d.Click(qx::IDOK);
    });
    // Dialogs are answered in the order queued: first the operations dialog, then the stop dialog
    // of the run it starts.
    f.desktop->QueueDialog([&](qx::CDialogDriver& d) { EXPECT_TRUE(d.PumpUntilEnded()); });
    f.h.view.PropagateToSelection();
    EXPECT_EQ(f.h.view.m_propagate_options, (std::array<int, 8>{0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(f.WithRegions(), 29);

    // Cancel propagates nothing more and keeps the options.
    f.desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(CBrowserOperations::kComponentsId);
        d.Click(qx::IDCANCEL);
    });
    f.h.view.PropagateToSelection();
    // Slot 2 belongs to the Components box, which was clicked before Cancel; it must still be 0.
    EXPECT_EQ(f.h.view.m_propagate_options[2], 0);
}
