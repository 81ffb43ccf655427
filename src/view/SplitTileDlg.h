// "Split Tile": the number of new tiles the active tile is split into (1..100).
#pragma once

#include "platform/Dialog.h"

class CSplitTileDlg : public qx::CDialog {
public:
    enum : int { kIdd = 203, kCountId = 1508 };

    CSplitTileDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    int m_count = 10;
};
