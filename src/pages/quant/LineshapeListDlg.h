// "Lineshape List": picks one of the line shapes already tabulated.
#pragma once

#include "platform/Dialog.h"

#include <functional>
#include <string>

class CLineshapeListDlg : public qx::CDialog {
public:
    enum { IDC_LINE_SHAPES = 1743, IDC_RESET_LIST = 1744, IDC_SELECT_BLOCKS = 1747 };

    CLineshapeListDlg();
    const std::string& GetResultText() const { return m_result_text; }
    // "Select LS VB": selects the blocks named like the line shape in every open document.
    std::function<void(const std::string& identifier)> on_select_blocks;

    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    void FillList();
    int GetSelectedRow() const;

    int m_row_count = 0;
    bool m_column_made = false;
    std::string m_result_text;
};
