/*
 * Passes its template id and caption to a fixed-size page without controls.
 */
#include "pages/processing/ProcessingSlotPage.h"

CProcessingSlotPage::CProcessingSlotPage(int template_id, std::string caption)
    : CPropertyPage(template_id, std::move(caption), qx::CSize(245, 300))
{
}
