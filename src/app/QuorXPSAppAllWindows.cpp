// Operations on every open window: page layouts, closing without saving and
// recomputing region areas.
#include "app/QuorXPSApp.h"
#include "platform/Reporter.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

bool CQuorXPSApp::HasAllFilesTarget() const
{
    return m_open_browsers != nullptr && m_open_browsers->HasVamasTemplate();
}

int CQuorXPSApp::LoadTileFormatAllFiles(const std::string& path)
{
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate() || path.empty())
        return 0;
    // Windows without a spectrum view are passed over, and the individual loads are not checked: 1
    // means that the request was carried out, not that a layout changed.
    for (int i = 0; i < open->BrowserCount(); ++i)
        if (open->HasSpectrumView(i))
            open->LoadPageLayout(i, path);
    return 1;
}

void CQuorXPSApp::CloseAllFiles(qx::IReporter& reporter)
{
    // The question stands last in the condition, so it is not asked when there is nothing to act
    // on.
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate() ||
        !reporter.Confirm("Close ALL UNMODIFIED and MODIFIED (No Save) files?"))
        return;
    // From the last: closing takes the document out of the list.
    for (int d = open->DocumentCount() - 1; d >= 0; --d)
        open->CloseDocument(d);
}

int CQuorXPSApp::RecalculateRegionAreasAllFiles()
{
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate())
        return 0;
    // Goes through documents rather than windows, so selection and visibility play no part. Block
    // indices run from 0 until GetBlock gives null.
    for (int d = 0; d < open->DocumentCount(); ++d)
        if (CVamasFile* file = open->DocumentFile(d))
            for (int b = 0; CVamasBlock* block = file->GetBlock(b); ++b)
                CalculateRegionAreas(*block);
    return 1;
}
