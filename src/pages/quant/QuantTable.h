// What the regions table and the component table share: a transposed,
// owner-drawn list whose columns are the items of the active block (column
// 0 the row labels), a current cell with an in-place editor that Enter
// commits and Tab moves, and the active block looked up through
// IQuantContext on every operation.
#pragma once

#include "pages/quant/EditFloat.h"
#include "platform/Geometry.h"

#include <string>

namespace qx {
class CDrawContext;
class CListCtrl;
class CChildEdit;
struct ListDrawItem;
struct Modifiers;
}  // namespace qx

class CBlockTransform;
class CVamasBlock;
class IQuantContext;

class CQuantTable : private CEditFloat::IOwner {
public:
    // `owner_kind`: the CEditFloat owner kind of this table.
    CQuantTable(int editor_id, int owner_kind, int row_count, int editable_row_count);
    ~CQuantTable() override = default;
    CQuantTable(const CQuantTable&) = delete;
    CQuantTable& operator=(const CQuantTable&) = delete;

    // The list control shown and the window around it; both outlive this object's use.
    void Attach(qx::CListCtrl* list, IQuantContext* context);
    IQuantContext* GetContext() const { return m_context; }
    // The wide-sheet setting's column widths.
    void SetWideLayout(bool wide, int width_increase) { m_wide = wide; m_width_increase = width_increase; }

    void ScrollToLastColumn();
    void MoveEditorToNextColumn() { MoveEditor(false); }
    void MoveEditorToNextRow() { MoveEditor(true); }
    // "A".."Z", then "AA", "AB" .. for item `index`.
    static std::string ColumnCaption(int index);
    // Shortens `text` with "..." to fit `width` less `margin`; false when shortened.
    // The width a table asks for when its sheet opens, in average characters:
    // room for the row labels and four regions (three components) at the
    // column widths of InsertColumns.
    static constexpr int kPreferredWidthChars = 100;
    // The row labels' inset and margin in their cells.
    static constexpr int kLabelInset = 2;
    static constexpr int kLabelMargin = 4;

    int GetCurrentRow() const { return m_current_row; }
    int GetCurrentColumn() const { return m_current_column; }
    int GetColumnCount() const { return m_column_count; }
    qx::CChildEdit* GetEditor() const;
    CVamasBlock* GetActiveBlock() const;
    bool GetActiveTransform(CBlockTransform& transform) const;

    // Loads the current cell's text into the editor.
    virtual void LoadEditorText() = 0;
    // Row `row` of every item column again from the active block, and the
    // open editor's text when it is on that row.
    void RefreshRow(int row);

protected:
    // The list's notifications.
    virtual void DrawItem(qx::CDrawContext& dc, const qx::ListDrawItem& item) = 0;
    virtual void OnLButtonDown(qx::CPoint point, bool ctrl, bool shift) = 0;
    virtual void OnRButtonDown(qx::CPoint point, bool shift) {}
    virtual void OnColumnClick(int column) = 0;
    // Enter in the editor.
    virtual void OnEditorReturn() = 0;
    // The current column changed: the page refreshes with -1.
    virtual void OnCurrentColumnChanged() = 0;
    // The text of `row` for the item of `column` (1-based) of `block`; false
    // where the block has no such item.
    virtual bool ItemCellText(const CVamasBlock& block, int column, int row, const CBlockTransform& transform,
                              std::string& text) const = 0;
    // What the editor shows of a cell's text.
    virtual std::string EditorText(const std::string& cell_text) const { return cell_text; }

    // A cell filled and framed one pixel wide.
    static void PaintCell(qx::CDrawContext& dc, const qx::CRect& r, unsigned fill, unsigned frame);
    // `text` shortened to fit less `margin`, single line, vertically centred,
    // `inset` pixels in from either side; centred when `centre` and it fits
    // unshortened, else left-aligned.
    static void DrawCellText(qx::CDrawContext& dc, std::string text, const qx::CRect& r, int inset, int margin,
                             bool centre);

    // Empties the list and closes the editor; the current cell stays.
    void ClearTable();
    // Column 0 titled `title`, then one column per item; narrow widths W / `divisor`
    // (the last one and a half times as wide), wide W / (`divisor` + 2) or W / (2 `divisor`).
    void InsertColumns(const std::string& title, int items, int divisor);
    // A row label in its cell of column 0.
    static void DrawRowLabel(qx::CDrawContext& dc, const std::string& text, const qx::CRect& r);
    void NewEditor(const qx::CRect& rect);
    void DeleteEditor();
    void SetEditorText(const std::string& text);
    // Moves the open editor onto the current cell; from a row's drawing the
    // editor also takes the context's font, as the cells show it.
    void MoveEditorOntoCell(qx::CDrawContext* dc = nullptr);
    qx::CRect CellRect(int row, int column) const;
    // True while the table may not change the block (no list, no window, a worker runs).
    bool Blocked() const;

    qx::CListCtrl* m_list = nullptr;
    IQuantContext* m_context = nullptr;
    bool m_editor_open = false;
    int m_current_row = -1;
    int m_current_column = -1;
    int m_column_count = 0;
    int m_row_count = 0;
    int m_editable_row_count = 0;
    const int m_full_row_count;
    const int m_full_editable_row_count;

private:
    void StoreEditorText() override;
    void MoveToNextColumn() override;
    void MoveEditor(bool next_row);

    const int m_editor_id;
    CEditFloat m_edit_float;
    bool m_wide = false;
    int m_width_increase = 0;
};
