// Operations on every open window: page layouts, closing without saving and
// recomputing region areas.
#include "app/QuorXPSApp.h"
#include "platform/DesktopServices.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

int CQuorXPSApp::LoadTileFormatAllFiles(int browse)
{
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate() || browse != 0)
        return 0;
    qx::FileDialogSpec spec;
    spec.title = "Load Tile Format File for ALL files";
    spec.filter = "All Files (*.*)|*.*||";
    const std::optional<std::vector<std::string>> chosen = qx::Desktop().ChooseOpenFiles(spec);
    if (!chosen || chosen->empty() || chosen->front().empty())
        return 0;
    for (int i = 0; i < open->BrowserCount(); ++i)
        if (open->HasSpectrumView(i))
            open->LoadPageLayout(i, chosen->front());
    return 1;
}

void CQuorXPSApp::CloseAllFiles()
{
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate() ||
        qx::Desktop().Message("Close ALL UNMODIFIED and MODIFIED (No Save) files?", qx::MsgButtons::YesNo,
                              qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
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
    for (int d = 0; d < open->DocumentCount(); ++d)
        if (CVamasFile* file = open->DocumentFile(d))
            for (int b = 0; CVamasBlock* block = file->GetBlock(b); ++b)
                CalculateRegionAreas(*block);
    return 1;
}
