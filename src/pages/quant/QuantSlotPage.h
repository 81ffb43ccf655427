// A page of the quantification sheet that another part of the program
// provides: until it is handed to the sheet, the tab shows this empty page
// with the page's caption.
#pragma once

#include "platform/PropertyPage.h"

class CQuantSlotPage : public qx::CPropertyPage {
public:
    CQuantSlotPage(int template_id, std::string caption);
};
