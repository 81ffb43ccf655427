// The modeless "Quantification Parameters" sheet: the Regions and
// Components pages and three pages other parts of the program provide
// (Data Editor, Report Spec., RPT Report), in that tab order. The main
// frame owns at most one; the spectrum view asks it which page is in front.
#pragma once

#include "pages/quant/ComponentPage.h"
#include "pages/quant/QuantSlotPage.h"
#include "pages/quant/RegionsPage.h"
#include "platform/PropertySheet.h"

#include <functional>
#include <memory>

class IQuantContext;

class CQuantifyDlg : public qx::CPropertySheet {
public:
    // Pages of other parts; a null one is shown as an empty page with its caption.
    struct ProvidedPages {
        qx::CPropertyPage* data_editor = nullptr;
        qx::CPropertyPage* report_spec = nullptr;
        qx::CPropertyPage* rpt_report = nullptr;
    };

    explicit CQuantifyDlg(IQuantContext* context) : CQuantifyDlg(context, ProvidedPages()) {}
    CQuantifyDlg(IQuantContext* context, const ProvidedPages& pages, int start_page = 0);
    ~CQuantifyDlg() override;

    bool IsRegionsPageActive() const { return IsActive(&m_regions_page); }
    bool IsComponentsPageActive() const { return IsActive(&m_components_page); }
    bool IsDataEditorPageActive() const { return IsActive(m_data_editor_page); }

    CRegionsPage& GetRegionsPage() { return m_regions_page; }
    CComponentPage& GetComponentsPage() { return m_components_page; }
    qx::CPropertyPage* GetDataEditorPage() const { return m_data_editor_page; }

    // Refreshes the pages for a new active block (the main frame's UpdateQuantificationSheet).
    void UpdateFromActiveBlock();

    // Growth of the sheet in pixels at opening from the application's
    // wide-sheet flag, width and height increases and dialog enlargement;
    // false when the sheet keeps the framework's size and position.
    static bool ComputeGrowth(int wide_flag, int width_increase, int height_increase, int enlargement, int& dx,
                              int& dy);

    // Called when the sheet closes (close box or Escape): the main frame forgets it.
    std::function<void()> on_closed;

    void OnInitDialog() override;
    void OnClose() override;

private:
    bool IsActive(const qx::CPropertyPage* page) const;

    IQuantContext* m_context = nullptr;
    CRegionsPage m_regions_page;
    CComponentPage m_components_page;
    std::unique_ptr<CQuantSlotPage> m_own_data_editor;
    std::unique_ptr<CQuantSlotPage> m_own_report_spec;
    std::unique_ptr<CQuantSlotPage> m_own_rpt_report;
    qx::CPropertyPage* m_data_editor_page = nullptr;
};
