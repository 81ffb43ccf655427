// The processing sheet in the application shell, headless: the Options
// menu's "Processing ..." command (F8) opens it over the example file, its
// pages work on the active view's block and the browser selection, and
// closing it lets the command build a new one.
#include "app/QuorXPSApp.h"
#include "support/TestEnvironment.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "shell/SpectrumPane.h"
#include "fit/Component.h"
#include "pages/processing/CalibPrPage.h"
#include "pages/processing/ProcessHist.h"
#include "pages/dataops/TestDataPage.h"
#include "pages/processing/ProcessingPrSh.h"
#include "pages/quant/ComponentPage.h"
#include "pages/quant/QuantifyDlg.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "tiles/TileDisplay.h"
#include "platform/FrameWnd.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets its own headless desktop, temporary directory, application and shell. A test
// first calls Start, reaches the window through Main(), sends menu commands by number with
// RouteCommand, and then works the pages with UserClick and UserSetText. Results are read from the
// block itself as well as from the sheets, so a page that shows the right text without changing
// the data would still fail.
class ProcessingShell : public ::testing::Test {
protected:
    // The fixture's desktop has to be current before Start creates the shell.
    void SetUp() override { qx::SetDesktop(&m_desktop); }
    void TearDown() override
    {
        // The shell goes first, while m_desktop is still the current desktop. Restoring the
        // environment's desktop afterwards keeps the global setting from pointing at a member that
        // is about to be destroyed.
        m_shell.reset();
        test::RestoreEnvironmentDesktop();
    }
    // Gives the result of InitInstance. Tests wrap it in ASSERT_TRUE because Main() is of no use
    // after a failed start.
    bool Start()
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = {std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"};
        // The profile lives in the temporary directory, so a run neither depends on nor alters the
        // settings of whoever runs the tests.
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        return m_shell->InitInstance(options);
    }
    // Dereferences the main frame unchecked, so it may be called after a successful Start and
    // before TearDown.
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }
    // The active tile shows the last block with more than `components`
    // components; that block, or null.
    CVamasBlock* ShowBlockWithComponents(int components)
    {
        // Pane 0 of the active frame is the spectrum pane and pane 1 the browser. The cast gives
        // null for a pane of another type, which the next check turns into a null result.
        auto* view = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
        CVamasFile* file = nullptr;
        if (!view || !view->GetVamasFile(file) || !file)
            return nullptr;
        // The loop doesn't stop at the first match: a later match replaces the tile's block again,
        // so the last one stays. The comparison is strict, so 0 asks for at least one component
        // and 1 for at least two.
        for (int i = 0; i < file->GetNumberOfBlocks(); ++i)
            if (file->GetBlock(i)->GetNumberOfComponents() > components)
                view->GetActiveTile()->SetBlockIndices({i});
        view->RescaleAllTiles(true);
        CVamasBlock* block = nullptr;
        // Asks the view again instead of trusting the loop. If no block matched, the tile still
        // shows its earlier block, which fails the component count and gives null.
        return view->GetActiveBlock(block) && block && block->GetNumberOfComponents() > components ? block : nullptr;
    }

    // Members are destroyed in reverse order, so the desktop declared first outlives the
    // directory, the application and the shell that is built on it.
    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
};

TEST_F(ProcessingShell, F8OpensTheSheetOverTheActiveView)
{
    ASSERT_TRUE(Start());
    auto* view = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(view);
    CVamasBlock* active = nullptr;
    // The return value is not needed: `active` starts as null and the check below catches a
    // failure.
    view->GetActiveBlock(active);
    ASSERT_TRUE(active);
    auto* doc = dynamic_cast<CQuorXPSDoc*>(Main().GetActiveDocument());
    ASSERT_TRUE(doc);

    ASSERT_TRUE(Main().RouteCommand(32791));
    CProcessingPrSh* sheet = Main().GetProcessingSheet();
    ASSERT_TRUE(sheet && sheet->HasWindow());
    // The same block object is expected, not an equal one, so what the pages record can be read
    // below through `active`.
    EXPECT_EQ(sheet->GetActiveBlock(), active);
    ASSERT_TRUE(Main().RouteCommand(32791));
    EXPECT_EQ(Main().GetProcessingSheet(), sheet) << "the open sheet is raised, not built again";

    // Smoothing through its page, recorded on the active block; Undo rebuilds.
    ASSERT_TRUE(sheet->SetActivePage(&sheet->GetSmoothPage()));
    CSmoothPrPage& smooth = sheet->GetSmoothPage();
    // Method and width must be set before Apply, which reads them. They reappear in the history
    // line: the quadratic choice as D(2), the width 9 as P(9).
    smooth.UserClick(CSmoothPrPage::kSGQuadratic);
    smooth.UserSetText(CSmoothPrPage::kWidth, "9");
    smooth.UserClick(CSmoothPrPage::kApply);
    ASSERT_EQ(active->GetNumberOfHistoryEntries(), 1);
    std::string line;
    active->GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Sm SG D(2) P(9)");
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(sheet->SetActivePage(&sheet->GetHistoryPage()));
    EXPECT_EQ(sheet->GetHistoryPage().List(CProcessHist::kList).GetItemCount(), 1);
    sheet->GetHistoryPage().UserClick(CProcessHist::kUndo);
    EXPECT_EQ(active->GetNumberOfHistoryEntries(), 0);

    // The browser's selection reaches the sheet.
    auto* browser = dynamic_cast<CBrowserPane*>(Main().GetActiveFrame()->GetPane(1));
    ASSERT_TRUE(browser);
    // Clearing comes first so that a selection left from start-up can't add to blocks 1 and 2,
    // which are compared as an exact list.
    CBrowserView::ClearSelectionAllBrowsers(false);
    browser->Browser().SelectBlocks({1, 2}, false);
    std::vector<int> selection;
    ASSERT_TRUE(sheet->GetBrowserSelection(selection));
    EXPECT_EQ(selection, (std::vector<int>{1, 2}));

    // Closing forgets the sheet; F8 builds a new one.
    sheet->OnClose();
    EXPECT_EQ(Main().GetProcessingSheet(), nullptr);
    // The old pointer is not used again after OnClose. The new sheet is tested for null rather
    // than against the old address, which an allocator may hand out again.
    ASSERT_TRUE(Main().RouteCommand(32791));
    EXPECT_NE(Main().GetProcessingSheet(), nullptr);
}

// A calibration changes what the open quantification sheet shows at once,
// and Undo takes it back there and on the Calibration page's shift line.
TEST_F(ProcessingShell, OpenSheetsFollowTheActiveBlocksData)
{
    ASSERT_TRUE(Start());
    CVamasBlock* block = ShowBlockWithComponents(0);
    ASSERT_TRUE(block);

    ASSERT_TRUE(Main().RouteCommand(32779));
    CQuantifyDlg* quant = Main().GetQuantificationSheet();
    ASSERT_TRUE(quant);
    CComponentPage& components = quant->GetComponentsPage();
    ASSERT_TRUE(quant->SetActivePage(&components));
    // Reads row 7, the position, in column 1, the first component (column 0 holds the labels).
    // Reading the list at each call shows what the sheet displays, not what the block holds.
    const auto shown_position = [&components] {
        return components.List(CComponentPage::IDC_COMPONENT_LIST).GetItemText(7, 1);
    };
    const std::string before = shown_position();
    // With a blank cell, the final comparison with `before` could hold without proving anything.
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(Main().RouteCommand(32791));
    CProcessingPrSh* sheet = Main().GetProcessingSheet();
    ASSERT_TRUE(sheet);
    CCalibPrPage& calibration = sheet->GetCalibrationPage();
    ASSERT_TRUE(sheet->SetActivePage(&calibration));
    calibration.UserClick(CCalibPrPage::kComponents);
    // The two energies differ by 0.5, so the shift can't be zero. The test leaves its sign to the
    // block and builds the expected line from the block's own value.
    calibration.UserSetText(CCalibPrPage::kMeasured, "284.5");
    calibration.UserSetText(CCalibPrPage::kTrue, "285");
    calibration.UserClick(CCalibPrPage::kApply);
    ASSERT_NE(block->GetCalibrationShift(), 0.0);
    EXPECT_NE(shown_position(), before) << "the component moved with the calibration";
    EXPECT_EQ(calibration.m_shift_line, qx::Format("Kinetic Energy Shift = %lg", block->GetCalibrationShift()));

    ASSERT_TRUE(sheet->SetActivePage(&sheet->GetHistoryPage()));
    // Undo is clicked on the History page, yet the Calibration page, no longer the active one, and
    // the other sheet must both follow.
    sheet->GetHistoryPage().UserClick(CProcessHist::kUndo);
    EXPECT_EQ(block->GetCalibrationShift(), 0.0);
    EXPECT_EQ(calibration.m_shift_line, "Kinetic Energy Shift = 0");
    EXPECT_EQ(shown_position(), before);
}

// The test-data page replaces the active block by the components of the
// Comp Index selected on the quantification sheet's components page, through
// the processing sheet's routine (recorded, recomputed, marked modified).
TEST_F(ProcessingShell, TestDataReplacesByTheSelectedComponentsIndex)
{
    ASSERT_TRUE(Start());
    CVamasBlock* block = ShowBlockWithComponents(1);
    ASSERT_TRUE(block);
    // Two different indices make the history text tell which component was picked: 1 for the
    // first, 3 for the second, and -1 when none is chosen.
    block->GetComponent(0)->SetCompIndex(1);
    block->GetComponent(1)->SetCompIndex(3);

    ASSERT_TRUE(Main().RouteCommand(32791));
    CProcessingPrSh* sheet = Main().GetProcessingSheet();
    ASSERT_TRUE(sheet);
    // The page is fetched by its place in the sheet. If the pages were reordered, the cast would
    // give null and stop the test here.
    auto* page = dynamic_cast<CTestDataPage*>(sheet->GetPage(6));
    ASSERT_TRUE(page);
    ASSERT_TRUE(sheet->SetActivePage(page));
    // Needs at least one history entry, since it reads entry count - 1. It is called after a
    // replacement has been recorded.
    const auto last_line = [block] {
        std::string line;
        block->GetHistoryEntry(block->GetNumberOfHistoryEntries() - 1, line);
        return line;
    };

    // Quantification sheet closed: every component (-1).
    page->UserClick(CTestDataPage::kReplaceByCompsIndex);
    EXPECT_EQ(last_line(), "Replace by Comps -1");

    ASSERT_TRUE(Main().RouteCommand(32779));
    CQuantifyDlg* quant = Main().GetQuantificationSheet();
    ASSERT_TRUE(quant);
    CComponentPage& components = quant->GetComponentsPage();
    ASSERT_TRUE(quant->SetActivePage(&components));
    components.GetCompList().SetCurrentComponent(1);
    auto* doc = dynamic_cast<CQuorXPSDoc*>(Main().GetActiveDocument());
    ASSERT_TRUE(doc);
    // The first replacement may have marked the document already. Clearing the flag makes the
    // check below speak for the second one alone.
    doc->SetModifiedFlag(false);
    page->UserClick(CTestDataPage::kReplaceByCompsIndex);
    EXPECT_EQ(last_line(), "Replace by Comps 3");
    EXPECT_TRUE(doc->IsModified());
    // Only the selected component's Comp Index is left in the data.
    const CComponent* kept = block->GetComponent(1);
    int n = 0;
    const double* values = nullptr;
    ASSERT_TRUE(block->GetOrdinateArray(block->GetActiveVariableIndex(), n, values) && n > 0);
    std::vector<double> x;
    ASSERT_TRUE(block->GetAbscissaValues(x));
    // tau stays 1 if the block gives no dwell time. The component's value is multiplied by it to
    // compare with the stored ordinates.
    double tau = 1.0;
    block->GetTotalDwellTime(tau);
    const int middle = n / 2;
    // The tolerance is relative for large values and 1e-9 for values near zero: for 1000 it is
    // about 1e-6.
    EXPECT_NEAR(values[middle], tau * kept->GetPeakValue(x[middle]), 1e-9 * (1.0 + std::fabs(values[middle])));

    // Back to the first component, whose Comp Index is 1, hence the 1 at the end of the line.
    components.GetCompList().SetCurrentComponent(0);
    page->UserClick(CTestDataPage::kReplaceByDiffComps);
    EXPECT_EQ(last_line(), "Replace by Derivative Comps 1");
}

}  // namespace
