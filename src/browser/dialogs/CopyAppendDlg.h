// "Append Blocks": confirms appending copies of the selected blocks to the
// same file, with or without their analysis.
#pragma once

#include "platform/Dialog.h"

class CCopyAppendDlg : public qx::CDialog {
public:
    enum : int { kIdd = 178, kProcessedOnlyId = 1369 };

    CCopyAppendDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    bool m_processed_only = false;
};
