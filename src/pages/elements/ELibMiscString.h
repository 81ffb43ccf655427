// "Element Library Misc. String": shows and edits the misc text of a line.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CELibMiscString : public qx::CDialog {
public:
    enum : int { kIdd = 247, kMisc = 1784, kTitle = 1785 };

    CELibMiscString();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_title;
    std::string m_misc;
};
