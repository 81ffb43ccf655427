// A view that is a list control filling its window (report lists, the
// block browser). The control's rows, columns and notifications are set up
// by the derived view; painting and input go through the control.
#pragma once

#include "platform/ListCtrl.h"
#include "platform/View.h"

namespace qx {

class CListView : public CView {
public:
    CListCtrl& GetListCtrl() { return m_list; }
    CListCtrl* ListControl() override { return &m_list; }

private:
    CListCtrl m_list;
};

}  // namespace qx
