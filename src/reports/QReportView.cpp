/*
 * Shows a stored report in a list whose cells are produced on request. OnUpdate copies names,
 * mode, units and values from the main file, then Rebuild derives the row and column counts and
 * lays out the list. The list calls back into CellText for texts and DrawRow for painting, and
 * both read the copied values. Row labels are still looked up in the main file at that moment, so
 * MainFile is asked again and may be null.
 */
#include "reports/QReportView.h"

#include "settings/DecimalSettings.h"
#include "commands/CommandIds.h"
#include "platform/CmdUI.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/FrameWnd.h"
#include "platform/Printing.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"
#include "reports/FullReportView.h"
#include "reports/QuantReportHost.h"

#include <algorithm>
#include <cmath>

// Shared by the views of this class. While it is null MainFile returns null, and OnUpdate leaves
// the view as it is.
IQuantReportHost* CQReportView::s_host = nullptr;

namespace {

// The row-label index of a column-0 value; -1 when it is no usable index.
int RowLabelIndex(double value)
{
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. Truncation is towards zero, so 2.9 gives 2 and -0.4 gives 0, which is why the
    // lower limit is -1 and not 0.
    if (!std::isfinite(value) || value <= -1.0 || value >= 2147483647.0)
        return -1;
    return static_cast<int>(std::trunc(value));
}

}  // namespace

CQReportView::CQReportView()
{
    CustomReportFont();
    qx::CListCtrl& list = GetListCtrl();
    // With virtual rows the list is given only a row count and asks for texts through on_get_text,
    // so Rebuild inserts no cell texts.
    list.virtual_rows = true;
    list.owner_draw = true;
    list.on_get_text = [this](int row, int column) { return CellText(row, column); };
    list.on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) { DrawRow(dc, item); };
    AddCommands();
}

void CQReportView::AddCommands()
{
    AddCommand(cmd::kFileSaveAs, [this] { OnFileSaveAs(); });
    AddCommand(cmd::kEditCopy, [this] { OnEditCopy(); });
    AddCommand(cmd::kCopyBitmap, [this] { OnEditCopy(); });
    AddCommand(cmd::kPrint, [this] { qx::Desktop().Print(*this, qx::PrintRequest{}); });
    AddCommand(cmd::kCreateProfile, [this] { OnCreateProfile(); });
    AddCommand(cmd::kAddProfile, [this] { OnAddProfile(); });
    AddCommand(cmd::kCloseReport, [this] {
        if (qx::CFrameWnd* frame = GetParentFrame())
            frame->Close();
    });
    // The region and component fonts do not apply to this view, so both commands get an empty
    // action and an update handler that keeps them disabled.
    AddCommand(cmd::kRegionsFont, [] {}, [](qx::CCmdUI& ui) { ui.Enable(false); });
    AddCommand(cmd::kComponentsFont, [] {}, [](qx::CCmdUI& ui) { ui.Enable(false); });
    AddCommand(cmd::kCustomFont, [] { CFullReportView::ChooseReportFont(CustomReportFont()); });
}

CVamasFile* CQReportView::MainFile() const
{
    return s_host != nullptr ? s_host->GetDocumentMainFile(GetDocument()) : nullptr;
}

// Without a main file the earlier copy stays on display; nothing is cleared.
void CQReportView::OnUpdate(qx::CView*, long)
{
    const CVamasFile* file = MainFile();
    if (file == nullptr)
        return;
    file->GetReportSpec(m_names, m_formulas);
    m_mode = file->GetReportMode();
    m_units_text = file->GetReportUnitsText();
    file->GetReportValues(m_values);
    Rebuild();
}

// Drops the row count to zero before touching the columns, so the list has no rows to ask about
// while its layout changes. The new count is set only after the new columns exist.
void CQReportView::Rebuild()
{
    qx::CListCtrl& list = GetListCtrl();
    list.SetItemCount(0);
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(list.GetColumnCount() - 1);
    m_row_count = 0;
    m_column_count = 0;
    std::size_t longest = 0;
    // Columns may differ in length. The longest sets the row count, and CellText fills the gaps in
    // shorter ones with "N/A".
    for (const CDoubleArray& column : m_values)
        longest = std::max(longest, column.GetArray().size());
    if (m_values.empty() || longest == 0) {
        list.Invalidate();
        return;
    }
    m_column_count = static_cast<int>(m_values.size());
    // The cap is applied while the count is still a size_t, so the cast to int cannot overflow.
    m_row_count = static_cast<int>(std::min<std::size_t>(longest, 100000000));
    list.InsertColumn(0, ColumnHeading(0), qx::ListAlign::Left, 100);
    // A sixth of the window is a starting width; it remains only if FitColumns has nothing to
    // measure with.
    const int width = GetClientSize().cx / 6;
    for (int i = 1; i < m_column_count; ++i)
        list.InsertColumn(i, ColumnHeading(i), qx::ListAlign::Centre, width);
    list.SetItemCount(m_row_count);
    FitColumns(list);
    list.Invalidate();
}

void CQReportView::FitColumns(qx::CListCtrl& list)
{
    if (!qx::HasDesktop() || list.GetColumnCount() == 0)
        return;
    if (const auto dc = qx::Desktop().CreateMeasureContext())
        list.FitColumnsToContent(*dc, kHeadingMargin, kValueMargin);
}

void CQReportView::OnSize(int, int)
{
    GetListCtrl().StretchLastColumn();
}

// The names are used twice over, first for the quantities and then for the percentages. With 3
// names, columns 1 to 3 carry the unit suffix and 4 to 6 carry " %"; column 5 takes index (5 - 1)
// % 3 = 1, the second name. Testing n first avoids a remainder by zero.
std::string CQReportView::ColumnHeading(int i) const
{
    if (i <= 0) {
        std::string label;
        const CVamasFile* file = MainFile();
        if (file == nullptr || !file->GetLabelVariableName(label))
            label.clear();
        return label;
    }
    const int n = static_cast<int>(m_names.size());
    // A report without names keeps the suffixes alone.
    const std::string name = n > 0 ? m_names[static_cast<std::size_t>((i - 1) % n)] : std::string();
    if (i > n)
        return name + " %";
    if (m_mode == 1)
        return name + " CPS";
    if (m_mode == 2)
        return name + m_units_text;
    return name + " CPSeV";
}

// Leaves the output untouched when it returns false. A negative row must be refused before the
// cast to size_t, which would turn it into a huge index.
bool CQReportView::Value(int row, int column, double& value) const
{
    if (column < 0 || column >= static_cast<int>(m_values.size()) || row < 0)
        return false;
    const std::vector<double>& values = m_values[static_cast<std::size_t>(column)].GetArray();
    if (static_cast<std::size_t>(row) >= values.size())
        return false;
    value = values[static_cast<std::size_t>(row)];
    return true;
}

std::string CQReportView::CellText(int row, int column) const
{
    double value = 0.0;
    if (!Value(row, column, value))
        return "N/A";
    const CVamasFile* file = MainFile();
    if (column == 0 && file != nullptr) {
        if (file->GetRowLabelMode() != 0)
            return file->GetRowLabel(RowLabelIndex(value));
        const CDecimalSettings* decimals = GetDecimalSettings();
        const int n = decimals != nullptr ? decimals->GetExpVarDecimalPlaces() : -1;
        // Places outside 0 to 8, including the -1 used when there are no settings, fall through to
        // "%g". With 2 places 284.6 reads "284.60"; "%g" keeps six significant digits, so 1234567
        // reads "1.23457e+06".
        if (n >= 0 && n <= 8)
            return qx::Format("%.*f", n, value);
    }
    return qx::Format("%g", value);
}

void CQReportView::DrawRow(qx::CDrawContext& dc, const qx::ListDrawItem& item)
{
    const qx::COLORREF window = qx::Desktop().GetSysColour(qx::SysColour::Window);
    // Even rows are shaded, so the first row, number 0, has the darker or lighter band that
    // ShadeColour derives from the window colour.
    const qx::COLORREF background = item.row % 2 == 0 ? CFullReportView::ShadeColour(window) : window;
    const qx::COLORREF old_text = dc.SetTextColor(qx::Desktop().GetSysColour(qx::SysColour::WindowText));
    const qx::COLORREF old_back = dc.SetBkColor(background);
    constexpr unsigned kFlags = qx::DT_SINGLELINE | qx::DT_VCENTER | qx::DT_NOPREFIX | qx::DT_NOCLIP;
    const qx::CListCtrl& list = GetListCtrl();
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        qx::CRect cell = list.GetSubItemRect(item.row, c);
        std::string text = CellText(item.row, c);
        if (c == 0) {
            dc.FillSolidRect(cell, background);
            // The margin of 4 matches the 2 units taken off each side below; the other columns
            // pair 12 with 6 and 6 in the same way. Change both numbers together, or fitted texts
            // will no longer match their rectangles.
            dc.FitTextToWidth(text, cell.Width(), 4);
            cell.left += 2;
            cell.right -= 2;
            if (!text.empty())
                dc.DrawText(text, cell, kFlags);
            continue;
        }
        if (text.empty())
            continue;
        unsigned flags = kFlags;
        // Only a text that fitted unchanged takes the column's alignment. A shortened one stays at
        // the left edge.
        if (dc.FitTextToWidth(text, cell.Width(), 12)) {
            const qx::ListAlign align = list.GetColumn(c).align;
            flags |= align == qx::ListAlign::Right ? qx::DT_RIGHT : align == qx::ListAlign::Centre ? qx::DT_CENTER : 0u;
        }
        dc.FillSolidRect(cell, background);
        cell.left += 6;
        cell.right -= 6;
        dc.DrawText(text, cell, flags);
    }
    // The context belongs to the caller, so its colours are put back for whatever is drawn next.
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_back);
}
