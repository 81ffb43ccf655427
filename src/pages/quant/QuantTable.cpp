/*
 * Keeps a list control, a current cell and at most one in-place editor in step for the tables
 * derived from it. Attach routes the list's drawing and mouse events to virtual handlers, and the
 * editor's notifications come back through CEditFloat's owner interface. A derived table fills
 * itself by calling ClearTable, then InsertColumns, then adding its rows. InsertColumns sets the
 * counts that MoveEditor and RefreshRow use as bounds, while the current cell survives a refill.
 */
#include "pages/quant/QuantTable.h"

#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "pages/quant/QuantContext.h"
#include "platform/ChildEdit.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/Keys.h"
#include "platform/ListCtrl.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

CQuantTable::CQuantTable(int editor_id, int owner_kind, int row_count, int editable_row_count)
    : m_full_row_count(row_count), m_full_editable_row_count(editable_row_count), m_editor_id(editor_id),
      m_edit_float(owner_kind, this)
{
}

void CQuantTable::Attach(qx::CListCtrl* list, IQuantContext* context)
{
    m_list = list;
    m_context = context;
    if (!m_list)
        return;
    // The callbacks below hold a bare pointer to this table, so the list must not raise events
    // once the table is gone.
    m_list->owner_draw = true;
    m_list->single_select = true;
    m_list->on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) { DrawItem(dc, item); };
    m_list->on_mouse = [this](const qx::ListMouseEvent& event) {
        if (event.kind == qx::ListMouse::LeftDown)
            OnLButtonDown(event.point, event.ctrl, event.shift);
        else if (event.kind == qx::ListMouse::RightDown)
            OnRButtonDown(event.point, event.shift);
    };
    m_list->on_column_click = [this](int column) { OnColumnClick(column); };
}

CVamasBlock* CQuantTable::GetActiveBlock() const
{
    return m_context ? m_context->GetActiveBlock() : nullptr;
}

bool CQuantTable::GetActiveTransform(CBlockTransform& transform) const
{
    return m_context && m_context->GetActiveTransform(transform);
}

bool CQuantTable::Blocked() const
{
    return !m_list || !m_context || m_context->IsWorkerRunning();
}

std::string CQuantTable::ColumnCaption(int index)
{
    std::string caption;
    // An index without a letter label gets "?", so a column still has a visible title.
    if (!CComponent::GetLetterLabel(index, caption))
        caption = "?";
    return caption;
}

void CQuantTable::ClearTable()
{
    if (!m_list)
        return;
    // Deleting from the last column down keeps the remaining indices valid.
    for (int c = m_list->GetColumnCount() - 1; c >= 0; --c)
        m_list->DeleteColumn(c);
    m_list->DeleteAllItems();
    // With a zero row count RefreshRow returns at once until InsertColumns sets the counts again.
    m_row_count = 0;
    m_column_count = 0;
    DeleteEditor();
}

void CQuantTable::InsertColumns(const std::string& title, int items, int divisor)
{
    m_column_count = items + 1;
    m_row_count = m_full_row_count;
    m_editable_row_count = m_full_editable_row_count;
    int d = divisor;
    // With a client width of 600 and divisor 5, narrow columns are 120 wide and the last 180. Wide
    // layout divides by 7 (85 and 128), or by 10 (60 and 90) once the increase exceeds 200.
    if (m_wide)
        d = m_width_increase > 200 ? 2 * divisor : divisor + 2;
    const int w = m_list->GetClientSize().cx;
    for (int c = 0; c < m_column_count; ++c) {
        // With no items column 0 is also the last one and takes the larger width.
        const int width = c == m_column_count - 1 ? w * 3 / (2 * d) : w / d;
        if (c == 0)
            m_list->InsertColumn(0, title, qx::ListAlign::Left, width);
        else
            m_list->InsertColumn(c, ColumnCaption(c - 1), qx::ListAlign::Centre, width);
    }
}

void CQuantTable::ScrollToLastColumn()
{
    if (!m_list || m_list->GetItemCount() == 0 || m_list->GetColumnCount() == 0)
        return;
    // Four items in a 600 wide list at divisor 5 give 121 + 3 * 120 + 180 = 661, so the list is
    // scrolled by 661 - 600 + 1 = 62.
    int total = m_list->GetColumnWidth(0) + 1;
    for (int c = 1; c < m_list->GetColumnCount(); ++c)
        total += m_list->GetColumnWidth(c);
    const int window = m_list->GetClientSize().cx;
    if (window < total)
        m_list->Scroll(total - window + 1, 0);
}

qx::CChildEdit* CQuantTable::GetEditor() const
{
    return m_list && m_editor_open ? m_list->GetEdit(m_editor_id) : nullptr;
}

void CQuantTable::NewEditor(const qx::CRect& rect)
{
    // The same control id serves every editor, so the old one must go before the next is created.
    DeleteEditor();
    qx::CChildEdit& edit = m_list->CreateEdit(m_editor_id, rect, true);
    // The font the rows are drawn with (they select none): the editor shows
    // its text as the cell did from the start.
    edit.SetFont(qx::LogFont{});
    m_edit_float.Attach(edit);
    edit.SetFocus();
    // Set last: until then GetEditor returns null and StoreEditorText does nothing, so a
    // notification raised during the set-up commits nothing.
    m_editor_open = true;
}

void CQuantTable::DeleteEditor()
{
    if (m_list && m_editor_open)
        m_list->DestroyEdit(m_editor_id);
    m_editor_open = false;
}

void CQuantTable::SetEditorText(const std::string& text)
{
    if (qx::CChildEdit* edit = GetEditor()) {
        edit->SetText(text);
        // Equal start and end select nothing and put the caret behind the text.
        edit->SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
    }
}

void CQuantTable::StoreEditorText()
{
    if (m_editor_open && !Blocked())
        OnEditorReturn();
}

void CQuantTable::MoveToNextColumn()
{
    MoveEditorToNextColumn();
}

qx::CRect CQuantTable::CellRect(int row, int column) const
{
    return m_list->GetSubItemRect(row, column);
}

void CQuantTable::MoveEditorOntoCell(qx::CDrawContext* dc)
{
    qx::CChildEdit* edit = GetEditor();
    if (!edit)
        return;
    if (dc)
        edit->SetFont(dc->GetFont());
    // The current cell is kept when the table is refilled, so it may lie outside the new list; the
    // editor then stays where it is.
    if (m_current_row >= 0 && m_current_row < m_list->GetItemCount() && m_current_column >= 0 &&
        m_current_column < m_list->GetColumnCount())
        edit->MoveWindow(CellRect(m_current_row, m_current_column));
}

void CQuantTable::MoveEditor(bool next_row)
{
    if (!m_list)
        return;
    const int previous = m_current_column;
    // With no current cell the move starts from row 0, column 1, so a first step to the next
    // column lands on column 2 if there is one.
    if (m_current_row < 0)
        m_current_row = 0;
    if (m_current_column <= 0)
        m_current_column = 1;
    if (next_row)
        ++m_current_row;
    else
        ++m_current_column;
    // Both directions wrap within the same row or column: with three items the column count is 4,
    // and column 3 steps to 4 and back to 1. Column 0 is skipped because it holds the labels.
    if (m_current_row >= m_editable_row_count)
        m_current_row = 0;
    if (m_current_column >= m_column_count)
        m_current_column = 1;
    // The page hears of the new column before the editor loads its text. With a single item the
    // column wraps onto itself and no notice is sent.
    if (m_current_column != previous)
        OnCurrentColumnChanged();
    LoadEditorText();
    MoveEditorOntoCell();
    m_list->Invalidate();
}

void CQuantTable::PaintCell(qx::CDrawContext& dc, const qx::CRect& r, unsigned fill, unsigned frame)
{
    dc.FillSolidRect(r, fill);
    dc.FillSolidRect(qx::CRect(r.left, r.top, r.right, r.top + 1), frame);
    dc.FillSolidRect(qx::CRect(r.left, r.bottom - 1, r.right, r.bottom), frame);
    dc.FillSolidRect(qx::CRect(r.left, r.top, r.left + 1, r.bottom), frame);
    dc.FillSolidRect(qx::CRect(r.right - 1, r.top, r.right, r.bottom), frame);
}

void CQuantTable::DrawRowLabel(qx::CDrawContext& dc, const std::string& text, const qx::CRect& r)
{
    DrawCellText(dc, text, r, kLabelInset, kLabelMargin, false);
}

void CQuantTable::DrawCellText(qx::CDrawContext& dc, std::string text, const qx::CRect& r, int inset, int margin,
                               bool centre)
{
    if (text.empty())
        return;
    // The text is this function's own copy, so shortening it leaves the caller's string as it was.
    const bool fits = dc.FitTextToWidth(text, r.Width(), margin);
    qx::CRect t(r.left + inset, r.top, r.right - inset, r.bottom);
    dc.DrawText(text, t,
                (fits && centre ? qx::DT_CENTER : qx::DT_LEFT) | qx::DT_SINGLELINE | qx::DT_VCENTER |
                    qx::DT_NOPREFIX | qx::DT_NOCLIP);
}

void CQuantTable::RefreshRow(int row)
{
    CVamasBlock* block = GetActiveBlock();
    if (!block || !m_list || row < 0 || row >= m_row_count)
        return;
    CBlockTransform transform;
    GetActiveTransform(transform);
    std::string text;
    for (int c = 1; c < m_column_count; ++c) {
        // A column whose item does not exist keeps its present text.
        if (!ItemCellText(*block, c, row, transform, text))
            continue;
        m_list->SetItemText(row, c, text);
        // An open editor on this cell is overwritten too, so text typed but not yet committed is
        // lost.
        if (m_editor_open && row == m_current_row && c == m_current_column)
            SetEditorText(EditorText(text));
    }
}
