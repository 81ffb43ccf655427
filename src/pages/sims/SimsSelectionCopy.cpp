#include "pages/sims/SimsSelectionCopy.h"

#include "app/QuorXPSApp.h"
#include "browser/BrowserView.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"

#include <string>

int CSimsSelectionCopy::Run(const CVamasBlock& reference, const std::vector<const CVamasBlock*>& sources, int action)
{
    std::vector<std::string> names, labels;
    CBrowserView::ListSelectedBlocks(names, labels, true, &reference);
    CCopyVamasBlocksDlg dialog(std::move(labels), std::move(names), action);
    if (dialog.DoModal() != qx::IDOK)
        return -1;
    CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr)
        return 0;
    int taken = 0;
    for (const CVamasBlock* source : sources)
        taken += app->CopyItemPropertyToSelection(source, action);
    return taken;
}
