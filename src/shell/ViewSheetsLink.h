// The main frame's option sheets as the spectrum view asks about them: the
// quantification sheet's pages (each false while it is not open); the flag
// that a view of another document became active is the frame's.
#pragma once

#include "view/ViewSheets.h"

// A forward declaration is enough because the class holds only a reference; the source file
// includes the full frame.
class CMainFrame;

// Holds no state of its own beyond the frame reference, so several links over one frame would give
// the same answers and share its document-changed flag.
class CViewSheetsLink : public IViewSheets {
public:
    // Explicit, so that a frame is not converted to a link by accident.
    explicit CViewSheetsLink(CMainFrame& frame) : m_frame(frame) {}

    bool IsRegionsPageActive() const override;
    bool IsComponentsPageActive() const override;
    bool IsAnnotationHistoryPageActive() const override;
    // Returns the annotation sheet's result, or 1 without a sheet.
    int DragAnnotation(double x, double y, int press_x, int press_y, int mode) override;
    void SelectQuantificationRows(int region, int component, bool refresh) override;
    void UpdateSheets() override;
    void UpdateImageProcessingSheet(const std::string& text, double x, double y) override;
    // Not const, unlike the page queries, because it resets the flag it reports.
    bool TakeDifferentDocumentActivated() override;
    bool IsElementTablePageActive() const override;
    bool IsDataEditorPageActive() const override;
    void SetDataEditorPoint(double x, double y, bool raw) override;
    void SelectDataEditorPoint(double x) override;
    bool IsExactMassPageActive() const override;
    void ScrollElementTable(double position, double value) override;
    void SelectExactMass(double mass, double abscissa) override;
    void OfferElementSheetSource(const std::string& label) override;
    bool IsCalibrationPageActive() const override;
    bool IsTestDataPageActive() const override;
    bool IsCalculatorPageActive() const override;
    void SetCalibrationFromView(double measured, double cursor, bool ask) override;
    void SetTestDataFromView(double value, double second, int flag) override;
    void SetCalculatorFromView(double x1, double x2, double y1, double y2) override;
    void UpdateElementLibrarySheet(const std::string& species, const CBlockTransform* transform) override;
    bool IsDynamicSIMSCalibrationPageActive() const override;
    // The second point comes before the first in each pair; swapping arguments compiles silently,
    // as all four are doubles.
    void SetDynamicSIMSMarkers(double x2, double x1, double y2, double y1) override;
    void SelectDynamicSIMSCycles(double point, double start, double end) override;
    bool ReportAllFilesConcentration(int kind, std::string& text) override;
    void ShowReport(const std::string& text) override;

private:
    // Not owned: the frame must outlive this object.
    CMainFrame& m_frame;
};
