/*
 * Confirms a copy in a dialog and then passes it to the application, one property of one source at
 * a time. A result of -1 means Cancel; 0 means that nothing was copied or there is no application
 * object.
 */
#include "pages/sims/SimsSelectionCopy.h"

#include "app/QuorXPSApp.h"
#include "browser/BrowserView.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"

#include <string>

int CSimsSelectionCopy::Run(const CVamasBlock& reference, const std::vector<const CVamasBlock*>& sources, int action,
                            const std::vector<int>& codes)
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
    // Two sources with codes {9, 11} make four calls, both codes for the first source before the
    // second.
    const std::vector<int> properties = codes.empty() ? std::vector<int>{action} : codes;
    for (const CVamasBlock* source : sources)
        for (int code : properties)
            taken += app->CopyItemPropertyToSelection(source, code);
    return taken;
}
