// The processing sheet headless: its tabs and slots, the shared apply
// routines, the history page's rebuilds and replay after save and reopen,
// and the refusal to touch blocks while a worker runs.
#include "ProcessingPagesTestSupport.h"
#include "reports/ReportViewFixture.h"

#include "pages/processing/ProcessingPrSh.h"
#include "pages/quant/CompList.h"
#include "platform/headless/HeadlessDesktop.h"
#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using processing_pages_test::CFakeProcessingContext;
using processing_pages_test::Counts;
using processing_pages_test::History;

namespace {

// Each test gets a new file of three blocks and a sheet wired to it. The window is not created
// here, so a test that needs pages or the history list calls Create itself.
struct SheetFixture : ::testing::Test {
    // The smoothing page's remembered settings are reached without a page object and so outlast a
    // sheet; resetting them stops one test's choices from showing up in the next.
    SheetFixture() { CSmoothPrPage::Remembered() = CSmoothPrPage::Settings(); }
    // Reads the file directly, past the view check, so blocks can be inspected even with
    // `has_view` false. The index must exist, as the pointer is dereferenced unchecked.
    CVamasBlock& Block(int i = 0) { return *context.file->GetBlock(i); }
    // Applies `text` through the sheet's routine for the active block.
    void Apply(std::string text) { sheet.ApplyToActiveBlock(text); }
    void SelectRows(std::initializer_list<int> rows)
    {
        qx::CListCtrl& list = sheet.GetHistoryPage().List(CProcessHist::kList);
        // Clearing first makes the given rows the whole selection, so an empty list means that
        // nothing is selected.
        list.ClearSelection();
        for (int row : rows)
            list.SetSelected(row, true);
    }

    // Members are built in this order and destroyed in reverse. The sheet comes last because it
    // holds a pointer to `context`, and the desktop comes first so that it is there for the
    // sheet's whole life.
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    CFakeProcessingContext context;
    CProcessingPrSh sheet{&context};
};

TEST_F(SheetFixture, NineTabsInOrderWithSlotsForOtherParts)
{
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(sheet.GetTitle(), "Spectrum Processing");
    // The position in this list is the page index used below: 1 is calibration, 6 the test data
    // and 8 the calculator.
    const char* captions[] = {"Processing History", "Calibration", "Intensity Calib.", "Smoothing", "Differentiation",
                              "Integration", "Test Data", "PCA", "Calculator"};
    ASSERT_EQ(sheet.GetPageCount(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(sheet.GetPage(i)->GetCaption(), captions[i]);
    EXPECT_FALSE(sheet.IsCalibrationPageActive());
    sheet.SetActivePage(1);
    EXPECT_TRUE(sheet.IsCalibrationPageActive());
    sheet.SetActivePage(6);
    EXPECT_TRUE(sheet.IsTestDataPageActive());

    // A page handed in takes the slot's place.
    CProcessingSlotPage calculator(179, "Calculator");
    // The provided page is passed by plain pointer and is declared before `other`, so it outlives
    // the sheet that uses it.
    CProcessingPrSh::ProvidedPages pages;
    pages.calculator = &calculator;
    CProcessingPrSh other(&context, pages);
    EXPECT_EQ(other.GetPage(8), &calculator);
    ASSERT_TRUE(other.Create());
    double picked = 0.0;
    // The callback shows whether positions get through: `picked` stays 0 until the calculator page
    // has been activated, then takes the first argument, 3.0.
    other.on_calculator_from_view = [&picked](double x1, double, double, double) { picked = x1; };
    other.SetCalculatorFromView(3.0, 0, 0, 0);
    EXPECT_EQ(picked, 0.0) << "a page never shown takes no positions";
    other.SetActivePage(8);
    EXPECT_TRUE(other.IsCalculatorPageActive());
    other.SetCalculatorFromView(3.0, 0, 0, 0);
    EXPECT_EQ(picked, 3.0);

    int closed = 0;
    sheet.on_closed = [&closed] { ++closed; };
    sheet.OnClose();
    EXPECT_EQ(closed, 1);
    // Only that a repaint happened is checked; the number of repaints is left open.
    EXPECT_GT(context.repaints, 0);
}

TEST_F(SheetFixture, ApplyRecordsTheTextRecomputesAndMarksModified)
{
    ASSERT_TRUE(sheet.Create());
    // Taken before the first apply, because the block's ordinate is what the processing changes.
    const std::vector<double> raw = Counts(Block());
    Apply("Sm SG D(2) P(7)");
    EXPECT_NE(Counts(Block()), raw);
    EXPECT_EQ(History(Block()), std::vector<std::string>{"Sm SG D(2) P(7)"});
    EXPECT_EQ(sheet.GetHistoryPage().List(CProcessHist::kList).GetItemCount(), 1);
    EXPECT_EQ(sheet.GetHistoryPage().RowText(0), "Sm SG D(2) P(7)");
    // Row 1 lies past the single entry and reads as one space, not as an empty string.
    EXPECT_EQ(sheet.GetHistoryPage().RowText(1), " ");
    // One apply gives exactly one modified mark and one rescale, so a routine that called itself
    // through another path would show up here.
    EXPECT_EQ(context.modified, 1);
    EXPECT_EQ(context.rescales, 1);

    // A text the engine cannot read is still recorded; the data stay.
    const std::vector<double> smoothed = Counts(Block());
    Apply("Frobnicate 3");
    EXPECT_EQ(Counts(Block()), smoothed);
    EXPECT_EQ(History(Block()).back(), "Frobnicate 3");
}

TEST_F(SheetFixture, NothingIsAppliedWhileAWorkerOwnsTheBlocks)
{
    ASSERT_TRUE(sheet.Create());
    // Set after Create, so the sheet is fully working and the flag alone accounts for the
    // refusals. Apply, the reset of the active block and ResetProcessing must each check it.
    context.worker_running = true;
    const std::vector<double> raw = Counts(Block());
    Apply("Sm SG D(2) P(7)");
    sheet.ResetActiveBlock();
    EXPECT_FALSE(sheet.ResetProcessing());
    EXPECT_EQ(Counts(Block()), raw);
    EXPECT_EQ(Block().GetNumberOfHistoryEntries(), 0);
    EXPECT_EQ(context.modified, 0);
}

TEST_F(SheetFixture, NoViewNoBlockDoesNothing)
{
    // GetActiveBlock now returns null, which the apply and reset routines have to survive. The
    // window is not created either, so they must also cope without one.
    context.has_view = false;
    Apply("Sm SG D(2) P(7)");
    EXPECT_FALSE(sheet.ResetProcessing());
    context.has_view = true;
    EXPECT_EQ(Block().GetNumberOfHistoryEntries(), 0);
    EXPECT_EQ(context.modified, 0);
}

TEST_F(SheetFixture, UndoRemoveAndApplySelectionRebuildFromRawData)
{
    ASSERT_TRUE(sheet.Create());
    CProcessHist& page = sheet.GetHistoryPage();
    const std::vector<double> raw = Counts(Block());
    Apply("Sm SG D(2) P(7)");
    // The state after the first line alone, which the undo further down has to reproduce.
    const std::vector<double> once = Counts(Block());
    // The history rows become 0 smoothing P(7), 1 PCA, 2 integration and 3 smoothing P(5), so
    // selecting row 2 picks the integration.
    Apply("PCA Abstract Factors 3");
    Apply("Int");
    Apply("Sm SG D(2) P(5)");

    // Remove the integration line only: the rest replayed on the raw data,
    // the "PCA" line dropped with it.
    SelectRows({2});
    page.Rebuild(CProcessHist::Keep::Unselected);
    EXPECT_EQ(History(Block()), (std::vector<std::string>{"Sm SG D(2) P(7)", "Sm SG D(2) P(5)"}));

    // Two lines are left at this point; dropping the last leaves only the P(7) smoothing, whose
    // data were saved in `once`.
    page.Rebuild(CProcessHist::Keep::AllButLast);
    EXPECT_EQ(History(Block()), std::vector<std::string>{"Sm SG D(2) P(7)"});
    EXPECT_EQ(Counts(Block()), once) << "replayed from the raw data, not reversed";

    // Keeping the selected lines with none selected keeps nothing, so the block falls back to its
    // raw data with an empty history.
    SelectRows({});
    page.Rebuild(CProcessHist::Keep::Selected);
    EXPECT_EQ(Block().GetNumberOfHistoryEntries(), 0);
    EXPECT_EQ(Counts(Block()), raw);

    // Undo with no history resets the block.
    page.Rebuild(CProcessHist::Keep::AllButLast);
    EXPECT_EQ(Counts(Block()), raw);
}

TEST_F(SheetFixture, PropagateFlagTogglesTheSuffix)
{
    EXPECT_EQ(CProcessHist::TogglePropagate("Int"), "Int Prop = FALSE");
    EXPECT_EQ(CProcessHist::TogglePropagate("Int Prop = FALSE"), "Int");
    // Switching the flag off cuts the suffix together with whatever follows it, so "extra" is lost
    // as well.
    EXPECT_EQ(CProcessHist::TogglePropagate("Int Prop = FALSE extra"), "Int");

    ASSERT_TRUE(sheet.Create());
    Apply("Int");
    Apply("Sm SG D(2) P(5)");
    const std::vector<double> data = Counts(Block());
    // Only the second line is selected; the first must come through unchanged.
    SelectRows({1});
    sheet.GetHistoryPage().OnPropagateFlag();
    EXPECT_EQ(History(Block()), (std::vector<std::string>{"Int", "Sm SG D(2) P(5) Prop = FALSE"}));
    EXPECT_EQ(Counts(Block()), data) << "the data are not touched";
}

TEST_F(SheetFixture, LongLinesShowBlankButReplay)
{
    ASSERT_TRUE(sheet.Create());
    // The line is 15 characters plus 1200 blanks, 1215 in all. The list shows it as a single
    // space, so a replay must take its text from the block's history and not from the list.
    Apply("Sm SG D(2) P(5)" + std::string(1200, ' '));
    EXPECT_EQ(sheet.GetHistoryPage().RowText(0), " ");
    const std::vector<double> data = Counts(Block());
    // With no row selected, keeping the unselected lines keeps them all, which makes this a plain
    // replay of the whole history.
    sheet.GetHistoryPage().Rebuild(CProcessHist::Keep::Unselected);
    EXPECT_EQ(Counts(Block()), data);
}

TEST_F(SheetFixture, ResetAllAnsweredNoChangesNothing)
{
    ASSERT_TRUE(sheet.Create());
    // Two blocks in the tile make the reset cover more than the active block, though the checks
    // look at block 0 only.
    context.tile_blocks = {0, 1};
    Apply("Int");
    // The answer has to be queued before the call, since the question is asked and answered inside
    // OnResetAll.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    sheet.GetHistoryPage().OnResetAll();
    EXPECT_EQ(Block().GetNumberOfHistoryEntries(), 1);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    sheet.GetHistoryPage().OnResetAll();
    EXPECT_EQ(Block().GetNumberOfHistoryEntries(), 0);
}

// Every page's change, saved and read back, is replayed to the same data.
TEST_F(SheetFixture, ChangesThroughThePagesReplayAfterSaveAndReopen)
{
    ASSERT_TRUE(sheet.Create());
    CSmoothPrPage& smooth = sheet.GetSmoothPage();
    smooth.m_method = 1;
    smooth.m_width = "9";
    // UpdateData(false) carries the members to the controls, as in MFC, so the values stand there
    // as if typed when Apply runs.
    smooth.UpdateData(false);
    ASSERT_TRUE(smooth.Apply());
    CCalibPrPage& calib = sheet.GetCalibrationPage();
    calib.m_measured = "1100";
    // The shift is true minus measured energy: 1101.5 - 1100 = 1.5, the value checked before
    // saving and after reading back.
    calib.m_true_energy = "1101.5";
    calib.UpdateData(false);
    calib.Apply();
    CDiffPrPage& diff = sheet.GetDiffPage();
    diff.m_width = "7";
    diff.UpdateData(false);
    ASSERT_TRUE(diff.Apply());
    sheet.GetIntegratePage().UpdateData(false);
    sheet.GetIntegratePage().Apply();
    // One line each for smoothing, calibration, differentiation and integration; a page that
    // recorded nothing or twice would spoil the replay compared below.
    ASSERT_EQ(Block().GetNumberOfHistoryEntries(), 4);
    EXPECT_DOUBLE_EQ(Block().GetCalibrationShift(), 1.5);

    const std::string path = (std::filesystem::path(::testing::TempDir()) / "processing_replay.vms").string();
    ASSERT_TRUE(context.file->Write(path));
    CVamasFile reread;
    ASSERT_TRUE(ReadVamasFile(reread, path));
    const CVamasBlock& again = *reread.GetBlock(0);
    EXPECT_EQ(History(again), History(Block()));
    EXPECT_DOUBLE_EQ(again.GetCalibrationShift(), 1.5);
    const std::vector<double> expected = Counts(Block()), actual = Counts(again);
    // Must stop the test on a mismatch, because the loop indexes both vectors by the expected
    // size.
    ASSERT_EQ(actual.size(), expected.size());
    // The tolerance grows with the value but never falls below 1e-9: an expected 1000 allows about
    // 1e-6. This leaves room for rounding when the steps are recomputed from the file.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9 * (1.0 + std::fabs(expected[i]))) << i;
    std::filesystem::remove(path);
}

// The components report of `block`, less its date and file lines.
std::string ComponentsReport(CVamasFile& file, int block)
{
    // Builds the report for one block by way of a local host whose selection has a single line
    // with a single cell. The view finds its host through a static setter, so the host is
    // installed before the view is made.
    report_view_test::CFakeReportHost host;
    host.file = &file;
    host.selection.file = &file;
    QuantSelectionLine line;
    line.cells.push_back({block, 0, "0"});
    host.selection.lines.push_back(line);
    CFullReportView::SetHost(&host);
    CFullReportView view(CFullReportView::KIND_COMPONENTS);
    view.OnUpdate(nullptr, 0);
    const std::string text = view.BuildCopyText();
    // The host is a local object, so the static pointer is cleared before it goes out of scope;
    // the text is already a copy.
    CFullReportView::SetHost(nullptr);
    // Skips two lines by finding two line ends: for "A\r\nB\r\nC" `head` is 1, then 4, and the
    // text from 6 on is "C". What is dropped would differ between two reports of the same data.
    std::size_t head = text.find("\r\n");
    head = text.find("\r\n", head + 2);
    return text.substr(head + 2);
}

// A calibration that leaves the peak model where it is changes the fit's
// figures (RMS, degrees of freedom, effective RSF): the header and the
// report made before saving agree with those of the file reopened, also
// where the model no longer lies inside the shifted data.
TEST_F(SheetFixture, CalibrationRecomputesTheFitFiguresAsAReopenedFileShows)
{
    // Measured is 100 in both cases, so the shifts are 0.3 and 1.5. After the small one the fit
    // can still be evaluated; after the large one the model reaches outside the data and the
    // caption loses its RMS figure.
    struct Case {
        int block;
        const char* true_energy;
        bool evaluated;
    } cases[] = {{1, "100.3", true}, {3, "101.5", false}};
    for (const Case& c : cases) {
        settings.m_order_by_position = false;
        // Each case reads the example anew, so the second shift is not added to the first. The
        // previous blocks die here, which is why the window was destroyed at the end of the last
        // pass.
        context.file = std::make_unique<CVamasFile>();
        ASSERT_TRUE(ReadVamasFile(*context.file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"));
        context.active = c.block;
        CVamasBlock& block = Block(c.block);
        ASSERT_GT(block.GetNumberOfComponents(), 0);
        const std::string before = CCompList::BuildCaption(block);
        // The caption must show an RMS figure to begin with, or its absence after the shift would
        // prove nothing.
        ASSERT_NE(before.find("[RMS = "), std::string::npos) << before;

        ASSERT_TRUE(sheet.Create());
        CCalibPrPage& page = sheet.GetCalibrationPage();
        page.m_measured = "100";
        page.m_true_energy = c.true_energy;
        // With both options off the regions and components stay put while the data move beneath
        // them, so the fit figures change.
        page.m_regions = page.m_components = 0;
        page.UpdateData(false);
        page.Apply();
        ASSERT_EQ(History(block).size(), 1u);
        const std::string caption = CCompList::BuildCaption(block);
        EXPECT_NE(caption, before);
        // The RMS figure must be present exactly when the case says that the fit can be evaluated,
        // so both outcomes are pinned.
        EXPECT_EQ(caption.find("[RMS = ") != std::string::npos, c.evaluated) << caption;
        // Made before saving, so it reflects what the calibration itself recomputed and not what a
        // fresh read would.
        const std::string report = ComponentsReport(*context.file, c.block);
        EXPECT_EQ(report.find("nan"), std::string::npos);

        const std::string path = (std::filesystem::path(::testing::TempDir()) / "calibrated_fit.vms").string();
        ASSERT_TRUE(context.file->Write(path));
        CVamasFile reopened;
        ASSERT_TRUE(ReadVamasFile(reopened, path));
        // The reopened file works out its figures from the stored data, so equality shows that the
        // calibration left no stale figure in memory.
        EXPECT_EQ(CCompList::BuildCaption(*reopened.GetBlock(c.block)), caption) << c.block;
        EXPECT_EQ(ComponentsReport(reopened, c.block), report) << c.block;
        std::filesystem::remove(path);
        // Lets the next pass create the same sheet object again, on the new file.
        sheet.DestroyWindow();
    }
}

TEST_F(SheetFixture, SplitsOpenNewDocumentsOfTheDisplayedSpectra)
{
    // The fixture's file has blocks 0 to 2; this adds index 3, so that the two tiles below can
    // show two blocks each.
    tile_test::AddXpsBlock(*context.file, std::vector<double>(9, 1.0), 100.0, 1.0, "Fourth");
    context.tiles = {{0, 1}, {2, 3}};
    EXPECT_EQ(sheet.SplitSpectrumInTwo(), 1);
    ASSERT_TRUE(context.opened);
    // Four displayed blocks split in two give 8. The name drops the title's extension, so
    // "scan1.vms" becomes "scan1_AbscX2".
    EXPECT_EQ(context.opened->GetNumberOfBlocks(), 8);
    EXPECT_EQ(context.opened_name, "scan1_AbscX2");

    // Emptied first, so that a document found afterwards could only come from the next call. The
    // second tile shows nothing, and the split then returns 0 and opens no document, although the
    // first tile has blocks.
    context.opened.reset();
    context.tiles = {{0, 1}, {}};
    EXPECT_EQ(sheet.SplitSpectrumInTwo(), 0);
    EXPECT_FALSE(context.opened);

    // The next two splits work on the active tile's blocks and not on `tiles`, which still holds
    // the empty tile. From two blocks, the ordinate split yields 2 and the abscissa split 4.
    context.tile_blocks = {0, 1};
    EXPECT_EQ(sheet.SplitByOrdinate(), 1);
    EXPECT_EQ(context.opened->GetNumberOfBlocks(), 2);
    EXPECT_EQ(context.opened_name, "scan1_Ordx2");
    EXPECT_EQ(sheet.SplitByAbscissa(), 1);
    EXPECT_EQ(context.opened->GetNumberOfBlocks(), 4);
}

}  // namespace
