// "Set Component Constraints": one constraint text applied to a parameter
// of many components at once, in the current block or in every block
// overlaid in the active tile.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CConstraintsDlg : public qx::CDialog {
public:
    enum { IDC_CONSTRAINT = 1702, IDC_CURRENT_BLOCK = 1703, IDC_ALL_BLOCKS = 1704, IDC_MATCH_INDEX = 1838 };

    CConstraintsDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // Remembered while the program runs.
    static int s_scope;
    static int s_match_comp_index;

    std::string m_constraint;
    int m_scope = 0;
    int m_match_comp_index = 0;
};
