/*
 * Answers the spectrum view's questions about the option sheets and passes its picks on to them.
 * Sheet pointers are fetched from the main frame again at each call and not kept, because a sheet
 * may be closed between two calls. With its sheet closed, a page query answers false and a setter
 * does nothing. Some requests go straight to the frame, which then deals with the sheet itself.
 */
#include "shell/ViewSheetsLink.h"

#include "shell/MainFrame.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "pages/dataops/DataEditor.h"
#include "pages/processing/ProcessingPrSh.h"
#include "pages/quant/QuantifyDlg.h"
#include "pages/sims/DynamicSIMSPrSh.h"
#include "shell/ReportLink.h"
#include "quant_report/AllFilesReport.h"
#include "reports/ReportClipBoardSelection.h"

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

bool CViewSheetsLink::IsDataEditorPageActive() const
{
    // There is no separate test for the page being in front: a non-null editor from the frame is
    // the answer, and the two setters below rely on the same pointer.
    return m_frame.GetActiveDataEditor() != nullptr;
}

void CViewSheetsLink::SetDataEditorPoint(double x, double y, bool raw)
{
    if (CDataEditor* page = m_frame.GetActiveDataEditor())
        page->SetPointFromView(x, y, raw);
}

void CViewSheetsLink::SelectDataEditorPoint(double x)
{
    if (CDataEditor* page = m_frame.GetActiveDataEditor())
        page->SelectNearestPoint(x);
}

void CViewSheetsLink::SelectQuantificationRows(int region, int component, bool refresh)
{
    CQuantifyDlg* sheet = m_frame.GetQuantificationSheet();
    if (!sheet)
        return;
    // The refresh has to precede the selection: reloading the sheet from the active block
    // afterwards could undo the rows just selected.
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
    // A general refresh has no picked point to show, so it passes no text and zero coordinates;
    // the method below carries real values from the view.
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
    // The result is the sheet's own, or 1 when no annotation sheet is open, so a caller cannot
    // tell a closed sheet from a sheet that returned 1.
    return sheet ? sheet->DragAnnotation(x, y, press_x, press_y, mode) : 1;
}

bool CViewSheetsLink::TakeDifferentDocumentActivated()
{
    // Reading the flag also clears it: after one true answer, further calls give false until the
    // flag is set again. Call it once per check and keep the result.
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
    // When the frame does not accept the label as a source, the library sheet is updated instead,
    // with no species and a null transform.
    if (!m_frame.SetElementSheetSource(label))
        m_frame.UpdateElementLibrarySheet(std::string(), nullptr);
}

void CViewSheetsLink::UpdateElementLibrarySheet(const std::string& species, const CBlockTransform* transform)
{
    m_frame.UpdateElementLibrarySheet(species, transform);
}

bool CViewSheetsLink::IsCalibrationPageActive() const
{
    const CProcessingPrSh* sheet = m_frame.GetProcessingSheet();
    return sheet && sheet->IsCalibrationPageActive();
}

bool CViewSheetsLink::IsTestDataPageActive() const
{
    const CProcessingPrSh* sheet = m_frame.GetProcessingSheet();
    return sheet && sheet->IsTestDataPageActive();
}

bool CViewSheetsLink::IsCalculatorPageActive() const
{
    const CProcessingPrSh* sheet = m_frame.GetProcessingSheet();
    return sheet && sheet->IsCalculatorPageActive();
}

void CViewSheetsLink::SetCalibrationFromView(double measured, double cursor, bool ask)
{
    // Only an open sheet is required here, not that its calibration page is in front;
    // IsCalibrationPageActive answers that separately. The test data and calculator setters below
    // work the same way.
    if (CProcessingPrSh* sheet = m_frame.GetProcessingSheet())
        sheet->SetCalibrationFromView(measured, cursor, ask);
}

void CViewSheetsLink::SetTestDataFromView(double value, double second, int flag)
{
    if (CProcessingPrSh* sheet = m_frame.GetProcessingSheet())
        sheet->SetTestDataFromView(value, second, flag);
}

void CViewSheetsLink::SetCalculatorFromView(double x1, double x2, double y1, double y2)
{
    if (CProcessingPrSh* sheet = m_frame.GetProcessingSheet())
        sheet->SetCalculatorFromView(x1, x2, y1, y2);
}

bool CViewSheetsLink::ReportAllFilesConcentration(int kind, std::string& text)
{
    // A temporary link over the same frame supplies the list of open browsers, so the report
    // covers the files open at the moment of the call.
    CReportLink documents(m_frame);
    return CAllFilesReport::Concentration(documents.GetOpenBrowsers(), kind, text);
}

void CViewSheetsLink::ShowReport(const std::string& text)
{
    CReportClipBoardSelection::Show(text);
}

bool CViewSheetsLink::IsDynamicSIMSCalibrationPageActive() const
{
    return m_frame.IsDynamicSIMSCalibrationActive();
}

void CViewSheetsLink::SetDynamicSIMSMarkers(double x2, double x1, double y2, double y1)
{
    // The null test must come first, since the page test is made through the pointer. Unlike the
    // processing setters, this one drops the box unless the calibration page is active. The
    // coordinates keep the order second before first, as in the declaration.
    if (CDynamicSIMSPrSh* sheet = m_frame.GetDynamicSIMSSheet(); sheet && sheet->IsCalibrationPageActive())
        sheet->m_calibration.SetMarkedBox(x2, x1, y2, y1);
}

void CViewSheetsLink::SelectDynamicSIMSCycles(double point, double start, double end)
{
    // Same condition as for the markers: cycles picked while another page is in front are ignored.
    if (CDynamicSIMSPrSh* sheet = m_frame.GetDynamicSIMSSheet(); sheet && sheet->IsCalibrationPageActive())
        sheet->m_calibration.SelectCyclesFromView(point, start, end);
}
