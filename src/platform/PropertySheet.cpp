/*
 * Runs the pages of a tabbed sheet over a host that shows them. DoModal or Create makes the host,
 * the host calls InitSheet, and SetActivePage makes each page's window when that page is first
 * shown. The Press methods pass the user's choice to the pages, then close through EndDialog when
 * modal and DestroyWindow when not. A normal close runs OnDestroy, frees the page hosts, then the
 * sheet's host, and calls PostNcDestroy last.
 */
#include "platform/PropertySheet.h"

#include "platform/DesktopServices.h"
#include "platform/DialogTemplate.h"
#include "platform/ReleaseHost.h"
#include "platform/PropertyPage.h"
#include "platform/ModalScope.h"
#include "platform/UnattendedScope.h"

#include <algorithm>

namespace qx {

CPropertySheet::CPropertySheet(std::string caption, int start_page) : m_title(std::move(caption)), m_start(start_page)
{
}

CPropertySheet::~CPropertySheet()
{
    if (m_host) {
        DestroyPages();
        ReleaseHost(m_host);
    }
    // A page destroyed after the sheet would otherwise call PageGone on an object that no longer
    // exists.
    for (CPropertyPage* page : m_pages)
        page->m_sheet = nullptr;
}

void CPropertySheet::PageGone(CPropertyPage& page)
{
    const int index = GetPageIndex(&page);
    if (index < 0)
        return;
    m_pages.erase(m_pages.begin() + index);
    // Keeps m_active on the same page: with page 2 active, removing page 0 makes it 1, and
    // removing page 2 itself leaves none active (-1).
    if (m_active == index)
        m_active = -1;
    else if (m_active > index)
        --m_active;
}

void CPropertySheet::AddPage(CPropertyPage& page)
{
    page.m_sheet = this;
    m_pages.push_back(&page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<std::size_t>(index)];
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

bool CPropertySheet::CreatePageWindow(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page || page->IsCreated())
        return page != nullptr;
    IDialogHost* host = m_host ? m_host->CreatePageHost(*page, index) : nullptr;
    if (!host)
        return false;
    page->AttachHost(host);
    page->m_first_active = true;
    page->InitDialog();
    return true;
}

bool CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    // Before the window exists the index is only remembered; InitSheet opens on it.
    if (!m_host) {
        m_start = index;
        return true;
    }
    if (index == m_active)
        return true;
    // The page being left saves and validates first. If it refuses, or the new page's window
    // cannot be made, m_active stays as it was.
    if (CPropertyPage* current = GetActivePage())
        if (!current->OnKillActive())
            return false;
    if (!CreatePageWindow(index))
        return false;
    // Set before OnSetActive, so that GetActivePage called from there already gives the new page.
    m_active = index;
    GetPage(index)->OnSetActive();
    m_host->ShowPage(index);
    return true;
}

void CPropertySheet::InitSheet()
{
    // With no page active, SetActivePage neither returns early nor asks a page for leave.
    m_active = -1;
    OnInitDialog();
    const int start = (m_start >= 0 && m_start < GetPageCount()) ? m_start : 0;
    if (GetPageCount() > 0)
        SetActivePage(start);
    if (m_host)
        m_host->ApplyEnabledChanged(IsApplyEnabled());
}

int CPropertySheet::DoModal()
{
    if (m_host)
        return -1;
    // In an unattended scope no window is made: the title is recorded and the call ends as a
    // Cancel.
    if (CUnattendedScope::IsActive()) {
        CUnattendedScope::Record(m_title);
        m_result = IDCANCEL;
        return IDCANCEL;
    }
    m_modal = true;
    m_ended = false;
    m_result = IDCANCEL;
    m_host = Desktop().CreateSheetHost(*this);
    if (!m_host) {
        m_modal = false;
        return -1;
    }
    // Kept in a local because PostNcDestroy may delete the sheet, after which no member can be
    // read.
    int result = IDCANCEL;
    {
        const CModalScope modal;  // work from outside waits for the answer
        result = m_host->RunModal();
    }
    OnDestroy();
    DestroyPages();
    m_modal = false;
    m_active = -1;
    ReleaseHost(m_host);
    PostNcDestroy();
    return result;
}

bool CPropertySheet::Create()
{
    if (m_host)
        return false;
    m_modal = false;
    m_ended = false;
    m_host = Desktop().CreateSheetHost(*this);
    if (!m_host)
        return false;
    if (!m_host->CreateModeless()) {
        DestroyPages();
        ReleaseHost(m_host);
        return false;
    }
    return true;
}

void CPropertySheet::DestroyPages()
{
    for (CPropertyPage* page : m_pages) {
        if (!page->IsCreated())
            continue;
        page->OnDestroy();
        IDialogHost* host = page->Host();
        // Detached before Destroy, so the page no longer points at a host that frees itself.
        page->AttachHost(nullptr);
        host->Destroy();
        page->m_first_active = true;
    }
}

void CPropertySheet::DestroyWindow()
{
    if (!m_host)
        return;
    // A modal host is still inside RunModal, so the loop is only told to end; DoModal does the
    // teardown once it returns.
    if (m_modal) {
        EndDialog(IDCANCEL);
        return;
    }
    OnDestroy();
    DestroyPages();
    m_active = -1;
    ReleaseHost(m_host);
    PostNcDestroy();  // may delete this
}

void CPropertySheet::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_host)
        m_host->EndModal(result);
}

void CPropertySheet::BringToTop()
{
    if (m_host)
        m_host->BringToTop();
}

bool CPropertySheet::PressApply()
{
    CPropertyPage* active = GetActivePage();
    // The visible page saves and validates its controls here; the others did so when they were
    // left.
    if (active && !active->OnKillActive())
        return false;
    // Pages apply in tab order. If page 1 refuses, page 0 has already been applied and later pages
    // are not asked.
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (!page->IsCreated())
            continue;
        if (!page->OnApply()) {
            SetActivePage(i);
            return false;
        }
        page->m_modified = false;
    }
    PageModifiedChanged();
    return true;
}

bool CPropertySheet::PressOK()
{
    if (!PressApply())
        return false;
    if (m_modal)
        EndDialog(IDOK);
    else
        DestroyWindow();
    // DestroyWindow may have deleted the sheet, so no member is read from here on.
    return true;
}

void CPropertySheet::PressCancel()
{
    for (CPropertyPage* page : m_pages)
        if (page->IsCreated())
            page->OnReset();
    if (m_modal)
        EndDialog(IDCANCEL);
    else
        DestroyWindow();
}

void CPropertySheet::OnClose()
{
    PressCancel();
}

bool CPropertySheet::IsApplyEnabled() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const CPropertyPage* p) { return p->IsModified(); });
}

void CPropertySheet::PageModifiedChanged()
{
    if (m_host)
        m_host->ApplyEnabledChanged(IsApplyEnabled());
}

}  // namespace qx
