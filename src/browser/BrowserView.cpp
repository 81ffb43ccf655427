/*
 * Keeps the state of a browser over one document and turns its display options into the file's
 * region order and naming style. Each view enters a shared list on construction and leaves it on
 * destruction, and the static methods use that list to reach all open browsers. The toggles and
 * SetColumnOrder only adjust flags and then call ApplyDisplayOptions, which rebuilds the region
 * list; redrawing is left to the caller.
 */
#include "browser/BrowserView.h"

#include "app/AppLibraries.h"
#include "browser/BrowserCalcResolver.h"
#include "platform/SysColours.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasFile.h"

#include <algorithm>

std::vector<CBrowserView*>& CBrowserView::AllBrowserViews()
{
    // Created on first use, so it exists before any view registers.
    static std::vector<CBrowserView*> browsers;
    return browsers;
}

CBrowserView::CBrowserView(IBrowserDocument* document) : m_document(document)
{
    AllBrowserViews().push_back(this);
    m_colours = {qx::GetSysColour(qx::SysColour::Window),        qx::GetSysColour(qx::SysColour::WindowText),
                 qx::GetSysColour(qx::SysColour::Highlight),     qx::GetSysColour(qx::SysColour::HighlightText),
                 qx::RGB(210, 230, 210),                         qx::RGB(0, 0, 0),
                 qx::RGB(255, 0, 0),                             qx::RGB(0, 255, 0),
                 qx::RGB(0, 128, 0),                             qx::RGB(160, 230, 160)};
    if (const CDisplaySettings* settings = GetDisplaySettings()) {
        m_show_block_index = settings->m_display_vb_index_in_browser;
        m_show_sample_id = settings->m_display_sampleid_in_browser;
        // Zero or a negative setting falls back to order 1.
        m_column_order = settings->m_browser_column_order > 0 ? settings->m_browser_column_order : 1;
    }
    // Runs last so that the user's colours replace the defaults set above.
    LoadSelectionColours();
}

void CBrowserView::LoadSelectionColours()
{
    if (const CDisplaySettings* settings = GetDisplaySettings(); settings && settings->m_user_selection_colours)
        m_colours = settings->m_selection_colours;
}

CBrowserView::~CBrowserView()
{
    // The resolver hears of the closing while the view is still in the list.
    CBrowserCalcResolver::Instance().ViewClosing(this);
    auto& all = AllBrowserViews();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void CBrowserView::ClearSelectionAllBrowsers(bool reset_header_clicks)
{
    for (CBrowserView* view : AllBrowserViews()) {
        view->ClearSelection(reset_header_clicks);
        view->SelectionChanged();
    }
}

void CBrowserView::OnKeyDown(int virtual_key)
{
    for (CBrowserView* view : AllBrowserViews())
        view->KeyDown(virtual_key);
}

void CBrowserView::OnKeyUp(int virtual_key)
{
    for (CBrowserView* view : AllBrowserViews()) {
        view->KeyUp(virtual_key);
        // 17 is the Windows virtual key code of Ctrl, so a selection built with Ctrl held is
        // reported on release.
        if (virtual_key == 17)
            view->SelectionChanged();
    }
}

void CBrowserView::SelectionChanged()
{
    if (on_selection_changed)
        on_selection_changed();
}

CVamasFile* CBrowserView::GetVamasFile() const { return m_document ? m_document->GetVamasFile() : nullptr; }

void CBrowserView::ToggleShowSampleId()
{
    m_show_sample_id = !m_show_sample_id;
    // Order 4 excludes the extra header parts, so switching one on returns to order 1.
    if (m_show_sample_id && m_column_order == 4)
        m_column_order = 1;
    ApplyDisplayOptions();
}

void CBrowserView::ToggleShowBlockOrder()
{
    m_show_exp_order = !m_show_exp_order;
    if (m_show_exp_order && m_column_order == 4)
        m_column_order = 1;
    ApplyDisplayOptions();
}

void CBrowserView::ToggleShowExpVariable()
{
    m_show_exp_variable = !m_show_exp_variable;
    if (m_show_exp_variable && m_column_order == 4)
        m_column_order = 1;
    ApplyDisplayOptions();
}

void CBrowserView::SetColumnOrder(int order)
{
    // Choosing the current order again goes back to 1; the remainder keeps the result within 0 to
    // 4, so 7 becomes 2.
    m_column_order = (order == m_column_order ? 1 : order) % 5;
    if (m_column_order == 4) {
        m_show_exp_variable = false;
        m_show_exp_order = false;
        m_show_sample_id = false;
    }
    ApplyDisplayOptions();
}

void CBrowserView::ApplyDisplayOptions()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return;
    file->GetExperiment().SetRegionLibrary(GetAppElementLibrary());
    file->GetExperiment().SetSpectralRegionOrder(m_column_order);
    // Sample id and block order together give 3. The experimental variable counts only when both
    // are off, even if its own flag is set.
    int mode = 0;
    if (m_show_sample_id && m_show_exp_order)
        mode = 3;
    else if (m_show_sample_id)
        mode = 1;
    else if (m_show_exp_order)
        mode = 2;
    else if (m_show_exp_variable)
        mode = 4;
    file->m_spectral_region_naming_style = mode;
    // Must come last, after the library, order and naming style it builds from.
    file->BuildSpectralRegionList();
}
