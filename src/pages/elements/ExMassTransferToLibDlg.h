// "Move to Element Library": the element symbol the exact-mass lines get.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CExMassTransferToLibDlg : public qx::CDialog {
public:
    enum : int { kIdd = 202, kElement = 1507 };

    CExMassTransferToLibDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_element;
};
