// Drives a property sheet in a test as a user would: click tabs, work in
// the active page (a CDialogDriver), press Apply, OK or Cancel. The headless
// desktop hands one to each script queued for a modal sheet
// (CHeadlessDesktop::QueueSheet).
#pragma once

#include "platform/headless/DialogDriver.h"

namespace qx {

class CHeadlessDesktop;
class CPropertySheet;

class CSheetDriver {
public:
    CSheetDriver(CPropertySheet& sheet, CHeadlessDesktop& desktop) : m_sheet(sheet), m_desktop(desktop) {}

    CPropertySheet& Sheet() { return m_sheet; }
    // Clicks the tab; false when the page being left refused.
    bool SelectTab(int index);
    // The active page.
    CDialogDriver Page();
    bool Apply();
    bool OK();
    void Cancel();
    void Close();
    bool ApplyEnabled() const;
    int ActiveIndex() const;
    bool Ended() const;

private:
    CPropertySheet& m_sheet;
    CHeadlessDesktop& m_desktop;
};

}  // namespace qx
