/*
 * Creates a page that m_sheet_pages owns and the caller only borrows.
 */
#include "shell/MainFrame.h"

#include "pages/rpt/BatchProcPrPage.h"

qx::CPropertyPage* CMainFrame::NewRptReportPage()
{
    m_sheet_pages.push_back(std::make_unique<CBatchProcPrPage>(&m_rpt_link));
    return m_sheet_pages.back().get();
}
