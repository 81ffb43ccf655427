/*
 * Opens, refreshes and closes the element library sheet and gives the rest of the frame guarded
 * access to its pages. AddElementCommands registers m_element_link as the shared target of the
 * pages, and CloseElementSheet withdraws it. A sheet that closes itself moves from m_element_sheet
 * to m_closed_element_sheets and is deleted later. Without a sheet, the query and scroll calls do
 * nothing or give a neutral answer.
 */
#include "shell/MainFrame.h"

#include "app/AppLibraries.h"
#include "commands/CommandIds.h"
#include "elements/ElementLib.h"
#include "pages/elements/ElementPrSh.h"
#include "pages/elements/ElementPageCommands.h"
#include "platform/DesktopServices.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasBlock.h"

void CMainFrame::AddElementCommands()
{
    SetElementPagesTarget(&m_element_link);
    CElActiveView::Set(&m_element_link);
    AddCommand(cmd::kElementLibrary, [this] { OpenElementLibrarySheet(); });
}

bool CMainFrame::SaveAllModified()
{
    if (CElementLib* library = GetAppElementLibrary())
        elpages::SaveLibraryAs(*library);
    return qx::CMainWindow::SaveAllModified();
}

int CMainFrame::OpenElementLibrarySheet()
{
    if (m_element_sheet) {
        m_element_sheet->BringToTop();
        return 0;
    }
    m_element_sheet = std::make_unique<CElementPrSh>();
    m_element_sheet->m_show_buttons = false;
    if (const CDisplaySettings* settings = GetDisplaySettings())
        m_element_sheet->m_grow_pixels = settings->m_dialog_font_size;
    CElementPrSh* sheet = m_element_sheet.get();
    // The sheet's own window code is still running when it reports closing:
    // it is deleted after that has returned.
    m_element_sheet->on_closing = [this, sheet] {
        // A late report from a sheet that is no longer the current one must not move its
        // successor.
        if (m_element_sheet.get() != sheet)
            return;
        // The move leaves m_element_sheet null, so a new sheet can be opened before the old one is
        // deleted.
        m_closed_element_sheets.push_back(std::move(m_element_sheet));
        // The posted call may run after the frame is gone; the weak pointer then fails to lock and
        // the frame is not touched.
        qx::Desktop().Post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                m_closed_element_sheets.clear();
        });
    };
    if (!m_element_sheet->Create()) {
        m_element_sheet.reset();
        return -1;
    }
    return 0;
}

void CMainFrame::CloseElementSheet()
{
    if (m_element_sheet) {
        // Without this, a closing report during DestroyWindow would move the sheet away and post a
        // deletion while it is being closed here.
        m_element_sheet->on_closing = nullptr;
        m_element_sheet->DestroyWindow();
        m_element_sheet.reset();
    }
    m_closed_element_sheets.clear();
    // Both targets are cleared only if they still point at this frame's link, so one set by
    // someone else is kept.
    if (GetElementPagesTarget() == &m_element_link)
        SetElementPagesTarget(nullptr);
    if (CElActiveView::Get() == &m_element_link)
        CElActiveView::Set(nullptr);
}

bool CMainFrame::IsElementTablePageActive() const
{
    return m_element_sheet && m_element_sheet->IsElementTablePageActive();
}

bool CMainFrame::IsExactMassPageActive() const
{
    return m_element_sheet && m_element_sheet->IsExactMassPageActive();
}

void CMainFrame::ScrollElementTable(double position, double value)
{
    if (IsElementTablePageActive())
        m_element_sheet->m_element_table.ScrollToEnergy(position, value);
}

void CMainFrame::SelectExactMass(double mass, double abscissa)
{
    if (IsExactMassPageActive())
        m_element_sheet->m_exact_mass.SelectNearestMass(mass, abscissa);
}

bool CMainFrame::SetElementSheetSource(const std::string& label)
{
    // No sheet counts as a match: there is nothing to refresh.
    return !m_element_sheet || m_element_sheet->m_element_table.MatchesLibrarySource(label);
}

int CMainFrame::GetElementTableSelection(bool keep)
{
    return m_element_sheet ? m_element_sheet->m_element_table.GetSelectedIndex(keep) : -1;
}

void CMainFrame::InvalidateElementSheet()
{
    if (m_element_sheet)
        m_element_sheet->m_periodic.RepaintElements();
}

void CMainFrame::ClearElementLibrarySelection()
{
    GetElementTableSelection(false);
}

void CMainFrame::UpdateElementLibrarySheet(const std::string& species, const CBlockTransform* transform)
{
    if (!GetAppElementLibrary())
        return;
    CElementLib* libraries[] = {GetAppCrossSectionLibrary(), GetAppElementLibrary(), GetAppQuantLibrary()};
    // With no sheet open, the indexes are built for no particular species, whatever species was
    // passed.
    if (!m_element_sheet) {
        for (CElementLib* library : libraries)
            library->BuildIndex(std::string(), nullptr);
        return;
    }
    if (species.empty()) {
        m_element_sheet->RefreshPages();
        return;
    }
    for (CElementLib* library : libraries)
        library->ForceIndexRebuild();
    for (CElementLib* library : libraries)
        library->BuildIndex(species, transform);
}

void CMainFrame::RefreshElementSheetForActiveBlock()
{
    if (!m_element_sheet)
        return;
    std::string label;
    if (const CVamasBlock* block = m_element_link.GetActiveBlock())
        block->GetAnalysisSourceLabel(label);
    // A matching source needs only a repaint; otherwise the empty species leads to RefreshPages.
    if (SetElementSheetSource(label))
        InvalidateElementSheet();
    else
        UpdateElementLibrarySheet(std::string(), nullptr);
}
