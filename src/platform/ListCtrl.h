// A list control in report view: titled columns, rows of texts (or virtual
// rows whose texts come from a callback), single or multiple selection,
// owner-drawn rows of a fixed height painted through the drawing context,
// column clicks, resizable columns, scrolling and hit tests.
//
// The control is a plain model: rows, columns, selection, scroll position
// and the geometry of the visible area (client size, row and header height)
// live here, so hit tests and item rectangles are the same under every
// backend. The Qt backend paints the model and feeds it the user's input;
// tests drive the same entry points (Click, ClickColumn).
// Coordinates are client pixels of the list, the header included.
#pragma once

#include "platform/ChildEdit.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx {

class CDrawContext;

enum class ListAlign { Left, Centre, Right };

struct ListColumn {
    std::string title;
    int width = 64;
    ListAlign align = ListAlign::Left;
};

struct ListHit {
    int row = -1;          // -1: below the last row or on the header
    int column = -1;       // -1: right of the last column
    bool on_header = false;
};

struct ListDrawItem {
    int row = 0;
    CRect rect;            // the whole row, client pixels
    bool selected = false;
    bool focused = false;
};

enum class ListMouse { LeftDown, LeftUp, LeftDouble, RightDown, RightUp };

struct ListMouseEvent {
    ListMouse kind = ListMouse::LeftDown;
    CPoint point;
    bool shift = false;
    bool ctrl = false;
    ListHit hit;
};

class CListCtrl {
public:
    // Redraws and scroll-range updates of the backend that shows the list.
    class IObserver : public IChildEditHost {
    public:
        virtual void ListChanged() = 0;              // anything: repaint, recompute ranges
    };

    CListCtrl() = default;
    ~CListCtrl();
    CListCtrl(const CListCtrl&) = delete;
    CListCtrl& operator=(const CListCtrl&) = delete;

    // ---- Style.
    bool single_select = false;
    bool owner_draw = false;       // rows painted by on_draw_item
    bool virtual_rows = false;     // texts from on_get_text, count from SetItemCount
    bool show_header = true;

    // ---- Columns.
    int InsertColumn(int index, std::string title, ListAlign align = ListAlign::Left, int width = 64);
    bool DeleteColumn(int index);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const ListColumn& GetColumn(int index) const { return m_columns.at(static_cast<std::size_t>(index)); }
    int GetColumnWidth(int index) const;
    bool SetColumnWidth(int index, int width);
    int GetTotalWidth() const;
    // Sizes the columns to what they show: each as wide as its title plus
    // `title_margin` and as its widest text (among the first `sample_rows`
    // rows) plus `text_margin`, measured in `dc`; the client width the
    // others leave goes to the last column.
    void FitColumnsToContent(CDrawContext& dc, int title_margin, int text_margin, int sample_rows = 1000);
    // The last column takes the client width the others leave, never less
    // than its content (after FitColumnsToContent) needs.
    void StretchLastColumn();

    // ---- Rows.
    int InsertItem(int index, std::string text);  // the position inserted at, -1 in virtual mode
    bool SetItemText(int row, int column, std::string text);
    std::string GetItemText(int row, int column) const;
    void DeleteAllItems();
    int GetItemCount() const;
    void SetItemCount(int count);  // virtual mode

    // ---- Selection.
    bool IsSelected(int row) const;
    void SetSelected(int row, bool selected);  // by code: no notification
    void ClearSelection();
    std::vector<int> GetSelectedRows() const;
    int GetNextSelected(int after = -1) const;  // -1 when none follows
    int GetFocusedRow() const { return m_focus; }

    // ---- The size the list asks for when its dialog opens: room for `rows`
    // rows whole and `average_chars` average characters across (0: the
    // declared size in that direction). See CDialog::SetGrowingControl.
    void SetPreferredSize(int rows, int average_chars)
    {
        m_preferred_rows = rows;
        m_preferred_chars = average_chars;
    }
    int GetPreferredRows() const { return m_preferred_rows; }
    int GetPreferredChars() const { return m_preferred_chars; }

    // ---- Geometry and scrolling. The backend sets the client size and the
    // heights; the defaults are those of the headless backend.
    void SetViewGeometry(CSize client, int row_height, int header_height);
    CSize GetClientSize() const { return m_client; }
    int GetRowHeight() const { return m_row_height; }
    int GetHeaderHeight() const { return show_header ? m_header_height : 0; }
    int GetTopIndex() const { return m_top; }
    int GetCountPerPage() const;
    int GetScrollX() const { return m_scroll_x; }
    void SetTopIndex(int row);
    void SetScrollX(int x);
    void Scroll(int dx_pixels, int dy_pixels);  // dy in pixels, rounded to rows
    void EnsureVisible(int row);
    CRect GetItemRect(int row) const;
    CRect GetSubItemRect(int row, int column) const;
    ListHit HitTest(CPoint point) const;

    // ---- User input (from the backend or a test).
    void Click(CPoint point, ListMouse kind, bool shift = false, bool ctrl = false);
    void ClickRow(int row, bool shift = false, bool ctrl = false);  // a left click on a row
    void ClickColumn(int column);                                   // a click on a column header
    void ResizeColumn(int column, int width);                       // header drag
    void KeyNavigate(int row, bool shift, bool ctrl);               // arrow keys, Page keys

    // ---- Notifications to the owner.
    std::function<std::string(int row, int column)> on_get_text;            // virtual rows
    std::function<void(CDrawContext& dc, const ListDrawItem& item)> on_draw_item;
    std::function<void(const ListMouseEvent& event)> on_mouse;              // after the selection changed
    std::function<void(int column)> on_column_click;
    std::function<void()> on_selection_changed;                             // by the user
    std::function<void(int column, int width)> on_column_resized;
    std::function<void()> on_scroll;
    std::function<void()> on_client_resized;                                // the window's size changed

    // ---- In-place editors over the list (client pixels), owned by the list.
    CChildEdit& CreateEdit(int id, const CRect& rect, bool multiline = false);
    CChildEdit* GetEdit(int id);
    void DestroyEdit(int id);

    // Repaint request to the backend.
    void Invalidate();
    void SetObserver(IObserver* observer);

private:
    struct Row {
        std::vector<std::string> texts;
        bool selected = false;
    };
    void ClampScroll();
    bool ValidRow(int row) const { return row >= 0 && row < GetItemCount(); }
    void SelectRange(int from, int to);

    std::vector<ListColumn> m_columns;
    std::vector<Row> m_rows;
    std::vector<char> m_virtual_selected;  // virtual mode
    int m_virtual_count = 0;
    int m_focus = -1;
    int m_anchor = -1;
    CSize m_client{400, 300};
    int m_row_height = 17;
    int m_header_height = 20;
    int m_top = 0;
    int m_scroll_x = 0;
    int m_last_content_width = 0;
    int m_preferred_rows = 0;
    int m_preferred_chars = 0;
    IObserver* m_observer = nullptr;
    std::vector<std::unique_ptr<CChildEdit>> m_edits;
};

}  // namespace qx
