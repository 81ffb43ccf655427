// "Change Image Size": which size change or split the image processing page
// applies to the images of the active tile.
#pragma once

#include "platform/Dialog.h"

class CChangeImageSize : public qx::CDialog {
public:
    enum : int { kFirstChoice = 1622, kChoices = 8 };
    static const char* ChoiceName(int index);

    CChangeImageSize();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // 0 "Reduce Image" .. 7 "MAF Shift x 2"; -1 none.
    int m_size_choice = -1;
};
