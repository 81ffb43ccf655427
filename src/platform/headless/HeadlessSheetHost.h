// The headless host of a property sheet: a modal run initialises the sheet
// and runs the test's script as for dialogs (without one, OK is pressed);
// page hosts are headless dialog hosts.
#pragma once

#include "platform/Geometry.h"
#include "platform/SheetHost.h"

namespace qx {

class CHeadlessDesktop;
class CPropertySheet;

class CHeadlessSheetHost : public ISheetHost {
public:
    CHeadlessSheetHost(CPropertySheet& sheet, CHeadlessDesktop& desktop) : m_sheet(&sheet), m_desktop(desktop) {}

    int RunModal() override;
    bool CreateModeless() override;
    void EndModal(int result) override;
    void Destroy() override { delete this; }
    IDialogHost* CreatePageHost(CPropertyPage& page, int index) override;
    void ShowPage(int index) override { m_shown = index; }
    void ApplyEnabledChanged(bool enabled) override { m_apply_enabled = enabled; }
    void BringToTop() override {}
    int ShownPage() const { return m_shown; }
    bool ApplyEnabled() const { return m_apply_enabled; }
    // The sheet's window is resized: every page with a window gets the new
    // page area (dialog units), as the tabs of a real window do.
    void Resize(CSize page_client);

private:
    CPropertySheet* m_sheet;
    CHeadlessDesktop& m_desktop;
    int m_shown = -1;
    bool m_apply_enabled = false;
};

}  // namespace qx
