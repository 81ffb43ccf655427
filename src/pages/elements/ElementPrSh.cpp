/*
 * Puts the four pages into one sheet and links them by callbacks: the table's element toggle
 * reaches the periodic page, and a change reported by the input page refreshes the other three.
 */
#include "pages/elements/ElementPrSh.h"

CElementPrSh::CElementPrSh(int start_page) : CPropertySheet("Element Library", start_page)
{
    AddPage(m_element_table);
    AddPage(m_periodic);
    AddPage(m_input);
    AddPage(m_exact_mass);
    m_element_table.GetListCtrl().toggle_element = [this](int z) { ToggleElement(z); };
    m_input.on_library_changed = [this] { RefreshPages(); };
}

void CElementPrSh::RefreshPages()
{
    m_element_table.RebuildIndexes();
    m_exact_mass.RefreshList();
    m_periodic.RepaintElements();
}

void CElementPrSh::OnClose()
{
    if (on_closing)
        on_closing();
    CPropertySheet::OnClose();
}
