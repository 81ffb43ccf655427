// A view that is a grid filling its window (the block browser): the
// derived view sets up the grid's columns, rows and notifications.
#pragma once

#include "platform/GridCtrl.h"
#include "platform/View.h"

namespace qx {

class CGridView : public CView {
public:
    CGridCtrl& GetGridCtrl() { return m_grid; }
    CGridCtrl* GridControl() override { return &m_grid; }

private:
    CGridCtrl m_grid;
};

}  // namespace qx
