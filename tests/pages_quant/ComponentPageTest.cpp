// The Components page headless: fitting one block or the tile's blocks on
// the worker, the background fits, paste replace and the Monte Carlo command.
#include "QuantPagesTestSupport.h"

#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "pages/quant/MCErrorMatrixDlg.h"
#include "pages/quant/LineShapeParamScan.h"
#include "pages/quant/QuantifyDlg.h"
#include "platform/ListCtrl.h"
#include "processing/Processing.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using quant_pages_test::CFakeQuantContext;
using quant_pages_test::MakeRegion;

namespace {

// Gives each test a fresh sheet over three blocks that all have a region with its background and
// area calculated, while only the active block 0 has a component. Members are built in the order
// written and destroyed in reverse, so the desktop and the context exist before the sheet and
// outlive it; the constructor body runs when the sheet has already been created.
struct ComponentPageFixture : ::testing::Test {
    ComponentPageFixture()
    {
        // Every block gets a region because the fit of a tile refuses to run when one of its
        // blocks has none. The areas are taken after the background, which they are measured
        // against.
        for (int b = 0; b < 3; ++b) {
            CVamasBlock& block = *context.file->GetBlock(b);
            block.AddRegion(MakeRegion("Peak", 1195.0, 1280.0));
            CalculateBackground(block);
            CalculateRegionAreas(block);
        }
        // Block 0's peak stands at 1186.6 + 0.3 * 100 = 1216.6 with a FWHM of about 10.
        CComponent c = vamas_test::FitPeak(8000.0, 1214.0, 8.0, 10.0);
        // The start model is off on purpose, position 1214 against 1216.6 and FWHM 8 against about
        // 10, so a fit has something to move. The limits 1 to 30 leave the width room to get
        // there.
        c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.0, 30.0);
        Block().AppendComponents({c});
        sheet.SetActivePage(1);
    }
    // Asks the context on each call, so a test always works on the block that is active at that
    // moment.
    CVamasBlock& Block() { return *context.GetActiveBlock(); }
    CComponentPage& Page() { return sheet.GetComponentsPage(); }

    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CFakeQuantContext context;
    CQuantifyDlg sheet{&context};
    // Must stay below the sheet, which has to be constructed before it can be created. The result
    // is kept because a constructor cannot use the ASSERT macros; a test checks it instead.
    bool created = sheet.Create();
};

// The fit runs on the interface thread under the wait cursor: no worker,
// no stop dialog.
TEST_F(ComponentPageFixture, FitComponentsUnderTheWaitCursorWithEitherMethod)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(sheet.IsComponentsPageActive());
    for (int method : {1, 0}) {
        SCOPED_TRACE(method);
        // Put back on every pass, or the second method would start at the optimum found by the
        // first and pass without fitting.
        Block().GetComponent(0)->SetParameter(CComponent::PARAM_POSITION, 1214.0, 0.0);
        Page().UserClick(method == 1 ? CComponentPage::IDC_SIMPLEX : CComponentPage::IDC_MARQUARDT);
        // Read after the method button is pressed, so the comparison further down counts only what
        // the fit itself reports.
        const int modified = context.modified;
        // Drops the calls recorded so far, leaving only the wait cursors of this fit to be
        // counted.
        desktop->Clear();
        Page().UserClick(CComponentPage::IDC_FIT);
        EXPECT_EQ(context.worker_runs, 0);
        int waits = 0;
        for (const qx::DesktopCall& call : desktop->Calls())
            waits += call.kind == "WaitCursorBegin" ? 1 : 0;
        // One begin with a depth of zero afterwards means that the cursor was also ended, not just
        // started once.
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(desktop->WaitCursorDepth(), 0);
        EXPECT_NEAR(Block().GetComponent(0)->GetPosition(), 1216.6, 0.3);
        EXPECT_GT(context.modified, modified);
        EXPECT_EQ(Page().m_fit_method, method);
    }
    EXPECT_EQ(Page().GetCompList().GetCopyBuffer().size(), 1u) << "the model before the fit can be pasted back";
    EXPECT_NE(Page().GetDlgItemText(CComponentPage::IDC_CAPTION).find("Block 0 ["), std::string::npos);
}

// Covers both answers to the question that a tile of several blocks brings up. Answers are queued
// before the click because the message box opens and closes inside UserClick.
TEST_F(ComponentPageFixture, FitOfTheTileAsksAndNeedsRegionsEverywhere)
{
    context.tile_blocks = {0, 1, 2};
    desktop->QueueAnswer(qx::MsgAnswer::No);
    Block().GetComponent(0)->SetParameter(CComponent::PARAM_POSITION, 1214.0, 0.0);
    Page().UserClick(CComponentPage::IDC_FIT);
    EXPECT_EQ(desktop->Messages().back(), "Fit to Multiple spectra?");
    EXPECT_NEAR(Block().GetComponent(0)->GetPosition(), 1216.6, 0.3) << "No: the active block alone";

    // The earlier fit moved the peak, so it is set back; an exact 1214.0 at the end then shows
    // that nothing touched the model.
    Block().GetComponent(0)->SetParameter(CComponent::PARAM_POSITION, 1214.0, 0.0);
    // One block without a region is enough to stop the whole tile, even though the user agreed and
    // the active block itself could be fitted.
    context.file->GetBlock(2)->SetNumberOfRegions(0);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    Page().UserClick(CComponentPage::IDC_FIT);
    EXPECT_EQ(desktop->Messages().back(), "Please ensure regions are defined for all spectra in active tile.");
    EXPECT_EQ(Block().GetComponent(0)->GetPosition(), 1214.0) << "no fit";
}

// The table takes the room of a larger page (the backend grows it); a
// resized page fills the table again for its new width.
TEST_F(ComponentPageFixture, TableGrowsWithThePageAndRefills)
{
    EXPECT_EQ(Page().GetGrowingControl(), CComponentPage::IDC_COMPONENT_LIST);
    // Emptied by hand so that rows found after the resize can only come from the page filling the
    // table again.
    Page().List(CComponentPage::IDC_COMPONENT_LIST).DeleteAllItems();
    Page().UserResize(qx::CSize(300, 320));
    EXPECT_GT(Page().List(CComponentPage::IDC_COMPONENT_LIST).GetItemCount(), 0);
}

// On the narrow sheet every column, the row labels' included, is a quarter
// of the table wide and the last one half as wide again, whatever the
// number of components; the labels are shortened to their column.
TEST_F(ComponentPageFixture, ColumnsAreFractionsOfTheTableWidth)
{
    qx::CListCtrl& list = Page().List(CComponentPage::IDC_COMPONENT_LIST);
    const int W = 800;
    // With a width of 800 the component columns are 200 wide and the last is 3 * 800 / 8 = 300.
    // Two components need 700 in all, while three need 900 and already exceed the table, so the
    // widths are not squeezed to fit.
    list.SetViewGeometry(qx::CSize(W, 400), list.GetRowHeight(), list.GetHeaderHeight());
    // A copy, not a reference, because the loop clears the components it was taken from.
    const CComponent peak = *Block().GetComponent(0);
    for (const int count : {2, 3, 5}) {
        SCOPED_TRACE(count);
        Block().ClearComponents();
        Block().AppendComponents(std::vector<CComponent>(static_cast<std::size_t>(count), peak));
        // The block is changed behind the page's back here, so the page has to be told to read it
        // again.
        Page().RefreshFromActiveBlock();
        // Column 0 holds the row labels, hence one column more than there are components.
        ASSERT_EQ(list.GetColumnCount(), count + 1);
        for (int c = 0; c < count; ++c)
            EXPECT_EQ(list.GetColumnWidth(c), W / 4) << c;
        EXPECT_EQ(list.GetColumnWidth(count), 3 * W / 8);
    }
}

TEST_F(ComponentPageFixture, FitWithoutComponentsCreatesOne)
{
    // With an empty model the fit button adds a component instead of reporting an error, and no
    // worker is started for it.
    Block().ClearComponents();
    Page().UserClick(CComponentPage::IDC_FIT);
    EXPECT_EQ(Block().GetNumberOfComponents(), 1);
    EXPECT_EQ(context.worker_runs, 0);
}

TEST_F(ComponentPageFixture, BackgroundFitsAndPasteReplace)
{
    // This background type is the one the spline option refuses. The refusal must come before any
    // change is announced, so limits_changed stays 0 until the step option, which accepts the
    // type, raises it to 1.
    Block().GetRegion(0)->SetBackgroundType(CQuantRegion::BG_HV_FUNCTION);
    Page().UserClick(CComponentPage::IDC_FIT_SPLINE_BG);
    EXPECT_EQ(desktop->Messages().back(), "Cannot optimise Erfc background using Spline option.");
    EXPECT_EQ(context.limits_changed, 0);
    Page().UserClick(CComponentPage::IDC_FIT_STEP_BG);
    EXPECT_EQ(context.limits_changed, 1) << "the dynamic SIMS sheet follows the fitted backgrounds";

    // The copy is taken before the block is cleared; the buffer is independent of the block, so
    // the component can still be pasted afterwards.
    Page().UserClick(CComponentPage::IDC_COPY_ALL);
    // Paste replace asks first. No leaves the block empty and keeps the buffer, so the second
    // click with Yes still finds the one component to paste.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    Block().ClearComponents();
    Page().UserClick(CComponentPage::IDC_PASTE_REPLACE);
    EXPECT_EQ(Block().GetNumberOfComponents(), 0);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    Page().UserClick(CComponentPage::IDC_PASTE_REPLACE);
    EXPECT_EQ(Block().GetNumberOfComponents(), 1);
}

TEST_F(ComponentPageFixture, CopyAndFitRefitsTheFirstBlockOfEveryTile)
{
    // Tiles of unequal block counts: nothing, silently.
    context.tiles = {{0}, {1, 2}};
    // Here one tile has one block and the other two. The command returns before asking anything,
    // which is why no answer is queued and block 1 still has no component.
    Page().UserClick(CComponentPage::IDC_COPY_AND_FIT);
    EXPECT_EQ(context.worker_runs, 0);
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_EQ(context.file->GetBlock(1)->GetNumberOfComponents(), 0);

    // The tile of the active block is skipped; the others take its model and are refitted.
    context.tiles = {{2}, {0}, {1}};
    // The active block 0 now sits in the middle tile, so the skip has to go by the block and not
    // by the tile's place in the list.
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    Page().UserClick(CComponentPage::IDC_COPY_AND_FIT);
    EXPECT_EQ(desktop->Messages().back(), "You are about to Paste and Fit 3 tiles.\nContinue with the Fit?");
    // Both the question and the worker count all three tiles, the skipped one included, so the
    // item count is not the number of blocks refitted.
    EXPECT_EQ(context.worker_items, 3);
    // Blocks 1 and 2 started without components, so finding one shows the paste. An area other
    // than the pasted 8000 shows that a fit followed it.
    for (int b : {1, 2}) {
        const CVamasBlock& target = *context.file->GetBlock(b);
        ASSERT_EQ(target.GetNumberOfComponents(), 1);
        EXPECT_NE(target.GetComponent(0)->GetArea(), 8000.0) << "refitted";
        EXPECT_GE(target.GetFitChiSquare(), 0.0);
    }
    EXPECT_GT(context.modified, 0);
}

TEST_F(ComponentPageFixture, CopiesToListedBlocksShowTheirPurpose)
{
    for (const auto& [button, purpose] :
         {std::pair{int(CComponentPage::IDC_COPY_NAMES), "Copy Component Names to Listed Blocks"},
          std::pair{int(CComponentPage::IDC_COPY_TAGS), "Copy Region and Component TAGs to Listed Blocks"},
          std::pair{int(CComponentPage::IDC_COPY_RSFS), "Copy Component RSFs to Listed Blocks"}}) {
        std::string shown;
        // The driver runs while the dialog is open inside UserClick. The caption has to be read
        // there, through the dialog's action row, because the dialog is gone once the click
        // returns; the purpose is compared afterwards.
        desktop->QueueDialog([&shown](qx::CDialogDriver& d) {
            shown = CCopyVamasBlocksDlg::ActionCaption(static_cast<CCopyVamasBlocksDlg&>(d.Dialog()).m_action_row);
            d.Click(qx::IDOK);
        });
        Page().UserClick(button);
        EXPECT_EQ(shown, purpose);
    }
}

TEST_F(ComponentPageFixture, CopiesToListedBlocksTakeEveryPropertyOfTheButton)
{
    // The targets get a component of their own with default name and tag, so each copied property
    // shows up as a change and the untouched ones keep their defaults.
    for (int b : {1, 2})
        context.file->GetBlock(b)->AppendComponents({vamas_test::FitPeak(500.0, 1210.0, 6.0, 5.0)});
    CComponent& a = *Block().GetComponent(0);
    a.SetName("C 1s");
    a.SetCompIndex(3);
    a.SetTag("C-C");
    Block().GetRegion(0)->SetTag("region tag");
    // Lists blocks 1 and 2 as the targets of the copy. It has to stay in scope for all the presses
    // below.
    quant_pages_test::CFakeSelection selection(app, *context.file, {1, 2});
    // Queues how the dialog will be closed and then clicks; the other way round the dialog would
    // open with no driver waiting for it.
    auto press = [this](int button, bool ok) {
        desktop->QueueDialog([ok](qx::CDialogDriver& d) { d.Click(ok ? qx::IDOK : qx::IDCANCEL); });
        Page().UserClick(button);
    };

    press(CComponentPage::IDC_COPY_NAMES, false);
    EXPECT_EQ(context.file->GetBlock(1)->GetComponent(0)->GetName(), "No Name") << "Cancel copies nothing";

    // Copying names also carries the Comp Index, 3 here, but leaves the tag at "NoTag", which
    // shows that each button copies its own set of properties.
    press(CComponentPage::IDC_COPY_NAMES, true);
    for (int b : {1, 2}) {
        const CVamasBlock& target = *context.file->GetBlock(b);
        EXPECT_EQ(target.GetComponent(0)->GetName(), "C 1s") << b;
        EXPECT_EQ(target.GetComponent(0)->GetCompIndex(), 3) << "names bring their Comp Index";
        EXPECT_EQ(target.GetComponent(0)->GetTag(), "NoTag");
    }
    // The component's tag and the region's tag are different texts, so a mix-up of the two would
    // be noticed.
    press(CComponentPage::IDC_COPY_TAGS, true);
    for (int b : {1, 2}) {
        const CVamasBlock& target = *context.file->GetBlock(b);
        EXPECT_EQ(target.GetComponent(0)->GetTag(), "C-C") << b;
        EXPECT_EQ(target.GetRegion(0)->GetTag(), "region tag") << "and the regions' tags";
    }
}

TEST_F(ComponentPageFixture, MonteCarloOpensTheResultsDocumentAndBothTables)
{
    // The extension is there to be dropped: "Cu2p.dat" gives the document name
    // "Cu2p_MC_Simulations".
    Block().SetBlockIdentifier("Cu2p.dat");
    Page().UserClick(CComponentPage::IDC_MONTE_CARLO);
    // Each simulation counts as one item for the worker, and the table below has one row for each
    // of the same 200.
    EXPECT_EQ(context.worker_items, 200);
    ASSERT_TRUE(context.opened);
    EXPECT_EQ(context.opened_name, "Cu2p_MC_Simulations");
    EXPECT_EQ(context.opened->GetNumberOfBlocks(), 1 + 3 + 3 + 1);
    // A single component is 100 percent of the total in every simulation, so its concentration
    // cannot scatter although its area does.
    EXPECT_NEAR(Block().GetComponent(0)->GetPercentConcStdev(), 0.0, 1e-9) << "one component holds all of it";
    double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
    Block().GetComponent(0)->GetParameterErrors(area_sd, position_sd, fwhm_sd);
    EXPECT_GT(area_sd, 0.0);
    EXPECT_GT(position_sd, 0.0);

    CMonteCarloDlg* table = Page().GetMonteCarloWindow();
    CMCErrorMatrixDlg* matrix = Page().GetErrorMatrixWindow();
    ASSERT_TRUE(table && matrix);
    EXPECT_TRUE(table->HasWindow());
    EXPECT_EQ(table->GetCaption(), "Monte Carlo Simulation Results");
    EXPECT_EQ(table->m_table.GetRowCount(), 200);
    EXPECT_EQ(matrix->GetCaption(), "Monte Carlo Error Matrix");
    EXPECT_EQ(matrix->m_table.GetRowCount(), 3);

    Page().UserClick(CComponentPage::IDC_MONTE_CARLO);
    // The window is fetched again instead of using the pointer from the first run, which may no
    // longer be valid after the replacement.
    EXPECT_NE(Page().GetMonteCarloWindow(), nullptr) << "a second run replaces the windows";
}

}  // namespace

namespace {

// Fits first, then scans the FWHM of component 0 over its limits and checks that the merit curve
// has its minimum near the fitted width. A second component is added so that links can be set in
// both directions, since a linked parameter must be freed before it can be held at each scan
// value.
TEST_F(ComponentPageFixture, UniquenessScanFixesTheScannedParameter)
{
    CComponentPage& page = Page();
    Page().UserClick(CComponentPage::IDC_FIT);
    CComponent pair = *Block().GetComponent(0);
    // Moved away from the first peak, with limits around 1240, so that the two components do not
    // compete for the same signal.
    pair.SetParameter(CComponent::PARAM_POSITION, 1240.0, 0.0);
    pair.SetParameter(CComponent::PARAM_POSITION_LIMITS, 1230.0, 1250.0);
    Block().AppendComponents({pair});
    Block().GetComponent(1)->SetLink(3, 0.1, 0);  // the second area follows the first
    // These limits are the scan interval. Its 31 points are 8 / 30, about 0.267, apart: point 0 is
    // 6.0, point 15 is 10.0 and point 30 is 14.0.
    Block().GetComponent(0)->SetParameter(CComponent::PARAM_FWHM_LIMITS, 6.0, 14.0);
    // Read before the link is set, because following the second component could change the value.
    const double fitted_fwhm = Block().GetComponent(0)->GetFwhm();
    Block().GetComponent(0)->SetFwhmLinkMode(1);
    Block().GetComponent(0)->SetLink(5, 1.0, 1);  // the scanned FWHM follows the second
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    // Row 5 is the FWHM, the same number that SetLink takes above, and the second argument is the
    // component.
    ASSERT_TRUE(page.GetCompList().TestPeakModel(5, 0));
    EXPECT_EQ(desktop->Messages().back(),
              "Component Parameter Selected. \n\nGenerate Uniqueness Plot for No Name FWHM?");
    EXPECT_EQ(context.opened_name, "sample_Uniqueness");
    ASSERT_TRUE(context.opened);
    // Blocks 0 to 30 are the copies, one for each scan point, and block 31 holds the plot.
    ASSERT_EQ(context.opened->GetNumberOfBlocks(), 32);
    const CVamasBlock& results = *context.opened->GetBlock(31);
    EXPECT_EQ(results.GetBlockIdentifier(), "Uniqueness Plot");
    const double* merit = nullptr;
    int n = 0;
    ASSERT_TRUE(results.GetOrdinateArray(0, n, merit));
    ASSERT_EQ(n, 31);
    // The best fit lies where the FWHM is near the fitted one (about 10).
    const int best = static_cast<int>(std::min_element(merit, merit + n) - merit);
    // Turns the index of the lowest merit back into a width. The tolerance of 0.6 allows a little
    // over two scan steps.
    EXPECT_NEAR(6.0 + best * 8.0 / 30.0, fitted_fwhm, 0.6);
    const CComponent& fixed = *context.opened->GetBlock(0)->GetComponent(0);
    EXPECT_DOUBLE_EQ(fixed.GetFwhm(), 6.0);
    EXPECT_EQ(fixed.GetFwhmLinkIndex(), -1) << "the scanned parameter follows no other component";
    EXPECT_EQ(context.worker_runs, 0) << "the fit and the copies ran here, not on a worker";
    EXPECT_EQ(Block().GetNumberOfComponents(), 2) << "the active block is not changed";

    desktop->QueueAnswer(qx::MsgAnswer::No);
    // Emptied so that a document found at the end could only come from the second call. The
    // references and the merit pointer taken from the old one must not be used from here on.
    context.opened.reset();
    // Row 0 is not a parameter that can be scanned, so the offer is a Monte Carlo run instead;
    // refusing it returns false and opens nothing.
    EXPECT_FALSE(page.GetCompList().TestPeakModel(0, 0));
    EXPECT_EQ(desktop->Messages().back(), "No Component Parameter selected.\n\nPerform Monte Carlo for Block 0?");
    EXPECT_FALSE(context.opened);
}

TEST_F(ComponentPageFixture, TestPeakModelAsksToContinueEveryTwoMinutes)
{
    // Every reading of the clock is one minute later than the one before.
    auto now = std::chrono::steady_clock::time_point();
    // The expected counts of 2 and 4 rest on how often the loop reads the clock: one more reading
    // for each copy would bring the question earlier. The lambda refers to the local variable, so
    // it may only be called while this test body runs.
    Page().GetCompList().test_clock = [&now] { return now += std::chrono::minutes(1); };
    desktop->QueueAnswer(qx::MsgAnswer::Yes);  // perform the Monte Carlo run
    desktop->QueueAnswer(qx::MsgAnswer::Yes);  // after the second copy: go on
    desktop->QueueAnswer(qx::MsgAnswer::No);   // after the fourth: stop
    // Stopping early still returns true and still opens the document with what was done so far.
    ASSERT_TRUE(Page().GetCompList().TestPeakModel(0, 0));
    const std::vector<std::string> messages = desktop->Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], "2 of 31 VAMAS blocks processed.\n\n Would you like to continue analysis?");
    EXPECT_EQ(messages.back(), "4 of 31 VAMAS blocks processed.\n\n Would you like to continue analysis?");
    ASSERT_TRUE(context.opened);
    const double* merit = nullptr;
    int n = 0;
    ASSERT_TRUE(context.opened->GetBlock(31)->GetOrdinateArray(0, n, merit));
    ASSERT_EQ(n, 31);
    for (int j = 0; j < 31; ++j) {
        SCOPED_TRACE(j);
        const CVamasBlock& copy = *context.opened->GetBlock(j);
        // The four finished copies carry their index as the first experimental variable and have a
        // positive merit. The rest are marked with -1, have no model and leave 0 in the plot, so a
        // merit of 0 here means not fitted and not a perfect fit.
        if (j < 4) {
            EXPECT_EQ(copy.GetNumberOfComponents(), 1);
            EXPECT_DOUBLE_EQ(copy.GetExperimentalVariableValueAt(0), j);
            EXPECT_GT(merit[j], 0.0);
        } else {
            EXPECT_EQ(copy.GetNumberOfComponents(), 0) << "not fitted after No";
            EXPECT_DOUBLE_EQ(copy.GetExperimentalVariableValueAt(0), -1.0);
            EXPECT_DOUBLE_EQ(copy.GetExperimentalVariableValueAt(1), -1.0);
            EXPECT_EQ(merit[j], 0.0);
        }
    }
}

TEST_F(ComponentPageFixture, LineShapeScanCanReachTheWholeCompIndexGroup)
{
    // The partner is a copy at another position, and both get Comp Index 4 below, which is what
    // ties them together for the scan.
    CComponent partner = *Block().GetComponent(0);
    partner.SetParameter(CComponent::PARAM_POSITION, 1240.0, 0.0);
    partner.SetParameter(CComponent::PARAM_POSITION_LIMITS, 1230.0, 1250.0);
    Block().AppendComponents({partner});
    Block().GetComponent(0)->SetCompIndex(4);
    Block().GetComponent(1)->SetCompIndex(4);
    const std::string shape = Block().GetComponent(1)->GetLineShapeText();
    // The option is static and outlives a test. It is cleared here so that the click in the dialog
    // turns it on, and again at the end so that later tests start with it off.
    LineShapeParamScan::s_update_same_index = 0;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        // The interval 10 to 40 in 31 points gives steps of exactly 1, so block 0 must read GL(10)
        // and block 30 GL(40).
        d.SetText(LineShapeParamScan::IDC_SCAN_TEXT, "GL([10,40])");
        d.Click(LineShapeParamScan::IDC_UPDATE_SAME_INDEX);
        d.Click(qx::IDOK);
    });
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    // Row 2 is the line shape. The interval dialog comes first and the question after it, both
    // during this call.
    ASSERT_TRUE(Page().GetCompList().TestPeakModel(2, 0));
    EXPECT_EQ(desktop->Messages().back(),
              "Component Line Shape Selected.\n\n Applying Scan to ALL Components with same Comp Index.\n\n "
              "Generate Scan for No Name GL([10,40])?");
    ASSERT_TRUE(context.opened);
    EXPECT_EQ(context.opened->GetBlock(30)->GetComponent(0)->GetLineShapeText(), "GL(40)");
    EXPECT_EQ(context.opened->GetBlock(30)->GetComponent(1)->GetLineShapeText(), "GL(40)") << "same Comp Index";
    EXPECT_EQ(context.opened->GetBlock(0)->GetComponent(1)->GetLineShapeText(), "GL(10)");
    EXPECT_EQ(Block().GetComponent(1)->GetLineShapeText(), shape) << "the active block is not changed";
    LineShapeParamScan::s_update_same_index = 0;
}

TEST_F(ComponentPageFixture, LineShapeScanOfAFixedLoneComponentGivesTheShapeItself)
{
    CComponent& lone = *Block().GetComponent(0);
    // Equal lower and upper limits fix area, FWHM and position alike, leaving the fit nothing to
    // vary. With a single component this makes the copies hold the synthetic shape in place of the
    // measured data.
    lone.SetParameter(CComponent::PARAM_AREA_LIMITS, lone.GetArea(), lone.GetArea());
    lone.SetParameter(CComponent::PARAM_FWHM_LIMITS, lone.GetFwhm(), lone.GetFwhm());
    lone.SetParameter(CComponent::PARAM_POSITION_LIMITS, lone.GetPosition(), lone.GetPosition());
    LineShapeParamScan::s_update_same_index = 0;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(LineShapeParamScan::IDC_SCAN_TEXT, "GL([10,40])");
        d.Click(qx::IDOK);
    });
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    ASSERT_TRUE(Page().GetCompList().TestPeakModel(2, 0));
    ASSERT_TRUE(context.opened);
    const CVamasBlock& copy = *context.opened->GetBlock(30);
    EXPECT_EQ(copy.GetBlockIdentifier(), "GL(40)");
    // The identifier names the shape of this one copy, GL(40), while the species label keeps the
    // scan text common to the whole series.
    std::string species, transition;
    copy.GetSpeciesLabel(species);
    copy.GetTransitionLabel(transition);
    EXPECT_EQ(species, "GL([10,40])");
    EXPECT_EQ(transition, "");
    // The data are the component itself, so they follow the scanned shape.
    const auto data = [](const CVamasBlock& block) {
        // Copies the ordinates into a vector so that the blocks are compared value by value and
        // not by pointer.
        const double* y = nullptr;
        int n = 0;
        block.GetOrdinateArray(0, n, y);
        return std::vector<double>(y, y + n);
    };
    const std::vector<double> first = data(*context.opened->GetBlock(0));
    const std::vector<double> last = data(copy);
    ASSERT_EQ(first.size(), last.size());
    // GL(10) and GL(40) differ, and neither may equal the measured data. With those data left in
    // place, all the copies would be the same.
    EXPECT_NE(first, last);
    EXPECT_NE(first, data(Block()));
}

}  // namespace
