/*
 * Shows the points-shape editor's table and moves the selection on for its stepping button.
 */
#include "pages/display/DrawShapeCustomList.h"

#include "pages/display/DrawShapesDialog.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"

// Returns the row selected before the step: from row 15 it returns 15 and selects row 0. A
// negative row is returned unchanged and nothing moves.
int CDrawShapeCustomList::SelectNextRow()
{
    const int row = m_selected;
    if (row >= 0) {
        m_selected = (row + 1) % 16;
        if (Control())
            Control()->Invalidate();
    }
    return row;
}

void CDrawShapeCustomList::DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect)
{
    const int shape = CDrawShapesDialog::GetShapeEntry(row);
    DrawRowText(dc, rect, qx::Format(" %d :", shape), qx::GetSysColour(qx::SysColour::WindowText),
                qx::GetSysColour(qx::SysColour::Window));
    DrawShapeSample(dc, rect.CenterPoint().x, rect.CenterPoint().y, shape);
}
