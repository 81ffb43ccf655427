/*
 * Shows cycles in a virtual list: Attach stores the list and its text source and must come first,
 * as SetRowCount does nothing without a list.
 */
#include "pages/sims/DynamicSIMSEditor.h"

#include "platform/ListCtrl.h"

void CDynamicSIMSEditor::Attach(qx::CListCtrl& list, std::function<std::string(int row, int column)> text)
{
    m_list = &list;
    list.virtual_rows = true;
    list.single_select = false;
    list.on_get_text = std::move(text);
    // The list is captured by reference, so it must outlive its own handler.
    list.on_column_click = [&list](int) {
        for (int r = 0; r < list.GetItemCount(); ++r)
            list.SetSelected(r, !list.IsSelected(r));
        list.Invalidate();
    };
}

void CDynamicSIMSEditor::SetRowCount(int count)
{
    if (m_list == nullptr)
        return;
    if (m_list->GetItemCount() > 0)
        m_list->SetItemCount(0);
    // Cleared before the limit test, so a count of 20001 leaves an empty table.
    m_rows = 0;
    if (count > kMaxRows || count < 0)
        return;
    if (m_columns == 0) {
        const int width = m_list->GetClientSize().cx * 2 / 9;
        for (const char* title : {"Matrix Index", "Interface", "RSF", "Sputter Rate cm/s", "Counts"})
            m_list->InsertColumn(m_columns++, title, qx::ListAlign::Left, width);
    }
    m_list->SetItemCount(count);
    m_rows = count;
}
