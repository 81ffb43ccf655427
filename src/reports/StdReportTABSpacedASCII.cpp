/*
 * Runs the dialog in which a report's columns are picked from the full keyword list and arranged
 * in a second list. A click in the keyword list records a pending keyword, a click in the
 * configuration list marks a position, and the buttons combine the two through m_config and then
 * rebuild the second list. SetConfiguration has to come before the dialog is run, since it stores
 * the columns without refreshing the list, which OnInitDialog fills. ReviewColumns wraps the whole
 * sequence for a caller that has a column vector.
 */
#include "reports/StdReportTABSpacedASCII.h"

#include "platform/DataExchange.h"
#include "quant_report/StandardReportColumns.h"

#include <numeric>

CStdReportTABSpacedASCII::CStdReportTABSpacedASCII() : qx::CDialog(kIdd, "Export TAB Spaced ASCII Report")
{
    BeginColumns();
    AddEdit(kKeywordText, {}, qx::kStyleReadOnly);
    AddList(kKeywordList, {0, 0, 150, 160}, qx::kStyleShowSelAlways);
    NextColumn();
    BeginRow();
    AddButton(kInsertBefore, "Insert Before");
    AddButton(kInsertAfter, "Insert After");
    AddButton(kDelete, "Delete");
    EndRow();
    AddList(kConfigList, {0, 0, 150, 160}, qx::kStyleShowSelAlways);
    EndColumns();
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();

    qx::CListCtrl& keywords = List(kKeywordList);
    keywords.single_select = true;
    // Both lists are owner-drawn, with the marked row taken from this dialog's own state, so a
    // change of that state shows only after the list is invalidated or refilled.
    keywords.owner_draw = true;
    keywords.on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) {
        CStdReportConfigList::DrawRow(dc, List(kKeywordList), item, m_keyword_row);
    };
    keywords.on_mouse = [this](const qx::ListMouseEvent& event) {
        if (event.kind == qx::ListMouse::LeftDown && event.hit.row >= 0)
            ChooseKeyword(event.hit.row);
    };
    qx::CListCtrl& config = List(kConfigList);
    config.single_select = true;
    config.owner_draw = true;
    config.on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) {
        CStdReportConfigList::DrawRow(dc, List(kConfigList), item, m_config.GetSelectedRow());
    };
    config.on_mouse = [this](const qx::ListMouseEvent& event) {
        if (event.kind == qx::ListMouse::LeftDown && event.hit.row >= 0)
            ChooseColumn(event.hit.row);
    };
    OnClicked(kInsertBefore, [this] { OnInsert(false); });
    OnClicked(kInsertAfter, [this] { OnInsert(true); });
    OnClicked(kDelete, [this] { OnDelete(); });
}

int CStdReportTABSpacedASCII::SetConfiguration(const std::vector<int>& keywords, int count)
{
    // Clamps the count to what the vector holds, so the range below stays valid: 8 asked of 5
    // keywords gives 5, and -2 gives 0.
    count = std::max(0, std::min(count, static_cast<int>(keywords.size())));
    m_config.Configuration().assign(keywords.begin(), keywords.begin() + count);
    return count;
}

void CStdReportTABSpacedASCII::GetConfiguration(std::vector<int>& keywords, int& count) const
{
    count = static_cast<int>(m_config.Configuration().size());
    // An empty configuration leaves the caller's vector untouched, so count, not the vector's
    // size, tells how many entries are valid.
    if (count != 0)
        keywords = m_config.Configuration();
}

bool CStdReportTABSpacedASCII::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    FillLists();
    return focus;
}

void CStdReportTABSpacedASCII::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kKeywordText, m_keyword_text);
}

void CStdReportTABSpacedASCII::FillLists()
{
    // The full list holds 0, 1, 2 and so on in order, so a row number there is also its keyword
    // index; ChooseKeyword relies on this.
    std::vector<int> all(NO_QUANT_ITEMS);
    std::iota(all.begin(), all.end(), 0);
    CStdReportConfigList::FillKeywords(List(kKeywordList), "Standard Report Keywords", all);
    CStdReportConfigList::FillKeywords(List(kConfigList), "Configuration Keywords Defined", m_config.Configuration());
}

void CStdReportTABSpacedASCII::ChooseKeyword(int row)
{
    if (row < 0 || row >= NO_QUANT_ITEMS)
        return;
    UpdateData(true);
    m_keyword_text = StandardReportKeywords(row);
    m_keyword_index = row;
    m_keyword_row = row;
    UpdateData(false);
    List(kKeywordList).Invalidate();
}

void CStdReportTABSpacedASCII::ChooseColumn(int row)
{
    m_config.SetSelectedRow(row);
    List(kConfigList).Invalidate();
}

void CStdReportTABSpacedASCII::OnInsert(bool after)
{
    // Nothing is inserted until a keyword with a non-empty text has been chosen. The choice is
    // kept afterwards, so the same keyword can be inserted several times.
    if (m_keyword_text.empty() || m_keyword_index < 0)
        return;
    m_config.InsertKeyword(m_keyword_index, after);
    // Rebuilding the rows does not lose the marked position, because that lives in m_config and
    // not in the control.
    CStdReportConfigList::FillKeywords(List(kConfigList), "Configuration Keywords Defined", m_config.Configuration());
}

void CStdReportTABSpacedASCII::OnDelete()
{
    m_config.DeleteSelected();
    CStdReportConfigList::FillKeywords(List(kConfigList), "Configuration Keywords Defined", m_config.Configuration());
}

bool CStdReportTABSpacedASCII::ReviewColumns(std::vector<int>& keywords)
{
    CStdReportTABSpacedASCII dialog;
    dialog.SetConfiguration(keywords, static_cast<int>(keywords.size()));
    if (dialog.DoModal() != qx::IDOK)
        return false;
    std::vector<int> chosen = keywords;
    int count = 0;
    dialog.GetConfiguration(chosen, count);
    // A list of 100 or more is turned down just like a cancel, and the caller's columns stay
    // unchanged; 99 is the longest accepted.
    if (count >= 100)
        return false;
    // The count limits the copy because chosen still holds the old columns when the user has
    // emptied the list. With 6 old columns and a count of 0, the caller gets an empty vector and
    // true.
    keywords.assign(chosen.begin(), chosen.begin() + std::min<std::size_t>(chosen.size(), static_cast<std::size_t>(count)));
    return true;
}
