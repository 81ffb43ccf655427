// The owner-drawn list of the "Element Table" page: one row per position of
// the main library's energy index, the cell texts asked from the library,
// one marked row whose element's lines are all framed. A left click marks a
// line, toggles its element on the active spectrum and shows its energy; a
// right click edits the line through the "Edit Entry" dialog.
#pragma once

#include "platform/Geometry.h"

#include <functional>
#include <string>
#include <vector>

class CElementLib;

namespace qx {
class CDrawContext;
class CListCtrl;
struct ListDrawItem;
}  // namespace qx

class CElListCtrl {
public:
    CElListCtrl() = default;
    virtual ~CElListCtrl() = default;
    CElListCtrl(const CElListCtrl&) = delete;
    CElListCtrl& operator=(const CElListCtrl&) = delete;

    // Takes over the page's list control: its texts, drawing and clicks.
    void Attach(qx::CListCtrl& list);
    bool IsAttached() const { return m_list != nullptr; }
    qx::CListCtrl* GetList() { return m_list; }

    // Rebuilds the columns (centred, a fifth of the list's width each) and
    // `rows` rows whose texts come from the owner.
    void SetUpColumns(int rows, const std::vector<std::string>& titles, int columns);
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_columns; }
    // The row marked by the last click, -1 for none; unless `keep`, the
    // mark is cleared and the list repainted.
    int GetMarkedRow(bool keep);
    void SetMarkedRow(int row) { m_marked = row; }
    void SetClickedColumn(int column) { m_clicked_column = column; }
    int GetClickedColumn() const { return m_clicked_column; }

    // Shortens `text` to fit `width` with `margin`, ending in "..." (or "."
    // when not even one character fits); false when it was shortened.
    // The text of field `column` of index position `row`, " " outside the
    // index; "row , column" without a library or for a text too long for a cell.
    static std::string LibraryCellText(const CElementLib* library, int row, int column);
    void DrawItem(qx::CDrawContext& dc, const qx::ListDrawItem& item);

    virtual void OnLButtonDown(int row);
    virtual void OnRButtonDown(int row);
    // A misc text of "#" typed while the quantification sheet's current
    // component is linked in area, position and FWHM becomes that doublet's
    // "doublet(offset,ratio,width)"; otherwise `misc` is kept.
    static std::string DoubletFromCurrentComponent(const std::string& misc);

    // The owner: the text of a cell, the element toggled on the periodic
    // page (atomic number), the energy of a clicked line, the titles the
    // page uses for the active block.
    std::function<std::string(int row, int column)> get_text;
    std::function<void(int atomic_number)> toggle_element;
    std::function<void(double energy)> show_energy;
    std::function<std::vector<std::string>()> current_titles;

protected:
    static CElementLib* Library();
    std::string CellText(int row, int column) const;
    void Repaint();

    // The first column's share of the list width (1 / n), and whether every
    // line of the marked line's element is framed too.
    int m_first_column_divisor = 5;
    bool m_frame_element = true;

private:

    qx::CListCtrl* m_list = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    int m_marked = -1;
    int m_clicked_column = -1;
};
