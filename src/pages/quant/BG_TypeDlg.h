// The "Background Types" dialog: one list of the background type names in
// code order; after the dialog closes, the name of the selected row ("None"
// when no row is selected).
#pragma once

#include "platform/Dialog.h"

#include <string>

class CBG_TypeDlg : public qx::CDialog {
public:
    enum { IDC_BACKGROUND_LIST = 1484 };

    CBG_TypeDlg();

    const std::string& GetBackgroundName() const { return m_background_name; }

    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    void FillList();

    std::string m_background_name;
    int m_rows_filled = 0;
    bool m_column_inserted = false;
};
