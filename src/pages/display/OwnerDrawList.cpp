/*
 * Gives the display lists their common behaviour: rows painted by the program and a selection kept
 * in m_selected. InitList ties the object to a list control, whose draw and mouse events then come
 * back to DrawItem and the button handlers. DrawItem paints the row background and leaves the
 * contents to the derived class's DrawRow, which builds them from the text, shape and swatch
 * helpers.
 */
#include "pages/display/OwnerDrawList.h"

#include "display/BlockDisplay.h"
#include "platform/DrawContext.h"

void COwnerDrawList::InitList(qx::CListCtrl& list)
{
    // Handlers are installed once for each new control. They capture this object, so it must stay
    // at the same address for as long as the control can raise events.
    if (m_list != &list) {
        m_list = &list;
        list.owner_draw = true;
        list.single_select = true;
        list.on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) {
            DrawItem(&dc, item.row, item.rect);
        };
        list.on_mouse = [this](const qx::ListMouseEvent& event) {
            if (event.kind == qx::ListMouse::LeftDown)
                OnLButtonDown(event);
            else if (event.kind == qx::ListMouse::RightDown)
                OnRButtonDown(event);
        };
    }
    // A repeated call starts from an empty list, otherwise the rows would be added a second time.
    if (list.GetItemCount() > 0)
        list.DeleteAllItems();
    m_row_count = RowCount();
    if (!m_column_made) {
        list.InsertColumn(0, ColumnTitle(), qx::ListAlign::Left, list.GetClientSize().cx * 5 / 6);
        m_column_made = true;
    }
    // The item text is only the row number; painting never reads it, but there must be an item for
    // each row to be drawn.
    for (int row = 0; row < m_row_count; ++row)
        list.InsertItem(row, std::to_string(row));
}

void COwnerDrawList::OnLButtonDown(const qx::ListMouseEvent& event)
{
    const qx::ListHit& hit = event.hit;
    // Clicks beside the rows or outside the first column keep the current selection.
    if (hit.row >= 0 && hit.row < m_row_count && hit.column == 0) {
        m_selected = hit.row;
        if (m_list)
            m_list->Invalidate();
    }
}

void COwnerDrawList::DrawItem(qx::CDrawContext* dc, int row, const qx::CRect& rect)
{
    if (!dc)
        return;
    const bool selected = row == m_selected;
    qx::COLORREF background;
    // Colour lists stand on their own background, so a selected row takes a contrast colour worked
    // out from it; other lists use a fixed pair.
    if (IsColourList())
        background = selected ? Contrast(ListBackground()) : ListBackground();
    else
        background = selected ? kSelectedRowColour : qx::RGB(255, 255, 255);
    // The fill has to come before DrawRow, or it would cover the text and symbols.
    dc->FillSolidRect(rect, background);
    DrawRow(*dc, row, rect);
}

void COwnerDrawList::DrawRowText(qx::CDrawContext& dc, const qx::CRect& rect, const std::string& text,
                                 qx::COLORREF text_colour, qx::COLORREF background)
{
    // The old colours are put back at the end so that one row's colours do not carry over to later
    // drawing on the same context.
    const qx::COLORREF old_text = dc.SetTextColor(text_colour);
    const qx::COLORREF old_back = dc.SetBkColor(background);
    qx::CRect r = rect;
    dc.DrawText(text, r, qx::DT_LEFT | qx::DT_SINGLELINE | qx::DT_VCENTER | qx::DT_NOCLIP | qx::DT_NOPREFIX);
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_back);
}

qx::COLORREF COwnerDrawList::Contrast(qx::COLORREF colour)
{
    // A temporary block serves only to reach its contrast calculation.
    CBlockDisplay block;
    block.SetLineWidth(1);
    return block.ContrastColour(colour, 1);
}

void COwnerDrawList::DrawShapeSample(qx::CDrawContext& dc, int x, int y, int shape)
{
    CBlockDisplay block;
    block.SetLineWidth(1);
    block.SetShapeWidth(3);
    block.SetSymbolStyle(qx::RGB(0, 0, 0), 0, 0);
    block.SetFillColour(qx::RGB(148, 148, 230));
    block.SetBarSymbols(0);
    // The brush is swapped for the symbol alone and restored afterwards.
    const qx::Brush old = dc.SelectBrush(qx::Brush{qx::BrushStyle::Solid, qx::RGB(0, 0, 0)});
    block.DrawSymbol(&dc, x, y, shape, 1);
    dc.SelectBrush(old);
}

void COwnerDrawList::DrawColourSwatch(qx::CDrawContext& dc, int x, int y, qx::COLORREF colour)
{
    CBlockDisplay block;
    block.SetLineWidth(1);
    block.SetShapeWidth(3);
    block.SetSymbolStyle(colour, 0, 1);
    block.SetFillColour(colour);
    block.SetBarSymbols(0);
    const qx::Brush old = dc.SelectBrush(qx::Brush{qx::BrushStyle::Solid, colour});
    // The swatch is three overlapping symbols in one colour: at x 100, shape 0 is drawn at 96 and
    // 104, then shape 11 at 100 between them.
    block.DrawSymbol(&dc, x - 4, y, 0, 1);
    block.DrawSymbol(&dc, x + 4, y, 0, 1);
    block.DrawSymbol(&dc, x, y, 11, 1);
    dc.SelectBrush(old);
}
