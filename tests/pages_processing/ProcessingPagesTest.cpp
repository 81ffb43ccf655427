// The processing pages headless: the texts they compose, the messages for
// bad input (nothing applied then), and their commands on the active block
// and the browser selection.
#include "ProcessingPagesTestSupport.h"

#include "app/QuorXPSApp.h"
#include "pages/calculator/CalcSpectra.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

using processing_pages_test::CFakeProcessingContext;
using processing_pages_test::Counts;
using processing_pages_test::History;

namespace {

struct PagesFixture : ::testing::Test {
    PagesFixture()
    {
        // Both pages keep their last values in storage shared by all their instances. It is put
        // back to the defaults before each test, so that the result does not depend on which test
        // ran before.
        CSmoothPrPage::Remembered() = CSmoothPrPage::Settings();
        CIntensityCalibPrPage::Values() = CIntensityCalibPrPage::Shared();
    }
    // Goes through context.file on every call, so it also finds the right block after a test has
    // put another file in the context.
    CVamasBlock& Block(int i = 0) { return *context.file->GetBlock(i); }
    // Yields an empty string for a block without history, where back() on the empty list would be
    // undefined.
    std::string LastLine(int i = 0) { return History(Block(i)).empty() ? "" : History(Block(i)).back(); }

    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CFakeProcessingContext context;
    // Declared last because it takes the address of context: members are built in order of
    // declaration and destroyed in reverse, so the context is there for the sheet's whole life.
    CProcessingPrSh sheet{&context};
};

TEST(DiffPrPage, ComposesTextsAndRefusesBadWidths)
{
    struct Case {
        int method;
        const char* width;
        bool all;
        // Compose uses the same string for the command and for the error message; its return value
        // tells which of the two it is.
        const char* text;
    } cases[] = {
        {0, "5", false, "Diff SG D(2) P(5)"},
        {4, "13", true, "DiffAll SG D(10) P(13)"},
        {1, "5", false, "Error : No.Points (7, 101)"},
        {0, "103", false, "Error : No.Points (5, 101)"},
        {0, "6", false, "Error : No.Points must be odd"},
        {0, "7.9", false, "Diff SG D(2) P(7)"},
        {0, "seven", false, "Error in differentiation width"},
    };
    for (const Case& c : cases) {
        std::string text;
        const bool ok = CDiffPrPage::Compose(c.method, c.width, c.all, text);
        EXPECT_EQ(text, c.text) << c.width;
        // rfind with start 0 tests for a prefix: the call is expected to succeed exactly when the
        // expected text does not begin with "Error".
        EXPECT_EQ(ok, std::string(c.text).rfind("Error", 0) != 0) << c.width;
    }
}

TEST_F(PagesFixture, DifferentiationAndIntegrationApplyToTheActiveBlock)
{
    ASSERT_TRUE(sheet.Create());
    CDiffPrPage& diff = sheet.GetDiffPage();
    diff.m_width = "6";
    // The members are set from outside, so they are first carried to the controls, from which the
    // command takes its input.
    diff.UpdateData(false);
    EXPECT_FALSE(diff.Apply());
    EXPECT_EQ(diff.m_status, "Error : No.Points must be odd");
    EXPECT_EQ(Block().GetNumberOfHistoryEntries(), 0);
    diff.m_width = "7";
    // Method 1 stands for degree 4, and 7 is the smallest width it accepts.
    diff.m_method = 1;
    diff.UpdateData(false);
    EXPECT_TRUE(diff.Apply());
    EXPECT_EQ(LastLine(), "Diff SG D(4) P(7)");

    CIntegratePrPage& integrate = sheet.GetIntegratePage();
    integrate.m_zero_adjust = 1;
    integrate.UpdateData(false);
    integrate.Apply();
    EXPECT_EQ(LastLine(), "Int ZA");
    EXPECT_EQ(integrate.m_status, "Int ZA");
}

TEST_F(PagesFixture, SmoothingComposesEveryMethod)
{
    ASSERT_TRUE(sheet.Create());
    CSmoothPrPage& page = sheet.GetSmoothPage();
    struct Case {
        // Methods 0, 1, 2 and 4 give the degrees 2, 4, 1 and 6 of the SG form. Method 6 uses the
        // field as a degree instead: 50 comes out as 35, and being even does not matter there.
        int method;
        const char* width;
        int all;
        const char* applied;  // or the message
    } cases[] = {
        {0, "5", 0, "Sm SG D(2) P(5)"},
        {1, "7", 0, "Sm SG D(4) P(7)"},
        {2, "3", 0, "Sm SG D(1) P(3)"},
        {3, "5", 0, "Sm GC P(5)"},
        {4, "9", 0, "Sm SG D(6) P(9)"},
        {7, "5", 0, "Sm MA P(5)"},
        // The engine smooths every variable only by Savitzky-Golay.
        {7, "5", 1, "Error : All corresponding variables need an SG method"},
        {3, "5", 1, "Error : All corresponding variables need an SG method"},
        {0, "5", 1, "AllCVSm SG D(2) P(5)"},
        {8, "3", 0, "Sm SA P(3)"},
        {6, "50", 0, "Sm Poly D (35) "},
        {0, "6", 0, "Error : No.Points must be odd"},
        {0, "3", 0, "Error : No.Points (5, 101)"},
        {0, "x", 0, "Error in smooth width"},
    };
    for (const Case& c : cases) {
        // With the edited flag off, the command is composed from the method and width fields and
        // not taken from the command line's text.
        page.m_command_edited = 0;
        page.m_method = c.method;
        page.m_width = c.width;
        page.m_all_variables = c.all;
        page.UpdateData(false);
        // The cases share one block and its history grows with every success, so a refused case is
        // checked against the count just before it and not against zero.
        const int before = Block().GetNumberOfHistoryEntries();
        const bool ok = page.Apply();
        if (std::string(c.applied).find("Error") != std::string::npos) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(page.m_message, c.applied);
            EXPECT_EQ(Block().GetNumberOfHistoryEntries(), before);
        } else {
            // On failure the page's own message is printed, which tells why a command expected to
            // work was refused.
            EXPECT_TRUE(ok) << c.applied << ": " << page.m_message;
            EXPECT_EQ(LastLine(), c.applied);
        }
    }
}

TEST_F(PagesFixture, SmoothingTypedCommands)
{
    ASSERT_TRUE(sheet.Create());
    CSmoothPrPage& page = sheet.GetSmoothPage();
    struct Case {
        const char* typed;
        const char* result;
    } cases[] = {
        {"Sm SG D(3) P(4)", "Sm SG D (3)  P(5)"},
        {"Sm SG D(2) P(5) I(3)", "Sm SG D (2)  P(5) I(3)"},
        {"Sm SG D(4) P(3)", "Error : No.Points (7, 101)"},
        {"Sm GC", "Sm SG D ( <error> ) Error"},
        {"Sm SG D(2) P(x)", "Sm SG D ( <ok> ) P ( <error> ) Error"},
        {"Sm SG D(40) P(51)", "Sm SG D (40) D(1) to D(35) Error"},
    };
    for (const Case& c : cases) {
        page.m_command = c.typed;
        // The flag makes the typed text count; the valid width 5 set below must not take its
        // place.
        page.m_command_edited = 1;
        page.m_width = "5";
        page.m_all_variables = 0;
        page.UpdateData(false);
        const bool ok = page.Apply();
        if (ok)
            EXPECT_EQ(LastLine(), c.result);
        else
            EXPECT_EQ(page.m_message, c.result) << c.typed;
    }
    // This is the second row, the last one that succeeded. The four rows after it failed and must
    // not replace the remembered command.
    EXPECT_EQ(CSmoothPrPage::Remembered().command, "Sm SG D (2)  P(5) I(3)");
}

TEST_F(PagesFixture, CalibrationComposesTextsAndShiftsTheBlock)
{
    ASSERT_TRUE(sheet.Create());
    sheet.SetActivePage(1);
    CCalibPrPage& page = sheet.GetCalibrationPage();
    EXPECT_EQ(page.m_true_energy, "285");
    // On the kinetic scale the shift is actual minus measured: 1101 - 1100 = 1.
    page.m_measured = "1100";
    page.m_true_energy = "1101";
    page.m_regions = 1;  // the block has no regions: no " Regions"
    page.UpdateData(false);
    page.Apply();
    EXPECT_EQ(LastLine(), "Calib M = 1100 A = 1101 ADD");
    EXPECT_DOUBLE_EQ(Block().GetCalibrationShift(), 1.0);
    EXPECT_EQ(page.m_shift_line, "Kinetic Energy Shift = 1");

    // The same peak on the binding scale: with a photon energy of 1486.6, kinetic 1100 and 1101
    // are binding 386.6 and 385.6. The text then carries " BE".
    context.binding = true;
    page.m_regions = 0;
    page.m_measured = "386.6";
    page.m_true_energy = "385.6";
    page.UpdateData(false);
    page.Apply();
    EXPECT_EQ(LastLine(), "Calib M = 386.6 A = 385.6 BE ADD");

    struct Bad {
        const char* measured;
        const char* truth;
        // The first two rows fail as numbers. The third is a well-formed interval, but it lies
        // outside the data, so the search for a peak fails.
        const char* status;
    } bad[] = {{"abc", "285", "Error in measured energy field"},
               {"284", "x", "Error in actual energy field"},
               {"2000 , 2010", "285", "Error: no peak between the measured energies"}};
    for (const Bad& b : bad) {
        page.m_measured = b.measured;
        page.m_true_energy = b.truth;
        // Counted anew for each row, as the two good calibrations above have already left lines on
        // the block.
        const int lines = Block().GetNumberOfHistoryEntries();
        page.UpdateData(false);
        page.Apply();
        EXPECT_EQ(page.m_status, b.status);
        EXPECT_EQ(Block().GetNumberOfHistoryEntries(), lines);
    }
}

TEST_F(PagesFixture, CalibrationOfTheSelectionByIntervalAndItsUndo)
{
    ASSERT_TRUE(sheet.Create());
    CCalibPrPage& page = sheet.GetCalibrationPage();
    context.selection = {0, 1};
    // The active block's peak lies near channel 60 (kinetic energy 1216.6).
    page.m_measured = "1210 , 1225";
    page.m_true_energy = "1217";
    page.UpdateData(false);
    page.ApplyToSelection();
    // The block that was searched records the interval as it was typed, not the peak position
    // found in it.
    EXPECT_EQ(LastLine(0), "Calib M = 1210 , 1225 A = 1217 ADD");
    const std::string other = LastLine(1);
    // Just the leading digits are compared, since the exact peak position comes out of the search.
    // The other block gets this position as a plain number, together with the block it was taken
    // from.
    EXPECT_EQ(other.rfind("Calib M = 121", 0), 0u) << other;
    EXPECT_NE(other.find(" vb = 0"), std::string::npos) << other;
    // The reference position travels as a "%lg" text (six digits).
    EXPECT_NEAR(Block(0).GetCalibrationShift(), Block(1).GetCalibrationShift(), 0.01);

    // No peak between the measured energies: nothing changes.
    page.m_measured = "2000 , 2010";
    page.UpdateData(false);
    page.ApplyToSelection();
    EXPECT_EQ(page.m_status, "Error: no peak between the measured energies");
    // The one line is from the successful run above; the failed command added none and removed
    // none.
    EXPECT_EQ(History(Block(0)).size(), 1u);
    EXPECT_EQ(History(Block(1)).size(), 1u);

    // A line of another kind after the calibration: the undo has to take out the calibration and
    // keep this one.
    Block(0).InsertHistoryEntry(-1, "Sm SG D(2) P(5)");
    page.UpdateData(false);
    page.UndoSelection();
    EXPECT_EQ(History(Block(0)), std::vector<std::string>{"Sm SG D(2) P(5)"});
    EXPECT_EQ(Block(0).GetCalibrationShift(), 0.0);
    EXPECT_EQ(Block(1).GetNumberOfHistoryEntries(), 0);
}

TEST_F(PagesFixture, CalibrationByRowUsesEachRowsFirstRegion)
{
    ASSERT_TRUE(sheet.Create());
    CCalibPrPage& page = sheet.GetCalibrationPage();
    context.selection = {0, 2};
    // Block 0 leads a row that also contains block 1. The region is defined on block 0 alone, and
    // block 1 must still be calibrated from it.
    context.rows[0] = {0, 1};
    page.m_measured = "1200";
    page.m_true_energy = "1201";
    // Block 2 has no region: a failure, reported once; block 0's row is calibrated.
    CQuantRegion region(2);
    region.SetName("Peak");
    region.SetParameter(CQuantRegion::PARAM_START, 1190.0);
    region.SetParameter(CQuantRegion::PARAM_END, 1240.0);
    region.SetAverageWidthMode(0);
    Block(0).AddRegion(region);
    // Background first, then the areas, and the position is read after both, so the expected text
    // below uses the values the command will find.
    CalculateBackground(Block(0));
    CalculateRegionAreas(Block(0));
    const double position = Block(0).GetRegion(0)->GetPosition();
    page.UpdateData(false);
    page.ApplyByRow(true);
    // The measured energy in the text is the region's position, not the 1200 typed into the field.
    EXPECT_EQ(LastLine(1), qx::Format("Calib M = %lg A = 1201 ADD", position));
    EXPECT_EQ(Block(2).GetNumberOfHistoryEntries(), 0);
    ASSERT_FALSE(desktop->Calls().empty());
    EXPECT_EQ(desktop->Calls().back().text, "Warning: At least one calibration failed");
}

// "Use Reference Intensity": each selected row is calibrated and scaled so
// that its reference (first region's area, or its highest count rate) comes
// to the reference intensity, all on a "_Norm" copy; the file stays as it was.
TEST_F(PagesFixture, CalibrationByRowToAReferenceIntensityWorksOnACopy)
{
    ASSERT_TRUE(sheet.Create());
    CCalibPrPage& page = sheet.GetCalibrationPage();
    // Both blocks of the row get a region, so that block 1 has an area of its own to be compared
    // with the factor taken from block 0.
    for (int b = 0; b < 2; ++b) {
        CQuantRegion region(2);
        region.SetName("Peak");
        region.SetParameter(CQuantRegion::PARAM_START, 1190.0);
        region.SetParameter(CQuantRegion::PARAM_END, 1240.0);
        region.SetAverageWidthMode(0);
        Block(b).AddRegion(region);
        // Any count other than 1 would do: the copy is expected to come out with a single scan.
        Block(b).SetNumberOfScans(4);
        CalculateBackground(Block(b));
        CalculateRegionAreas(Block(b));
    }
    // A component of area 500 at the peak, which must be scaled along with the counts of its
    // block.
    Block(1).AppendComponents({vamas_test::FitPeak(500.0, 1216.0, 4.0, 10.0)});
    context.selection = {0, 2};
    context.rows[0] = {0, 1};
    const double position = Block(0).GetRegion(0)->GetPosition();
    const double area0 = Block(0).GetRegion(0)->GetArea();
    const double area1 = Block(1).GetRegion(0)->GetArea();
    // The area is a divisor in the scale factor and in the checks below.
    ASSERT_GT(area0, 0.0);

    // Calibrated onto its own position (no shift), so that the areas stay.
    page.m_measured = "1200";
    // Six digits, as the command text itself carries them, so that measured and actual energy read
    // the same and the shift vanishes.
    page.m_true_energy = qx::Format("%lg", position);
    page.m_use_reference = 1;
    page.m_reference_intensity = 1000.0;
    page.UpdateData(false);
    page.ApplyByRow(true);
    // Block 2 has no region: counted and reported once.
    ASSERT_FALSE(desktop->Calls().empty());
    EXPECT_EQ(desktop->Calls().back().text, "Warning: At least one calibration failed");
    EXPECT_EQ(Block(0).GetNumberOfHistoryEntries(), 0) << "the file itself is not changed";
    EXPECT_EQ(Block(1).GetNumberOfHistoryEntries(), 0);
    EXPECT_EQ(context.modified, 0);
    ASSERT_TRUE(context.opened);
    EXPECT_EQ(context.opened_name, "scan1_Norm");
    EXPECT_EQ(context.opened->GetFileName(), "scan1_Norm");
    EXPECT_EQ(context.current_path, "scan1_Norm") << "the copy becomes the current file";
    // These references point into the opened file and end with the reset of context.opened further
    // down.
    CVamasBlock& copy0 = *context.opened->GetBlock(0);
    CVamasBlock& copy1 = *context.opened->GetBlock(1);
    // The text holds the old area and the wanted one; the factor applied is their ratio, 1000 /
    // area0.
    const std::string standardize = qx::Format("calc standardize %lg %lg", area0, 1000.0);
    EXPECT_EQ(History(copy0), (std::vector<std::string>{
                                  qx::Format("Calib M = %lg A = %lg ADD", position, position), standardize}));
    EXPECT_EQ(History(copy1).back(), standardize) << "the whole row takes the reference block's factor";
    // The factor travels as "%lg" text: six digits.
    EXPECT_NEAR(copy0.GetRegion(0)->GetArea(), 1000.0, 1e-5 * 1000.0);
    // Block 1 is scaled by block 0's factor and so does not reach 1000 itself. With areas of 200
    // and 50, for example, the factor 5 gives 1000 and 250, which keeps the ratio within the row.
    EXPECT_NEAR(copy1.GetRegion(0)->GetArea(), 1000.0 * area1 / area0, 1e-5 * 1000.0);
    // The peak model follows its block's first region.
    EXPECT_NEAR(copy1.GetComponent(0)->GetArea(), 500.0 * copy1.GetRegion(0)->GetArea() / area1, 1e-9 * 500.0);
    EXPECT_EQ(copy0.GetNumberOfScans(), 1);

    // Referred to the highest count rate in the region instead.
    context.opened.reset();
    page.m_reference_to_max = 1;
    page.UpdateData(false);
    page.ApplyByRow(true);
    ASSERT_TRUE(context.opened);
    const CVamasBlock& by_max = *context.opened->GetBlock(0);
    EXPECT_NEAR(by_max.GetRegion(0)->GetMaxData(), 1000.0, 1e-5 * 1000.0);

    // A reference intensity out of its range is reported, and the command
    // goes on with the value typed.
    context.opened.reset();
    page.m_reference_to_max = 0;
    page.UpdateData(false);
    // Written straight into the control and after UpdateData(false), which would otherwise
    // overwrite it with the member's value.
    page.SetDlgItemText(CCalibPrPage::kReference, "1e9");
    // The number of messages so far is also the index of the next one. The range message is looked
    // up there and not at the end, because the failed row of block 2 can add its warning after it.
    const std::size_t messages = desktop->Calls().size();
    page.ApplyByRow(true);
    ASSERT_GT(desktop->Calls().size(), messages);
    EXPECT_EQ(desktop->Calls()[messages].text.rfind("Enter a number between", 0), 0u);
    ASSERT_TRUE(context.opened);
    EXPECT_EQ(History(*context.opened->GetBlock(0)).back(), qx::Format("calc standardize %lg %lg", area0, 1e9));
    EXPECT_EQ(Block(0).GetNumberOfHistoryEntries(), 0);
}

TEST_F(PagesFixture, CalibrationOfAllFilesAsksForTheListedBlocks)
{
    ASSERT_TRUE(sheet.Create());
    CCalibPrPage& page = sheet.GetCalibrationPage();
    page.m_measured = "1200";
    page.m_true_energy = "1201";
    page.UpdateData(false);
    // A range calibration needs the interval.
    page.ApplyToAllFiles(0, false);
    EXPECT_EQ(page.m_status, "Error in measured energy field. Start,End energy required.");
    // The first-component form switches both adjust flags on and composes the text;
    // the listed blocks are confirmed first (cancelled here: nothing applied).
    bool listed = false;
    // The handler is queued first, since the dialog opens and closes inside ApplyToAllFiles. The
    // flag proves that it was really shown; Close stands for cancelling.
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        listed = true;
        d.Close();
    });
    page.ApplyToAllFiles(1, true);
    EXPECT_TRUE(listed);
    EXPECT_EQ(page.m_regions, 1);
    EXPECT_EQ(page.m_components, 1);
    // The status already shows the composed command although the cancelled dialog kept it from
    // being applied.
    EXPECT_EQ(page.m_status, "Calib M = 1200 A = 1201 Regions Comps ADD");
    EXPECT_EQ(Block(0).GetNumberOfHistoryEntries(), 0);
}

TEST_F(PagesFixture, CalibrationFromTheView)
{
    ASSERT_TRUE(sheet.Create());
    sheet.SetActivePage(1);
    CCalibPrPage& page = sheet.GetCalibrationPage();
    desktop->QueueAnswer(qx::MsgAnswer::No);
    sheet.SetCalibrationFromView(290.5, 285.0, true);
    // The fields take the picked energies even though the question was answered with No.
    EXPECT_EQ(page.m_measured, "290.5");
    EXPECT_EQ(page.m_true_energy, "285");
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    sheet.SetCalibrationFromView(290.5, 284.8, true);
    EXPECT_EQ(page.m_true_energy, "284.8");
    page.m_by_interval = 1;
    page.UpdateData(false);
    sheet.SetCalibrationFromView(290.5, 280.0, false);
    // In interval mode the two energies become the ends of the range, the lower one first,
    // although the higher was passed first.
    EXPECT_EQ(page.m_measured, "280 , 290.5");
}

TEST_F(PagesFixture, IntensityCorrectionsAreAppliedOnce)
{
    ASSERT_TRUE(sheet.Create());
    CIntensityCalibPrPage& page = sheet.GetIntensityPage();
    page.m_exponent = "0.75";
    page.UpdateData(false);
    page.ApplyCorrection("InCalib");
    EXPECT_EQ(LastLine(), "InCalib 0.75 -2");
    page.UpdateData(false);
    // A correction of the other kind is refused too: what counts is that the block already carries
    // one, whichever command made it.
    page.ApplyCorrection("KECalib");
    EXPECT_EQ(page.m_status, "Error: Transmission correct already applied to spectrum.");
    EXPECT_EQ(Block().GetNumberOfHistoryEntries(), 1);
    // The reset clears the earlier correction from the block, and the command that was just
    // refused then goes through.
    sheet.ResetActiveBlock();
    page.UpdateData(false);
    page.ApplyCorrection("KECalib");
    EXPECT_EQ(LastLine(), "KECalib 0.75");

    page.m_exponent = "half";
    sheet.ResetActiveBlock();
    page.UpdateData(false);
    page.ApplyCorrection("InCalib");
    EXPECT_EQ(page.m_status, "Error in Exponent field");
    EXPECT_EQ(Block().GetNumberOfHistoryEntries(), 0);

    context.has_view = false;
    // A valid exponent, so that the absent view is the only reason left for the error.
    page.m_exponent = "0";
    page.UpdateData(false);
    page.ApplyCorrection("KECalib");
    EXPECT_EQ(page.m_status, "Error: No Active VAMAS block.");
}

TEST_F(PagesFixture, TransmissionCommandsOnTheSelection)
{
    ASSERT_TRUE(sheet.Create());
    CIntensityCalibPrPage& page = sheet.GetIntensityPage();
    page.m_ordinate = "x";
    page.UpdateData(false);
    page.SetTransmissionToOne();
    EXPECT_EQ(page.m_status, "Error in Transmission field");

    // The command asks before it changes the block; No must leave the history empty.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.m_ordinate = "1";
    page.UpdateData(false);
    page.DefineAsTransmission();
    EXPECT_EQ(Block().GetNumberOfHistoryEntries(), 0);

    // "Change VG TF" with nothing selected: the count 0, nothing changed.
    EXPECT_TRUE(sheet.SetVGTransmission({0.5, -0.2, 0, 0}));
    EXPECT_EQ(desktop->Calls().back().text, "Transmission function was updated in 0 selected VAMAS block(s).");
    context.selection = {1};
    Block(1).SetAnalyserPassEnergy(20.0);
    EXPECT_TRUE(sheet.SetVGTransmission({0.5, -0.2, 0, 0}));
    // The transmission is stored as a second corresponding variable beside the counts.
    EXPECT_EQ(Block(1).GetNumberOfCorrespondingVariables(), 2);
    std::vector<std::string> comments;
    Block(1).GetCommentLines(comments);
    ASSERT_FALSE(comments.empty());
    // The coefficients are also written to the block's comment, as its last line, so the file
    // shows which function was used.
    EXPECT_EQ(comments.back(), "New VG Transmission Function: C0 = 0.5, C1 = -0.2, C2 = 0, C3 = 0 ");
    // "Update VB TFs" before any coefficient computation does nothing.
    EXPECT_FALSE(sheet.UpdateBlockTransmissionFunctions());
}

TEST_F(PagesFixture, CoefficientCommandsOpenTheirResultAndFillTheFields)
{
    ASSERT_TRUE(sheet.Create());
    CIntensityCalibPrPage& page = sheet.GetIntensityPage();
    // Regions A and B on four blocks at four pass energies.
    context.file = std::make_unique<CVamasFile>();
    const double passes[] = {10.0, 20.0, 40.0, 80.0};
    for (int k = 0; k < 4; ++k) {
        tile_test::AddXpsBlock(*context.file, tile_test::PeakCounts(50, 100.0, 0.5, 10.0), 1000.0, 1.0, "B");
        // Taken afresh in every pass: adding the next block may move the stored ones and leave an
        // older reference dangling.
        CVamasBlock& block = context.file->m_blocks.back();
        block.SetAnalyserPassEnergy(passes[k]);
        for (const auto& [name, position] : {std::pair{"A", 1200.0}, std::pair{"B", 900.0}}) {
            CQuantRegion region(2);
            region.SetName(name);
            region.m_position = position;
            // Areas that follow a known power law in position over pass energy. For region A on
            // block 0 this is 1200 / 10 = 120, and 1000 / sqrt(120) is about 91.3. The extra 1 %
            // per block keeps the points slightly off the ideal curve. Position and area are set
            // directly, so no background or area calculation is needed.
            region.m_rate_area = 1000.0 * std::pow(position / passes[k], -0.5) * (1.0 + 0.01 * k);
            block.AddRegion(region);
        }
    }
    context.selection = {0, 1, 2, 3};
    page.UpdateData(false);
    page.ComputeCoefficients(0);
    ASSERT_TRUE(context.opened);
    EXPECT_EQ(context.opened->GetNumberOfBlocks(), 7);
    EXPECT_EQ(context.opened_name.rfind("scan1_TransCurve-", 0), 0u) << context.opened_name;
    // A reference to the shared values, so the later checks on v see the outcome of each new
    // computation.
    const CIntensityCalibPrPage::Shared& v = CIntensityCalibPrPage::Values();
    double c[4];
    sheet.GetCubicCoefficients(c[0], c[1], c[2], c[3]);
    EXPECT_NE(c[0], 0.0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(v.c[k], c[k]);
    // A cubic has four coefficients, one for each of the fields compared above.
    EXPECT_EQ(sheet.GetTransmissionCoefficients().size(), 4u);

    // "Update VB TFs" applies the list to the selection.
    context.selection = {0};
    EXPECT_TRUE(sheet.UpdateBlockTransmissionFunctions());
    EXPECT_EQ(Block(0).GetNumberOfCorrespondingVariables(), 2);

    // A failed computation (three pass energies for a cubic, no selection)
    // zeroes the fields and says nothing: the fields are the report.
    const std::pair<int, std::vector<int>> failing[] = {{0, {0, 1, 2}}, {0, {}}, {1, {}}, {3, {}}, {4, {}}};
    for (const auto& [mode, selection] : failing) {
        context.opened.reset();
        context.selection = selection;
        // Counted per pass, so that a message from any one of the failing modes is caught and
        // named by its mode.
        const std::size_t shown = desktop->Calls().size();
        page.ComputeCoefficients(mode);
        EXPECT_EQ(desktop->Calls().size(), shown) << "mode " << mode << ", " << selection.size() << " blocks";
        EXPECT_FALSE(context.opened) << "mode " << mode;
    }
    // The successful run before left a value other than zero here, so the zero shows that the
    // failure cleared it, and the coefficient list with it.
    EXPECT_EQ(v.c[0], 0.0);
    EXPECT_TRUE(sheet.GetTransmissionCoefficients().empty());

    // The transmission-function file: the degree shows in C0.
    context.selection = {0, 1};
    page.ComputeCoefficients(1);
    ASSERT_TRUE(context.opened);
    EXPECT_EQ(context.opened->GetNumberOfBlocks(), 4);
    EXPECT_EQ(context.opened_name.rfind("scan1_TF-", 0), 0u) << context.opened_name;
    // The field now holds a degree and not a coefficient: 3 for the cubic.
    EXPECT_EQ(v.c[0], 3.0);

    // The curve from spectra: the blocks hold their bins whatever their regions.
    context.opened.reset();
    context.selection = {0, 1, 2, 3};
    page.ComputeCoefficients(2);
    ASSERT_TRUE(context.opened);
    // The first term is the number of channels each block was made with.
    EXPECT_EQ(context.opened->GetNumberOfBlocks(), 50 + 11);
    EXPECT_EQ(context.opened_name.rfind("scan1_Intensity_PE-", 0), 0u) << context.opened_name;
    EXPECT_EQ(sheet.GetTransmissionCoefficients().size(), 4u);
    // Bins that differ bring the message, and nothing opens.
    context.opened.reset();
    // Half a channel, as the blocks start at 1000 with a step of 1. Moving one block out of the
    // four is enough for the refusal.
    Block(2).SetAbscissaStart(1000.5);
    page.ComputeCoefficients(2);
    EXPECT_FALSE(context.opened);
    EXPECT_EQ(desktop->Calls().back().text, "Data must correspond to identical energy bins.\n\nPlease rebin data.");

    // The reference regions need an active tile; a degree out of range runs nothing.
    context.tile_blocks.clear();
    page.ComputeCoefficients(4);
    EXPECT_FALSE(context.opened);
    const std::size_t calls = desktop->Calls().size();
    // Degree 15 is refused without a message, hence the comparison of the message count.
    EXPECT_FALSE(sheet.ComputeTransmissionCoefficients(2, 15));
    EXPECT_EQ(desktop->Calls().size(), calls);
    // An unknown mode writes the transmission-function file.
    context.selection = {0, 1};
    EXPECT_TRUE(sheet.ComputeTransmissionCoefficients(7, 3));
    EXPECT_EQ(context.opened_name.rfind("scan1_TF-", 0), 0u) << context.opened_name;
}

TEST_F(PagesFixture, CalculatorOperationsReachTheDisplayedBlocks)
{
    ASSERT_TRUE(sheet.Create());
    context.title = "my data.vms";
    // The first tile holds a pair to combine, the second a single block.
    context.tiles = {{0, 1}, {2}};
    EXPECT_EQ(sheet.CombineTwoSpectra(0), "calc Spec Processing: vb0 - vb1");
    EXPECT_EQ(LastLine(0), "calc Spec Processing: vb0 - vb1");
    EXPECT_EQ(sheet.CumulativeSpectra(), 1);
    // Here the title loses its extension and the space turns into an underscore, whereas the
    // percentage file below keeps the space.
    EXPECT_EQ(context.opened_name, "my_data_cumulative");
    EXPECT_EQ(context.opened->GetNumberOfBlocks(), 3);
    context.tile_blocks = {0, 1};
    EXPECT_EQ(sheet.PercentageSpectra(), 1);
    EXPECT_EQ(context.opened_name, "my data_Percent");

    // The operand comes from the application; without one nothing changes.
    context.selection = {1};
    std::string message;
    EXPECT_FALSE(sheet.ApplyCalculatorOperation(5, message));
    EXPECT_EQ(Block(1).GetNumberOfHistoryEntries(), 0);
    // Operation 5 needs an operand. With the reference set, the very call that failed above
    // succeeds.
    context.reference = &Block(2);
    EXPECT_TRUE(sheet.ApplyCalculatorOperation(5, message));
    EXPECT_EQ(message, "calc Spec Processing: add operand to vb1");
    // The string works both ways: it brings the factor in and comes back holding the text of the
    // operation done.
    message = "Factor = 2";
    EXPECT_TRUE(sheet.ApplyCalculatorOperation(4, message));
    EXPECT_EQ(message.rfind("calc Spec Processing: norm vb1 = ", 0), 0u) << message;

    // Snapshots: the document is prepared and marked reordered even when
    // a tile holds a single snapshot.
    context.opened.reset();
    // No tile has two snapshots to work on, as tile_blocks plays no part here and the return value
    // 0 reports that nothing was made.
    EXPECT_EQ(sheet.Snapshot(), 0);
    EXPECT_EQ(context.snapshot_preparations, 1);
    EXPECT_EQ(context.order_changes, 1);
    context.tiles = {{0, 1, 2}};
    EXPECT_EQ(sheet.Snapshot(), 1);
    EXPECT_EQ(context.opened_name.rfind("my_data_Snapshot-", 0), 0u) << context.opened_name;
}

TEST(CalcSpectraInSheet, TileButtonsRunTheSheetsOperations)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CFakeProcessingContext context;
    // Declared before the sheet, which gets a pointer to it through pages, so the page outlives
    // its user.
    CCalcSpectra page;
    CProcessingPrSh::ProvidedPages pages;
    pages.calculator = &page;
    CProcessingPrSh sheet(&context, pages);
    ASSERT_TRUE(sheet.Create());

    // Tiles of one block: nothing changes and the status says what was asked.
    context.tiles = {{0}, {1}};
    page.OnCombineTwo(false);
    EXPECT_EQ(page.m_status, "Subtract VAMAS blocks overlaid in display scrolled list.");
    context.tiles = {{0, 1}};
    page.OnCombineTwo(false);
    EXPECT_EQ(page.m_status, "calc Spec Processing: vb0 - vb1");

    // Direct operations: without an operand the sheet's error text shows.
    context.selection = {1};
    page.OnDirectOperation(5);
    EXPECT_EQ(page.m_status, "An error occurred during computation of results");

    // Simulations: the increment bounds the count; the question names it.
    CCalcSpectra::m_increment = 0.04;
    page.OnSimulate();
    EXPECT_EQ(page.m_status, "Error: Please enter scale in the interval (0.05,100].");
    // Within the allowed interval; the increment of 30 leads to the count of 4 that the question
    // names.
    CCalcSpectra::m_increment = 30.0;
    page.UpdateData(false);
    // No ends the command at the question, so just its wording is checked.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.OnSimulate();
    ASSERT_FALSE(desktop->Calls().empty());
    EXPECT_EQ(desktop->Calls().back().text.rfind("Number of Simulations = 4\n", 0), 0u) << desktop->Calls().back().text;

    // A tile of a single snapshot: the failure text.
    context.tiles = {{0}, {1, 2}};
    // The second tile has two blocks, yet the single block in the first is enough for the whole
    // command to report failure.
    page.OnSnapshot();
    EXPECT_EQ(page.m_status, "Error: Please load more snapshot spectra into each tile.");

    // Normalisation at a point picked in kinetic energy, asked for in binding energy.
    context.binding = true;
    page.m_at_point = 1;
    page.m_be = 1;
    page.m_norm_peak_model = 1;
    // A kinetic energy, shown as binding energy when m_be is set: 1486.6 - 1202 = 284.6, with
    // 1486.6 as the photon energy.
    page.m_norm_position = 1202.0;
    page.UpdateData(false);
    page.OnNorm(false);
    EXPECT_EQ(page.m_status, "Normalise BE = 284.6 Scale Peak Model");
    // Without the flag the same position is shown as it was picked, in kinetic energy.
    page.m_be = 0;
    page.m_norm_peak_model = 0;
    page.UpdateData(false);
    page.OnNorm(true);
    EXPECT_EQ(page.m_status, "Normalise Comp KE = 1202");

    // Scales: by factor and offset, and by the first region's area (needs a region).
    CCalcSpectra::m_factor = 2.0;
    CCalcSpectra::m_offset = 0.5;
    page.UpdateData(false);
    page.OnScale(false, false);
    EXPECT_EQ(page.m_status, "calc scale 2 0.5 ");
    page.OnScale(true, false);
    EXPECT_EQ(page.m_status, "Error: No Regions Defined on Spectrum");
    page.OnCalculateNoise();
    EXPECT_EQ(page.m_status, "calc signaltonoise");
    // Factor and offset are static members, so they are put back to neutral values for whatever
    // uses the page next.
    CCalcSpectra::m_factor = 1.0;
    CCalcSpectra::m_offset = 0.0;

    // The view draws the operand while the page is active: it is redrawn
    // when the page comes and when it goes.
    const int other = sheet.GetPageIndex(&page) == 0 ? 1 : 0;
    ASSERT_TRUE(sheet.SetActivePage(other));
    // Read after the switch away, so that the comparison covers the activation of the page and
    // nothing earlier.
    int repaints = context.repaints;
    ASSERT_TRUE(sheet.SetActivePage(&page));
    EXPECT_GT(context.repaints, repaints);
    repaints = context.repaints;
    ASSERT_TRUE(sheet.SetActivePage(other));
    EXPECT_GT(context.repaints, repaints);
}

}  // namespace
