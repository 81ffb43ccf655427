/*
 * Draws each shape in the row of the same number, so the editors can store the selected row
 * directly as the shape.
 */
#include "pages/display/DrawShapeDefaultList.h"

#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"

void CDrawShapeDefaultList::DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect)
{
    DrawRowText(dc, rect, qx::Format(" %d :", row), qx::GetSysColour(qx::SysColour::WindowText),
                qx::GetSysColour(qx::SysColour::Window));
    DrawShapeSample(dc, rect.CenterPoint().x, rect.CenterPoint().y, row);
}
