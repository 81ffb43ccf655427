/*
 * Hands the report link to both report views and makes the report page of the quantification
 * sheet, which it refreshes on request.
 */
#include "shell/MainFrame.h"

#include "pages/quant/QuantifyDlg.h"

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
    auto page = std::make_unique<CReportSpecPage>(&m_report_link);
    m_report_spec_page = page.get();
    m_sheet_pages.push_back(std::move(page));
    return m_report_spec_page;
}

void CMainFrame::RefreshReportSpecPage()
{
    // m_sheet_pages can keep the page after its sheet has closed.
    if (m_quantify && m_report_spec_page && m_report_spec_page->HasWindow())
        m_report_spec_page->RefreshLists();
}
