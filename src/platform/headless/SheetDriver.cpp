/*
 * Passes each user action straight to the sheet, which decides the outcome; the driver keeps no
 * state of its own beyond its two references.
 */
#include "platform/headless/SheetDriver.h"

#include "platform/PropertyPage.h"
#include "platform/PropertySheet.h"

namespace qx {

bool CSheetDriver::SelectTab(int index)
{
    return m_sheet.SetActivePage(index);
}

// Needs an active page. The driver returned is built on the page active now, so ask again after
// SelectTab.
CDialogDriver CSheetDriver::Page()
{
    return CDialogDriver(*m_sheet.GetActivePage(), m_desktop);
}

bool CSheetDriver::Apply()
{
    return m_sheet.PressApply();
}

bool CSheetDriver::OK()
{
    return m_sheet.PressOK();
}

void CSheetDriver::Cancel()
{
    m_sheet.PressCancel();
}

void CSheetDriver::Close()
{
    m_sheet.OnClose();
}

bool CSheetDriver::ApplyEnabled() const
{
    return m_sheet.IsApplyEnabled();
}

int CSheetDriver::ActiveIndex() const
{
    return m_sheet.GetActiveIndex();
}

bool CSheetDriver::Ended() const
{
    return m_sheet.IsEnded();
}

}  // namespace qx
