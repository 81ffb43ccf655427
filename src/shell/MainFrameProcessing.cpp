// The main frame's "Spectrum Processing" sheet: opened by the Options menu's
// "Processing ..." command (F8), restored and raised when it is open.
#include "shell/MainFrame.h"

#include "app/AppReferenceBlock.h"
#include "commands/CommandIds.h"
#include "factor/FactorCommands.h"
#include "pages/calculator/CalcSpectra.h"
#include "pages/dataops/TestDataPage.h"
#include "pages/multivariate/PCAPage.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"

// The command calls the frame's own open method, so F8 on an open sheet raises it and does not
// build a second one.
void CMainFrame::AddProcessingCommands()
{
    AddCommand(cmd::kProcessing, [this] { OpenProcessingSheet(); });
}

int CMainFrame::OpenProcessingSheet()
{
    // One live sheet at most: a repeated call only raises it. The result is 0 for a raised or new
    // sheet and -1 when its window can't be created.
    if (m_processing) {
        m_processing->BringToTop();
        return 0;
    }
    CProcessingPrSh::ProvidedPages pages;
    auto test_data = std::make_unique<CTestDataPage>(&m_dataops_link);
    CTestDataPage* test_data_page = test_data.get();
    // The list takes ownership of the page; the raw pointer taken before the move stays good,
    // since moving a unique_ptr leaves the page where it is.
    m_sheet_pages.push_back(std::move(test_data));
    pages.test_data = test_data_page;
    m_sheet_pages.push_back(std::make_unique<CPCAPropPage>(&m_multivariate_link));
    pages.pca = m_sheet_pages.back().get();
    auto calculator = std::make_unique<CCalcSpectra>(&m_calculator_link);
    CCalcSpectra* calculator_page = calculator.get();
    m_sheet_pages.push_back(std::move(calculator));
    pages.calculator = m_sheet_pages.back().get();
    m_processing = std::make_unique<CProcessingPrSh>(&m_processing_link, pages);
    // Shift picks the first gain/offset pair, Ctrl the second.
    m_processing->on_test_data_from_view = [test_data_page](double measured, double truth, int flag) {
        test_data_page->SetGainOffset(measured, truth, flag == 1);
    };
    m_processing->on_calculator_from_view = [calculator_page](double x1, double x2, double y1, double y2) {
        calculator_page->SetOperandFromView(x1, x2, y1, y2);
    };
    m_processing->multi_block_engine = [this](std::string& text, CVamasFile* file, const std::vector<int>& blocks) {
        return CFactorCommands::CalculatePCA(qx::DesktopReporter(), text, file, blocks, &m_multivariate_link,
                                             GetAppReferenceBlock());
    };
    CProcessingPrSh* sheet = m_processing.get();
    // The sheet's own window code is still running when it reports closing:
    // it is deleted after that has returned.
    m_processing->on_closed = [this, sheet] {
        // Once the sheet has been moved out or replaced, a second closing report no longer matches
        // and must not move anything.
        if (m_processing.get() != sheet)
            return;
        // The move empties m_processing at once, so a command that comes before the posted
        // deletion opens a new sheet instead of raising the closing one.
        m_closed_processing.push_back(std::move(m_processing));
        // The post may run after the frame has gone; m_alive then no longer locks and no member is
        // touched.
        qx::Desktop().Post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                m_closed_processing.clear();
        });
    };
    if (!m_processing->Create()) {
        // Emptying the pointer lets the next command try again.
        m_processing.reset();
        return -1;
    }
    return 0;
}

void CMainFrame::UpdateProcessingSheet()
{
    if (m_processing)
        m_processing->RefreshHistoryPage();
}

void CMainFrame::CloseProcessingSheet()
{
    if (m_processing) {
        // The closing handler is taken off first, or a report from DestroyWindow could move the
        // sheet out of m_processing in the middle of this block.
        m_processing->on_closed = nullptr;
        m_processing->DestroyWindow();
        m_processing.reset();
    }
    // Sheets still waiting for their posted deletion go now; the post then finds an empty list.
    m_closed_processing.clear();
}
