// The quantification sheet's dialogs and pages in the layout check.
#include "pages/quant/BG_TypeDlg.h"
#include "pages/quant/CompIndexSelectionDlg.h"
#include "pages/quant/ComponentPage.h"
#include "pages/quant/ConstraintAdjustDlg.h"
#include "pages/quant/ConstraintsDlg.h"
#include "pages/quant/LineShapeParamScan.h"
#include "pages/quant/LineshapeListDlg.h"
#include "pages/quant/QuantSlotPage.h"
#include "pages/quant/RegionsPage.h"
#include "support/DialogRegistry.h"

namespace {

// The lambda builds the dialog only when called and hands ownership over through the unique_ptr;
// the dialog must therefore be constructible without arguments.
QX_LAYOUT_DIALOG(BackgroundTypes, [] { return std::make_unique<CBG_TypeDlg>(); });
// Unlike the single dialogs, pages are added by type to a titled sheet, regions before components.
// The sheet is returned by value, so its type has to stay movable or copyable.
QX_LAYOUT_SHEET(Quantification, [] {
    test::SheetUnderTest s("Quantification Parameters");
    s.Add<CRegionsPage>();
    s.Add<CComponentPage>();
    return s;
});
QX_LAYOUT_DIALOG(ComponentConstraints, [] { return std::make_unique<CConstraintAdjustDlg>(); });
QX_LAYOUT_DIALOG(SetComponentConstraints, [] { return std::make_unique<CConstraintsDlg>(); });
QX_LAYOUT_DIALOG(LineshapeList, [] { return std::make_unique<CLineshapeListDlg>(); });
QX_LAYOUT_DIALOG(ColourIndexSelection, [] { return std::make_unique<CCompIndexSelectionDlg>(); });
QX_LAYOUT_DIALOG(LineShapeParamScan, [] { return std::make_unique<LineShapeParamScan>(); });

}  // namespace
