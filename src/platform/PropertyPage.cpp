/*
 * Moves a page's data between controls and members as its sheet shows, leaves or applies it;
 * outside a sheet m_sheet is null.
 */
#include "platform/PropertyPage.h"

#include "platform/PropertySheet.h"

namespace qx {

CPropertyPage::CPropertyPage(int template_id, std::string caption, CSize size_dlu)
    : CDialog(template_id, std::move(caption), size_dlu)
{
}

CPropertyPage::~CPropertyPage()
{
    // The sheet holds plain pointers, so the page must leave its list before it goes.
    if (m_sheet)
        m_sheet->PageGone(*this);
}

void CPropertyPage::SetModified(bool modified)
{
    m_modified = modified;
    if (m_sheet)
        m_sheet->PageModifiedChanged();
}

bool CPropertyPage::OnSetActive()
{
    if (m_first_active)
        m_first_active = false;
    else
        UpdateData(false);
    return true;
}

bool CPropertyPage::OnKillActive()
{
    return UpdateData(true);
}

bool CPropertyPage::OnApply()
{
    OnOK();
    return true;
}

}  // namespace qx
