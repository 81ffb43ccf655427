// The calculator page over a file in memory: its buttons open the results
// of the spectrum operations, write the status line and run the block
// calculator from the expression dialog.
#include "pages/calculator/CalcSpectra.h"

#include "app/QuorXPSApp.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "calculator/ops/BlockCalculator.h"
#include "dataops/NewFileResult.h"
#include "factor/FactorCommands.h"
#include "pages/calculator/CalcExpression.h"
#include "pages/calculator/CalculatorContext.h"
#include "pages/processing/ProcessingPrSh.h"
#include "pages_processing/ProcessingPagesTestSupport.h"
#include "platform/DesktopReporter.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "processing/BlockNoise.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Plays the browser's part: a file of three blocks with four points each at x 10 to 13, and lists
// of active, selected and column-ordered blocks that a test sets by hand. Opened results are kept
// instead of shown, so a test can read them back.
class CMemoryContext : public ICalculatorContext {
public:
    CMemoryContext()
    {
        // No file is read from here; the path supplies the stem of the result names, as in
        // run1_histogram.
        file.SetPath("/data/run1.vms");
        file.GetExperiment().SetExperimentalVariable("Exp Variable", kUnitsDimensionless);
        file.SetNumberOfBlocks(3);
        const std::vector<std::vector<double>> values = {{1, 2, 3, 4}, {4, 3, 2, 1}, {1, 1, 2, 2}};
        for (int i = 0; i < 3; ++i)
            vamas_test::FillCounts(*file.GetBlock(i), 10.0, 1.0, values[static_cast<std::size_t>(i)], 1);
    }
    CVamasFile* GetCurrentFile() override { return &file; }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override
    {
        blocks = tile;
        return true;
    }
    std::vector<int> GetSelectedBlocks() override { return selected; }
    std::vector<int> GetSelectedBlocksByColumn() override { return by_column; }
    std::string GetDocumentTitle() override { return "run1.vms"; }
    // Takes over the result's file and records its name and modified flag at the same index of the
    // three lists, so back() on each of them speaks of the same result.
    bool OpenNewDocument(CNewFileResult& result) override
    {
        opened.push_back(std::move(result.file));
        names.push_back(result.name);
        modified.push_back(result.modified);
        return true;
    }
    void SetCurrentFilePath(const std::string& path) override { current_path = path; }
    // Runs the real command on the selected blocks, so the quotients checked later are written
    // into `file` itself.
    int ApplyToBrowserSelection(std::string& text) override
    {
        return CFactorCommands::CalculatePCA(qx::DesktopReporter(), text, &file, selected, nullptr, GetOperand());
    }
    // Two open files with selections: this one and `other`; the second
    // fails when `other_fails`.
    bool ExpressionForSelectedFiles(int action, CVamasFile* target, const std::string& text,
                                    std::vector<std::string>& results) override
    {
        results.clear();
        // Shared by both files: the engine moves it on as it fills the target, so the second
        // file's blocks follow the first's. With three lines, `file` fills blocks 0 to 2 and
        // `other` 3 to 5.
        int next = 0;
        for (CVamasFile* f : {&file, &other}) {
            // Action 8 asks just for the names, one per file, in the same order as the OK or ERROR
            // entries of the other actions.
            if (action == 8) {
                results.push_back(f == &file ? "run1.vms" : "run2.vms");
            } else {
                CBlockCalculator engine(GetOperand());
                // A simulated failure skips the second file, but by then the first has already
                // filled its part of the target. The function still returns true, so the caller
                // has to read the entries.
                const bool ok = !(f == &other && other_fails) && engine.CalculateExpressionListInto(*f, text, *target, next);
                results.push_back(ok ? "OK" : "ERROR");
            }
        }
        return true;
    }

    CVamasFile file;
    CVamasFile other;
    std::string current_path;
    std::vector<bool> modified;  // of each opened result
    bool other_fails = false;
    std::vector<int> tile;
    std::vector<int> selected;
    std::vector<int> by_column;
    std::vector<std::unique_ptr<CVamasFile>> opened;
    std::vector<std::string> names;
};

TEST(CalcSpectra, ButtonsOpenTheirResultsOrWriteTheStatusLine)
{
    qx::CHeadlessDesktopScope desktop;
    CMemoryContext context;
    CCalcSpectra page(&context);

    context.tile = {0, 1};
    page.UserClick(CCalcSpectra::kRotateSpectra);
    EXPECT_EQ(page.m_status, "Error: Please load three spectra into the active tile.");
    EXPECT_TRUE(context.opened.empty());

    context.tile = {0, 1, 2};
    page.UserClick(CCalcSpectra::kRotateSpectra);
    ASSERT_EQ(context.opened.size(), 1u);
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 3);

    // Three spectra: the 231 mixtures; two: the series in steps of 0.1 %.
    page.UserClick(CCalcSpectra::kInterpolateSpectra);
    ASSERT_EQ(context.opened.size(), 2u);
    // 231 is the number of ways to share 20 steps of 5 % among three spectra: 21 * 22 / 2.
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 231);
    context.tile = {0, 1};
    page.UserClick(CCalcSpectra::kDifferenceSpectra);
    ASSERT_EQ(context.opened.size(), 3u);
    // From 0 to 100 % in steps of 0.1 % there are 1000 steps, and both ends are included.
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 1001);

    // One spectrum: copies only when the user says Yes.
    context.tile = {2};
    // The answer is queued before the click because the question comes up, and has to be answered,
    // while the handler runs.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.UserClick(CCalcSpectra::kInterpolateSpectra);
    EXPECT_EQ(context.opened.size(), 3u);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    page.UserClick(CCalcSpectra::kInterpolateSpectra);
    ASSERT_EQ(context.opened.size(), 4u);
    EXPECT_EQ(context.names.back(), "run1_copy.vms");

    context.selected = {2, 0};
    page.UserClick(CCalcSpectra::kHistogram);
    ASSERT_EQ(context.opened.size(), 5u);
    EXPECT_EQ(context.names.back(), "run1_histogram");
    EXPECT_TRUE(context.modified.back());

    // A -1 closes a column, so the list holds the groups {0} and {1, 2} and yields two blocks.
    context.by_column = {0, -1, 1, 2, -1};
    page.UserClick(CCalcSpectra::kNoBinsSelected);
    ASSERT_EQ(context.opened.size(), 6u);
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 2);
    EXPECT_EQ(page.m_status, "Error: Please load more than one spectrum into the active tile.");
    EXPECT_FALSE(context.modified.back()) << "a re-binned result closes without asking";
    context.by_column = {};
    page.UserClick(CCalcSpectra::kRebinSelected);
    EXPECT_EQ(context.opened.size(), 6u);
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_NE(desktop->Messages().back().find("Please selected VAMAS blocks in Right-Hand Pane."), std::string::npos);
}

TEST(CalcSpectra, ExpressionRunsTheBlockCalculatorAndKeepsTheText)
{
    qx::CHeadlessDesktopScope desktop;
    CMemoryContext context;
    CCalcSpectra page(&context);
    // The text is static and shared between page objects, so an earlier test could have left
    // something here.
    CCalcSpectra::s_expression.clear();

    // Cancel keeps the typed text for the next time.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CCalcExpression::kEditId, "vb0 + vb1");
        d.Click(qx::IDCANCEL);
    });
    page.UserClick(CCalcSpectra::kExpression);
    EXPECT_TRUE(context.opened.empty());
    EXPECT_EQ(CCalcSpectra::s_expression, "vb0 + vb1");

    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CCalcExpression::kEditId, "vb0 + vb1\nvb2 * 2");
        d.Click(qx::IDOK);
    });
    page.UserClick(CCalcSpectra::kExpression);
    // The bare line feed comes back as CR LF, and each of the two lines gives one block.
    EXPECT_EQ(CCalcSpectra::s_expression, "vb0 + vb1\r\nvb2 * 2");
    ASSERT_EQ(context.opened.size(), 1u);
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 2);
    EXPECT_EQ(context.names.back().substr(context.names.back().size() - 5), "_CALC");
    EXPECT_EQ(context.current_path, context.names.back()) << "the result becomes the current file";

    // A line naming a missing block: the message ends with the line, the
    // file is unchanged and nothing opens.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CCalcExpression::kEditId, "vb0 / vb7");
        d.Click(qx::IDOK);
    });
    page.UserClick(CCalcSpectra::kExpression);
    EXPECT_EQ(context.opened.size(), 1u);
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_NE(desktop->Messages().back().find("An Error occured whilst calculating expression.\nvb0 / vb7"),
              std::string::npos);
    EXPECT_EQ(context.file.GetNumberOfBlocks(), 3);
}

// The calculator page shown on the processing sheet.
class CalcSpectraOnSheet : public ::testing::Test {
protected:
    static CProcessingPrSh::ProvidedPages WithCalculator(CCalcSpectra* calculator)
    {
        CProcessingPrSh::ProvidedPages pages;
        pages.calculator = calculator;
        return pages;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sheet.Create());
        ASSERT_TRUE(sheet.SetActivePage(&page));
    }
    // The order matters: the page and its contexts are built before the sheet that is given
    // pointers to them, and destroyed after it.
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    processing_pages_test::CFakeProcessingContext processing;
    CMemoryContext context;
    CCalcSpectra page{&context};
    CProcessingPrSh::ProvidedPages pages = WithCalculator(&page);
    CProcessingPrSh sheet{&processing, pages};
};

// A field the data exchange refuses gets its complaint, and the handler
// still runs its own check, which names the interval in the status line.
TEST_F(CalcSpectraOnSheet, RefusedFieldsReachTheHandlersOwnChecks)
{
    ASSERT_TRUE(page.HasWindow());
    struct Case {
        int field;
        const char* text;
        int button;
        std::vector<int> tile;
        const char* complaint;
        const char* status;
    };
    // The two checks have different bounds: 0.04 is refused by the exchange, which starts at 0.05,
    // and by the handler, whose interval starts above 0.1. For the angle both stop at 360, so 400
    // fails twice.
    const Case cases[] = {
        {CCalcSpectra::kIncrement, "0.04", CCalcSpectra::kDifferenceSpectra, {0, 1},
         "Enter a number between 0.05 and 100.", "Error: Please enter scale in the interval (0.1,100]."},
        {CCalcSpectra::kAngle1, "400", CCalcSpectra::kRotateSpectra, {0, 1, 2}, "Enter a number between -360 and 360.",
         "Error: Please enter angles (degrees) in the interval [-360,360] and [-180,180]."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both fields are static, so they are saved here and put back after the case; a changed
        // value would otherwise reach later pages and tests.
        const double increment = CCalcSpectra::m_increment, angle = CCalcSpectra::m_angle_1;
        context.tile = c.tile;
        page.SetDlgItemText(c.field, c.text);
        page.UserClick(c.button);
        ASSERT_FALSE(desktop->Messages().empty());
        EXPECT_EQ(desktop->Messages().back(), c.complaint);
        EXPECT_EQ(page.m_status, c.status);
        EXPECT_TRUE(context.opened.empty());
        CCalcSpectra::m_increment = increment;
        CCalcSpectra::m_angle_1 = angle;
        // Writes the restored members over the refused text. Left in its control, the text would
        // be refused again in the next case and could bring up the wrong complaint.
        page.UpdateData(false);
    }
}

// With "At Point" a Shift+click names the normalisation point, as binding
// energy when the active tile shows the abscissa reversed.
TEST_F(CalcSpectraOnSheet, ShiftClickAtPointNamesTheNormalisationPoint)
{
    page.m_status = "before";
    page.UpdateData(false);
    // The arguments are x at press and release, then height at press and release. Equal pairs are
    // a click, different ones a drag.
    page.SetOperandFromView(1202.0, 1202.0, 5.0, 5.0);
    EXPECT_EQ(page.m_status, "before") << "without At Point the status line stays";
    page.m_at_point = 1;
    page.UpdateData(false);
    processing.binding = false;
    page.SetOperandFromView(1202.0, 1202.0, 5.0, 5.0);
    EXPECT_EQ(page.m_status, "Normalization point = 1202");
    EXPECT_EQ(page.GetDlgItemText(CCalcSpectra::kStatus), "Normalization point = 1202");
    processing.binding = true;
    page.SetOperandFromView(1202.0, 1202.0, 5.0, 5.0);
    // 284.6 = 1486.6 - 1202: the status line gives the energy counted down from 1486.6, while
    // m_norm_position below keeps the position as clicked.
    EXPECT_EQ(page.m_status, "Normalization point = 284.6");
    EXPECT_EQ(page.m_norm_position, 1202.0);
    page.m_status = "drag";
    page.UpdateData(false);
    page.SetOperandFromView(1202.0, 1203.0, 7.0, 9.0);
    EXPECT_EQ(page.m_status, "drag") << "a drag keeps the status line";
}

TEST(CalcSpectra, OperandIsTheReferenceSpectrumOfTheCalculator)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CMemoryContext context;
    CCalcSpectra page(&context);

    // No operand yet: "vb-1" names nothing, the selection is unchanged.
    context.tile = {0};
    context.selected = {1};
    // Operation 3 is the division, as the status line further down shows: calc / vb-1.
    page.m_operation = 3;
    page.UserClick(CCalcSpectra::kApplyToSelection);
    EXPECT_EQ(page.m_status, "Calculator Error");
    // Without an active block the operand cannot be set.
    context.tile.clear();
    page.UserClick(CCalcSpectra::kSetOperand);
    // Comparing the whole list also shows that the Calculator Error above raised no message box.
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Failed to update Reference Spectrum"});
    EXPECT_EQ(app.GetReferenceBlock(), nullptr);
    // With an active block but no operand the operand edits stop silently.
    context.tile = {0};
    page.UserClick(CCalcSpectra::kResetOperand);
    page.UserClick(CCalcSpectra::kNormaliseOperand);
    EXPECT_EQ(desktop->Messages().size(), 1u);

    page.UserClick(CCalcSpectra::kSetOperand);
    ASSERT_NE(app.GetReferenceBlock(), nullptr);
    page.UserClick(CCalcSpectra::kApplyToSelection);
    EXPECT_EQ(page.m_status, "calc / vb-1 * 1 + 0");
    int n = 0;
    double* y = nullptr;
    ASSERT_TRUE(context.file.GetBlockActiveOrdinate(1, n, y));
    // Block 1 over the operand taken from block 0: 4/1, 3/2, 2/3 and 1/4, written back into block
    // 1.
    const std::vector<double> quotient = {4.0, 1.5, 2.0 / 3.0, 0.25};
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(y[i], quotient[static_cast<std::size_t>(i)], 1e-12);

    // The operand spans the active block's range, or has a maximum of 0, or a mean of 1.
    context.tile = {2};
    page.UserClick(CCalcSpectra::kResetOperand);
    const double* operand = nullptr;
    ASSERT_TRUE(app.GetReferenceBlock()->GetOrdinateArray(0, n, operand));
    // The operand's range of 1 to 4 is mapped onto block 2's range of 1 to 2 by 1 + (v - 1) / 3,
    // so 2 becomes 4/3 and 3 becomes 5/3.
    const std::vector<double> spanned = {1.0, 4.0 / 3.0, 5.0 / 3.0, 2.0};
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(operand[i], spanned[static_cast<std::size_t>(i)], 1e-12);
    page.UserClick(CCalcSpectra::kOffsetAdjust);
    // Read through the pointer fetched before the edit, so the operand has to be changed in place,
    // without new storage. The maximum of 2 stood at the last point and is shifted to 0.
    EXPECT_EQ(operand[3], 0.0);
    page.UserClick(CCalcSpectra::kNormaliseOperand);
    EXPECT_NEAR(operand[0] + operand[1] + operand[2] + operand[3], 4.0, 1e-12);

    page.UserClick(CCalcSpectra::kSaveOperand);
    ASSERT_EQ(context.file.GetNumberOfBlocks(), 4);
    // The saved operand goes behind the three blocks of the current file and is marked by "Pr:" at
    // the start of its identifier.
    EXPECT_EQ(context.file.GetBlock(3)->GetBlockIdentifier().rfind("Pr:", 0), 0u);
}

TEST(CalcSpectra, ShiftClickAndDragPlaceTheOperand)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CMemoryContext context;
    CCalcSpectra page(&context);
    context.tile = {0};
    page.UserClick(CCalcSpectra::kSetOperand);
    // A click at x 11 (point 1) and height 5 moves the operand through it.
    page.SetOperandFromView(11.0, 11.0, 5.0, 5.0);
    int n = 0;
    const double* y = nullptr;
    ASSERT_TRUE(app.GetReferenceBlock()->GetOrdinateArray(0, n, y));
    EXPECT_EQ(std::vector<double>(y, y + n), (std::vector<double>{4, 5, 6, 7}));
    // A drag from height 7 to 9 doubles it about 5 and shifts it by 1.
    page.SetOperandFromView(11.0, 12.0, 7.0, 9.0);
    EXPECT_EQ(std::vector<double>(y, y + n), (std::vector<double>{3, 5, 7, 9}));
    EXPECT_EQ(app.GetReferenceBlock()->GetCalibrationShift(), 1.0);
    // A drag starting below the base level repeats the last one.
    page.SetOperandFromView(11.0, 12.0, 4.0, 9.0);
    EXPECT_EQ(std::vector<double>(y, y + n), (std::vector<double>{1, 5, 9, 13}));
    EXPECT_EQ(app.GetReferenceBlock()->GetCalibrationShift(), 2.0);
}

TEST(CalcSpectra, PoissonAdjustScalesCopiesOfTheSelection)
{
    qx::CHeadlessDesktopScope desktop;
    CMemoryContext context;
    CCalcSpectra page(&context);
    context.tile = {2};
    context.selected = {0, 1};
    // No "Regression" region on the measured block: nothing is created.
    page.UserClick(CCalcSpectra::kPoissonAdjust);
    EXPECT_TRUE(context.opened.empty());

    // The values cycle through 94, 100, 106, 97 and 103: a flat spectrum at 100 with a known
    // scatter. Forty points from x 10 reach 49, which is where the region ends.
    std::vector<double> noisy(40);
    for (int i = 0; i < 40; ++i)
        noisy[static_cast<std::size_t>(i)] = 100.0 + ((i * 7) % 5 - 2) * 3.0;
    vamas_test::FillCounts(*context.file.GetBlock(2), 10.0, 1.0, noisy, 1);
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, 10.0);
    region.SetParameter(CQuantRegion::PARAM_END, 49.0);
    region.SetBackgroundType(CQuantRegion::BG_REGRESSION);
    context.file.GetBlock(2)->AddRegion(region);
    CalculateBackground(*context.file.GetBlock(2), 0);
    std::string text;
    const double chi = CalculatePoissonScaleFactor(*context.file.GetBlock(2), text, 0);
    ASSERT_GT(chi, 0.0);
    page.UserClick(CCalcSpectra::kPoissonAdjust);
    ASSERT_EQ(context.opened.size(), 1u);
    EXPECT_EQ(context.names.back(), "run1_poisson_adjusted");
    EXPECT_FALSE(context.modified.back());
    const CVamasFile& result = *context.opened.back();
    ASSERT_EQ(result.GetNumberOfBlocks(), 2);
    int n = 0;
    const double* y = nullptr;
    ASSERT_TRUE(result.GetBlock(1)->GetOrdinateArray(0, n, y));
    // Counts are divided by chi squared, so the copy of block 1 starts at 4 and ends at 1 over chi
    // squared.
    const double factor = 1.0 / (chi * chi);
    // The factor goes through its "%lg" text: six significant digits.
    EXPECT_NEAR(y[0], 4.0 * factor, 1e-5 * factor);
    EXPECT_NEAR(y[3], 1.0 * factor, 1e-5 * factor);
}

TEST(CalcSpectra, ExpressionOverSelectedFilesGathersEveryFileOrNothing)
{
    qx::CHeadlessDesktopScope desktop;
    CMemoryContext context;
    context.other.GetExperiment().SetExperimentalVariable("Exp Variable", kUnitsDimensionless);
    context.other.SetNumberOfBlocks(2);
    vamas_test::FillCounts(*context.other.GetBlock(0), 10.0, 1.0, {5, 6, 7, 8}, 1);
    vamas_test::FillCounts(*context.other.GetBlock(1), 10.0, 1.0, {1, 1, 1, 1}, 1);
    CCalcSpectra page(&context);
    // Two dialogs open one after the other within one click, and the queue answers them in order:
    // the expression, then the copy confirmation.
    const auto run = [&](bool confirm) {
        desktop->QueueDialog([](qx::CDialogDriver& d) {
            d.SetText(CCalcExpression::kEditId, "  vb0 + vb1\nvb1 * 2\nvb0");
            d.Click(qx::IDOK);
        });
        desktop->QueueDialog([confirm](qx::CDialogDriver& d) {
            EXPECT_EQ(d.Dialog().GetCaption(), "Copy VAMAS blocks using Expression List");
            d.Click(confirm ? qx::IDOK : qx::IDCANCEL);
        });
        page.UserClick(CCalcSpectra::kExpressionSelectedFiles);
    };
    // Cancelling the second dialog opens nothing, but the text accepted in the first is kept,
    // without its leading blanks and apart from s_expression.
    run(false);
    EXPECT_TRUE(context.opened.empty());
    EXPECT_EQ(CCalcSpectra::s_expression_files, "vb0 + vb1\r\nvb1 * 2\r\nvb0");

    run(true);
    ASSERT_EQ(context.opened.size(), 1u);
    const CVamasFile& result = *context.opened.back();
    ASSERT_EQ(result.GetNumberOfBlocks(), 6);
    int n = 0;
    const double* y = nullptr;
    // Block 3 is the first line run on the second file, after three blocks from the first: {5, 6,
    // 7, 8} + 1 = {6, 7, 8, 9}.
    ASSERT_TRUE(result.GetBlock(3)->GetOrdinateArray(0, n, y));
    EXPECT_EQ(std::vector<double>(y, y + n), (std::vector<double>{6, 7, 8, 9}));
    EXPECT_EQ(context.names.back().substr(context.names.back().size() - 5), "_CALC");
    EXPECT_EQ(context.current_path, context.names.back());

    // One file fails: its status is shown and nothing opens.
    context.other_fails = true;
    // The first dialog is accepted without typing, so it runs on the text kept from the last call.
    // The third entry answers the status shown for the failure.
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    page.UserClick(CCalcSpectra::kExpressionSelectedFiles);
    EXPECT_EQ(context.opened.size(), 1u);
}

TEST(CalcExpression, CaptionAndTextComeBackWithCrLf)
{
    qx::CHeadlessDesktopScope desktop;
    CCalcExpression dialog;
    EXPECT_EQ(dialog.GetCaption(), "VAMAS Block Expression");
    dialog.m_caption = "Image Calculator";
    dialog.m_expression_text = "vb1\r\nvb2";
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CCalcExpression::kEditId), "vb1\r\nvb2");
        d.Click(qx::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), qx::IDCANCEL);
    EXPECT_EQ(dialog.GetCaption(), "Image Calculator");
    // The line break survives the round trip through the edit control without being doubled.
    EXPECT_EQ(dialog.m_expression_text, "vb1\r\nvb2");
}

}  // namespace
