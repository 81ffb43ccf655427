/*
 * Connects the annotation pages with the active block and the spectrum view through the context it
 * is given. A composing page calls ApplyComposed, which reads the controls, builds the command and
 * passes it to AddAnnotation; that stores it, reloads the history list and then notifies the view.
 * The context may be null, in which case there is no block and nothing is added.
 */
#include "pages/annotations/AnnotationPrSh.h"

#include "settings/DisplaySettings.h"
#include "geometry/BlockTransform.h"
#include "pages/annotations/AnnotationContext.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

CAnnotationPrSh::CAnnotationPrSh(IAnnotationContext* context, int start_page)
    : CPropertySheet("Annotation", start_page), m_context(context)
{
    m_show_buttons = false;
    // The order here sets the page numbers start_page refers to, with 0 for the history; it
    // differs from the PageKind values.
    AddPage(m_history);
    AddPage(m_regions);
    AddPage(m_components);
    AddPage(m_quant);
    AddPage(m_peak_labels);
    AddPage(m_text);
}

// Closes the window while the page members still exist; the base destructor runs after they are
// gone.
CAnnotationPrSh::~CAnnotationPrSh() { DestroyWindow(); }

CVamasBlock* CAnnotationPrSh::GetActiveBlock() const { return m_context ? m_context->GetActiveBlock() : nullptr; }

int CAnnotationPrSh::GetActiveTileTransform(CBlockTransform& transform) const
{
    if (!m_context || !m_context->HasView())
        return 0;
    m_context->GetActiveTransform(transform);
    return 1;
}

void CAnnotationPrSh::AddAnnotation(const std::string& command, const std::string& text)
{
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    block->InsertAnnotation(-1, command, text);
    // The list is reloaded even without a view, since the block has changed either way.
    m_history.LoadFromBlock(block);
    if (!m_context->HasView())
        return;
    m_context->InvalidateView();
    m_context->SetModified();
}

void CAnnotationPrSh::ApplyComposed(qx::CPropertyPage& page, std::string& preview,
                                    const std::function<bool(std::string&)>& compose, const std::string* text)
{
    CAnnotationPrSh* sheet = dynamic_cast<CAnnotationPrSh*>(page.GetSheet());
    if (!sheet)
        return;
    if (page.HasWindow())
        page.UpdateData(true);
    // The controls are written back on failure too, so that an error text left by compose appears
    // in the preview.
    const bool ok = compose(preview);
    if (page.HasWindow())
        page.UpdateData(false);
    if (ok)
        sheet->AddAnnotation(preview, text ? *text : std::string());
}

bool CAnnotationPrSh::AppendTablePosition(const qx::CPropertyPage& page, std::string& command, int type,
                                          const char* display)
{
    if (type == 0) {
        command += display;
        return true;
    }
    if (type != 1) {
        command = "Error in Position Type Option.";
        return false;
    }
    CBlockTransform t;
    if (const auto* sheet = dynamic_cast<const CAnnotationPrSh*>(page.GetSheet()))
        sheet->GetActiveTileTransform(t);
    // Ranges of x 0..100 and y 0..1000 give the point (5, 950).
    const double x = t.GetDataXMin() + 0.05 * (t.GetDataXMax() - t.GetDataXMin());
    const double y = t.GetDataYMax() + 0.05 * (t.GetDataYMin() - t.GetDataYMax());
    command += " Data";
    qx::AppendFormat(command, " %lg %lg", x, y);
    return true;
}

void CAnnotationPrSh::RefreshFromActiveBlock()
{
    m_history.LoadFromBlock(GetActiveBlock());
    RefreshPeakLabelsPage();
}

void CAnnotationPrSh::RefreshPeakLabelsPage() { m_peak_labels.LoadFromBlock(GetActiveBlock()); }

int CAnnotationPrSh::IsActivePage(int kind) const
{
    const qx::CPropertyPage* page = GetActivePage();
    if (!page)
        return 0;
    // The pages are members of the sheet, so comparing addresses identifies the one in front.
    switch (kind) {
    case kRegions: return page == &m_regions;
    case kComponents: return page == &m_components;
    case kQuantification: return page == &m_quant;
    case kPeakLabels: return page == &m_peak_labels;
    case kText: return page == &m_text;
    case kHistory: return page == &m_history;
    default: return 0;
    }
}

int CAnnotationPrSh::DragAnnotation(double x, double y, int press_x, int press_y, int mode)
{
    return m_history.DragAnnotation(x, y, press_x, press_y, mode);
}

void CAnnotationPrSh::OnInitDialog()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    const int n = settings ? settings->m_dialog_font_size : 0;
    // A size outside 1..200, or no settings, leaves m_grow_pixels as it was.
    if (n >= 1 && n <= 200)
        m_grow_pixels = n;
}

void CAnnotationPrSh::OnClose()
{
    if (m_context)
        m_context->InvalidateView();
    // Copied to a local because the callback may replace on_closed or destroy the sheet. It runs
    // last, and no member may be used after it.
    auto closed = on_closed;
    CPropertySheet::OnClose();
    if (closed)
        closed();
}
