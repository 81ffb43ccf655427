/*
 * Reads the zero adjustment box, composes "Int" or "Int ZA", has the sheet apply it to the active
 * block and then shows it as the status.
 */
#include "pages/processing/IntegratePrPage.h"

#include "pages/processing/ProcessingPrSh.h"
#include "platform/DataExchange.h"

CIntegratePrPage::CIntegratePrPage() : CPropertyPage(157, "Integration")
{
    AddCheckBox(kZeroAdjust, "Zero Adjust", {}, qx::kStyleGroup);
    AddButton(kApply, "Apply", qx::kStyleGroup);
    AddEdit(kStatus, {}, qx::kStyleReadOnly);
    OnClicked(kApply, [this] { Apply(); });
}

void CIntegratePrPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kStatus, m_status);
    qx::DDX_Check(dx, kZeroAdjust, m_zero_adjust);
}

void CIntegratePrPage::Apply()
{
    UpdateData(true);
    auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet());
    if (!sheet)
        return;
    m_status = m_zero_adjust ? "Int ZA" : "Int";
    // The sheet gets a local copy, so the status line shows the command exactly as composed here.
    std::string text = m_status;
    sheet->ApplyToActiveBlock(text);
    UpdateData(false);
}
