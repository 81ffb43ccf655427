// "Compensate for Vertical Text": rotated-text compensation on printers and
// in pictures, and the drawing's logical unit (0.1 mm when the font size
// switch is on, 0.01 inch when off).
#pragma once

#include "platform/Dialog.h"

class CVerticalTextCompensation : public qx::CDialog {
public:
    enum : int { kPrinter = 1610, kEmfFiles = 1611, kFontSizeSwitch = 1612 };

    CVerticalTextCompensation();
    void DoDataExchange(qx::CDataExchange& dx) override;

    int m_printer = 0;
    int m_emf_files = 0;
    int m_font_size_switch = 0;
};
