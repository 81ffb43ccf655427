// "Data Editor": one ordinate value, and whether the unprocessed copy
// changes too.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CDataEditorDlg : public qx::CDialog {
public:
    enum : int { kOrdinate = 1293, kChangeRawData = 1294 };

    CDataEditorDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_ordinate;
    int m_change_raw = 0;
};
