// What the spectrum view asks of the main frame about its modeless option
// sheets: which page is in front (each false when the sheet is not open),
// the row selection of the quantification sheet, and the flag that a view
// of another document has just been activated. The main frame implements it.
#pragma once

#include <string>

class CBlockTransform;

class IViewSheets {
public:
    virtual ~IViewSheets() = default;
    virtual bool IsRegionsPageActive() const = 0;
    virtual bool IsComponentsPageActive() const = 0;
    virtual bool IsAnnotationHistoryPageActive() const = 0;
    // A finished left-button drag while the annotation history page is in
    // front: (x, y) the release point in data units of the active tile,
    // (press_x, press_y) the press point in its client units; mode 1 Ctrl,
    // 2 Shift, 3 both. 0 when the drag edited an annotation.
    virtual int DragAnnotation(double x, double y, int press_x, int press_y, int mode) { return 1; }
    // Selects a region row and a component row (-1 none); `refresh` rebuilds the pages first.
    virtual void SelectQuantificationRows(int region, int component, bool refresh) = 0;
    // Refreshes the open sheets for a new active block.
    virtual void UpdateSheets() = 0;
    // The read-out text of an image tile and two profile positions for the
    // image-processing sheet, when it is open.
    virtual void UpdateImageProcessingSheet(const std::string& /*text*/, double /*x*/, double /*y*/) {}
    // Reads and clears the flag set when a view of another document was activated.
    virtual bool TakeDifferentDocumentActivated() = 0;
    // The element library sheet: a position picked in the view goes to its
    // element table or its exact-mass page while that page is in front.
    virtual bool IsElementTablePageActive() const { return false; }
    virtual bool IsExactMassPageActive() const { return false; }
    virtual void ScrollElementTable(double /*position*/, double /*value*/) {}
    virtual void SelectExactMass(double /*mass*/, double /*abscissa*/) {}
    // The processing sheet's pages that take positions picked in the view:
    // the calibration page (measured and cursor energies, and whether to
    // ask before the cursor energy becomes the true energy), the test-data
    // page (a pair of abscissae, flag 1 the first pair) and the calculator
    // page (a dragged box).
    virtual bool IsCalibrationPageActive() const { return false; }
    virtual bool IsTestDataPageActive() const { return false; }
    virtual bool IsCalculatorPageActive() const { return false; }
    virtual void SetCalibrationFromView(double /*measured*/, double /*cursor*/, bool /*ask*/) {}
    virtual void SetTestDataFromView(double /*value*/, double /*second*/, int /*flag*/) {}
    virtual void SetCalculatorFromView(double /*x1*/, double /*x2*/, double /*y1*/, double /*y2*/) {}
    // The quantification sheet's Data Editor page while it is in front: a
    // value set at the point nearest x (raw: the unprocessed copy too), and
    // the list row nearest x brought into view.
    virtual bool IsDataEditorPageActive() const { return false; }
    virtual void SetDataEditorPoint(double /*x*/, double /*y*/, bool /*raw*/) {}
    virtual void SelectDataEditorPoint(double /*x*/) {}
    // The dynamic SIMS sheet's calibration page while it is in front: the
    // box the view marks (press and release abscissae and ordinates, -1e200
    // unset) and, at every release, the abscissa under the cursor with the
    // dragged range (start 1e200 without Shift).
    virtual bool IsDynamicSIMSCalibrationPageActive() const { return false; }
    virtual void SetDynamicSIMSMarkers(double /*x2*/, double /*x1*/, double /*y2*/, double /*y1*/) {}
    virtual void SelectDynamicSIMSCycles(double /*point*/, double /*start*/, double /*end*/) {}
    // Offers the active block's analysis source label; a sheet that refuses it clears its lines.
    virtual void OfferElementSheetSource(const std::string& /*label*/) {}
    // Marks the lines of a source's species on the open element library sheet for a tile's transform.
    virtual void UpdateElementLibrarySheet(const std::string& /*species*/, const CBlockTransform* /*transform*/) {}
    // The concentration report over the selection of every open file (kind 0
    // regions and components, 1 regions, 2 components); false when there is none.
    virtual bool ReportAllFilesConcentration(int /*kind*/, std::string& /*text*/) { return false; }
    // Shows a report text for the user to copy or save.
    virtual void ShowReport(const std::string& /*text*/) {}
};
