// The quantification sheet's dialogs and pages in the layout check.
#include "pages/quant/BG_TypeDlg.h"
#include "pages/quant/QuantSlotPage.h"
#include "pages/quant/RegionsPage.h"
#include "support/DialogRegistry.h"

namespace {

QX_LAYOUT_DIALOG(BackgroundTypes, [] { return std::make_unique<CBG_TypeDlg>(); });
QX_LAYOUT_SHEET(Quantification, [] {
    test::SheetUnderTest s("Quantification Parameters");
    s.Add<CRegionsPage>();
    return s;
});

}  // namespace
