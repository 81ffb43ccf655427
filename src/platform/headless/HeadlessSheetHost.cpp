/*
 * Runs a property sheet without a window. RunModal initialises the sheet, announces it, lets the
 * script act through a driver, has the desktop finish it and records the outcome. A sheet that
 * ends itself during InitSheet goes straight to the record.
 */
#include "platform/headless/HeadlessSheetHost.h"

#include "platform/PropertyPage.h"
#include "platform/PropertySheet.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/SheetDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessDialogHost.h"

namespace qx {

int CHeadlessSheetHost::RunModal()
{
    CPropertySheet& sheet = *m_sheet;
    sheet.InitSheet();
    if (!sheet.IsEnded())
        m_desktop.NotifyWindowOpened(nullptr, &sheet);
    // Outside the test below, so the script is asked for even when InitSheet has already ended the
    // sheet.
    auto script = m_desktop.TakeSheetScript();
    if (!sheet.IsEnded()) {
        CSheetDriver driver(sheet, m_desktop);
        if (script)
            script(driver);
        m_desktop.FinishModal([&] { return sheet.IsEnded(); }, static_cast<bool>(script), [&] { sheet.PressOK(); },
                              [&] { sheet.EndDialog(IDCANCEL); }, sheet.GetTitle(), 0);
    }
    m_desktop.Record({"Sheet", sheet.GetTitle(), "", {}, {}, sheet.GetActiveIndex(), sheet.GetResult()});
    return sheet.GetResult();
}

bool CHeadlessSheetHost::CreateModeless()
{
    m_sheet->InitSheet();
    m_desktop.NotifyWindowOpened(nullptr, m_sheet);
    return true;
}

// Nothing to do here, because RunModal reads the end and the result from the sheet itself.
void CHeadlessSheetHost::EndModal(int) {}

IDialogHost* CHeadlessSheetHost::CreatePageHost(CPropertyPage& page, int)
{
    return new CHeadlessDialogHost(page, m_desktop, true);
}

void CHeadlessSheetHost::Resize(CSize page_client)
{
    // Null pages and pages that have no window yet are passed over.
    for (int i = 0; i < m_sheet->GetPageCount(); ++i)
        if (CPropertyPage* page = m_sheet->GetPage(i); page && page->HasWindow())
            page->UserResize(page_client);
}

}  // namespace qx
