// "Select False Colour Templates": the list of the eight zone templates,
// drawn by the list itself.
#pragma once

#include "pages/display/DrawFalseColourTemplateList.h"
#include "platform/Dialog.h"

class CSelectFalseColourTemplate : public qx::CDialog {
public:
    enum : int { kList = 1840 };

    CSelectFalseColourTemplate();
    bool OnInitDialog() override;

    int GetTemplateIndex() const { return m_list.GetSelectedRow(); }
    // 0 to 7; other numbers are ignored.
    void SetTemplateIndex(int index) { m_list.SetSelectedRow(index); }

private:
    CDrawFalseColourTemplateList m_list;
};
