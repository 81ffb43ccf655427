// A view that is a grid filling its window (the block browser): the
// derived view sets up the grid's columns, rows and notifications.
#pragma once

#include "platform/GridCtrl.h"
#include "platform/GridRowHandler.h"
#include "platform/View.h"

namespace qx {

class CGridView : public CView {
public:
    CGridCtrl& GetGridCtrl() { return m_grid; }
    CGridCtrl* GridControl() override { return &m_grid; }
    // A host that paints the view itself (the headless one) gets the
    // background of the row handler; a grid widget paints its own rows.
    void OnDraw(CDrawContext& dc) override
    {
        if (IGridRowHandler* handler = GetGridRowHandler(m_grid))
            handler->DrawGridBackground(dc, GetClientRect());
    }

private:
    CGridCtrl m_grid;
};

}  // namespace qx
