// "Print Footnote": the footnote text and whether the file name and page
// number are printed.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CFootnoteDlg : public qx::CDialog {
public:
    enum : int { kFootnote = 1488, kPrintFileName = 1517 };

    CFootnoteDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_footnote;
    int m_print_file_name = 0;
};
