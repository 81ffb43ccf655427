// What a backend does for a property sheet (CPropertySheet): show its pages
// in tabs with OK, Cancel and Apply, make a page's window when the sheet
// asks, and run the modal loop. Like a dialog host, it frees itself after
// Destroy.
#pragma once

namespace qx {

class CPropertyPage;
class IDialogHost;

class ISheetHost {
public:
    virtual ~ISheetHost() = default;

    // Builds the window, activates the start page through the sheet and runs
    // until EndModal.
    virtual int RunModal() = 0;
    virtual bool CreateModeless() = 0;
    virtual void EndModal(int result) = 0;
    virtual void Destroy() = 0;

    // A host for the controls of a page, shown in the page's tab.
    virtual IDialogHost* CreatePageHost(CPropertyPage& page, int index) = 0;
    virtual void ShowPage(int index) = 0;
    virtual void ApplyEnabledChanged(bool enabled) = 0;
    virtual void BringToTop() = 0;
};

}  // namespace qx
