// Owner-drawn rows and raw clicks of a grid (the block browser keeps its own
// cell selection): a grid with a row handler has every row painted by the
// handler and reports left and right clicks with their modifiers to it
// instead of changing the grid's own selection; it also paints the area
// behind the rows. Column headers keep working through
// the grid's notifications.
#pragma once

#include "platform/Geometry.h"
#include "platform/Keys.h"

#include <vector>

namespace qx {

class CDrawContext;
class CGridCtrl;

class IGridRowHandler {
public:
    virtual ~IGridRowHandler() = default;
    // Paints grid row `row` into `row_rect` (client pixels); `widths` holds
    // the shown width of every column, the first column's first.
    virtual void DrawGridRow(CDrawContext& dc, int row, const CRect& row_rect, const std::vector<int>& widths) = 0;
    // A left click on `row` (-1 below the last row) and `col` (-1 right of
    // the last column).
    virtual void GridLeftClick(int row, int col, Modifiers modifiers) = 0;
    // A left double click, as GridLeftClick.
    virtual void GridLeftDoubleClick(int row, int col) { (void)row, (void)col; }
    // A right click, as GridLeftClick.
    virtual void GridRightClick(int row, int col, Modifiers modifiers) { (void)row, (void)col, (void)modifiers; }
    // Paints the area behind the rows (client pixels) before any row.
    virtual void DrawGridBackground(CDrawContext& dc, const CRect& client) { (void)dc, (void)client; }
};

// Registers `handler` for `grid` (null removes it); the handler must outlive
// the registration.
void SetGridRowHandler(const CGridCtrl& grid, IGridRowHandler* handler);
IGridRowHandler* GetGridRowHandler(const CGridCtrl& grid);

}  // namespace qx
