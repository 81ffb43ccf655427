/*
 * Supplies the calculators with the active browser's file, or null when no browser is active.
 */
#include "browser/BrowserCalcResolver.h"

#include "browser/BrowserView.h"

CBrowserCalcResolver& CBrowserCalcResolver::Instance()
{
    static CBrowserCalcResolver resolver;
    // Checked on each call, so the resolver registers again if another one has replaced it.
    if (GetCalcActiveFile() != &resolver)
        RegisterCalcActiveFile(&resolver);
    return resolver;
}

void CBrowserCalcResolver::ViewClosing(const CBrowserView* view)
{
    if (m_view == view)
        m_view = nullptr;
}

CVamasFile* CBrowserCalcResolver::GetActiveCalcFile() { return m_view != nullptr ? m_view->GetVamasFile() : nullptr; }
