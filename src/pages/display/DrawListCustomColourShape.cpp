/*
 * Paints each row from the colours-and-shapes editor's class-wide tables, so an edit appears at
 * the next redraw. The number shown is the stored shape, not the row.
 */
#include "pages/display/DrawListCustomColourShape.h"

#include "pages/display/ColoursAndShapesDlg.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"

void CDrawListCustomColourShape::DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect)
{
    const int shape = CColoursAndShapesDlg::GetShapeEntry(row);
    DrawRowText(dc, rect, qx::Format(" %d :", shape), qx::GetSysColour(qx::SysColour::WindowText),
                qx::GetSysColour(qx::SysColour::Window));
    const qx::CPoint c = rect.CenterPoint();
    // In a row 120 wide, the shape stands 20 left of the centre and the colour 20 right.
    const int sixth = rect.Width() / 6;
    DrawShapeSample(dc, c.x - sixth, c.y, shape);
    DrawColourSwatch(dc, c.x + sixth, c.y, CColoursAndShapesDlg::GetColourEntry(row));
}
