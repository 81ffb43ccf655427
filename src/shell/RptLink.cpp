/*
 * Passes the page's report requests on to the report generators. RPT reports work on the
 * application's open browsers, while the all-files reports ask the document service for a fresh
 * list at each call, so they follow windows as they open and close. The generated text comes back
 * through the caller's string, and showing it is a separate call.
 */
#include "shell/RptLink.h"

#include "app/AppOpenBrowsers.h"
#include "app/QuorXPSApp.h"
#include "settings/DecimalSettings.h"
#include "shell/MainFrame.h"
#include "platform/Document.h"
#include "platform/View.h"
#include "quant_report/AllFilesReport.h"
#include "quant_report/ConsolidatedReport.h"
#include "reports/ReportClipBoardSelection.h"
#include "rpt/RptOpenDocuments.h"

#include <ctime>

bool CRptLink::GenerateRptReport(const std::string& path, std::string& text)
{
    // Without a browser service the result is false and text is left untouched.
    IOpenBrowsers* browsers = GetAppOpenBrowsers();
    if (browsers == nullptr)
        return false;
    return rpt::GenerateRptReport(*browsers, path, rpt::DecimalsOf(GetDecimalSettings()), text);
}

bool CRptLink::ReportAllFilesRawArea(int mode, std::string& text)
{
    // The current time is handed in by the caller; the separated report gets it too, the block
    // report does not.
    return CAllFilesReport::RawArea(m_documents.GetOpenBrowsers(), mode, text, std::time(nullptr));
}

bool CRptLink::ReportAllFilesSeparated(int mode, int column, const std::string& title, std::string& text)
{
    return CAllFilesReport::Separated(m_documents.GetOpenBrowsers(), mode, column, title, text, std::time(nullptr));
}

bool CRptLink::ReportAllFilesAsBlocks(int mode, int column, const std::string& title, std::string& text)
{
    return CAllFilesReport::AsBlocks(m_documents.GetOpenBrowsers(), mode, column, title, text);
}

bool CRptLink::BuildConsolidatedReport(int mode, std::string& text)
{
    return CConsolidatedReport::Build(m_documents.GetOpenBrowsers(), mode, text);
}

std::vector<std::string> CRptLink::FilesWithoutSelection()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    // An empty list can also mean that there is no application object.
    return app ? app->DocumentsWithoutSelection() : std::vector<std::string>{};
}

void CRptLink::ShowReport(const std::string& text, const std::string& note)
{
    CReportClipBoardSelection::Show(text, note);
}

void CRptLink::RedrawActiveView()
{
    // The browser's document is updated only if a spectrum view is active; without one nothing is
    // redrawn.
    qx::CView* spectrum = m_frame.GetActiveSpectrumView();
    if (spectrum == nullptr)
        return;
    spectrum->Invalidate();
    if (qx::CView* browser = m_frame.GetActiveBrowserView())
        if (qx::CDocument* document = browser->GetDocument())
            document->UpdateAllViews(nullptr);
}
