// The modeless "Annotation" sheet: it adds the annotations its pages
// compose to the active block, tells the spectrum view which page is in
// front and hands the view's mouse drags to the history page. The main
// frame owns at most one.
#pragma once

#include "pages/annotations/AnnotCompsPage.h"
#include "pages/annotations/AnnotPeakLabelsPage.h"
#include "pages/annotations/AnnotQuantPage.h"
#include "pages/annotations/AnnotRegionsPage.h"
#include "pages/annotations/AnnotTextPage.h"
#include "pages/annotations/AnnotationHistPage.h"
#include "platform/PropertySheet.h"

#include <functional>
#include <string>

class CBlockTransform;
class CVamasBlock;
class IAnnotationContext;

class CAnnotationPrSh : public qx::CPropertySheet {
public:
    // Page kinds of IsActivePage.
    enum PageKind { kRegions = 0, kComponents = 1, kQuantification = 2, kText = 3, kPeakLabels = 4, kHistory = 5 };

    explicit CAnnotationPrSh(IAnnotationContext* context, int start_page = 0);
    ~CAnnotationPrSh() override;

    CVamasBlock* GetActiveBlock() const;
    // 0 without a view; else 1, the transform left as it was without a tile.
    int GetActiveTileTransform(CBlockTransform& transform) const;
    IAnnotationContext* Context() const { return m_context; }

    // Appends (command, text) to the active block, reloads the history list,
    // repaints the view and marks the document modified.
    void AddAnnotation(const std::string& command, const std::string& text);
    // Reloads the history and peak labels lists from the active block.
    void RefreshFromActiveBlock();
    void RefreshPeakLabelsPage();
    // The position of a table composed on `page`: `display` for type 0, or
    // " Data" and the point 5 % in from the left and 5 % down from the top
    // of the active tile for type 1; false (command replaced by the error
    // text) for any other type.
    static bool AppendTablePosition(const qx::CPropertyPage& page, std::string& command, int type,
                                    const char* display);
    // A composing page's "Apply": reads the page's controls, composes into
    // `preview`, writes the controls back and, when `compose` succeeded,
    // adds the command with `text` (read after the controls; null: empty).
    static void ApplyComposed(qx::CPropertyPage& page, std::string& preview,
                              const std::function<bool(std::string&)>& compose, const std::string* text);
    int IsActivePage(int kind) const;
    // A finished drag: (x, y) the release point in data units of the active
    // tile, (press_x, press_y) the press point in its client units; mode 1
    // Ctrl, 2 Shift, 3 both. 0 when the drag edited an annotation.
    int DragAnnotation(double x, double y, int press_x, int press_y, int mode);

    CAnnotationHistPage& GetHistoryPage() { return m_history; }
    CAnnotRegionsPage& GetRegionsPage() { return m_regions; }
    CAnnotCompsPage& GetComponentsPage() { return m_components; }
    CAnnotQuantPage& GetQuantificationPage() { return m_quant; }
    CAnnotPeakLabelsPage& GetPeakLabelsPage() { return m_peak_labels; }
    CAnnotTextPage& GetTextPage() { return m_text; }

    // Called when the sheet closes (close box or Escape): the main frame forgets it.
    std::function<void()> on_closed;
    void OnClose() override;
    // Grows by the parameter file's "dialog fix font size" (1 to 200 pixels).
    void OnInitDialog() override;

private:
    IAnnotationContext* m_context;
    CAnnotationHistPage m_history;
    CAnnotRegionsPage m_regions;
    CAnnotCompsPage m_components;
    CAnnotQuantPage m_quant;
    CAnnotPeakLabelsPage m_peak_labels;
    CAnnotTextPage m_text;
};
