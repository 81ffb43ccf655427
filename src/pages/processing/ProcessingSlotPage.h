// A tab of the processing sheet that another part of the program provides
// (Test Data, PCA, Calculator): until that page is handed to the sheet the
// tab shows this empty page with its caption.
#pragma once

#include "platform/PropertyPage.h"

class CProcessingSlotPage : public qx::CPropertyPage {
public:
    CProcessingSlotPage(int template_id, std::string caption);
};
