#include "rpt/RptOpenDocuments.h"

#include "settings/DecimalSettings.h"
#include "dataops/OpenBrowsers.h"
#include "platform/ConfinedRead.h"

#include <fstream>
#include <sstream>

bool CRptOpenDocuments::HasVamasTemplate() const
{
    return m_browsers.HasVamasTemplate();
}

int CRptOpenDocuments::GetDocumentCount() const
{
    return m_browsers.DocumentCount();
}

std::string CRptOpenDocuments::GetBatchMark(int document) const
{
    return m_browsers.DocumentBatchMark(document);
}

void CRptOpenDocuments::SetBatchMark(int document, const std::string& mark)
{
    m_browsers.SetDocumentBatchMark(document, mark);
}

const IRptItemSource* CRptOpenDocuments::GetFileItems(int document) const
{
    const CVamasFile* file = m_browsers.DocumentFile(document);
    if (file == nullptr)
        return nullptr;
    m_items.push_back(std::make_unique<CReportCalc>(file));
    return m_items.back().get();
}

void CRptOpenDocuments::MarkDocumentsWithSelection(const std::string& mark)
{
    const int documents = m_browsers.DocumentCount();
    const int browsers = m_browsers.BrowserCount();
    for (int d = 0; d < documents; ++d) {
        if (m_browsers.DocumentFile(d) == nullptr)
            continue;
        for (int b = 0; b < browsers; ++b) {
            if (m_browsers.BrowserDocument(b) == d && !m_browsers.SelectedBlocks(b).empty()) {
                m_browsers.SetDocumentBatchMark(d, mark);
                break;
            }
        }
    }
}

namespace rpt {

CRptDecimals DecimalsOf(const CDecimalSettings* settings)
{
    CRptDecimals decimals;
    if (settings) {
        decimals.result = settings->GetResultDecimalPlaces();
        decimals.position = settings->GetPositionDecimalPlaces();
        decimals.fwhm = settings->GetFwhmDecimalPlaces();
    }
    return decimals;
}

std::vector<std::string> ReadRptFile(const std::string& path)
{
    if (path.empty())
        return {};
    const qx::CConfinedRead source(path);
    std::ifstream in(source.Path(), std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ReadRptLines(text.str());
}

bool GenerateRptReport(IOpenBrowsers& browsers, const std::string& path, const CRptDecimals& decimals,
                       std::string& report)
{
    const std::vector<std::string> lines = ReadRptFile(path);
    if (lines.empty())
        return false;
    CRptOpenDocuments documents(browsers);
    documents.MarkDocumentsWithSelection(kGenerateMark);
    EvaluateRptForMarkedDocuments(documents, kGenerateMark, lines, report, decimals);
    return true;
}

} // namespace rpt
