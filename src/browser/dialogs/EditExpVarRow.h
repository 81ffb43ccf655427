// "Edit Experimental Variable by Row": a label and a value for the selected
// blocks and how to sort the blocks afterwards.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CEditExpVarRow : public qx::CDialog {
public:
    enum : int { kIdd = 195, kLabelId = 1476, kValueId = 1475, kFirstSortId = 1803 };

    CEditExpVarRow();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_label;
    double m_value = 0.0;
    // 0 set value only, 1 then sort increasing, 2 decreasing, 3 by sample
    // identifier, 4 in row selection order; -1 none.
    int m_sort_option = -1;
};
