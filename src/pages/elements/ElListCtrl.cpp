/*
 * Draws the element table and turns clicks on it into changes of markers or of the library. Attach
 * routes the control's text, draw and mouse callbacks here, and the cell texts come from the owner
 * through get_text, so nothing is stored per row. Drawing and clicks share m_marked, a position in
 * the library's energy index and not in its entry vector. An edit may reorder that index, so a
 * changed library is indexed again, the mark dropped and the columns set up anew, in that order.
 */
#include "pages/elements/ElListCtrl.h"

#include "app/AppLibraries.h"
#include "geometry/BlockTransform.h"
#include "elements/ElementLib.h"
#include "fit/Component.h"
#include "pages/elements/ElEntryPopupDlg.h"
#include "pages/elements/ElementPageCommands.h"
#include "pages/elements/ElementPagesTarget.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

namespace {
// Longer cell texts are cut to this length before they are measured and drawn.
constexpr std::size_t kMaxCellText = 260;

// Toggles `name` as an element marker of `block`.
void ToggleMarker(CVamasBlock& block, const std::string& name)
{
    // A refused add is taken to mean that the name is already marked, so a second click on the
    // same line removes the marker.
    if (!block.AddElementMarker(name))
        block.RemoveElementMarker(name);
}
}  // namespace

CElementLib* CElListCtrl::Library()
{
    return GetAppElementLibrary();
}

void CElListCtrl::Attach(qx::CListCtrl& list)
{
    // The list is not owned. The callbacks below capture this object, so it must live for as long
    // as the list can call them.
    m_list = &list;
    list.owner_draw = true;
    list.virtual_rows = true;
    list.single_select = true;
    list.on_get_text = [this](int row, int column) { return CellText(row, column); };
    list.on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) { DrawItem(dc, item); };
    list.on_column_click = [this](int column) { SetClickedColumn(column); };
    list.on_mouse = [this](const qx::ListMouseEvent& event) {
        if (event.kind == qx::ListMouse::LeftDown) {
            // A left click below the last row repaints but keeps the mark; a right click there is
            // ignored.
            if (event.hit.row >= 0)
                OnLButtonDown(event.hit.row);
            else
                Repaint();
        } else if (event.kind == qx::ListMouse::RightDown && event.hit.row >= 0) {
            OnRButtonDown(event.hit.row);
        }
    };
}

std::string CElListCtrl::CellText(int row, int column) const
{
    return get_text ? get_text(row, column) : std::string();
}

void CElListCtrl::Repaint()
{
    if (m_list)
        m_list->Invalidate();
}

void CElListCtrl::SetUpColumns(int rows, const std::vector<std::string>& titles, int columns)
{
    if (!m_list)
        return;
    // The rows go first, so that none is left to ask for texts while the columns change.
    m_list->SetItemCount(0);
    // From the last column down, because deleting one shifts the indices of those after it.
    for (int c = m_list->GetColumnCount() - 1; c >= 0; --c)
        m_list->DeleteColumn(c);
    m_rows = std::max(0, rows);
    m_columns = std::max(0, columns);
    const int width = m_list->GetClientSize().cx / 5;
    for (int c = 0; c < m_columns; ++c) {
        // Columns beyond the given titles get an empty heading.
        const std::string title = c < static_cast<int>(titles.size()) ? titles[static_cast<std::size_t>(c)] : "";
        m_list->InsertColumn(c, title, qx::ListAlign::Centre,
                             c == 0 ? m_list->GetClientSize().cx / m_first_column_divisor : width);
    }
    m_list->SetItemCount(m_rows);
    Repaint();
}

int CElListCtrl::GetMarkedRow(bool keep)
{
    // Taken before the mark is cleared, so the caller still gets the old row.
    const int row = m_marked;
    if (!keep) {
        m_marked = -1;
        Repaint();
    }
    return row;
}

std::string CElListCtrl::LibraryCellText(const CElementLib* library, int row, int column)
{
    constexpr std::size_t kCellBuffer = 1024;
    if (!library)
        return qx::Format("%d , %d", row, column);
    // Starts as a blank, which stays when the library supplies no text for this position.
    std::string text = " ";
    library->GetIndexedFieldText(row, column, text);
    // A text of 1024 characters or more is replaced by its coordinates: row 3, column 2 gives "3 ,
    // 2".
    if (text.size() >= kCellBuffer)
        return qx::Format("%d , %d", row, column);
    return text;
}

void CElListCtrl::DrawItem(qx::CDrawContext& dc, const qx::ListDrawItem& item)
{
    if (!m_list)
        return;
    const int row = item.row;
    const qx::COLORREF window = qx::GetSysColour(qx::SysColour::Window);
    const qx::COLORREF highlight = qx::GetSysColour(qx::SysColour::Highlight);
    const qx::COLORREF highlight_text = qx::GetSysColour(qx::SysColour::HighlightText);
    const bool marked = row == m_marked;

    qx::CRect label = m_list->GetSubItemRect(row, 0);
    // Clears the whole row from the first column on; cells that are skipped below rely on this
    // background.
    dc.FillSolidRect(qx::CRect(label.left, item.rect.top, item.rect.right, item.rect.bottom), window);

    std::string text = CellText(row, 0).substr(0, kMaxCellText);
    dc.FitTextToWidth(text, label.Width(), 4);
    qx::CRect text_rect(label.left + 2, label.top, label.right - 2, label.bottom);
    dc.DrawText(text, text_rect, qx::DT_SINGLELINE | qx::DT_VCENTER | qx::DT_LEFT | qx::DT_NOPREFIX | qx::DT_NOCLIP);

    bool frame = marked;
    // Rows of the marked line's element are framed too. Empty and " " texts are left out, or a
    // marked line without an element would frame all others without one.
    if (!frame && m_frame_element && m_marked >= 0) {
        const std::string element = CellText(row, kElFieldElement);
        frame = !element.empty() && element != " " && element == CellText(m_marked, kElFieldElement);
    }
    const qx::Pen old_pen = dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 1, highlight});
    // The null brush makes Rectangle draw an outline and leave the fill beneath it intact.
    const qx::Brush old_brush = dc.SelectBrush(qx::kNullBrush);
    if (frame)
        dc.Rectangle(label);

    for (int c = 1; c < m_list->GetColumnCount(); ++c) {
        const qx::CRect cell = m_list->GetSubItemRect(row, c);
        std::string cell_text = CellText(row, c).substr(0, kMaxCellText);
        // An empty cell gets neither outline nor highlight, even in the marked row.
        if (cell_text.empty())
            continue;
        unsigned align = qx::DT_LEFT;
        // The column's alignment applies when the text fits; a shortened text stays left-aligned
        // so that its beginning is shown.
        if (dc.FitTextToWidth(cell_text, cell.Width(), 12)) {
            const qx::ListAlign a = m_list->GetColumn(c).align;
            align = a == qx::ListAlign::Right ? qx::DT_RIGHT : a == qx::ListAlign::Centre ? qx::DT_CENTER : qx::DT_LEFT;
        }
        dc.FillSolidRect(cell, marked ? highlight : window);
        dc.Rectangle(cell);
        qx::CRect cell_text_rect(cell.left + 6, cell.top, cell.right - 6, cell.bottom);
        const unsigned flags = qx::DT_SINGLELINE | qx::DT_VCENTER | qx::DT_NOPREFIX | qx::DT_NOCLIP | align;
        if (marked) {
            // The old colours are put back after the text, so the highlight does not carry over
            // into the next cell.
            const qx::COLORREF old_text = dc.SetTextColor(highlight_text);
            const qx::COLORREF old_bk = dc.SetBkColor(highlight);
            dc.DrawText(cell_text, cell_text_rect, flags);
            dc.SetTextColor(old_text);
            dc.SetBkColor(old_bk);
        } else {
            dc.DrawText(cell_text, cell_text_rect, flags);
        }
    }
    dc.SelectBrush(old_brush);
    dc.SelectPen(old_pen);
}

void CElListCtrl::OnLButtonDown(int row)
{
    // Marked before the library is consulted, so that a row can be marked even without a library
    // or target.
    m_marked = row;
    CElementLib* library = Library();
    IElementPagesTarget* target = GetElementPagesTarget();
    if (library && target) {
        std::string element;
        library->GetIndexedFieldText(row, kElFieldElement, element);
        element = qx::Trim(element);
        // A positive number means that the text names a chemical element; other labels take the
        // branch below.
        const int z = CElementLib::GetAtomicNumber(element);
        if (z > 0) {
            // The owner's handler takes precedence; without one the marker is toggled directly on
            // the active block.
            if (toggle_element) {
                toggle_element(z);
            } else if (CVamasBlock* block = target->GetActiveBlock()) {
                ToggleMarker(*block, CElementLib::GetElementSymbol(z));
                target->RepaintView();
            }
        } else {
            CVamasBlock* block = target->GetActiveBlock();
            if (!block)
                return;
            std::string source;
            block->GetAnalysisSourceLabel(source);
            // A label that is no element becomes a marker just on SIMS blocks or when the source
            // label contains "raman" in any letter case.
            if (block->GetTechnique() == kTechniqueSIMS || qx::ToLower(source).find("raman") != std::string::npos)
                ToggleMarker(*block, element);
            target->RepaintView();
        }
        std::string name;
        double energy = 0.0;
        library->GetIndexedFieldText(row, kElFieldName, name);
        // The energy is looked up by the line's name, and a name the library does not find shows
        // nothing.
        if (library->GetEnergyByName(name, energy) && show_energy)
            show_energy(energy);
    }
    Repaint();
}

std::string CElListCtrl::DoubletFromCurrentComponent(const std::string& misc)
{
    IElementPagesTarget* target = GetElementPagesTarget();
    CVamasBlock* block = target ? target->GetActiveBlock() : nullptr;
    const int index = target ? target->GetCurrentComponent() : -1;
    const CComponent* c = block && index >= 0 ? block->GetComponent(index) : nullptr;
    // All three links are needed to describe a doublet; with one missing the text stays as typed.
    if (!c || c->GetAreaLinkIndex() < 0 || c->GetPositionLinkIndex() < 0 || c->GetFwhmLinkIndex() < 0)
        return misc;
    // The sign of the position offset is turned: an offset of -5.3, area factor 0.75 and FWHM
    // value 1 give "doublet(5.3,0.75,1)".
    return qx::Format("doublet(%lg,%lg,%lg)", -c->GetPositionLinkOffset(), c->GetAreaLinkFactor(),
                      c->GetFwhmLinkValue());
}

void CElListCtrl::OnRButtonDown(int row)
{
    m_marked = row;
    Repaint();
    CElementLib* library = Library();
    if (!library)
        return;
    // Translates the index position into one in m_entries, which has its own order, and checks it
    // before use.
    const int entry_index = library->GetEntryIndex(row);
    if (entry_index < 0 || entry_index >= static_cast<int>(library->m_entries.size()))
        return;
    CBlockTransform transform;
    // The transform is used when the library is not on its stored scale and a transform is active.
    // The same pointer serves filling and writing back, so an energy is read on the scale on which
    // it was shown.
    const bool scaled = !library->m_stored_scale && CElementLib::GetActiveTransform(transform);
    const CBlockTransform* shown = scaled ? &transform : nullptr;

    CElEntryPopupDlg dialog;
    dialog.FillFromEntry(library->m_entries[static_cast<std::size_t>(entry_index)], shown);
    const int result = dialog.DoModal();
    // Replaced before the result is examined, so OK and Create both store the doublet.
    if (dialog.m_misc == "#")
        dialog.m_misc = DoubletFromCurrentComponent(dialog.m_misc);

    bool changed = false;
    if (result == qx::IDOK) {
        changed = dialog.WriteToEntry(library->m_entries[static_cast<std::size_t>(entry_index)], shown);
    } else if (result == CElEntryPopupDlg::kCreate) {
        // A new line needs the block's scale: none is added on stored energies,
        // and a default line stays as it is without the tile's transform.
        if (!library->m_stored_scale) {
            CElLibEntry entry;
            if (shown)
                dialog.WriteToEntry(entry, shown);
            library->m_entries.push_back(entry);
            changed = true;
        }
    } else if (result == CElEntryPopupDlg::kDelete) {
        if (qx::Desktop().Ask("Delete Library Entry.\nAre you sure?")) {
            library->DeleteIndexedEntry(row);
            changed = true;
        }
    } else if (result == CElEntryPopupDlg::kLineshapeButton) {
        library->SetAllLineShapes(dialog.m_line_shape);
        elpages::SaveLibraryAs(*library);
        changed = true;
    }
    // Cancel, a declined delete or a refused create ends here, keeping index and mark.
    if (!changed)
        return;
    library->SetModified();
    library->BuildIndex(std::string(), nullptr);
    // The old row may now hold another line or lie past the end.
    m_marked = -1;
    if (IElementPagesTarget* target = GetElementPagesTarget()) {
        SetUpColumns(library->GetIndexCount(), current_titles ? current_titles() : std::vector<std::string>{}, 9);
        target->RepaintView();
    }
}
