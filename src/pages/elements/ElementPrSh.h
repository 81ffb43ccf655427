// The modeless "Element Library" sheet: the element table, the periodic
// table, the library files and the exact mass pages. The main frame owns it while its window
// exists and reaches the pages through it.
#pragma once

#include "pages/elements/ElEditor.h"
#include "pages/elements/ExactMassPropPage.h"
#include "pages/elements/LibInput.h"
#include "pages/elements/PeriodicPage.h"
#include "platform/PropertySheet.h"

#include <functional>

class CElementPrSh : public qx::CPropertySheet {
public:
    explicit CElementPrSh(int start_page = 0);

    bool IsElementTablePageActive() const { return GetActivePage() == &m_element_table; }
    bool IsPeriodicPageActive() const { return GetActivePage() == &m_periodic; }
    bool IsExactMassPageActive() const { return GetActivePage() == &m_exact_mass; }

    void ToggleElement(int atomic_number) { m_periodic.ToggleElement(atomic_number); }
    void ShowLibraryEnergy(double energy) { m_element_table.OnLibraryLineClicked(energy); }
    // The main library changed: the element table is built again and the
    // periodic page repainted.
    void RefreshPages();

    // Escape or the close box: `on_closing` (the owner drops its pointer),
    // then the window closes.
    void OnClose() override;
    std::function<void()> on_closing;

    CElEditor m_element_table;
    CPeriodicPage m_periodic;
    CLibInput m_input;
    CExactMassPropPage m_exact_mass;
};
