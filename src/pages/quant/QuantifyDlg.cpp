/*
 * Assembles the quantification sheet from its own two pages and three pages handed in, and
 * connects the regions and components pages by callbacks. A selection in one page reaches the
 * other through the sheet, so neither page knows the other. Opening derives the extra size from
 * the settings, and closing notifies the owner and redraws the view.
 */
#include "pages/quant/QuantifyDlg.h"

#include "settings/DisplaySettings.h"
#include "settings/QuantSettings.h"
#include "pages/quant/QuantContext.h"

#include <algorithm>

namespace {

qx::CPropertyPage* PageOrSlot(qx::CPropertyPage* provided, std::unique_ptr<CQuantSlotPage>& own, int template_id,
                              const char* caption)
{
    if (provided)
        return provided;
    // The sheet keeps ownership through `own`; the returned pointer is valid as long as that
    // member. A provided page stays with its provider.
    own = std::make_unique<CQuantSlotPage>(template_id, caption);
    return own.get();
}

}  // namespace

CQuantifyDlg::CQuantifyDlg(IQuantContext* context, const ProvidedPages& pages, int start_page)
    : CPropertySheet("Quantification Parameters", start_page), m_context(context), m_regions_page(context), m_components_page(context)
{
    m_show_buttons = false;
    m_minimize_box = true;
    m_data_editor_page = PageOrSlot(pages.data_editor, m_own_data_editor, 173, "Data Editor");
    qx::CPropertyPage* report = PageOrSlot(pages.report_spec, m_own_report_spec, 161, "Report Spec.");
    qx::CPropertyPage* rpt = PageOrSlot(pages.rpt_report, m_own_rpt_report, 228, "RPT Report");
    AddPage(m_regions_page);
    AddPage(m_components_page);
    m_components_page.on_select_region = [this](int index) { m_regions_page.SelectRegion(index); };
    m_regions_page.on_select_component = [this](int index) { m_components_page.SelectComponent(index); };
    m_regions_page.on_refresh_components = [this] { m_components_page.RefreshFromActiveBlock(); };
    AddPage(*m_data_editor_page);
    AddPage(*report);
    AddPage(*rpt);
}

CQuantifyDlg::~CQuantifyDlg()
{
    // Done here because the page members are destroyed before the base class destructor runs.
    DestroyWindow();
}

bool CQuantifyDlg::IsActive(const qx::CPropertyPage* page) const
{
    const int index = GetActiveIndex();
    return page && index >= 0 && index < GetPageCount() && GetPage(index) == page;
}

void CQuantifyDlg::UpdateFromActiveBlock()
{
    m_regions_page.RefreshFromActiveBlock();
    m_components_page.RefreshFromActiveBlock();
}

bool CQuantifyDlg::ComputeGrowth(int wide_flag, int width_increase, int height_increase, int enlargement, int& dx,
                                 int& dy)
{
    dx = dy = 0;
    // The wide flag takes precedence over the enlargement: a width increase of 50 becomes 100, a
    // height increase of -20 becomes 0.
    if (wide_flag > 0) {
        dx = std::clamp(width_increase, 100, 1000);
        dy = std::clamp(height_increase, 0, 1000);
        return true;
    }
    // An enlargement of 1 to 200 is applied to both directions; 0 or 201 leaves dx and dy at 0.
    if (enlargement <= 0 || enlargement > 200)
        return false;
    dx = dy = enlargement;
    return true;
}

void CQuantifyDlg::OnInitDialog()
{
    const CQuantSettings* settings = GetQuantSettings();
    if (!settings)
        return;
    const CDisplaySettings* display = GetDisplaySettings();
    int dx = 0, dy = 0;
    if (ComputeGrowth(settings->m_use_quant_windows ? 1 : 0, settings->m_wide_quant_window,
                      settings->m_height_quant_window, display ? display->m_dialog_font_size : 0, dx, dy)) {
        m_grow_pixels = dx;
        m_grow_height_pixels = dy;
    }
}

void CQuantifyDlg::OnClose()
{
    // Members are still used after this call, so the handler must not destroy the sheet.
    if (on_closed)
        on_closed();
    if (m_context)
        m_context->InvalidateView(true);
    CPropertySheet::OnClose();
}
