/*
 * Paints the colours held by the parent editor, fetched again for every row, so new tile colours
 * need only a repaint. The parent is kept by reference and must outlive the list.
 */
#include "pages/display/DrawListOfColours.h"

#include "pages/display/ColoursAndShapesDlg.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"

qx::COLORREF CDrawListOfColours::ListBackground() const
{
    qx::COLORREF colours[16];
    qx::COLORREF background = 0;
    m_parent.GetTileColours(colours, 16, background);
    return background;
}

void CDrawListOfColours::DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect)
{
    qx::COLORREF colours[16];
    qx::COLORREF background = 0;
    m_parent.GetTileColours(colours, 16, background);
    // The mask keeps the index within the 16 colours.
    const qx::COLORREF c = colours[row & 15];
    DrawRowText(dc, rect, qx::Format(" %d :", row), c, background);
    DrawColourSwatch(dc, rect.CenterPoint().x, rect.CenterPoint().y, c);
}
