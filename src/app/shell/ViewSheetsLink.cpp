/*
 * Answers the spectrum view's questions about the option sheets by asking the frame for the sheet
 * at each call. Nothing is cached, because a sheet can be absent: queries then answer false and
 * row selection does nothing. The link holds no state of its own; even the document-changed flag
 * belongs to the frame.
 */
#include "app/shell/ViewSheetsLink.h"

#include "app/shell/MainFrame.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "pages/quant/QuantifyDlg.h"

bool CViewSheetsLink::IsRegionsPageActive() const
{
    const CQuantifyDlg* sheet = m_frame.GetQuantificationSheet();
    return sheet && sheet->IsRegionsPageActive();
}

bool CViewSheetsLink::IsComponentsPageActive() const
{
    const CQuantifyDlg* sheet = m_frame.GetQuantificationSheet();
    return sheet && sheet->IsComponentsPageActive();
}

void CViewSheetsLink::SelectQuantificationRows(int region, int component, bool refresh)
{
    CQuantifyDlg* sheet = m_frame.GetQuantificationSheet();
    if (!sheet)
        return;
    // Refreshing comes before selecting, so the region and component rows are picked in pages
    // already updated from the active block.
    if (refresh)
        sheet->UpdateFromActiveBlock();
    sheet->GetRegionsPage().SelectRegion(region);
    sheet->GetComponentsPage().SelectComponent(component);
}

void CViewSheetsLink::UpdateSheets()
{
    m_frame.UpdateQuantificationSheet();
    m_frame.RefreshElementSheetForActiveBlock();
    m_frame.UpdateProcessingSheet();
    m_frame.RefreshAnnotationSheet();
    // Empty text and zero coordinates go to the image processing sheet, as a general refresh has
    // no picked point to report.
    m_frame.UpdateImageProcessingSheet("", 0.0, 0.0);
    m_frame.UpdateDynamicSIMSSheet();
}

void CViewSheetsLink::UpdateImageProcessingSheet(const std::string& text, double x, double y)
{
    m_frame.UpdateImageProcessingSheet(text, x, y);
}

bool CViewSheetsLink::IsAnnotationHistoryPageActive() const
{
    const CAnnotationPrSh* sheet = m_frame.GetAnnotationSheet();
    return sheet && sheet->IsActivePage(CAnnotationPrSh::kHistory);
}

int CViewSheetsLink::DragAnnotation(double x, double y, int press_x, int press_y, int mode)
{
    CAnnotationPrSh* sheet = m_frame.GetAnnotationSheet();
    // Without an annotation sheet the result is 1, not 0, so callers cannot take 0 to mean that no
    // sheet is open.
    return sheet ? sheet->DragAnnotation(x, y, press_x, press_y, mode) : 1;
}

bool CViewSheetsLink::TakeDifferentDocumentActivated()
{
    // Reading the flag also clears it: after one activation the first call returns true and the
    // next returns false, until the frame sets it again. Code that only wants to look must not
    // call this.
    const bool changed = m_frame.m_document_changed != 0;
    m_frame.m_document_changed = 0;
    return changed;
}

bool CViewSheetsLink::IsElementTablePageActive() const
{
    return m_frame.IsElementTablePageActive();
}

bool CViewSheetsLink::IsExactMassPageActive() const
{
    return m_frame.IsExactMassPageActive();
}

void CViewSheetsLink::ScrollElementTable(double position, double value)
{
    m_frame.ScrollElementTable(position, value);
}

void CViewSheetsLink::SelectExactMass(double mass, double abscissa)
{
    m_frame.SelectExactMass(mass, abscissa);
}

void CViewSheetsLink::OfferElementSheetSource(const std::string& label)
{
    // When the frame does not accept the label as a source, the element library sheet is updated
    // with an empty species and no transform.
    if (!m_frame.SetElementSheetSource(label))
        m_frame.UpdateElementLibrarySheet(std::string(), nullptr);
}

void CViewSheetsLink::UpdateElementLibrarySheet(const std::string& species, const CBlockTransform* transform)
{
    m_frame.UpdateElementLibrarySheet(species, transform);
}
