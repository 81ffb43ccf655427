/*
 * Holds a list's columns, rows, selection, scroll position and child edits, and computes its
 * geometry in client pixels. Rows are either stored or virtual; virtual ones have their texts from
 * on_get_text and one selection flag per row here. Mouse input goes through HitTest to ClickRow or
 * ClickColumn, and keys go through KeyNavigate, which shares ClickRow's selection rules.
 * ClampScroll pulls the scroll position back into range, and Invalidate tells the observer, if
 * there is one, that something changed.
 */
#include "platform/ListCtrl.h"

#include "platform/DrawContext.h"

#include <algorithm>

namespace qx {

int CListCtrl::InsertColumn(int index, std::string title, ListAlign align, int width)
{
    // An index past either end is clamped: with 3 columns, 10 becomes 3 and the column is
    // appended.
    index = std::clamp(index, 0, GetColumnCount());
    m_columns.insert(m_columns.begin() + index, ListColumn{std::move(title), std::max(0, width), align});
    // Stored texts move along with their columns. A row whose texts end before the new column
    // needs no change, because GetItemText reads a missing cell as empty.
    if (!virtual_rows)
        for (Row& row : m_rows)
            if (static_cast<int>(row.texts.size()) > index)
                row.texts.insert(row.texts.begin() + index, std::string());
    Invalidate();
    return index;
}

bool CListCtrl::DeleteColumn(int index)
{
    if (index < 0 || index >= GetColumnCount())
        return false;
    m_columns.erase(m_columns.begin() + index);
    for (Row& row : m_rows)
        if (static_cast<int>(row.texts.size()) > index)
            row.texts.erase(row.texts.begin() + index);
    ClampScroll();
    Invalidate();
    return true;
}

int CListCtrl::GetColumnWidth(int index) const
{
    if (index < 0 || index >= GetColumnCount())
        return 0;
    return m_columns[static_cast<std::size_t>(index)].width;
}

bool CListCtrl::SetColumnWidth(int index, int width)
{
    if (index < 0 || index >= GetColumnCount())
        return false;
    m_columns[static_cast<std::size_t>(index)].width = std::max(0, width);
    ClampScroll();
    Invalidate();
    return true;
}

int CListCtrl::GetTotalWidth() const
{
    int total = 0;
    for (const ListColumn& c : m_columns)
        total += c.width;
    return total;
}

// A column takes the larger of title plus title_margin and widest text plus text_margin: a title
// of 40 with margin 10 and a text of 60 with margin 5 give 65. Only the first sample_rows rows are
// measured, which bounds the cost for long lists, so a wider text further down does not count.
void CListCtrl::FitColumnsToContent(CDrawContext& dc, int title_margin, int text_margin, int sample_rows)
{
    const int rows = std::min(GetItemCount(), std::max(0, sample_rows));
    for (int c = 0; c < GetColumnCount(); ++c) {
        int width = dc.GetTextExtent(m_columns[static_cast<std::size_t>(c)].title).cx + title_margin;
        for (int row = 0; row < rows; ++row) {
            const std::string text = GetItemText(row, c);
            if (!text.empty())
                width = std::max(width, dc.GetTextExtent(text).cx + text_margin);
        }
        m_columns[static_cast<std::size_t>(c)].width = width;
    }
    // Remembered before stretching, as the floor below which StretchLastColumn does not shrink the
    // last column.
    m_last_content_width = m_columns.empty() ? 0 : m_columns.back().width;
    StretchLastColumn();
}

void CListCtrl::StretchLastColumn()
{
    if (m_columns.empty())
        return;
    const int others = GetTotalWidth() - m_columns.back().width;
    // With the other columns at 300 and a content width of 80, a client width of 500 gives 200; a
    // client width of 350 gives 80, and the list scrolls sideways.
    m_columns.back().width = std::max(m_last_content_width, m_client.cx - others);
    ClampScroll();
    Invalidate();
}

int CListCtrl::InsertItem(int index, std::string text)
{
    if (virtual_rows)
        return -1;
    index = std::clamp(index, 0, static_cast<int>(m_rows.size()));
    Row row;
    row.texts.push_back(std::move(text));
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // Focus and anchor are row numbers, so a row inserted at or before them moves them down by one
    // to stay on the same item.
    if (m_focus >= index)
        ++m_focus;
    if (m_anchor >= index)
        ++m_anchor;
    Invalidate();
    return index;
}

bool CListCtrl::SetItemText(int row, int column, std::string text)
{
    // Column 0 is accepted even before any column exists, matching InsertItem, which stores a
    // first text regardless of columns.
    if (virtual_rows || !ValidRow(row) || column < 0 || column >= std::max(1, GetColumnCount()))
        return false;
    auto& texts = m_rows[static_cast<std::size_t>(row)].texts;
    if (static_cast<int>(texts.size()) <= column)
        texts.resize(static_cast<std::size_t>(column) + 1);
    texts[static_cast<std::size_t>(column)] = std::move(text);
    Invalidate();
    return true;
}

std::string CListCtrl::GetItemText(int row, int column) const
{
    if (!ValidRow(row) || column < 0)
        return {};
    if (virtual_rows)
        return on_get_text ? on_get_text(row, column) : std::string();
    const auto& texts = m_rows[static_cast<std::size_t>(row)].texts;
    return column < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(column)] : std::string();
}

void CListCtrl::DeleteAllItems()
{
    m_rows.clear();
    m_virtual_count = 0;
    m_virtual_selected.clear();
    m_focus = -1;
    m_anchor = -1;
    m_top = 0;
    Invalidate();
}

int CListCtrl::GetItemCount() const
{
    return virtual_rows ? m_virtual_count : static_cast<int>(m_rows.size());
}

void CListCtrl::SetItemCount(int count)
{
    if (!virtual_rows)
        return;
    m_virtual_count = std::max(0, count);
    // Starts a fresh flag for each row, so the selection is lost even when the count stays the
    // same. IsSelected indexes this vector by row, so its size must equal the count.
    m_virtual_selected.assign(static_cast<std::size_t>(m_virtual_count), 0);
    if (m_focus >= m_virtual_count)
        m_focus = -1;
    if (m_anchor >= m_virtual_count)
        m_anchor = -1;
    ClampScroll();
    Invalidate();
}

bool CListCtrl::IsSelected(int row) const
{
    if (!ValidRow(row))
        return false;
    return virtual_rows ? m_virtual_selected[static_cast<std::size_t>(row)] != 0
                        : m_rows[static_cast<std::size_t>(row)].selected;
}

void CListCtrl::SetSelected(int row, bool selected)
{
    if (!ValidRow(row))
        return;
    if (selected && single_select)
        ClearSelection();
    if (virtual_rows)
        m_virtual_selected[static_cast<std::size_t>(row)] = selected ? 1 : 0;
    else
        m_rows[static_cast<std::size_t>(row)].selected = selected;
    Invalidate();
}

void CListCtrl::ClearSelection()
{
    std::fill(m_virtual_selected.begin(), m_virtual_selected.end(), 0);
    for (Row& row : m_rows)
        row.selected = false;
    Invalidate();
}

std::vector<int> CListCtrl::GetSelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0, n = GetItemCount(); i < n; ++i)
        if (IsSelected(i))
            rows.push_back(i);
    return rows;
}

// Starting with -1 and passing each result back in walks the selected rows in ascending order
// until -1 comes back.
int CListCtrl::GetNextSelected(int after) const
{
    for (int i = std::max(0, after + 1), n = GetItemCount(); i < n; ++i)
        if (IsSelected(i))
            return i;
    return -1;
}

void CListCtrl::SetViewGeometry(CSize client, int row_height, int header_height)
{
    const bool resized = client.cx != m_client.cx || client.cy != m_client.cy;
    m_client = client;
    // At least 1, because the page count, scrolling and hit testing divide by it.
    m_row_height = std::max(1, row_height);
    m_header_height = std::max(0, header_height);
    ClampScroll();
    // Runs last, so the handler sees the new geometry and a scroll position already in range; a
    // change of row or header height alone does not call it.
    if (resized && on_client_resized)
        on_client_resized();
}

int CListCtrl::GetCountPerPage() const
{
    return std::max(0, (m_client.cy - GetHeaderHeight()) / m_row_height);
}

void CListCtrl::ClampScroll()
{
    // With 100 rows and 10 per page the top row stops at 90. The page counts as at least one row,
    // so a view too short for a whole row can still reach the last one.
    const int max_top = std::max(0, GetItemCount() - std::max(1, GetCountPerPage()));
    m_top = std::clamp(m_top, 0, max_top);
    const int max_x = std::max(0, GetTotalWidth() - m_client.cx);
    m_scroll_x = std::clamp(m_scroll_x, 0, max_x);
}

void CListCtrl::SetTopIndex(int row)
{
    m_top = row;
    ClampScroll();
    Invalidate();
    if (on_scroll)
        on_scroll();
}

void CListCtrl::SetScrollX(int x)
{
    m_scroll_x = x;
    ClampScroll();
    Invalidate();
    if (on_scroll)
        on_scroll();
}

void CListCtrl::Scroll(int dx_pixels, int dy_pixels)
{
    m_scroll_x += dx_pixels;
    // Vertical scrolling goes by whole rows: with rows of 20 pixels, 50 moves two rows and 15
    // moves none.
    m_top += dy_pixels / m_row_height;
    ClampScroll();
    Invalidate();
    if (on_scroll)
        on_scroll();
}

void CListCtrl::EnsureVisible(int row)
{
    if (!ValidRow(row))
        return;
    // Moves the least distance that shows the row: with 10 rows per page and top 0, row 12 sets
    // the top to 3 and becomes the last whole row. Unlike SetTopIndex, this does not call
    // on_scroll.
    const int per_page = std::max(1, GetCountPerPage());
    if (row < m_top)
        m_top = row;
    else if (row >= m_top + per_page)
        m_top = row - per_page + 1;
    ClampScroll();
    Invalidate();
}

CRect CListCtrl::GetItemRect(int row) const
{
    // The row is not checked, and one scrolled off the top gets a rectangle that starts above the
    // header's lower edge.
    const int top = GetHeaderHeight() + (row - m_top) * m_row_height;
    return CRect(-m_scroll_x, top, std::max(GetTotalWidth(), m_client.cx) - m_scroll_x, top + m_row_height);
}

CRect CListCtrl::GetSubItemRect(int row, int column) const
{
    CRect r = GetItemRect(row);
    int x = -m_scroll_x;
    for (int c = 0; c < column && c < GetColumnCount(); ++c)
        x += m_columns[static_cast<std::size_t>(c)].width;
    r.left = x;
    r.right = x + GetColumnWidth(column);
    return r;
}

ListHit CListCtrl::HitTest(CPoint point) const
{
    // The column is found first and stays set when no row is hit, so a point below the last row
    // still reports its column.
    ListHit hit;
    int x = -m_scroll_x;
    for (int c = 0; c < GetColumnCount(); ++c) {
        const int w = m_columns[static_cast<std::size_t>(c)].width;
        if (point.x >= x && point.x < x + w) {
            hit.column = c;
            break;
        }
        x += w;
    }
    if (point.y < GetHeaderHeight()) {
        hit.on_header = point.y >= 0;
        return hit;
    }
    if (point.y < 0 || point.y >= m_client.cy || point.x < 0 || point.x >= m_client.cx)
        return hit;
    // With top row 5, a header of 24 and rows of 20, y = 70 gives 5 + 46 / 20 = row 7.
    const int row = m_top + (point.y - GetHeaderHeight()) / m_row_height;
    if (ValidRow(row))
        hit.row = row;
    return hit;
}

// Adds to the selection, taking the ends in either order and skipping rows outside the list. It
// neither clears nor invalidates; ClickRow does both around it.
void CListCtrl::SelectRange(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    for (int i = std::max(0, from); i <= to && i < GetItemCount(); ++i) {
        if (virtual_rows)
            m_virtual_selected[static_cast<std::size_t>(i)] = 1;
        else
            m_rows[static_cast<std::size_t>(i)].selected = true;
    }
}

void CListCtrl::ClickRow(int row, bool shift, bool ctrl)
{
    if (!ValidRow(row))
        return;
    if (single_select || (!shift && !ctrl)) {
        ClearSelection();
        SetSelected(row, true);
        m_anchor = row;
    } else if (ctrl && !shift) {
        SetSelected(row, !IsSelected(row));
        m_anchor = row;
    } else {
        // Shift leaves the anchor alone, so later shift clicks pivot on the same row: with anchor
        // 3, clicking 7 and then 5 selects 3 to 7, then 3 to 5. Ctrl with shift keeps the earlier
        // selection as well. Without an anchor the range is the clicked row alone.
        if (!ctrl)
            ClearSelection();
        SelectRange(m_anchor >= 0 ? m_anchor : row, row);
    }
    m_focus = row;
    Invalidate();
    if (on_selection_changed)
        on_selection_changed();
}

void CListCtrl::Click(CPoint point, ListMouse kind, bool shift, bool ctrl)
{
    ListMouseEvent event{kind, point, shift, ctrl, HitTest(point)};
    // Header events end here and do not reach on_mouse; a column click counts on release of the
    // left button.
    if (event.hit.on_header) {
        if (kind == ListMouse::LeftUp && event.hit.column >= 0)
            ClickColumn(event.hit.column);
        return;
    }
    if (event.hit.row >= 0) {
        if (kind == ListMouse::LeftDown)
            ClickRow(event.hit.row, shift, ctrl);
        else if (kind == ListMouse::RightDown && !IsSelected(event.hit.row))
            ClickRow(event.hit.row, false, false);
    }
    if (on_mouse)
        on_mouse(event);
}

void CListCtrl::ClickColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    if (on_column_click)
        on_column_click(column);
}

void CListCtrl::ResizeColumn(int column, int width)
{
    if (!SetColumnWidth(column, width))
        return;
    // Reports the stored width, which is 0 when a negative one was asked for.
    if (on_column_resized)
        on_column_resized(column, GetColumnWidth(column));
}

void CListCtrl::KeyNavigate(int row, bool shift, bool ctrl)
{
    row = std::clamp(row, 0, GetItemCount() - 1);
    if (!ValidRow(row))
        return;
    // Ctrl alone moves the focus without touching selection or anchor; otherwise the row is
    // selected as by a click, with shift extending from the anchor.
    if (ctrl && !shift) {
        m_focus = row;
    } else {
        ClickRow(row, shift, false);
    }
    EnsureVisible(row);
}

void CListCtrl::Invalidate()
{
    if (m_observer)
        m_observer->ListChanged();
}

CListCtrl::~CListCtrl()
{
    m_edits.clear();
}

void CListCtrl::SetObserver(IObserver* observer)
{
    m_observer = observer;
    // Edits made earlier are handed to the new observer and announced to it; null detaches them.
    for (auto& edit : m_edits) {
        edit->AttachHost(observer);
        if (observer)
            observer->ChildEditChanged(*edit);
    }
}

CChildEdit& CListCtrl::CreateEdit(int id, const CRect& rect, bool multiline)
{
    // An id names at most one edit, so an earlier one with this id is destroyed and references to
    // it become invalid.
    DestroyEdit(id);
    m_edits.push_back(std::make_unique<CChildEdit>(id, rect, multiline, false));
    CChildEdit& edit = *m_edits.back();
    edit.AttachHost(m_observer);
    if (m_observer)
        m_observer->ChildEditChanged(edit);
    return edit;
}

CChildEdit* CListCtrl::GetEdit(int id)
{
    for (auto& e : m_edits)
        if (e->Id() == id)
            return e.get();
    return nullptr;
}

void CListCtrl::DestroyEdit(int id)
{
    m_edits.erase(std::remove_if(m_edits.begin(), m_edits.end(), [id](const auto& e) { return e->Id() == id; }),
                  m_edits.end());
}

}  // namespace qx
