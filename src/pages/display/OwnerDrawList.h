// The skeleton shared by the owner-drawn colour, shape and template lists:
// a report-style list control of fixed rows that the program paints, a
// fill routine, the list's own selected row moved by left clicks, and the
// shape samples and colour swatches drawn through a block display.
#pragma once

#include "platform/Colour.h"
#include "platform/Geometry.h"
#include "platform/ListCtrl.h"

#include <string>

namespace qx {
class CDrawContext;
}

class COwnerDrawList {
public:
    virtual ~COwnerDrawList() = default;

    // Binds the list to `list` (once) and makes its rows: deletes the rows
    // it has, inserts the column the first time, then the rows.
    void InitList(qx::CListCtrl& list);
    int GetSelectedRow() const { return m_selected; }
    int GetRowCount() const { return m_row_count; }
    qx::CListCtrl* Control() const { return m_list; }

    // Paints row `row` of the list into `rect`.
    void DrawItem(qx::CDrawContext* dc, int row, const qx::CRect& rect);

    // A symbol shape sample and a colour swatch centred at (x, y).
    static void DrawShapeSample(qx::CDrawContext& dc, int x, int y, int shape);
    static void DrawColourSwatch(qx::CDrawContext& dc, int x, int y, qx::COLORREF colour);
    // The contrast colour of the block displays, always applied.
    static qx::COLORREF Contrast(qx::COLORREF colour);

    static constexpr qx::COLORREF kSelectedRowColour = qx::RGB(100, 200, 100);

protected:
    virtual int RowCount() const { return 16; }
    virtual const char* ColumnTitle() const = 0;
    // The row's content over its background (already filled).
    virtual void DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect) = 0;
    // The background of unselected rows; a colour list's selected row takes its contrast.
    virtual bool IsColourList() const { return false; }
    virtual qx::COLORREF ListBackground() const { return qx::RGB(255, 255, 255); }
    virtual void OnLButtonDown(const qx::ListMouseEvent& event);
    virtual void OnRButtonDown(const qx::ListMouseEvent& event) {}
    // The row's text, one left-aligned line centred vertically.
    static void DrawRowText(qx::CDrawContext& dc, const qx::CRect& rect, const std::string& text,
                            qx::COLORREF text_colour, qx::COLORREF background);

    int m_selected = 0;

private:
    qx::CListCtrl* m_list = nullptr;
    int m_row_count = 0;
    bool m_column_made = false;
};
