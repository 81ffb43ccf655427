/*
 * Gives both report views the frame's one m_report_link as host, and creates the report
 * specification page over the same link.
 */
#include "app/shell/MainFrame.h"

#include "reports/FullReportView.h"
#include "reports/QReportView.h"
#include "reports/ReportSpecPage.h"

void CMainFrame::AddReportCommands()
{
    CFullReportView::SetHost(&m_report_link);
    CQReportView::SetHost(&m_report_link);
}

qx::CPropertyPage* CMainFrame::NewReportSpecPage()
{
    // The frame owns the page through m_sheet_pages, so the caller must not delete the returned
    // pointer; growth of the vector moves only the unique_ptr, not the page.
    m_sheet_pages.push_back(std::make_unique<CReportSpecPage>(&m_report_link));
    return m_sheet_pages.back().get();
}
