/*
 * Hands template and caption to the base with a fixed size.
 */
#include "pages/quant/QuantSlotPage.h"

CQuantSlotPage::CQuantSlotPage(int template_id, std::string caption)
    : CPropertyPage(template_id, std::move(caption), qx::CSize(245, 326))
{
}
