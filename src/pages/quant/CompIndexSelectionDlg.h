// "Colour Index Selection": picks a component's Comp Index from the sixteen
// component colours of the active tile, one row per index; a right click on
// a row edits that colour of the tile at once.
#pragma once

#include "pages/display/DrawColourSelectionList.h"
#include "platform/Dialog.h"

class CCompIndexSelectionDlg : public qx::CDialog {
public:
    enum { IDC_COLOUR_LIST = 1841 };

    CCompIndexSelectionDlg();

    // 0..15 taken, -1 becomes 15, anything else keeps the selection.
    void SetSelectedIndex(int index) { m_colour_list.SetSelectedRow(index); }
    int GetSelectedIndex() const { return m_colour_list.GetSelectedRow(); }

    bool OnInitDialog() override;

private:
    CDrawColourSelectionList m_colour_list;
};
