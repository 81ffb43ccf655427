/*
 * Edits an ordered list of keyword indices and draws it in a list control. The edits touch only
 * the vector and the selected row kept here, so a caller has to run FillKeywords afterwards for
 * the control to show them. DrawRow takes the selected row as an argument and does not ask the
 * control, which lets one routine serve lists whose selection is stored elsewhere.
 */
#include "reports/StdReportConfigList.h"

#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/ListCtrl.h"
#include "quant_report/StandardReportColumns.h"

void CStdReportConfigList::InsertKeyword(int keyword, bool after)
{
    // With no row to insert beside, the keyword is simply appended, and the selected row stays as
    // it was.
    if (m_configuration.empty()) {
        m_configuration.push_back(keyword);
        return;
    }
    const int count = static_cast<int>(m_configuration.size());
    if (m_selected_row < 0 || m_selected_row >= count)
        return;
    // With {4, 7, 9} and row 1 selected, inserting after gives position 2 and {4, 7, new, 9}. The
    // new row becomes the selected one, so repeated inserts after it keep the order in which they
    // were made.
    const int at = after ? m_selected_row + 1 : m_selected_row;
    m_configuration.insert(m_configuration.begin() + at, keyword);
    m_selected_row = at;
}

void CStdReportConfigList::DeleteSelected()
{
    const int count = static_cast<int>(m_configuration.size());
    if (m_selected_row < 0 || m_selected_row >= count)
        return;
    m_configuration.erase(m_configuration.begin() + m_selected_row);
    // The count was taken before the erase. Deleting row 2 of 3 selects row 1; deleting the only
    // row leaves 0, which is the row the next insert into the empty list will fill. Elsewhere the
    // index stays and now marks the following keyword.
    if (m_selected_row == count - 1)
        m_selected_row = m_selected_row - 1 < 0 ? 0 : m_selected_row - 1;
}

void CStdReportConfigList::FillKeywords(qx::CListCtrl& list, const std::string& title, const std::vector<int>& keywords)
{
    if (list.GetItemCount() > 0)
        list.DeleteAllItems();
    if (list.GetColumnCount() == 0)
        list.InsertColumn(0, title, qx::ListAlign::Left, list.GetClientSize().cx * 4 / 5);
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        std::string text = StandardReportKeywords(keywords[i]);
        // Texts longer than 510 characters are replaced whole, not cut.
        if (text.size() > 510)
            text = "N/A";
        list.InsertItem(static_cast<int>(i), text);
    }
    list.Invalidate();
}

void CStdReportConfigList::DrawRow(qx::CDrawContext& dc, const qx::CListCtrl& list, const qx::ListDrawItem& item,
                                   int selected_row)
{
    const bool selected = item.row == selected_row;
    dc.FillSolidRect(item.rect, selected ? qx::RGB(100, 200, 100) : qx::RGB(255, 255, 255));
    const std::string text = list.GetItemText(item.row, 0).substr(0, 511);
    if (text.empty())
        return;
    qx::CRect label = list.GetSubItemRect(item.row, 0);
    qx::IDesktopServices& desktop = qx::Desktop();
    const qx::COLORREF window = desktop.GetSysColour(qx::SysColour::Window);
    const qx::COLORREF text_colour =
        desktop.GetSysColour(selected ? qx::SysColour::HighlightText : qx::SysColour::WindowText);
    const qx::COLORREF back = selected ? desktop.GetSysColour(qx::SysColour::Highlight) : window;
    const qx::COLORREF old_text = dc.SetTextColor(text_colour);
    const qx::COLORREF old_back = dc.SetBkColor(back);
    dc.FillSolidRect(label, back);
    // One-pixel strips in the window colour frame the highlighted label; they must follow the
    // label fill, which would cover them.
    if (selected) {
        dc.FillSolidRect({label.left, label.top, label.right, label.top + 1}, window);
        dc.FillSolidRect({label.left, label.bottom - 1, label.right, label.bottom}, window);
        dc.FillSolidRect({label.left, label.top, label.left + 1, label.bottom}, window);
        dc.FillSolidRect({label.right - 1, label.top, label.right, label.bottom}, window);
    }
    dc.DrawText(text, label, qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX);
    // The context is handed back with the text and background colours it came with.
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_back);
}
