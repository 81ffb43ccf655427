// "Pixel Range": the browser columns and rows saved in QUASES format, or
// the browser's selection.
#pragma once

#include "platform/Dialog.h"

class CPixelRangeDlg : public qx::CDialog {
public:
    enum : int { kColumn1 = 1596, kColumn2 = 1597, kRow1 = 1598, kRow2 = 1599, kUseSelection = 1601 };

    // The five values as a caller keeps them between uses.
    struct Range {
        int column1 = 0, column2 = 0, row1 = 0, row2 = 0;
        bool use_selection = true;
    };

    CPixelRangeDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;
    void Set(const Range& range);
    Range Get() const { return {m_column1, m_column2, m_row1, m_row2, m_use_selection}; }

    int m_column2 = 0;
    int m_column1 = 0;
    int m_row1 = 0;
    int m_row2 = 0;
    bool m_use_selection = false;
};
